// The web view's ProcessFailed event, for one set-up: the kinds the window acts on are handed
// on; everything of a set-up that is over is dropped.
#pragma once

#include <functional>

#include "shell/win/com/webview2.hpp"
#include "shell/win/web_view/set_up_generation.hpp"

namespace vexo::shell::win {

// `failed` runs inside the runtime's event, with the failed process's kind, while `set_up` is
// current: it must not run a loop of its own there (no message box).
HRESULT watch_process_failures(ICoreWebView2* view, SetUpTicket set_up,
                               std::function<void(COREWEBVIEW2_PROCESS_FAILED_KIND)> failed);

}  // namespace vexo::shell::win
