// What the Windows hand-off to the main thread adds to the backend contract
// (tests/shell/backend_contract): work queued before the message window exists waits for it, and
// runs during a modal loop.
#include "shell/main_thread.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "shell/win/main_thread_queue.hpp"

namespace vexo::shell::win {
namespace {

// Runs what the main thread's message queue holds now, and whatever that queues in turn.
void pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

TEST(PostToMain, WorkQueuedBeforeTheLoopWaitsForIt) {
  std::vector<int> ran;
  post_to_main([&ran] { ran.push_back(1); });
  std::thread([&ran] { post_to_main([&ran] { ran.push_back(2); }); }).join();
  pump();
  EXPECT_TRUE(ran.empty());  // no window yet, nothing runs

  const MainThreadWindow window;
  ASSERT_TRUE(window);
  pump();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(PostToMain, RunsDuringAModalLoop) {
  // A modal loop (a dialog, the user moving the window) dispatches window messages only.
  const MainThreadWindow window;
  bool ran = false;
  post_to_main([&ran] { ran = true; });
  MSG message{};
  while (!ran && GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd != nullptr) {
      DispatchMessageW(&message);
    }
  }
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vexo::shell::win
