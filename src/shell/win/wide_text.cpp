#include "shell/win/wide_text.hpp"

#include <optional>

#include "json/utf8_lossy.hpp"

namespace vexo::shell::win {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

void append_utf16(std::wstring& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<wchar_t>(code));
    return;
  }
  code -= 0x10000;
  out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
  out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
}

// The code point at `at` and the units it takes; nothing for an unpaired surrogate.
std::optional<char32_t> code_point_at(std::wstring_view text, std::size_t& at) {
  const char32_t unit = static_cast<char16_t>(text[at++]);
  if (is_high_surrogate(unit)) {
    if (at < text.size() && is_low_surrogate(static_cast<char16_t>(text[at]))) {
      const char32_t low = static_cast<char16_t>(text[at++]);
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return std::nullopt;
  }
  if (is_low_surrogate(unit)) {
    return std::nullopt;
  }
  return unit;
}

// The code point of the UTF-8 sequence at `at`, strictly (no overlong forms, no surrogates);
// nothing for an ill-formed one, which then takes one byte (widen hands it only well-formed text).
std::optional<char32_t> code_point_at(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) {
    return lead;
  }
  int extra = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  std::size_t next = at;
  for (int i = 0; i < extra; ++i, ++next) {
    if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) {
      return std::nullopt;
    }
    code = (code << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  at = next;
  return code;
}

}  // namespace

std::wstring widen(std::string_view utf8) {
  // Ill-formed bytes become U+FFFD exactly as everywhere else in the program (one per maximal
  // subpart), so the same bytes read the same on both systems; what is left is well-formed.
  const std::string valid = utf8_lossy(utf8);
  std::wstring out;
  out.reserve(valid.size());
  for (std::size_t at = 0; at < valid.size();) {
    append_utf16(out, code_point_at(valid, at).value_or(kReplacement));
  }
  return out;
}

std::string narrow_lossy(std::wstring_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t at = 0; at < utf16.size();) {
    append_utf8(out, code_point_at(utf16, at).value_or(kReplacement));
  }
  return out;
}

std::variant<std::string, PageTextFault> read_page_text(std::wstring_view utf16,
                                                        std::size_t max_bytes) {
  // Every unit takes at least one byte of UTF-8.
  if (utf16.size() > max_bytes) {
    return PageTextFault::kTooLong;
  }
  std::string out;
  out.reserve(utf16.size());
  bool has_nul = false;
  for (std::size_t at = 0; at < utf16.size();) {
    const auto code = code_point_at(utf16, at);
    if (!code) {
      return PageTextFault::kIllFormed;
    }
    has_nul = has_nul || *code == 0;
    append_utf8(out, *code);
  }
  if (out.size() > max_bytes) {
    return PageTextFault::kTooLong;
  }
  if (has_nul) {
    return PageTextFault::kHasNul;
  }
  return out;
}

}  // namespace vexo::shell::win
