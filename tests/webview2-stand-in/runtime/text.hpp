// Text between the helper's UTF-8 and WebView2's UTF-16, and the CoTaskMemAlloc'd strings that
// WebView2's getters hand out (the caller frees them).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace vexo::stand_in {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// E_POINTER for a null `out`, E_OUTOFMEMORY when the copy cannot be made.
HRESULT co_task_copy(std::wstring_view text, LPWSTR* out);
inline HRESULT co_task_copy(std::string_view utf8, LPWSTR* out) {
  return co_task_copy(std::wstring_view(widen(utf8)), out);
}

std::string base64(std::string_view bytes);

// Appends one line to the file that VEXO_STAND_IN_RECORD names, when it names one: what the
// program asked of the runtime, for the tests to read.
void record_line(const std::string& line);

}  // namespace vexo::stand_in
