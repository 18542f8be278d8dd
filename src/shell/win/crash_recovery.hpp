// What the window does when a process under its web view has ended: the page's render process
// (the runtime shows its error page, and Reload works) or the browser process (the web view went
// with it: a new environment and web view are needed). Other kinds need nothing: the runtime makes
// a GPU or utility process again itself, a frame's process takes only that frame, and an
// unresponsive page may still come back.
#pragma once

#include "shell/bridge/call_intake.hpp"
#include "shell/page_recovery.hpp"
#include "shell/win/com/webview2.hpp"

namespace vexo::shell::win {

enum class CrashStep {
  kNothing,
  kLoadPage,       // in the same web view
  kMakeWebView,    // a new environment and web view, which then load the page
  kGiveUp,         // the page-lost message over the runtime's error page
  kLetGoAndGiveUp  // the ended web view let go of, and the page-lost message
};

// Main thread, never inside the runtime's event: a crash that is acted on counts against the page
// (PageRecovery) and ends the calls in flight.
CrashStep after_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind, PageRecovery& recovery,
                               CallIntake& intake);

}  // namespace vexo::shell::win
