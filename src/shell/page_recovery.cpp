#include "shell/page_recovery.hpp"

namespace vexo::shell {

AfterCrash PageRecovery::on_crash(Clock::time_point now) {
  if (given_up_) {
    return AfterCrash::kGiveUp;
  }
  if (last_reload_ && now - *last_reload_ >= kSteadyAfterReload) {
    reloads_in_a_row_ = 0;
  }
  if (reloads_in_a_row_ >= kMaxReloadsInARow) {
    given_up_ = true;
    return AfterCrash::kGiveUp;
  }
  ++reloads_in_a_row_;
  last_reload_ = now;
  return AfterCrash::kReload;
}

}  // namespace vexo::shell
