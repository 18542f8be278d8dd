/*
 * Parses a posted string from front to back, cutting each part off a view of what is left.
 * Failures up to the layout checks return a message with from_bridge false; later ones are
 * recorded in the call, beside the id, so that they can be answered.
 */
#include "shell/win/web_view/web_message.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "shell/bridge/key.hpp"
#include "shell/bridge/limits.hpp"
#include "shell/win/com/wide_text.hpp"

namespace vexo::shell::win {
namespace {

// The key as ASCII bytes; a unit outside ASCII becomes a NUL, which no key holds.
std::string key_bytes(std::wstring_view units) {
  // One byte per unit keeps the length equal to the key's, whatever the units hold.
  std::string bytes(units.size(), '\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] > 0 && units[i] < 0x80) {
      bytes[i] = static_cast<char>(units[i]);
    }
  }
  return bytes;
}

// The decimal number that ends at the next blank, which is consumed; nothing when there is none
// within `max_digits`.
std::optional<std::wstring_view> digits_before_blank(std::wstring_view& rest,
                                                     std::size_t max_digits) {
  std::size_t length = 0;
  // The scan may go one digit past the limit, which is how a run that is too long shows: with 16
  // allowed, it stops at 17 and is refused.
  while (length < rest.size() && length <= max_digits && rest[length] >= L'0' &&
         rest[length] <= L'9') {
    ++length;
  }
  if (length == 0 || length > max_digits || length >= rest.size() || rest[length] != L' ') {
    return std::nullopt;
  }
  const std::wstring_view digits = rest.substr(0, length);
  // Only a success moves the caller's view, past the digits and the blank.
  rest.remove_prefix(length + 1);
  return digits;
}

// Takes digits only. A value too large for size_t wraps round, so the result must be checked
// against the text's length before it is used to cut.
std::size_t to_number(std::wstring_view digits) {
  std::size_t value = 0;
  for (const wchar_t digit : digits) {
    value = value * 10 + static_cast<std::size_t>(digit - L'0');
  }
  return value;
}

}  // namespace

WebMessage read_web_message(std::wstring_view text, std::string_view key) {
  WebMessage message;
  if (text.size() < key.size()) {
    return message;
  }
  std::string given_key = key_bytes(text.substr(0, key.size()));
  if (!bridge_key_matches(key, given_key)) {
    return message;
  }
  std::wstring_view rest = text.substr(key.size());

  // After the key, "7 j4 ping{}" gives id 7, kind j and name length 4, then the name "ping" and
  // the arguments "{}".
  const auto id = digits_before_blank(rest, kMaxCallIdDigits);
  if (!id || rest.empty() || (rest.front() != L'j' && rest.front() != L'b')) {
    return message;
  }
  const bool byte_payload = rest.front() == L'b';
  rest.remove_prefix(1);
  // Twenty digits hold any length a string can have; more cannot come from the script.
  const auto name_length_digits = digits_before_blank(rest, 20);
  if (!name_length_digits) {
    return message;
  }
  const std::size_t name_length = to_number(*name_length_digits);
  // A byte payload has nothing after its name, so there the name must fill the rest exactly.
  if (name_length > rest.size() || (byte_payload && name_length != rest.size())) {
    return message;
  }
  message.from_bridge = true;
  message.id = narrow_lossy(*id);
  message.call.key = std::move(given_key);

  // The name was cut by UTF-16 units, but the limit counts UTF-8 bytes, so it is checked during
  // conversion.
  auto name = read_page_text(rest.substr(0, name_length), kMaxCommandNameBytes);
  if (const auto* fault = std::get_if<PageTextFault>(&name)) {
    message.call.readable =
        Failure{page_text_refusal("command name", *fault, kMaxCommandNameBytes)};
    return message;
  }
  message.call.command = std::move(std::get<std::string>(name));
  if (byte_payload) {
    // The empty RawBytes only marks the kind of payload.
    message.call.arguments = CallArguments(RawBytes{});
    return message;
  }
  auto arguments = read_page_text(rest.substr(name_length), kMaxArgumentBytes);
  if (const auto* fault = std::get_if<PageTextFault>(&arguments)) {
    message.call.readable = Failure{page_text_refusal("argument text", *fault, kMaxArgumentBytes)};
    return message;
  }
  message.call.arguments = CallArguments(std::move(std::get<std::string>(arguments)));
  return message;
}

std::wstring reply_message(std::string_view id, const CallOutcome& outcome) {
  return widen(id) + L" " + widen(reply_envelope(outcome));
}

}  // namespace vexo::shell::win
