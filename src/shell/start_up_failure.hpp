// How every start-up failure ends the process: the message on standard error, then an abnormal
// end with no clean-up.
#pragma once

#include <string>
#include <string_view>

#include "json/outcome.hpp"

namespace vexo::shell {

[[noreturn]] void fail_start_up(std::string_view message);

// What a window that cannot be set up ends start-up with, on every backend:
// "Failed to setup app: " and why.
std::string setup_failure_message(const Failure& error);

}  // namespace vexo::shell
