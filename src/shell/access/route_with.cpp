#include "shell/access/route_with.hpp"

#include <utility>

#include "service/json_writer.hpp"
#include "shell/access/facility_call.hpp"
#include "shell/access/permission_table.hpp"

namespace vexo::shell {

void route_call_with(RoutedCall call, FacilityHost& host, const CommandDispatcher& dispatch) {
  if (const auto op = find_facility_op(call.command)) {
    if (!access_allowed(kPermissionTable, call.command, call.origin, call.window_label)) {
      call.complete({false, to_json_string_lossy(access_refused_message(call.command))});
      return;
    }
    run_facility_op(*op, call.arguments, host, std::move(call.complete));
    return;
  }
  // The program's commands are never subject to the permission table. The table takes its own
  // copy of the completion; ours is used only when it declines the name.
  const Completion complete = call.complete;
  const std::string name = call.command;
  if (dispatch(CommandCall{std::move(call.command), std::move(call.arguments),
                           std::move(call.complete)}) == DispatchResult::kNotFound) {
    complete(not_found_outcome(name));
  }
}

}  // namespace vexo::shell
