#include "shell/access/route_with.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "shell/access/facility_call.hpp"
#include "shell/access/permission_table.hpp"

namespace vexo::shell {
namespace {

std::string json_string(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void route_call_with(RoutedCall call, FacilityHost& host, const CommandDispatcher& dispatch) {
  if (const auto op = find_facility_op(call.command)) {
    if (!access_allowed(kPermissionTable, call.command, call.origin, call.window_label)) {
      call.complete({false, json_string(access_refused_message(call.command))});
      return;
    }
    call.complete(run_facility_op(*op, call.arguments, host));
    return;
  }
  // The program's commands are never subject to the permission table. The table takes its own
  // copy of the completion; ours is used only when it declines the name.
  const Completion complete = call.complete;
  const std::string name = call.command;
  if (dispatch(CommandCall{std::move(call.command), std::move(call.arguments),
                           std::move(call.complete)}) == DispatchResult::kNotFound) {
    complete({false, json_string(not_found_message(name))});
  }
}

}  // namespace vexo::shell
