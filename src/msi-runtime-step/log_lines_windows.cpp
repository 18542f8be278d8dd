#include "log_lines_windows.hpp"

#include <windows.h>

namespace vexo::msi_runtime_step {

const char* LogLines::take() {
  if (length_ > 0 && pending_[length_ - 1] == '\r')
    --length_;
  pending_[length_] = '\0';
  length_ = 0;
  return pending_;
}

void from_utf8(const char* line, wchar_t* text, size_t capacity) {
  if (capacity == 0)
    return;
  const int written = MultiByteToWideChar(CP_UTF8, 0, line, -1, text, static_cast<int>(capacity));
  if (written <= 0) {
    // Too long for the buffer: the part that fits, cut at a character.
    text[0] = L'\0';
    for (int size = static_cast<int>(capacity) - 1; size > 0; size /= 2) {
      const int part = MultiByteToWideChar(CP_UTF8, 0, line, size, text, size);
      if (part > 0) {
        text[part] = L'\0';
        return;
      }
    }
  }
}

}  // namespace vexo::msi_runtime_step
