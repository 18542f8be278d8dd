#include "platform/host_name.hpp"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstddef>

namespace vexo::platform {
namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// GLib, which answers on Linux, gives the whole name in lower case; IdnToAscii leaves ASCII
// labels as they are, so their letters are lowered first and both systems agree.
std::string with_ascii_letters_lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lowered;
}

// Nothing for text that is not UTF-8 (the conversion refuses it rather than substituting).
std::optional<std::wstring> utf16_of(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) {
    return std::nullopt;
  }
  const int size = static_cast<int>(utf8.size());
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) {
    return std::nullopt;
  }
  std::wstring utf16(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, utf16.data(), length) !=
      length) {
    return std::nullopt;
  }
  return utf16;
}

std::optional<std::string> utf8_of(std::wstring_view utf16) {
  if (utf16.empty() || utf16.size() > INT_MAX) {
    return std::nullopt;
  }
  const int size = static_cast<int>(utf16.size());
  const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size, nullptr,
                                         0, nullptr, nullptr);
  if (length <= 0) {
    return std::nullopt;
  }
  std::string utf8(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(), size, utf8.data(), length,
                          nullptr, nullptr) != length) {
    return std::nullopt;
  }
  return utf8;
}

}  // namespace

std::optional<std::string> host_to_ascii(std::string_view host) {
  if (host.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string lowered = with_ascii_letters_lowered(host);
  if (is_ascii(lowered)) {
    return lowered;
  }
  const auto unicode = utf16_of(lowered);
  if (!unicode) {
    return std::nullopt;
  }
  const int size = static_cast<int>(unicode->size());
  const int length = IdnToAscii(0, unicode->data(), size, nullptr, 0);
  if (length <= 0) {
    return std::nullopt;
  }
  std::wstring ascii(static_cast<std::size_t>(length), L'\0');
  if (IdnToAscii(0, unicode->data(), size, ascii.data(), length) != length) {
    return std::nullopt;
  }
  return utf8_of(ascii);
}

}  // namespace vexo::platform
