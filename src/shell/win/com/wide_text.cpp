#include "shell/win/com/wide_text.hpp"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "json/utf8_lossy.hpp"

namespace vexo::shell::win {
namespace {

// The system's calls take int lengths; longer texts go in pieces that end on a whole character.
constexpr std::size_t kMaxPiece = INT_MAX / 4;

bool is_utf8_continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool is_high_surrogate(wchar_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

std::size_t piece_length(std::string_view text) {
  std::size_t length = (std::min)(text.size(), kMaxPiece);
  while (length < text.size() && length > 0 && is_utf8_continuation(text[length])) {
    --length;
  }
  return length;
}

std::size_t piece_length(std::wstring_view text) {
  std::size_t length = (std::min)(text.size(), kMaxPiece);
  if (length < text.size() && is_high_surrogate(text[length - 1])) {
    --length;
  }
  return length;
}

// One piece in UTF-8, appended; nothing when `flags` (WC_ERR_INVALID_CHARS) refuses it. Without
// that flag the system writes U+FFFD for an unpaired surrogate.
bool append_narrowed(std::string& out, std::wstring_view piece, DWORD flags) {
  const int units = static_cast<int>(piece.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, flags, piece.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    return false;
  }
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(bytes));
  return WideCharToMultiByte(CP_UTF8, flags, piece.data(), units, out.data() + at, bytes, nullptr,
                             nullptr) == bytes;
}

// The whole text in UTF-8, or nothing when `flags` refuses a piece of it.
std::optional<std::string> narrowed(std::wstring_view utf16, DWORD flags) {
  std::string out;
  while (!utf16.empty()) {
    const std::size_t length = piece_length(utf16);
    if (!append_narrowed(out, utf16.substr(0, length), flags)) {
      return std::nullopt;
    }
    utf16.remove_prefix(length);
  }
  return out;
}

}  // namespace

std::wstring widen(std::string_view utf8) {
  // Ill-formed bytes become U+FFFD exactly as everywhere else in the program (one per maximal
  // subpart), so the same bytes read the same on both systems: the system's own replacement
  // counts differently (wine gives two for an encoded surrogate, Windows does not document its
  // count). What the system converts is then well-formed.
  const std::string valid = utf8_lossy(utf8);
  std::string_view rest = valid;
  std::wstring out;
  while (!rest.empty()) {
    const std::size_t length = piece_length(rest);
    const int bytes = static_cast<int>(length);
    const int units = MultiByteToWideChar(CP_UTF8, 0, rest.data(), bytes, nullptr, 0);
    if (units <= 0) {
      break;
    }
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(units));
    MultiByteToWideChar(CP_UTF8, 0, rest.data(), bytes, out.data() + at, units);
    rest.remove_prefix(length);
  }
  return out;
}

std::string narrow_lossy(std::wstring_view utf16) {
  return narrowed(utf16, 0).value_or(std::string());
}

std::variant<std::string, PageTextFault> read_page_text(std::wstring_view utf16,
                                                        std::size_t max_bytes) {
  // Every unit takes at least one byte of UTF-8.
  if (utf16.size() > max_bytes) {
    return PageTextFault::kTooLong;
  }
  auto text = narrowed(utf16, WC_ERR_INVALID_CHARS);
  if (!text) {
    return PageTextFault::kIllFormed;
  }
  if (text->size() > max_bytes) {
    return PageTextFault::kTooLong;
  }
  if (text->find('\0') != std::string::npos) {
    return PageTextFault::kHasNul;
  }
  return std::move(*text);
}

}  // namespace vexo::shell::win
