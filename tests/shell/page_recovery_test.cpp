#include "shell/page_recovery.hpp"

#include <gtest/gtest.h>

namespace vexo::shell {
namespace {

using namespace std::chrono_literals;
const PageRecovery::Clock::time_point kStart{};

TEST(PageRecovery, ReloadsAFewTimesInARowThenGivesUpForGood) {
  PageRecovery recovery;
  for (int reload = 0; reload < kMaxReloadsInARow; ++reload) {
    EXPECT_EQ(recovery.on_crash(kStart + reload * 1s), AfterCrash::kReload) << reload;
  }
  EXPECT_EQ(recovery.on_crash(kStart + 5s), AfterCrash::kGiveUp);
  // Once the user has been told, a later crash (or a long quiet spell) changes nothing.
  EXPECT_EQ(recovery.on_crash(kStart + 1h), AfterCrash::kGiveUp);
}

TEST(PageRecovery, APageThatWorkedForAWhileStartsANewRow) {
  // A crash now and then over a working day: each comes long after the page came back.
  PageRecovery recovery;
  auto now = kStart;
  for (int crash = 0; crash < 3 * kMaxReloadsInARow; ++crash) {
    EXPECT_EQ(recovery.on_crash(now), AfterCrash::kReload) << crash;
    now += kSteadyAfterReload;
  }
}

TEST(PageRecovery, CrashesJustInsideTheSteadyPeriodStillCountAsARow) {
  PageRecovery recovery;
  auto now = kStart;
  for (int reload = 0; reload < kMaxReloadsInARow; ++reload) {
    EXPECT_EQ(recovery.on_crash(now), AfterCrash::kReload) << reload;
    now += kSteadyAfterReload - 1s;
  }
  EXPECT_EQ(recovery.on_crash(now), AfterCrash::kGiveUp);
}

TEST(PageRecovery, CountsTheLossesOfTheCurrentRowTheOneThatGaveUpIncluded) {
  PageRecovery recovery;
  EXPECT_EQ(recovery.losses_in_a_row(), 0);
  recovery.on_crash(kStart);
  EXPECT_EQ(recovery.losses_in_a_row(), 1);
  // Long after: a new row of one.
  recovery.on_crash(kStart + kSteadyAfterReload);
  EXPECT_EQ(recovery.losses_in_a_row(), 1);
  for (int crash = 0; crash < kMaxReloadsInARow; ++crash) {
    recovery.on_crash(kStart + kSteadyAfterReload + (crash + 1) * 1s);
  }
  EXPECT_EQ(recovery.losses_in_a_row(), kMaxReloadsInARow + 1);
}

TEST(PageRecovery, TheMessageSaysSeveralTimesOnlyAfterSeveralLosses) {
  const std::string_view several = "多次";
  for (const int losses : {0, 1}) {
    EXPECT_EQ(page_lost_text(losses).find(several), std::string_view::npos) << losses;
    EXPECT_NE(page_lost_text(losses).find("无法自动恢复页面"), std::string_view::npos) << losses;
  }
  for (const int losses : {2, kMaxReloadsInARow + 1}) {
    EXPECT_NE(page_lost_text(losses).find(several), std::string_view::npos) << losses;
  }
}

}  // namespace
}  // namespace vexo::shell
