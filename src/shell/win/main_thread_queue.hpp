// The Windows hand-off to the main thread behind post_to_main: work waits in one queue, in order,
// and a message-only window of the main thread runs it when its wake-up message comes. A window
// rather than a thread message, because modal loops (moving or resizing the window, a dialog)
// dispatch window messages but drop thread messages.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace vexo::shell::win {

class MainThreadQueue {
 public:
  // Any thread. Work queued before a window is attached waits until one is.
  void push(std::function<void()> work);

  // Main thread: the window whose procedure calls run_waiting on the wake-up message; null
  // detaches it again. Posts a wake-up when work already waits.
  void attach(HWND window);

  // Main thread: runs the work that waits now. Work queued meanwhile waits for the next turn of
  // the loop, so a completion never runs inside the code that caused it.
  void run_waiting();

 private:
  void wake_locked();

  std::mutex mutex_;
  std::deque<std::function<void()>> waiting_;
  HWND window_ = nullptr;
  bool wake_posted_ = false;
};

// The message the queue's window gets when work waits.
inline constexpr UINT kRunWaitingWork = WM_APP + 1;

// The queue behind post_to_main, one per process.
MainThreadQueue& main_thread_queue();

// The message-only window that runs the process's queue; it attaches itself while it exists.
// Main thread only.
class MainThreadWindow {
 public:
  MainThreadWindow();
  MainThreadWindow(const MainThreadWindow&) = delete;
  MainThreadWindow& operator=(const MainThreadWindow&) = delete;
  ~MainThreadWindow();

  explicit operator bool() const { return window_ != nullptr; }

 private:
  HWND window_ = nullptr;
};

}  // namespace vexo::shell::win
