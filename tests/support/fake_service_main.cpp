// vexo-fake-service: the scripted HTTPS peer as a process, for end-to-end tests.
//   vexo-fake-service --port N --cert PEM --key PEM --routes FILE.json [--lifetime-s S]
// The routes file maps "METHOD /path" to {"status":N,"body":"text","delay_ms":N,"headers":{…}},
// optionally with "behaviour" (answer, no_answer, close, stall_body, endless_body, endless_head,
// drip, reset_mid_body), "filler", "stall_after", "drip_interval_ms", "interim", "omit_length",
// "close_after" and "close_notify" as ScriptedAnswer has them, and "body_file", a file whose bytes
// are the body (a program, for example).
// Prints "listening on port N" once it accepts connections (--port 0: a free port); ends on
// SIGTERM/SIGINT, after the lifetime, or once more than --max-requests requests came (on Windows,
// after the lifetime or when the process is ended). With --requests-out it then writes there one
// line "METHOD TARGET" per request it received; with --heads-out, each request's line followed by
// its header fields, one "name: value" line each (names in lower case), and an empty line.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fake_https_service.hpp"
#include "platform.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: vexo-fake-service --port N --cert PEM --key PEM --routes FILE.json [--lifetime-s S]\n"
    "                         [--max-requests N] [--requests-out FILE] [--heads-out FILE]\n";

struct Arguments {
  vexo::testing::FakeServiceOptions service;
  std::string routes_file;
  long lifetime_s = 600;
  long max_requests = 0;  // 0: no limit
  std::string requests_file;
  std::string heads_file;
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
    } else if (flag == "--max-requests" && parse_number(value, number) && number > 0) {
      out.max_requests = number;
    } else if (flag == "--requests-out" && !value.empty()) {
      out.requests_file = value;
    } else if (flag == "--heads-out" && !value.empty()) {
      out.heads_file = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !out.service.certificate_file.empty() &&
         !out.service.private_key_file.empty() && !out.routes_file.empty();
}

bool read_behaviour(const std::string& name, vexo::testing::ScriptedAnswer::Behaviour& out) {
  using Behaviour = vexo::testing::ScriptedAnswer::Behaviour;
  static const std::pair<const char*, Behaviour> kNames[] = {
      {"answer", Behaviour::kAnswer},
      {"no_answer", Behaviour::kNoAnswer},
      {"close", Behaviour::kClose},
      {"stall_body", Behaviour::kStallBody},
      {"endless_body", Behaviour::kEndlessBody},
      {"endless_head", Behaviour::kEndlessHead},
      {"drip", Behaviour::kDrip},
      {"reset_mid_body", Behaviour::kResetMidBody},
  };
  for (const auto& [known, behaviour] : kNames) {
    if (name == known) {
      out = behaviour;
      return true;
    }
  }
  return false;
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
    if (const auto body_file = route.find("body_file"); body_file != route.end()) {
      std::ifstream body_in(body_file->get<std::string>(), std::ios::binary);
      std::stringstream body;
      body << body_in.rdbuf();
      if (!body_in) {
        error = "bad route \"" + key + "\": cannot read its body_file";
        return false;
      }
      answer.body = body.str();
    }
    answer.head_delay = std::chrono::milliseconds(route.value("delay_ms", 0L));
    if (!read_behaviour(route.value("behaviour", std::string("answer")), answer.behaviour)) {
      error = "bad route \"" + key + "\": unknown behaviour";
      return false;
    }
    answer.filler = route.value("filler", std::string());
    answer.stall_after = route.value("stall_after", std::size_t{0});
    answer.drip_interval = std::chrono::milliseconds(route.value("drip_interval_ms", 1000L));
    answer.interim = route.value("interim", std::string());
    answer.omit_length = route.value("omit_length", false);
    answer.close_after = route.value("close_after", false);
    answer.close_notify = route.value("close_notify", true);
    if (answer.behaviour == vexo::testing::ScriptedAnswer::Behaviour::kEndlessHead &&
        answer.body.empty()) {
      answer.body = vexo::testing::ScriptedAnswer::endless_head().body;
    }
    if ((answer.behaviour == vexo::testing::ScriptedAnswer::Behaviour::kEndlessBody ||
         answer.behaviour == vexo::testing::ScriptedAnswer::Behaviour::kEndlessHead) &&
        answer.filler.empty()) {
      error = "bad route \"" + key + "\": an endless behaviour needs a filler";
      return false;
    }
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
  // Before the service starts its threads: they inherit the signals blocked.
  const vexo::testing::TerminationWait termination;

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
  std::cout << "listening on port " << service->port() << std::endl;

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(arguments.lifetime_s);
  while (std::chrono::steady_clock::now() < end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (termination.wait(std::min(left, std::chrono::milliseconds(100))) ||
        (arguments.max_requests > 0 &&
         service->requests().size() > static_cast<std::size_t>(arguments.max_requests))) {
      break;
    }
  }
  service->stop();
  const auto write = [](const std::string& file, bool with_heads, const auto& requests) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const auto& request : requests) {
      out << request.method << ' ' << request.target << '\n';
      if (with_heads) {
        for (const auto& [name, value] : request.headers) {
          out << name << ": " << value << '\n';
        }
        out << '\n';
      }
    }
    if (!out) {
      std::cerr << "vexo-fake-service: cannot write " << file << "\n";
      return false;
    }
    return true;
  };
  bool written = true;
  if (!arguments.requests_file.empty()) {
    written = write(arguments.requests_file, false, service->requests()) && written;
  }
  if (!arguments.heads_file.empty()) {
    written = write(arguments.heads_file, true, service->requests()) && written;
  }
  if (!written) {
    return 1;
  }
  return 0;
}
