// The router with its command table passed in, so that tests can watch what reaches the table
// without starting any network work.
#pragma once

#include <functional>

#include "shell/call_router.hpp"

namespace vexo::shell {

using CommandDispatcher = std::function<DispatchResult(CommandCall)>;

// A catalogued facility operation passes the permission check and runs on the host, all on the
// calling thread; any other name goes unchecked to `dispatch`, and kNotFound completes the call
// with "Command NAME not found".
void route_call_with(RoutedCall call, FacilityHost& host, const CommandDispatcher& dispatch);

}  // namespace vexo::shell
