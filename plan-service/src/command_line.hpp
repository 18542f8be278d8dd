#pragma once
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "vexo/build_config.hpp"

namespace vexo::plan {

// How the service runs; port 0 asks the system for a free port.
struct ServiceSettings {
  int https_port = 0;
  int pdf_port = 0;
  std::string cert_path;
  std::string key_path;
  std::string latest_version{build::kVersion};  // the client's own version: no update offered
  std::chrono::milliseconds plan_delay{0};
};

struct HelpRequested {};

// The port of an https base address such as https://127.0.0.1:47380/api (443 when it names none).
std::optional<int> PortOfBase(std::string_view base);

// The settings with the build's defaults, before any option.
ServiceSettings DefaultSettings();

// Reads the options after the program name. The error text says which option is wrong.
std::variant<ServiceSettings, HelpRequested, std::string> ParseCommandLine(
    std::span<const std::string_view> arguments);

std::string UsageText();

}  // namespace vexo::plan
