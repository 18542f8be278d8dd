// How every start-up failure ends the process: the message on standard error, then an abnormal
// end with no clean-up.
#pragma once

#include <string>
#include <string_view>

#include "json/outcome.hpp"

namespace vexo::shell {

[[noreturn]] void fail_start_up(std::string_view message);

// A window that could not be set up: why, and whether the web view's runtime is missing, which
// the user then needs to install (the backend first shows where to get it).
struct SetupFailure {
  Failure error;
  bool runtime_missing = false;
};

// What a window that cannot be set up ends start-up with, on every backend:
// "Failed to setup app: " and why.
std::string setup_failure_message(const Failure& error);

}  // namespace vexo::shell
