/*
 * Builds the service's settings from build-time defaults overridden by command-line options.
 * ParseCommandLine starts from DefaultSettings, reads the arguments as pairs of option and value,
 * and returns settings, a help request or an error text, stopping at the first problem. Its
 * numbers and the port in the built-in base address both go through WholeNumber, which checks the
 * range.
 */
#include "command_line.hpp"

#include <charconv>

#include <vexo/build_config.hpp>

namespace vexo::plan {
namespace {

// An upper bound for --plan-delay-ms, so a slip of the keyboard cannot park requests for days.
constexpr long kMaxPlanDelayMs = 600'000;

// The whole text must be the number: from_chars stops at the x in "80x", so end falls short and
// the text is refused. Empty text, a leading plus sign or space, and overflow are refused too.
std::optional<long> WholeNumber(std::string_view text, long min, long max) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<int> PortOfBase(std::string_view base) {
  constexpr std::string_view kScheme = "https://";
  if (!base.starts_with(kScheme)) {
    return std::nullopt;
  }
  base.remove_prefix(kScheme.size());
  const std::string_view authority = base.substr(0, base.find('/'));
  const size_t colon = authority.rfind(':');
  // In a bare IPv6 address such as "[::1]" the last colon lies inside the brackets and starts no
  // port.
  if (colon == std::string_view::npos || authority.ends_with(']')) {
    return 443;
  }
  auto port = WholeNumber(authority.substr(colon + 1), 1, 65535);
  if (!port) {
    return std::nullopt;
  }
  return static_cast<int>(*port);
}

ServiceSettings DefaultSettings() {
  ServiceSettings settings;
  settings.https_port = PortOfBase(vexo::build::kServiceBase).value_or(443);
  settings.pdf_port = VEXO_DEFAULT_PDF_PORT;
  settings.cert_path = VEXO_DEFAULT_CERT_PATH;
  settings.key_path = VEXO_DEFAULT_KEY_PATH;
  return settings;
}

std::string UsageText() {
  return "usage: vexo-plan-service [options]\n"
         "  --port N            https port on 127.0.0.1 (0: any free port)\n"
         "  --pdf-port N        http port on 127.0.0.1 that serves the plan PDFs (0: any)\n"
         "  --cert PATH         server certificate, PEM\n"
         "  --key PATH          private key of the certificate, PEM\n"
         "  --latest VERSION    what GET /api/version reports as the latest client\n"
         "  --plan-delay-ms N   wait N ms before answering a plan request (demos, tests)\n"
         "  --help              show this text\n";
}

std::variant<ServiceSettings, HelpRequested, std::string> ParseCommandLine(
    std::span<const std::string_view> arguments) {
  ServiceSettings settings = DefaultSettings();
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view option = arguments[i];
    if (option == "--help" || option == "-h") {
      return HelpRequested{};
    }
    // Runs before the option's name is looked at, so an unknown last argument and a known one
    // without its value share this message.
    if (i + 1 >= arguments.size()) {
      return "unknown option or missing value: " + std::string(option);
    }
    // Takes the next argument whatever it looks like: "--cert --help" sets the path to "--help".
    const std::string_view value = arguments[++i];
    if (option == "--port" || option == "--pdf-port") {
      auto port = WholeNumber(value, 0, 65535);
      if (!port) {
        return std::string(option) + " needs a port number from 0 to 65535, got " +
               std::string(value);
      }
      (option == "--port" ? settings.https_port : settings.pdf_port) = static_cast<int>(*port);
    } else if (option == "--cert") {
      settings.cert_path = value;
    } else if (option == "--key") {
      settings.key_path = value;
    } else if (option == "--latest") {
      if (value.empty()) {
        return std::string("--latest needs a version text");
      }
      settings.latest_version = value;
    } else if (option == "--plan-delay-ms") {
      auto delay = WholeNumber(value, 0, kMaxPlanDelayMs);
      if (!delay) {
        return "--plan-delay-ms needs a whole number of milliseconds from 0 to " +
               std::to_string(kMaxPlanDelayMs) + ", got " + std::string(value);
      }
      settings.plan_delay = std::chrono::milliseconds(*delay);
    } else {
      return "unknown option: " + std::string(option);
    }
  }
  // Checked after the loop, so option order does not matter and a given port is also compared with
  // the other's default. Two zeros pass, since each asks for any free port.
  if (settings.https_port != 0 && settings.https_port == settings.pdf_port) {
    return std::string("--port and --pdf-port must differ");
  }
  return settings;
}

}  // namespace vexo::plan
