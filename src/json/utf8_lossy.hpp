// Turns bytes into UTF-8 text the way a service's answer body is shown to the user.
#pragma once

#include <string>
#include <string_view>

namespace vexo {

// Copies well-formed UTF-8 unchanged and replaces each ill-formed sequence by U+FFFD, one
// replacement per maximal subpart (the longest prefix of a valid sequence, or a single byte).
std::string utf8_lossy(std::string_view bytes);

}  // namespace vexo
