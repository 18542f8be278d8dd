// The program's command table: the three commands the page may call, dispatched by exact name.
// Platform-neutral: the window's bridge and the vexo-invoke developer tool call the same function.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "service/service_endpoint.hpp"

namespace vexo {

// How a call ends: `json` is the JSON text of the success value, or of the failure value (for
// the program's commands always a JSON string).
struct CallOutcome {
  bool ok = false;
  std::string json;
};

// Invoked exactly once, normally on a worker thread (on the caller's thread only when no thread
// could be started); the caller hops back to its own thread if it must.
using Completion = std::function<void(CallOutcome)>;

// The arguments as the page sent them: JSON text (decoded on the worker, never on the caller's
// thread), or a raw byte payload, which no command accepts.
using RawBytes = std::vector<std::uint8_t>;
using CallArguments = std::variant<std::string, RawBytes>;

struct CommandCall {
  std::string command;
  CallArguments arguments;
  Completion complete;
};

enum class DispatchResult { kTaken, kNotFound };

// Matches the name byte for byte; on a match starts the command as its own task (no queue, no
// limit) and returns kTaken at once. On kNotFound the completion has not been called: the caller
// completes the call with not_found_outcome(). The task shares `endpoint` (never null) and keeps
// it alive until it completes, so the endpoint's root certificates are never copied per call.
DispatchResult dispatch(CommandCall call, std::shared_ptr<const ServiceEndpoint> endpoint);

// As above, for a caller that holds the endpoint by reference: builtin_endpoint() itself is
// passed on as shared_builtin_endpoint(); any other endpoint is copied once for the task.
DispatchResult dispatch(CommandCall call, const ServiceEndpoint& endpoint);

// The built-in endpoint, held once for every task that uses it.
std::shared_ptr<const ServiceEndpoint> shared_builtin_endpoint();

// "Command NAME not found", and the failed outcome that carries it.
std::string not_found_message(const std::string& command);
CallOutcome not_found_outcome(const std::string& command);

}  // namespace vexo
