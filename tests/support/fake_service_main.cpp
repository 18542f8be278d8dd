// vexo-fake-service: the scripted HTTPS peer as a process, for end-to-end tests.
//   vexo-fake-service --port N --cert PEM --key PEM --routes FILE.json [--lifetime-s S]
// The routes file maps "METHOD /path" to {"status":N,"body":"text","delay_ms":N,"headers":{…}}.
// Prints "listening" once it accepts connections; ends on SIGTERM/SIGINT or after the lifetime.
#include <signal.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fake_https_service.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: vexo-fake-service --port N --cert PEM --key PEM --routes FILE.json [--lifetime-s S]\n";

struct Arguments {
  vexo::testing::FakeServiceOptions service;
  std::string routes_file;
  long lifetime_s = 600;
};

bool parse_number(std::string_view text, long& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool parse_arguments(int argc, char** argv, Arguments& out) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string_view value = argv[i + 1];
    long number = 0;
    if (flag == "--port" && parse_number(value, number) && number >= 0 && number <= 65535) {
      out.service.port = static_cast<std::uint16_t>(number);
    } else if (flag == "--cert") {
      out.service.certificate_file = value;
    } else if (flag == "--key") {
      out.service.private_key_file = value;
    } else if (flag == "--routes") {
      out.routes_file = value;
    } else if (flag == "--lifetime-s" && parse_number(value, number) && number > 0) {
      out.lifetime_s = number;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !out.service.certificate_file.empty() &&
         !out.service.private_key_file.empty() && !out.routes_file.empty();
}

bool load_routes(const std::string& file, vexo::testing::FakeHttpsService& service,
                 std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json routes = nlohmann::json::parse(text.str(), nullptr, false);
  if (!in || routes.is_discarded() || !routes.is_object()) {
    error = "cannot read the routes file " + file;
    return false;
  }
  for (const auto& [key, route] : routes.items()) {
    const std::size_t blank = key.find(' ');
    if (blank == std::string::npos || !route.is_object()) {
      error = "bad route \"" + key + "\": expected \"METHOD /path\": {…}";
      return false;
    }
    vexo::testing::ScriptedAnswer answer;
    answer.status = route.value("status", 200);
    answer.body = route.value("body", std::string());
    answer.head_delay = std::chrono::milliseconds(route.value("delay_ms", 0L));
    if (const auto headers = route.find("headers"); headers != route.end()) {
      for (const auto& [name, value] : headers->items()) {
        answer.headers.emplace_back(name,
                                    value.is_string() ? value.get<std::string>() : value.dump());
      }
    }
    service.set_answer(key.substr(0, blank), key.substr(blank + 1), std::move(answer));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!parse_arguments(argc, argv, arguments)) {
    std::cerr << kUsage;
    return 2;
  }
  // The signals are taken synchronously below; every thread started later inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::string error;
  auto service = vexo::testing::FakeHttpsService::start(arguments.service, error);
  if (!service) {
    std::cerr << "vexo-fake-service: " << error << "\n";
    return 1;
  }
  try {
    if (!load_routes(arguments.routes_file, *service, error)) {
      std::cerr << "vexo-fake-service: " << error << "\n";
      return 2;
    }
  } catch (const std::exception& failure) {
    std::cerr << "vexo-fake-service: bad routes file: " << failure.what() << "\n";
    return 2;
  }
  std::cout << "listening" << std::endl;

  const timespec lifetime{static_cast<time_t>(arguments.lifetime_s), 0};
  while (sigtimedwait(&signals, nullptr, &lifetime) < 0 && errno == EINTR) {
  }
  service->stop();
  return 0;
}
