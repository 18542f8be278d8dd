// International host names in their ASCII form, by the system's own IDNA conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexo::platform {

// `host` (UTF-8) with every international label in its ASCII-compatible form ("xn--…") and its
// letters in lower case. Nothing when the system refuses the name.
std::optional<std::string> host_to_ascii(std::string_view host);

}  // namespace vexo::platform
