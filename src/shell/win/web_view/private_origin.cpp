/*
 * Derives the page's http origin, and the filter pattern built on it, by cutting and joining text.
 */
#include "shell/win/web_view/private_origin.hpp"

namespace vexo::shell::win {

std::string http_form_of_origin(const config::SecurityConfig& security) {
  std::string_view host = security.origin;
  if (const auto scheme_end = host.find("://"); scheme_end != std::string_view::npos) {
    host.remove_prefix(scheme_end + 3);
  }
  host = host.substr(0, host.find('/'));
  return "http://" + std::string(security.scheme) + "." + std::string(host);
}

std::string resource_filter_pattern(std::string_view http_origin) {
  return std::string(http_origin) + "/*";
}

}  // namespace vexo::shell::win
