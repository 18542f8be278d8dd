// How a posted call is taken, the same for every backend: refusals answered at once with their
// reason, commands reached on a later turn, one answer per call on the main thread, answers of a
// page that has gone dropped, and nothing thrown back into the web view.
#include "shell/bridge/call_intake.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backend_contract/main_loop_for_tests.hpp"
#include "shell/main_thread.hpp"

namespace vexo::shell {
namespace {

// The key the intake is built with; a posted call has to carry the same one to be dispatched.
const std::string kKey(64, 'k');

// Builds a call that passes the intake's checks when given kKey, so that a test spoils just the
// part it is about. A nullopt key stands for a message that carried none.
PostedCall posted(std::optional<std::string> key, std::string command = "fetch_version") {
  return PostedCall{.key = std::move(key),
                    .command = std::move(command),
                    .arguments = CallArguments(std::string("{}")),
                    .readable = Done{}};
}

// What reached the page: the answers in order, and on which thread each came.
struct PageSide {
  std::vector<CallOutcome> answers;
  std::vector<std::thread::id> threads;

  // The callback captures this, so the PageSide has to stay alive and in place for as long as a
  // reply may still come. The vectors have no lock, which relies on answers coming on the main
  // thread.
  SendReply reply() {
    return [this](const CallOutcome& outcome) {
      answers.push_back(outcome);
      threads.push_back(std::this_thread::get_id());
    };
  }
};

TEST(CallIntakeContract, RefusesWhatMayNotReachTheCommandsWithTheReason) {
  struct Case {
    const char* what;
    PostedCall call;
    const char* refusal;
  };
  PostedCall unreadable = posted(kKey);
  // The reading step reports its own reason here, and the refusal must repeat that text unchanged.
  unreadable.readable = Failure{"call refused: the command name contains a NUL character"};
  PostedCall no_arguments = posted(kKey);
  no_arguments.arguments.reset();
  // The wrong key has the right length, so only a comparison of its content can refuse it.
  const Case cases[] = {
      {"no key", posted(std::nullopt), "call refused: it does not carry the bridge key"},
      {"another key", posted(std::string(64, 'x')),
       "call refused: it does not carry the bridge key"},
      {"unreadable", unreadable, "call refused: the command name contains a NUL character"},
      {"no arguments", no_arguments,
       "call refused: the message names no command or carries no arguments"},
  };
  for (const Case& c : cases) {
    // A fresh loop and intake for each case keep leftover work from one case out of the next.
    testing::MainLoopForTests loop;
    CallIntake intake(kKey, post_to_main);
    int dispatched = 0;
    intake.set_dispatch([&dispatched](Call) { ++dispatched; });
    PageSide page;
    intake.take(c.call, page.reply());
    ASSERT_TRUE(loop.turn_until([&page] { return !page.answers.empty(); })) << c.what;
    // turn_until stops at the first answer; this extra turn lets a late dispatch or a second
    // answer show up before the counts are checked.
    loop.turn_waiting();
    EXPECT_EQ(dispatched, 0) << c.what;
    ASSERT_EQ(page.answers.size(), 1u) << c.what;
    EXPECT_EQ(page.answers[0].json, failed_outcome(c.refusal).json) << c.what;
  }
}

// No set_dispatch here: a valid call that arrives before the command table must be answered, not
// held back or lost.
TEST(CallIntakeContract, RefusesCallsUntilTheCommandsAreThere) {
  testing::MainLoopForTests loop;
  CallIntake intake(kKey, post_to_main);
  PageSide page;
  intake.take(posted(kKey), page.reply());
  ASSERT_TRUE(loop.turn_until([&page] { return !page.answers.empty(); }));
  EXPECT_EQ(page.answers[0].json, failed_outcome("call refused: the window is not ready").json);
}

TEST(CallIntakeContract, ReachesTheCommandsOnALaterTurnAndAnswersOnceOnTheMainThread) {
  testing::MainLoopForTests loop;
  CallIntake intake(kKey, post_to_main);
  std::optional<Call> taken;
  intake.set_dispatch([&taken](Call call) { taken = std::move(call); });
  PageSide page;
  intake.take(posted(kKey, "generate_plan"), page.reply());
  // The loop has not turned since take, so a call that is already here was dispatched from inside
  // take itself.
  EXPECT_FALSE(taken) << "dispatched inside the web view's event";
  ASSERT_TRUE(loop.turn_until([&taken] { return taken.has_value(); }));
  EXPECT_EQ(taken->command, "generate_plan");

  // Completed from a worker, twice: the first answer wins, on the main thread.
  std::thread worker([&taken] {
    // Both completions are made before the loop turns again, so the second must be discarded by
    // the call itself and cannot count on the page having been answered.
    taken->complete(succeeded_outcome("1"));
    taken->complete(succeeded_outcome("2"));
  });
  worker.join();
  // The worker has ended and the loop has not turned, so an answer present now could only have
  // been given on the worker.
  EXPECT_TRUE(page.answers.empty()) << "answered off the main thread";
  ASSERT_TRUE(loop.turn_until([&page] { return !page.answers.empty(); }));
  // Gives the second completion its chance to arrive, so that the count of one means something.
  loop.turn_waiting();
  ASSERT_EQ(page.answers.size(), 1u);
  EXPECT_EQ(page.answers[0].json, "1");
  EXPECT_EQ(page.threads[0], std::this_thread::get_id());
}

// The first call is dispatched before page_changed and the second after it. Both replies write to
// the same PageSide, so an old answer that got through would be recorded beside the new one.
TEST(CallIntakeContract, DropsTheAnswersOfAPageThatHasGone) {
  testing::MainLoopForTests loop;
  CallIntake intake(kKey, post_to_main);
  std::vector<Call> taken;
  intake.set_dispatch([&taken](Call call) { taken.push_back(std::move(call)); });
  PageSide page;
  intake.take(posted(kKey), page.reply());
  // The first call must have reached the commands before the page changes; otherwise the test
  // would cover a call still waiting in the queue instead of one in progress.
  ASSERT_TRUE(loop.turn_until([&taken] { return taken.size() == 1; }));
  intake.page_changed();  // the page crashed or a new document started loading
  intake.take(posted(kKey), page.reply());
  ASSERT_TRUE(loop.turn_until([&taken] { return taken.size() == 2; }));
  // The old call is completed first, so its answer has every chance to arrive before the new
  // page's.
  taken[0].complete(succeeded_outcome("\"old page\""));
  taken[1].complete(succeeded_outcome("\"new page\""));
  ASSERT_TRUE(loop.turn_until([&page] { return !page.answers.empty(); }));
  loop.turn_waiting();
  ASSERT_EQ(page.answers.size(), 1u);
  EXPECT_EQ(page.answers[0].json, "\"new page\"");
}

// The exception is thrown during a later turn of the loop, after take has returned. Its what()
// text becomes the reason in the refusal.
TEST(CallIntakeContract, ACommandTableThatThrowsStillAnswersTheCall) {
  testing::MainLoopForTests loop;
  CallIntake intake(kKey, post_to_main);
  intake.set_dispatch([](Call) { throw std::runtime_error("no task could be started"); });
  PageSide page;
  intake.take(posted(kKey), page.reply());
  ASSERT_TRUE(loop.turn_until([&page] { return !page.answers.empty(); }));
  EXPECT_EQ(page.answers[0].json, failed_outcome("call refused: no task could be started").json);
}

TEST(CallIntakeContract, AMessageWhoseReadingThrowsIsStillAnswered) {
  testing::MainLoopForTests loop;
  CallIntake intake(kKey, post_to_main);
  intake.set_dispatch([](Call) { ADD_FAILURE() << "nothing was read to dispatch"; });
  PageSide page;
  // take receives a function that reads the message instead of a finished call, so a failure while
  // copying the message is caught by the intake and still has a reply to answer with.
  intake.take([]() -> PostedCall { throw std::runtime_error("the message could not be copied"); },
              page.reply());
  ASSERT_TRUE(loop.turn_until([&page] { return !page.answers.empty(); }));
  EXPECT_EQ(page.answers[0].json,
            failed_outcome("call refused: the message could not be copied").json);
}

TEST(CallIntakeContract, AReplyNeverGivenIsReleasedOnTheMainThread) {
  testing::MainLoopForTests loop;
  CallIntake intake(kKey, post_to_main);
  std::optional<Call> taken;
  intake.set_dispatch([&taken](Call call) { taken = std::move(call); });
  // Stands for the web view's reply object, which may be let go on the main thread only.
  struct Held {
    // Points at a variable outside the object, so the record survives the destructor that writes
    // it.
    std::optional<std::thread::id>* released_on;
    ~Held() { *released_on = std::this_thread::get_id(); }
  };
  std::optional<std::thread::id> released_on;
  // Shared ownership around a single object makes the destructor run once, on whichever thread
  // drops the last reference.
  std::shared_ptr<Held> held(new Held{&released_on});
  intake.take(posted(kKey), [held](const CallOutcome&) {});
  // Drops the test's own reference, so the copy inside the reply decides when and where Held is
  // destroyed.
  held.reset();
  ASSERT_TRUE(loop.turn_until([&taken] { return taken.has_value(); }));
  // The command lets go of its call without answering, on a worker.
  std::thread([call = std::move(*taken)]() mutable { Call dropped = std::move(call); }).join();
  // Clears the moved-from call as well, so nothing in the test can still hold the reply.
  taken.reset();
  // The worker has let go of the call but the loop has not turned, so the release must still be
  // waiting for the main thread.
  EXPECT_FALSE(released_on) << "released off the main thread";
  ASSERT_TRUE(loop.turn_until([&released_on] { return released_on.has_value(); }));
  EXPECT_EQ(released_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace vexo::shell
