#include "platform/host_name.hpp"

#include <glib.h>

#include <memory>

#include "platform/owned.hpp"

namespace vexo::platform {

std::optional<std::string> host_to_ascii(std::string_view host) {
  const std::string text(host);  // GLib reads a C string
  if (text.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  const Owned<char, g_free> ascii(g_hostname_to_ascii(text.c_str()));
  if (!ascii) {
    return std::nullopt;
  }
  return std::string(ascii.get());
}

}  // namespace vexo::platform
