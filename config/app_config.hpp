// The application's built-in configuration: identity, the one window and its web view, and the
// security settings of the page. Fixed at build time; nothing reads settings at run time.
#pragma once

#include <string_view>

namespace vexo::config {

struct Identity {
  std::string_view product_name;
  std::string_view version;
  unsigned version_major, version_minor, version_patch;
  std::string_view identifier;  // reverse-domain; also names the web view's profile folders
  std::string_view package_name;
  std::string_view description;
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
  bool scripts;
  bool zoom_by_keys_and_wheel;
  bool context_menu;
  bool persistent_profile;  // storage and cache kept between runs
};

struct SecurityConfig {
  // The private origin every page file is served under; it never reaches the network.
  std::string_view scheme;
  std::string_view origin;
  bool content_security_policy;
};

struct AppConfig {
  Identity identity;
  WindowConfig main_window;
  WebViewConfig web_view;
  SecurityConfig security;
};

inline constexpr AppConfig kAppConfig{
    .identity = {.product_name = "Kelvaro",
                 .version = "1.0.0",
                 .version_major = 1,
                 .version_minor = 0,
                 .version_patch = 0,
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
    .web_view = {.scripts = true,
                 .zoom_by_keys_and_wheel = false,
                 .context_menu = false,
                 .persistent_profile = true},
    .security = {.scheme = "vexo", .origin = "vexo://localhost", .content_security_policy = false},
};

}  // namespace vexo::config
