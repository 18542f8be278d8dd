// The runtime's one way onto the UI thread. Every event and completion handler of the stand-in
// runs from here: posted through the thread's message loop, never inside the call that caused
// it, one at a time. While a handler runs (a nested message loop in it included), later steps
// wait until it has returned, as the real runtime's events wait behind a handler on the stack.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace vexo::stand_in {

class UiQueue {
 public:
  // Made on the thread that creates the environment, which becomes the UI thread. Null when the
  // message window cannot be made. Lives as long as the process: posts may come from the
  // helper's reader thread at any time, and the window must be ended on its own thread.
  static UiQueue* create();

  bool on_ui_thread() const { return GetCurrentThreadId() == thread_; }

  // From any thread.
  void post(std::function<void()> step);

 private:
  explicit UiQueue(DWORD thread) : thread_(thread) {}
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM, LPARAM);
  void run_waiting();
  void probe_arrived() const;

  const DWORD thread_;
  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> steps_;
  bool running_ = false;  // UI thread only
};

}  // namespace vexo::stand_in
