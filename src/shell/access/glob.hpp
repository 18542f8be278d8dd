// Glob patterns as the permission table and the opener's URL scope use them: "*" stands for any
// run of characters ("/" and line breaks included), every other character matches only itself,
// byte for byte and case-sensitively. No "?" or character classes: no pattern of ours needs them.
#pragma once

#include <string_view>

namespace vexo::shell {

bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace vexo::shell
