// Which addresses the main web view may show.
#pragma once

#include <string_view>

namespace vexo::shell {

// True for the origin itself and any address below it ("vexo://localhost/...", "?...", "#...").
bool is_within_origin(std::string_view address, std::string_view origin);

}  // namespace vexo::shell
