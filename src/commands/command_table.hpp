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

// Matches the name byte for byte; on a match hands the call to a worker (task.hpp) and returns
// at once; any other name is answered at once with "Command NAME not found". On the worker the
// call's arguments are decoded and its exchange started; the network thread waits for the
// answer, and a worker reads it, encodes the result and completes the call (from that worker's
// thread). Every call is answered exactly once; a burst is queued, never refused. The call shares
// `endpoint` (never null) until its exchange has started, so the endpoint's trust store is never
// copied per call.
void dispatch(Call call, const std::shared_ptr<const ServiceEndpoint>& endpoint);

// dispatch() bound to one endpoint, as the bridge and vexo-invoke hold it.
Dispatcher command_dispatcher(std::shared_ptr<const ServiceEndpoint> endpoint);

// "Command NAME not found", NAME cut as echoed() cuts it.
std::string not_found_message(std::string_view command);

}  // namespace vexo
