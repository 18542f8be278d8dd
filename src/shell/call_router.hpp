// Routes one call that arrived through the bridge (its key already verified): an operation of
// the shell's own facilities passes the permission check and runs on the host; every other name
// goes to the program's command table, which answers "Command NAME not found" for unknown names.
#pragma once

#include <string>

#include "lib/command_table.hpp"
#include "service/service_endpoint.hpp"

namespace vexo::shell {

class FacilityHost;

struct RoutedCall {
  std::string command;      // as the page named it
  CallArguments arguments;  // JSON text or raw bytes
  // Always the origin the bridge script is injected into ("vexo://localhost"): WebKit does not
  // report the sender; the allow-list and the key guard it.
  std::string origin;
  std::string window_label;  // "main"
  Completion complete;       // called exactly once, on the main thread or a worker thread
};

// Runs on the main thread; never blocks.
void route_call(RoutedCall call, FacilityHost& host, const ServiceEndpoint& endpoint);

}  // namespace vexo::shell
