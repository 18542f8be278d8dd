/*
 * Converts text between UTF-8 and the UTF-16 of Win32 and COM, hands strings to COM callers,
 * encodes bytes as base64 and appends lines to the record file. The functions keep no state
 * between calls. Both conversions ask Win32 for the size first and convert in a second call.
 */
#include "text.hpp"

#include <cstdio>
#include <cstring>

namespace vexo::stand_in {

// Malformed UTF-8 becomes U+FFFD instead of failing, as no strict flag is passed.
std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) {
    return {};
  }
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  }
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) {
    return {};
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), size,
                        nullptr, nullptr);
  }
  return out;
}

// The caller owns the copy and frees it with CoTaskMemFree. Empty text still gives an allocated,
// terminated string.
HRESULT co_task_copy(std::wstring_view text, LPWSTR* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (*out == nullptr) {
    return E_OUTOFMEMORY;
  }
  std::memcpy(*out, text.data(), text.size() * sizeof(wchar_t));
  (*out)[text.size()] = L'\0';
  return S_OK;
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Without the casts, a signed char of 0x80 or above would fill the high bits and index past
    // kDigits.
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    // For "Man", n is 0x4D616E and its six-bit groups 19, 22, 5 and 46 give TWFu.
    out += {kDigits[n >> 18], kDigits[n >> 12 & 63], kDigits[n >> 6 & 63], kDigits[n & 63]};
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    // Missing bytes count as zero and are shown by padding: "M" gives TQ== and "Ma" gives TWE=.
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) {
      n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    }
    out += {kDigits[n >> 18], kDigits[n >> 12 & 63], rest == 2 ? kDigits[n >> 6 & 63] : '=', '='};
  }
  return out;
}

void record_line(const std::string& line) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"VEXO_STAND_IN_RECORD", path, MAX_PATH);
  // Zero means unset or empty, MAX_PATH or more that the path did not fit; nothing is recorded
  // then.
  if (length == 0 || length >= MAX_PATH) {
    return;
  }
  // Binary mode keeps the newline one byte, and closing after each line makes it visible to other
  // processes at once.
  if (FILE* file = _wfopen(path, L"ab")) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
  }
}

}  // namespace vexo::stand_in
