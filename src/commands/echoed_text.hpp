// How a refusal quotes what the page sent: in full up to a fixed length, else cut there with "…",
// so that a huge name or address is never copied back into the answer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexo {

// The most bytes of page input that a refusal text repeats.
inline constexpr std::size_t kEchoLimitBytes = 256;

// `text` itself when it fits, else its first kEchoLimitBytes bytes, shortened further to the
// start of a UTF-8 sequence so that no character is split, followed by "…".
inline std::string echoed(std::string_view text) {
  if (text.size() <= kEchoLimitBytes) {
    return std::string(text);
  }
  std::size_t cut = kEchoLimitBytes;
  // Continuation bytes are 10xxxxxx; step back over at most three of them.
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;
       ++back) {
    --cut;
  }
  return std::string(text.substr(0, cut)) + "\u2026";
}

}  // namespace vexo
