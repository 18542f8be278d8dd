// vexo-invoke: runs one command call through the program's command table and prints how it
// ended, for trying the service client without the window.
//   vexo-invoke [--base URL] [--root-ca FILE] COMMAND [ARGS_JSON]
// Prints one line, {"ok":VALUE} or {"err":VALUE}, and exits 0 either way; 2 on wrong usage.
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/command_table.hpp"
#include "json/json_writer.hpp"
#include "platform/command_line.hpp"
#include "service/service_endpoint.hpp"
#include "service/trust_store.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: vexo-invoke [--base URL] [--root-ca FILE] COMMAND [ARGS_JSON]\n"
    "  --base URL      use this service base address instead of the built-in one\n"
    "  --root-ca FILE  trust the certificates of this PEM file besides the built-in roots\n"
    "  ARGS_JSON       the call's arguments object, e.g. '{\"payload\":{...}}' (default: none)\n";

struct Invocation {
  vexo::ServiceEndpoint endpoint;
  std::string command;
  std::optional<std::string> arguments;
};

// `path` is UTF-8; as a path of the system (wide on Windows) it opens whatever its characters.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())),
                   std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fills `out`; false with the reason in `error` on wrong usage.
bool parse(const std::vector<std::string>& argv, Invocation& out, std::string& error) {
  out.endpoint = vexo::builtin_endpoint();
  const std::size_t argc = argv.size();
  std::size_t at = 1;
  while (at < argc) {
    const std::string_view flag = argv[at];
    if (flag != "--base" && flag != "--root-ca") {
      break;
    }
    if (at + 1 >= argc) {
      error = std::string(flag) + " needs a value";
      return false;
    }
    const std::string value = argv[at + 1];
    if (flag == "--base") {
      out.endpoint.base = value;
    } else {
      const std::optional<std::string> pem = read_file(value);
      if (!pem) {
        error = "cannot read " + value;
        return false;
      }
      // One store of the roots trusted so far and the file's certificates, built here once.
      auto roots = vexo::TrustStore::from_pem(*pem, out.endpoint.roots.get());
      if (const auto* failure = std::get_if<vexo::Failure>(&roots)) {
        error = value + ": " + failure->text;
        return false;
      }
      out.endpoint.roots = std::get<std::shared_ptr<const vexo::TrustStore>>(std::move(roots));
    }
    at += 2;
  }
  const std::size_t rest = argc - at;
  if (rest < 1 || rest > 2) {
    error = "expected COMMAND and at most one ARGS_JSON";
    return false;
  }
  out.command = argv[at];
  if (rest == 2) {
    out.arguments = argv[at + 1];
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Invocation invocation;
  std::string error;
  // As UTF-8 on every system: a project name in Chinese reaches the service as typed.
  if (!parse(vexo::platform::command_line_utf8(argc, argv), invocation, error)) {
    std::cerr << "vexo-invoke: " << error << "\n" << kUsage;
    return 2;
  }

  std::promise<vexo::CallOutcome> finished;
  std::future<vexo::CallOutcome> outcome = finished.get_future();
  vexo::Call call;
  call.command = invocation.command;
  // Without ARGS_JSON the call carries no arguments: an empty object, as the page's bridge sends.
  call.arguments = invocation.arguments.value_or("{}");
  call.complete = [&finished](vexo::CallOutcome result) { finished.set_value(std::move(result)); };

  vexo::dispatch(std::move(call),
                 std::make_shared<const vexo::ServiceEndpoint>(std::move(invocation.endpoint)));
  std::cout << vexo::reply_envelope(outcome.get()) << std::endl;
  return 0;
}
