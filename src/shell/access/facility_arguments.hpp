// Reads the one text argument an opener operation takes. The arguments are tiny, so they are
// decoded on the main thread; text over kMaxFacilityArgumentBytes is refused unparsed. A missing
// argument fails in the command table's own words (one shared reader); only the type check and
// the bound are the opener's.
#pragma once

#include <string>
#include <string_view>

#include "commands/call.hpp"
#include "json/outcome.hpp"

namespace vexo::shell {

Outcome<std::string> text_argument(const CallArguments& arguments, std::string_view operation,
                                   std::string_view key);

}  // namespace vexo::shell
