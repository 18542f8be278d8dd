#include "shell/win/crash_recovery.hpp"

namespace vexo::shell::win {

CrashStep after_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind, PageRecovery& recovery,
                               CallIntake& intake) {
  const bool browser = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
  if (!browser && kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
    return CrashStep::kNothing;
  }
  const AfterCrash step =
      page_process_ended(recovery, intake, browser ? "browser process" : "render process");
  if (step == AfterCrash::kGiveUp) {
    return browser ? CrashStep::kLetGoAndGiveUp : CrashStep::kGiveUp;
  }
  return browser ? CrashStep::kMakeWebView : CrashStep::kLoadPage;
}

}  // namespace vexo::shell::win
