// The permission check in front of the command table: an operation of the shell's own facilities
// must pass it and runs on the host; every other name goes unchecked to the commands, which
// answer unknown names themselves.
#pragma once

#include <string>

#include "commands/call.hpp"
#include "shell/access/facility_host.hpp"

namespace vexo::shell {

// Who calls: the origin the bridge script is injected into and the window that holds it. Not
// every web view reports a message's sender, so the backend names the source it injected into;
// the script's allow-list (or the sender check where there is one) and the bridge key guard that.
struct CallSource {
  std::string origin;        // "vexo://localhost"
  std::string window_label;  // "main"
};

// Wraps `commands`. The returned dispatcher runs on the main thread, answers every call exactly
// once and never blocks; `host` must outlive it.
Dispatcher permission_checked(Dispatcher commands, FacilityHost& host, CallSource source);

}  // namespace vexo::shell
