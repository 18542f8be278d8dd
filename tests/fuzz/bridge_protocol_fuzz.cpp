// The checks in front of the dispatcher, on posted calls built from any bytes: the first byte says
// which members the message carried, the rest is KEY NUL COMMAND NUL ARGUMENTS. A call passes only
// with the right key, a command, arguments and nothing unreadable. The judgement of page texts
// (bound, NUL, unpaired surrogate) is checked against a plain UTF-16 count.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_checks.hpp"
#include "shell/bridge/key.hpp"
#include "shell/bridge/limits.hpp"
#include "shell/bridge/protocol.hpp"

namespace {

constexpr std::string_view kKey =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// UTF-16 code units of valid UTF-8 text: two for each four-byte sequence, one for any other.
std::size_t utf16_units(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

void check_page_text(std::string_view text) {
  using vexo::fuzz::require;
  using vexo::shell::PageTextFault;
  if (!vexo::fuzz::is_valid_utf8(text)) {
    return;
  }
  const std::size_t units = utf16_units(text);
  constexpr std::size_t kBound = 64;
  const auto fault = vexo::shell::page_text_fault(text, units, kBound);
  if (text.size() > kBound) {
    require(fault == PageTextFault::kTooLong, "a text over its bound is too long");
    return;
  }
  const bool has_nul = text.find('\0') != std::string_view::npos;
  require(fault == (has_nul ? std::optional(PageTextFault::kHasNul) : std::nullopt),
          "a whole text is taken unless it holds a NUL");
  require(vexo::shell::page_text_fault(text, units + 1, kBound) == PageTextFault::kIllFormed,
          "a text that came through shorter than the page held it is ill-formed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vexo::fuzz::require;
  if (size == 0) {
    return 0;
  }
  const std::uint8_t members = data[0];
  const auto [key, rest] = vexo::fuzz::split_at_nul(vexo::fuzz::as_text(data + 1, size - 1));
  const auto [command, arguments] = vexo::fuzz::split_at_nul(rest);
  // Bit 3 swaps the posted key for the right one, so that the later checks are reached too.
  const std::string posted_key = (members & 8) != 0 ? std::string(kKey) : std::string(key);

  vexo::shell::PostedCall call;
  if ((members & 1) != 0) {
    call.key = posted_key;
  }
  if ((members & 2) != 0) {
    call.command = std::string(command);
  }
  if ((members & 4) != 0) {
    call.arguments = (members & 16) != 0
                         ? vexo::CallArguments{vexo::RawBytes(arguments.begin(), arguments.end())}
                         : vexo::CallArguments{std::string(arguments)};
  }
  if ((members & 32) != 0) {
    call.readable = vexo::Failure{"call refused: the arguments contain a NUL character"};
  }
  require(vexo::shell::bridge_key_matches(kKey, posted_key) == (posted_key == kKey),
          "the key comparison is plain equality");
  const bool readable = vexo::succeeded(call.readable);
  const bool passes = call.key == kKey && call.command && call.arguments && readable;
  const auto admitted = vexo::shell::admit_call(call, kKey);
  require(vexo::succeeded(admitted) == passes,
          "a call passes exactly when it carries the key, a command and arguments");
  if (call.key == kKey && !readable) {
    require(std::get<vexo::Failure>(admitted).text == std::get<vexo::Failure>(call.readable).text,
            "an unreadable member is refused in its own words");
  }
  check_page_text(rest);
  return 0;
}
