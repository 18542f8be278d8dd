// The application's built-in configuration: identity, the one window and its web view, and the
// security settings of the page. Fixed at build time; nothing reads settings at run time.
#pragma once

#include <optional>
#include <string_view>

#include "vexo/build_config.hpp"

namespace vexo::config {

struct VersionNumbers {
  unsigned major, minor, patch;
};

// The numbers of a "MAJOR.MINOR.PATCH" version text, or nothing when the text is not one. Each
// number is decimal without leading zeros; a "-" after PATCH starts a pre-release part and a "+"
// build metadata, and neither may be empty.
constexpr std::optional<VersionNumbers> parse_version(std::string_view text) {
  unsigned numbers[3] = {};
  std::size_t at = 0;
  for (int part = 0; part < 3; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') {
        return std::nullopt;
      }
      ++at;
    }
    const std::size_t first = at;
    unsigned value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      const auto digit = static_cast<unsigned>(text[at] - '0');
      if (value > (~0u - digit) / 10) {
        return std::nullopt;
      }
      value = value * 10 + digit;
      ++at;
    }
    if (at == first || (text[first] == '0' && at - first > 1)) {
      return std::nullopt;
    }
    numbers[part] = value;
  }
  if (at < text.size() && ((text[at] != '-' && text[at] != '+') || at + 1 == text.size())) {
    return std::nullopt;
  }
  return VersionNumbers{numbers[0], numbers[1], numbers[2]};
}

// The project's version (CMakeLists.txt), the one source of every version the program shows.
inline constexpr std::string_view kVersionText = build::kVersion;
inline constexpr std::optional<VersionNumbers> kVersionNumbers = parse_version(kVersionText);
static_assert(kVersionNumbers.has_value(), "the version must read MAJOR.MINOR.PATCH");

struct Identity {
  std::string_view product_name;
  std::string_view version;
  unsigned version_major, version_minor, version_patch;  // the numbers of `version`
  std::string_view identifier;  // reverse-domain; also names the web view's profile folders
  std::string_view package_name;
  std::string_view description;  // package information, the same as the build's project description
};

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  std::string_view document;  // asset key of the page the window opens
  int width, height;          // inner size at creation, logical pixels
  int min_width, min_height;  // logical pixels; no maximum
  bool centred, resizable, maximizable, decorated;
};

struct WebViewConfig {
  bool scripts;  // no zoom by keys or wheel: the web view adds no zoom bindings of its own
  bool context_menu;
  bool persistent_profile;  // storage and cache kept between runs
};

struct SecurityConfig {
  // The private origin every page file is served under; it never reaches the network.
  std::string_view scheme;
  std::string_view origin;
  bool content_security_policy;  // false: no policy header on the page's files
};

struct AppConfig {
  Identity identity;
  WindowConfig main_window;
  WebViewConfig web_view;
  SecurityConfig security;
};

inline constexpr AppConfig kAppConfig{
    .identity = {.product_name = "Kelvaro",
                 .version = kVersionText,
                 .version_major = kVersionNumbers->major,
                 .version_minor = kVersionNumbers->minor,
                 .version_patch = kVersionNumbers->patch,
                 .identifier = "com.traskel.vexo",
                 .package_name = "vexo-client",
                 .description = "Kelvaro客户端"},
    .main_window = {.label = "main",
                    .title = "Kelvaro",
                    .document = "/index.html",
                    .width = 1180,
                    .height = 780,
                    .min_width = 940,
                    .min_height = 640,
                    .centred = true,
                    .resizable = true,
                    .maximizable = true,
                    .decorated = true},
    .web_view = {.scripts = true, .context_menu = false, .persistent_profile = true},
    .security = {.scheme = "vexo", .origin = "vexo://localhost", .content_security_policy = false},
};

}  // namespace vexo::config
