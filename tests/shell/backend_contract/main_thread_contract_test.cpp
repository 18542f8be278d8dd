// The hand-off to the main thread, as every backend must keep it: always queued, in order, on
// the main thread, never waiting; and run_off_main ends in exactly one step there.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backend_contract/main_loop_for_tests.hpp"
#include "shell/main_thread.hpp"

namespace vexo::shell {
namespace {

// The order shows the queueing: the inner post comes before 2 is recorded, yet its 3 runs only
// after the outer work has finished.
TEST(MainThreadContract, WorkIsQueuedEvenWhenPostedOnTheMainThread) {
  testing::MainLoopForTests loop;
  std::vector<int> ran;
  post_to_main([&ran] {
    ran.push_back(1);
    post_to_main([&ran] { ran.push_back(3); });
    ran.push_back(2);
  });
  EXPECT_TRUE(ran.empty()) << "the work ran inside the code that posted it";
  EXPECT_TRUE(loop.turn_until([&ran] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadContract, RunsOnTheMainThreadInTheOrderEachThreadPosted) {
  testing::MainLoopForTests loop;
  const std::thread::id main_thread = std::this_thread::get_id();
  constexpr int kThreads = 4, kEach = 300;
  std::vector<std::vector<int>> ran(kThreads);
  // Counts down from 1200 (4 threads, 300 items each). It is decremented last in each item, so
  // zero means that every push is done.
  std::atomic<int> left{kThreads * kEach};
  // A plain bool, like the vectors in ran, since only the queued work writes them and that is
  // expected on one thread.
  bool all_on_main = true;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // t and i are copied because both loop variables move on or go out of scope before the
        // work runs.
        post_to_main([&, t, i] {
          all_on_main = all_on_main && std::this_thread::get_id() == main_thread;
          ran[static_cast<std::size_t>(t)].push_back(i);
          --left;
        });
      }
    });
  }
  // Posting never waits for the main thread, which turns no loop meanwhile.
  for (auto& producer : producers) {
    producer.join();
  }
  ASSERT_TRUE(loop.turn_until([&left] { return left == 0; }));
  EXPECT_TRUE(all_on_main);
  // Order is checked for each producer alone; how the four sequences interleave is left open.
  for (const auto& one : ran) {
    ASSERT_EQ(one.size(), static_cast<std::size_t>(kEach));
    for (int i = 0; i < kEach; ++i) {
      EXPECT_EQ(one[static_cast<std::size_t>(i)], i);
    }
  }
}

TEST(MainThreadContract, RunOffMainWorksElsewhereAndFinishesOnTheMainThread) {
  testing::MainLoopForTests loop;
  const std::thread::id main_thread = std::this_thread::get_id();
  std::optional<std::thread::id> worked_on, finished_on;
  run_off_main(
      [&]() -> MainThreadStep {
        // Written on the worker and read by the test only after finished_on is set, so the
        // hand-off to the main thread orders the two accesses.
        worked_on = std::this_thread::get_id();
        return [&] { finished_on = std::this_thread::get_id(); };
      },
      [](const std::string&) -> MainThreadStep { return [] { ADD_FAILURE() << "no failure"; }; });
  ASSERT_TRUE(loop.turn_until([&] { return finished_on.has_value(); }));
  // The first function must leave the main thread, while the step it returns must come back to it.
  EXPECT_NE(worked_on, main_thread);
  EXPECT_EQ(finished_on, main_thread);
}

TEST(MainThreadContract, WorkThatThrowsEndsInItsFailureStepOnceOnTheMainThread) {
  testing::MainLoopForTests loop;
  const std::thread::id main_thread = std::this_thread::get_id();
  int failures = 0;
  std::string reason;
  std::optional<std::thread::id> failed_on;
  run_off_main([]() -> MainThreadStep { throw std::runtime_error("no memory left"); },
               [&](const std::string& why) -> MainThreadStep {
                 // Copies why, because the step runs later on the main thread, when the string
                 // behind the reference may be gone.
                 return [&, why] {
                   ++failures;
                   reason = why;
                   failed_on = std::this_thread::get_id();
                 };
               });
  ASSERT_TRUE(loop.turn_until([&] { return failures > 0; }));
  // turn_until stops at the first failure, so this turn lets a repeated failure step run and be
  // counted.
  loop.turn_waiting();
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(reason, "no memory left");
  EXPECT_EQ(failed_on, main_thread);
}

}  // namespace
}  // namespace vexo::shell
