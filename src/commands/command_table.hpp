// The program's command table: the three commands the page may call, dispatched by exact name.
// Platform-neutral: the window's bridge and the vexo-invoke developer tool use the same
// dispatcher.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "commands/call.hpp"
#include "service/service_endpoint.hpp"

namespace vexo {

// Matches the name byte for byte; on a match starts the command as its own task (no queue, no
// limit) and returns at once; any other name is answered at once with "Command NAME not found".
// Every call is answered exactly once. The task shares `endpoint` (never null) and keeps it alive
// until it completes, so the endpoint's root certificates are never copied per call.
void dispatch(Call call, const std::shared_ptr<const ServiceEndpoint>& endpoint);

// dispatch() bound to one endpoint, as the bridge and vexo-invoke hold it.
Dispatcher command_dispatcher(std::shared_ptr<const ServiceEndpoint> endpoint);

// "Command NAME not found", NAME cut as echoed() cuts it.
std::string not_found_message(std::string_view command);

}  // namespace vexo
