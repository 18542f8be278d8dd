// The root authorities compiled into the program (generated at build time from the build
// machine's Mozilla CA list and the build option VEXO_EXTRA_ROOT_CA).
#pragma once

#include <span>
#include <string_view>

namespace vexo {

// One PEM text per source file, each ending in a line break.
std::span<const std::string_view> builtin_root_certificates();

}  // namespace vexo
