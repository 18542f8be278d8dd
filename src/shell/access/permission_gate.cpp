/*
 * Routes each call by its name: names outside the catalogue go to the wrapped dispatcher, while
 * catalogue names run on the host only if the permission table grants them to this source.
 */
#include "shell/access/permission_gate.hpp"

#include <utility>

#include "shell/access/facility_call.hpp"
#include "shell/access/facility_catalogue.hpp"
#include "shell/access/permission_table.hpp"

namespace vexo::shell {

Dispatcher permission_checked(Dispatcher commands, FacilityHost& host, CallSource source) {
  return [commands = std::move(commands), &host, source = std::move(source)](Call call) {
    const auto op = find_facility_op(call.command);
    if (!op) {
      // The program's commands are never subject to the permission table.
      commands(std::move(call));
      return;
    }
    if (!access_allowed(kPermissionTable, call.command, source.origin, source.window_label)) {
      call.complete(failed_outcome(access_refused_message(call.command)));
      return;
    }
    // Only the completion is moved; the arguments are passed by reference and last until this
    // lambda returns.
    run_facility_op(*op, call.arguments, host, std::move(call.complete));
  };
}

}  // namespace vexo::shell
