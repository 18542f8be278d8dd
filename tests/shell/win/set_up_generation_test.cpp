#include "shell/win/web_view/set_up_generation.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vexo::shell::win {
namespace {

TEST(SetUpGenerations, EachNewSetUpEndsEveryEarlierTicket) {
  SetUpGenerations generations;
  const SetUpTicket first = generations.begin();
  EXPECT_FALSE(first.over());
  const SetUpTicket again = generations.current();
  EXPECT_FALSE(again.over());
  EXPECT_EQ(again.number(), first.number());

  const SetUpTicket second = generations.begin();  // the retry, or a new web view
  EXPECT_TRUE(first.over());
  EXPECT_TRUE(again.over());
  EXPECT_FALSE(second.over());
}

TEST(SetUpGenerations, AnEndedSetUpIsOverAndOnlyWhatFollowsStands) {
  SetUpGenerations generations;
  const SetUpTicket set_up = generations.begin();
  generations.end();  // its browser process ended: what is still queued of it does nothing
  EXPECT_TRUE(set_up.over());
  // What waits for the recovery, taken after the end, stands until the next set-up begins.
  const SetUpTicket waiting = generations.current();
  EXPECT_FALSE(waiting.over());
  const SetUpTicket next = generations.begin();
  EXPECT_TRUE(waiting.over());
  EXPECT_FALSE(next.over());
}

TEST(SetUpGenerations, ATicketOutlivingItsGenerationsIsOver) {
  std::optional<SetUpTicket> kept;
  {
    SetUpGenerations generations;
    kept = generations.begin();
    EXPECT_FALSE(kept->over());
  }
  EXPECT_TRUE(kept->over());
}

}  // namespace
}  // namespace vexo::shell::win
