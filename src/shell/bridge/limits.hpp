// The largest page input the main thread takes on. A message over a bound is refused before it is
// copied or parsed, so no page can stall the window with a huge name, argument or address.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vexo::shell {

// A command or facility name; the longest real one has 19 bytes.
inline constexpr std::size_t kMaxCommandNameBytes = 4 * 1024;
// The JSON text of a call's arguments: a plan request whose site description runs to some 80,000
// Chinese characters still fits. Reading it costs the main thread a few milliseconds at most.
inline constexpr std::size_t kMaxArgumentBytes = 256 * 1024;
// The arguments of a facility operation, which are decoded on the main thread: an address at its
// bound fits even with every character escaped.
inline constexpr std::size_t kMaxFacilityArgumentBytes = 64 * 1024;
// An address handed to the URL opener.
inline constexpr std::size_t kMaxUrlBytes = 8 * 1024;

// Why a text from the page is not taken.
enum class PageTextFault { kTooLong, kHasNul, kIllFormed };

// Judges a page string that the web view has converted to UTF-8 (`utf8`), given its length in
// UTF-16 code units as the page holds it. The conversion stops at an unpaired surrogate, so a
// text that came through short was ill-formed: it is refused rather than taken cut.
std::optional<PageTextFault> page_text_fault(std::string_view utf8, std::size_t utf16_length,
                                             std::size_t max_bytes);

// "call refused: the WHAT is longer than N bytes" (or contains a NUL character, or an unpaired
// surrogate); WHAT names the member, e.g. "command name".
std::string page_text_refusal(std::string_view what, PageTextFault fault, std::size_t max_bytes);

}  // namespace vexo::shell
