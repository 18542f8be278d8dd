// The hand-off to the main thread: work from any thread runs there, in order, once, and never
// inside the code that queued it.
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

TEST(PostToMain, RunsOnTheMainThreadInOrderAndOnce) {
  const MainThreadWindow window;
  const DWORD main_thread = GetCurrentThreadId();
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::vector<int>> ran(kThreads);
  bool all_on_main = true;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        post_to_main([&, t, i] {
          all_on_main = all_on_main && GetCurrentThreadId() == main_thread;
          ran[static_cast<std::size_t>(t)].push_back(i);
        });
      }
    });
  }
  for (auto& producer : producers) {
    producer.join();
  }
  pump();
  EXPECT_TRUE(all_on_main);
  for (const auto& one : ran) {
    ASSERT_EQ(one.size(), static_cast<std::size_t>(kEach));
    for (int i = 0; i < kEach; ++i) {
      EXPECT_EQ(one[static_cast<std::size_t>(i)], i);
    }
  }
}

TEST(PostToMain, NeverRunsInsideTheCodeThatQueuedIt) {
  const MainThreadWindow window;
  std::vector<int> ran;
  post_to_main([&ran] {
    ran.push_back(1);
    post_to_main([&ran] { ran.push_back(3); });
    ran.push_back(2);
  });
  EXPECT_TRUE(ran.empty());
  pump();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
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

TEST(RunOffMain, BringsTheResultBackToTheMainThread) {
  const MainThreadWindow window;
  const DWORD main_thread = GetCurrentThreadId();
  DWORD worked_on = 0, stepped_on = 0;
  bool done = false;
  run_off_main(
      [&]() -> MainThreadStep {
        worked_on = GetCurrentThreadId();
        return [&] {
          stepped_on = GetCurrentThreadId();
          done = true;
        };
      },
      [&](const std::string&) -> MainThreadStep { return [&] { done = true; }; });
  MSG message{};
  while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&message);
  }
  EXPECT_NE(worked_on, main_thread);
  EXPECT_EQ(stepped_on, main_thread);
}

}  // namespace
}  // namespace vexo::shell::win
