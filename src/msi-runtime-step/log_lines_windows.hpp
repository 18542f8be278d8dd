// The runtime-setup program's output, cut into lines for the installation's log.
#pragma once

#include <cstddef>

namespace vexo::msi_runtime_step {

// Collects bytes as they come and hands each complete line (UTF-8, without its line ending, as a
// terminated string) to a callback; a last line without an ending is handed over by finish().
// A line longer than the buffer is handed over in pieces rather than lost.
class LogLines {
 public:
  template <typename Emit>
  void add(const char* bytes, size_t count, Emit&& emit) {
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] == '\n' || length_ == kMaxLine) {
        emit(take());
        if (bytes[i] == '\n')
          continue;
      }
      pending_[length_++] = bytes[i];
    }
  }
  template <typename Emit>
  void finish(Emit&& emit) {
    if (length_ > 0)
      emit(take());
  }

 private:
  static constexpr size_t kMaxLine = 4096;
  const char* take();
  char pending_[kMaxLine + 1] = {};
  size_t length_ = 0;
};

// A line of UTF-8 as UTF-16 into `text` (`capacity` characters with the terminating zero);
// invalid sequences become U+FFFD, what does not fit is cut.
void from_utf8(const char* line, wchar_t* text, size_t capacity);

}  // namespace vexo::msi_runtime_step
