// One call of the page, as every layer from the bridge down sees it, and how it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexo {

// How a call ends: `json` is the JSON text of the success value, or of the failure value (for
// the program's commands always a JSON string).
struct CallOutcome {
  bool ok = false;
  std::string json;
};

// Invoked exactly once, on whichever thread finished the work; a caller that must answer on a
// particular thread hops there itself.
using Completion = std::function<void(CallOutcome)>;

// The arguments as the page sent them: JSON text (decoded off the main thread), or a raw byte
// payload, which nothing accepts.
using RawBytes = std::vector<std::uint8_t>;
using CallArguments = std::variant<std::string, RawBytes>;

struct Call {
  std::string command;  // as the page named it
  CallArguments arguments;
  Completion complete;
};

// Takes a call and answers it exactly once, unknown names included; never blocks.
using Dispatcher = std::function<void(Call)>;

// The one way a call fails: the text as a JSON string, ill-formed UTF-8 replaced by U+FFFD so
// that the answer is always valid JSON, whatever bytes the page or a peer supplied.
CallOutcome failed_outcome(std::string_view text);

// A successful call whose value is the given JSON text.
CallOutcome succeeded_outcome(std::string json);

// {"ok":VALUE} or {"err":VALUE}, VALUE being the outcome's JSON text: how the bridge answers the
// page (its script resolves with the first and rejects with the second) and how vexo-invoke
// prints a call's end.
std::string reply_envelope(const CallOutcome& outcome);

}  // namespace vexo
