#include "report_windows.hpp"

#include <windows.h>

#include <cstdarg>
#include <cwchar>

namespace vexo::webview2_setup {

void say(const wchar_t* format, ...) {
  wchar_t line[1024] = L"webview2-setup: ";
  const size_t prefix = wcslen(line);
  va_list arguments;
  va_start(arguments, format);
  const int written = vswprintf(line + prefix, 1000, format, arguments);
  va_end(arguments);
  if (written < 0) {
    line[prefix + 999] = L'\0';  // cut, not lost: what fitted stays
  }
  char bytes[4096];
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, line, -1, bytes, sizeof bytes - 2, nullptr, nullptr);
  if (length <= 0) {
    return;
  }
  // length counts the terminating zero, which the line ending replaces.
  bytes[length - 1] = '\r';
  bytes[length] = '\n';
  DWORD done = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, static_cast<DWORD>(length + 1), &done, nullptr);
}

}  // namespace vexo::webview2_setup
