// What travels between the bridge script and the window over WebView2's web messages. The script
// posts one string per call, laid out so that the key is read first and every other part is
// bounded by its length before any of it is converted:
//
//   KEY ID " " KIND NAME_LENGTH " " NAME REST
//
// KEY is the bridge key (64 units), ID the call's decimal number, KIND "j" when REST is the JSON
// text of the arguments or "b" for a byte payload (REST then empty: its content never travels),
// NAME_LENGTH the name's length in UTF-16 units. The window answers each call once with the string
// "ID ENVELOPE", which the script matches by ID to the call's promise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "commands/call.hpp"
#include "shell/bridge/protocol.hpp"

namespace vexo::shell::win {

// The most digits an id may have: the script counts up from 1 per document.
inline constexpr std::size_t kMaxCallIdDigits = 16;

struct WebMessage {
  // False when the message does not begin with the key, or is not laid out as the script lays it
  // out: then it did not come from the bridge script, no promise waits for it, and nothing is
  // answered.
  bool from_bridge = false;
  std::string id;
  // With the key, the command and the arguments, or why they could not be taken (see
  // admit_call).
  PostedCall call;
};

// Reads a posted string. Nothing after the key is looked at unless the key matches.
WebMessage read_web_message(std::wstring_view text, std::string_view key);

// "ID ENVELOPE", the envelope being reply_envelope(outcome).
std::wstring reply_message(std::string_view id, const CallOutcome& outcome);

}  // namespace vexo::shell::win
