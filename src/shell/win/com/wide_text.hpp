// Text between the program (UTF-8) and Windows and WebView2 (UTF-16). Needs a 16-bit wchar_t, as
// every Windows compiler has.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "shell/bridge/limits.hpp"

namespace vexo::shell::win {

static_assert(sizeof(wchar_t) == 2, "Windows text is UTF-16");

// Ill-formed UTF-8 becomes U+FFFD: what is widened is the program's own text or checked input.
std::wstring widen(std::string_view utf8);

// An unpaired surrogate becomes U+FFFD: for texts from the system that are only shown or compared.
std::string narrow_lossy(std::wstring_view utf16);

// A text the page sent, taken whole or not at all: longer than `max_bytes` of UTF-8, holding a NUL
// or an unpaired surrogate, it is refused with the reason, never read cut. A text with more
// UTF-16 units than `max_bytes` is refused before anything is converted.
std::variant<std::string, PageTextFault> read_page_text(std::wstring_view utf16,
                                                        std::size_t max_bytes);

}  // namespace vexo::shell::win
