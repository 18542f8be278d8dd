// The hand-off to the main thread, with GLib alone (no display): work posted from another thread
// runs on the thread that iterates the main context, never on the poster's, even while no loop
// runs.
#include "shell/main_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace vexo::shell::gtk {
namespace {

// Turns the main context until `done` holds, at most a few seconds' worth of turns.
void iterate_until(const std::atomic<bool>& done) {
  for (int turn = 0; turn < 5000 && !done; ++turn) {
    g_main_context_iteration(nullptr, FALSE);
    if (!done) {
      g_usleep(1000);
    }
  }
}

TEST(MainThreadTest, WorkPostedFromAWorkerBeforeTheLoopRunsWaitsForTheMainThread) {
  const std::thread::id main_thread = std::this_thread::get_id();
  std::atomic<bool> ran{false};
  std::optional<std::thread::id> ran_on;
  std::thread worker([&] {
    post_to_main([&] {
      ran_on = std::this_thread::get_id();
      ran = true;
    });
  });
  worker.join();
  EXPECT_FALSE(ran) << "nobody owned the main context, yet the work ran on the worker";
  iterate_until(ran);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran_on, main_thread);
}

TEST(MainThreadTest, WorkPostedOnTheMainThreadIsQueuedNotRunInline) {
  ASSERT_TRUE(g_main_context_acquire(g_main_context_default()));
  std::atomic<bool> ran{false};
  post_to_main([&] { ran = true; });
  EXPECT_FALSE(ran) << "the work ran inside the code that posted it";
  iterate_until(ran);
  g_main_context_release(g_main_context_default());
  EXPECT_TRUE(ran);
}

TEST(MainThreadTest, RunOffMainWorksOnATaskAndFinishesOnTheMainThread) {
  const std::thread::id main_thread = std::this_thread::get_id();
  std::atomic<bool> finished{false};
  std::thread::id worked_on;
  std::optional<std::thread::id> finished_on;
  run_off_main(
      [&]() -> MainThreadStep {
        worked_on = std::this_thread::get_id();
        return [&] {
          finished_on = std::this_thread::get_id();
          finished = true;
        };
      },
      [](const std::string&) -> MainThreadStep { return [] { FAIL() << "no failure expected"; }; });
  iterate_until(finished);
  ASSERT_TRUE(finished);
  EXPECT_NE(worked_on, main_thread);
  EXPECT_EQ(finished_on, main_thread);
}

TEST(MainThreadTest, WorkThatThrowsStillFinishesOnceOnTheMainThreadWithTheReason) {
  const std::thread::id main_thread = std::this_thread::get_id();
  std::atomic<bool> finished{false};
  std::string reason;
  std::optional<std::thread::id> finished_on;
  run_off_main([]() -> MainThreadStep { throw std::runtime_error("out of memory"); },
               [&](const std::string& why) -> MainThreadStep {
                 return [&, why] {
                   reason = why;
                   finished_on = std::this_thread::get_id();
                   finished = true;
                 };
               });
  iterate_until(finished);
  ASSERT_TRUE(finished);
  EXPECT_EQ(reason, "out of memory");
  EXPECT_EQ(finished_on, main_thread);
}

}  // namespace
}  // namespace vexo::shell::gtk
