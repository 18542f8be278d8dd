#include "shell/page_recovery.hpp"

#include <cstdio>

namespace vexo::shell {

std::string_view page_lost_text(int losses) {
  return losses > 1
             ? "页面进程多次意外退出，Kelvaro 无法自动恢复页面。请关闭本窗口后重新打开 Kelvaro。"
             : "页面进程意外退出，Kelvaro 无法自动恢复页面。请关闭本窗口后重新打开 Kelvaro。";
}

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

AfterCrash page_process_ended(PageRecovery& recovery, CallIntake& intake,
                              std::string_view process) {
  intake.page_changed();
  const AfterCrash step = recovery.on_crash(PageRecovery::Clock::now());
  std::fprintf(stderr, "the page's %.*s ended; %s\n", static_cast<int>(process.size()),
               process.data(),
               step == AfterCrash::kReload ? "loading the page again" : "giving up");
  return step;
}

}  // namespace vexo::shell
