// What the GLib hand-off to the main thread adds to the backend contract
// (tests/shell/backend_contract), with GLib alone (no display): work posted from another thread
// before any loop runs waits for the thread that iterates the main context.
#include "shell/main_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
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

}  // namespace
}  // namespace vexo::shell::gtk
