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

}  // namespace
}  // namespace vexo::shell
