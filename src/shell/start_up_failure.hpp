// How every start-up failure ends the process: the message on standard error, then an abnormal
// end with no clean-up.
#pragma once

#include <string_view>

namespace vexo::shell {

[[noreturn]] void fail_start_up(std::string_view message);

}  // namespace vexo::shell
