#include "shell/win/main_thread_queue.hpp"

#include <utility>

#include "shell/main_thread.hpp"

namespace vexo::shell::win {
namespace {

constexpr wchar_t kWindowClass[] = L"vexo.main-thread-queue";

LRESULT CALLBACK queue_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunWaitingWork) {
    main_thread_queue().run_waiting();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void MainThreadQueue::push(std::function<void()> work) {
  const std::lock_guard lock(mutex_);
  waiting_.push_back(std::move(work));
  wake_locked();
}

void MainThreadQueue::attach(HWND window) {
  const std::lock_guard lock(mutex_);
  window_ = window;
  wake_posted_ = false;
  wake_locked();
}

void MainThreadQueue::wake_locked() {
  // One wake-up at a time: a burst of completions costs one message, and the message queue's
  // limit is never in reach. A post that fails is tried again by the next push.
  if (window_ == nullptr || wake_posted_ || waiting_.empty()) {
    return;
  }
  wake_posted_ = PostMessageW(window_, kRunWaitingWork, 0, 0) != FALSE;
}

void MainThreadQueue::run_waiting() {
  std::deque<std::function<void()>> now;
  {
    const std::lock_guard lock(mutex_);
    now.swap(waiting_);
    wake_posted_ = false;
  }
  for (auto& work : now) {
    run_posted_work(work);  // nothing unwinds through the window procedure
  }
}

MainThreadQueue& main_thread_queue() {
  static MainThreadQueue queue;
  return queue;
}

MainThreadWindow::MainThreadWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = queue_window_procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = kWindowClass;
  // Registering twice (a second queue window in one process) fails harmlessly.
  RegisterClassExW(&window_class);
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                            nullptr);
  if (window_ != nullptr) {
    main_thread_queue().attach(window_);
  }
}

MainThreadWindow::~MainThreadWindow() {
  if (window_ != nullptr) {
    main_thread_queue().attach(nullptr);
    DestroyWindow(window_);
  }
}

}  // namespace vexo::shell::win

namespace vexo::shell {

void post_to_main(std::function<void()> work) {
  win::main_thread_queue().push(std::move(work));
}

}  // namespace vexo::shell
