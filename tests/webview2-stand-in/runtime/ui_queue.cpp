#include "ui_queue.hpp"

#include <utility>

#include "text.hpp"

namespace vexo::stand_in {
namespace {

constexpr UINT kRunWaiting = WM_APP + 7;
// Posted as each step starts: it arrives while the step still runs only through a message loop
// inside it.
constexpr UINT kProbe = WM_APP + 8;
constexpr wchar_t kWindowClass[] = L"VexoStandInRuntimeQueue";

}  // namespace

UiQueue* UiQueue::create() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &UiQueue::window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kWindowClass;
  RegisterClassW(&window_class);  // fails harmlessly when a second environment registers again
  auto* queue = new UiQueue(GetCurrentThreadId());
  queue->window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   window_class.hInstance, nullptr);
  if (queue->window_ == nullptr) {
    delete queue;
    return nullptr;
  }
  SetWindowLongPtrW(queue->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(queue));
  return queue;
}

void UiQueue::post(std::function<void()> step) {
  {
    const std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
  }
  PostMessageW(window_, kRunWaiting, 0, 0);
}

LRESULT CALLBACK UiQueue::window_procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  if (message == kRunWaiting || message == kProbe) {
    if (auto* queue = reinterpret_cast<UiQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      if (message == kRunWaiting) {
        queue->run_waiting();
      } else {
        queue->probe_arrived();
      }
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void UiQueue::run_waiting() {
  // A nested loop inside a running handler lands here again: the outer run takes its steps
  // once the handler has returned.
  if (running_) {
    return;
  }
  running_ = true;
  for (;;) {
    std::function<void()> step;
    {
      const std::lock_guard lock(mutex_);
      if (steps_.empty()) {
        break;
      }
      step = std::move(steps_.front());
      steps_.pop_front();
    }
    PostMessageW(window_, kProbe, 0, 0);
    try {
      step();
    } catch (...) {
      // A handler's failure is its own; the next event still comes.
    }
  }
  running_ = false;
}

// Recorded for the tests: the app ran a message loop of its own (a modal dialog, say) inside one
// of the runtime's handlers, which the runtime does not support.
void UiQueue::probe_arrived() const {
  if (running_) {
    record_line("a message loop ran inside a handler");
  }
}

}  // namespace vexo::stand_in
