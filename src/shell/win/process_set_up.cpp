#include "shell/win/process_set_up.hpp"

#include <windows.h>
// After windows.h.
#include <ole2.h>
#include <shobjidl.h>

#include "shell/win/com/wide_text.hpp"
#include "shell/win/setup_failure.hpp"

namespace vexo::shell::win {

std::optional<std::string> prepare_process(const std::string& identifier) {
  // Before any window exists: sizes are then physical pixels of each monitor, and the window is
  // told when it moves to a monitor of another scale. Fails harmlessly where the system is older
  // than per-monitor v2 or the awareness was already set.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  // The taskbar groups the window under the identifier, like the desktop entry on Linux.
  const std::wstring wide_identifier = widen(identifier);
  SetCurrentProcessExplicitAppUserModelID(wide_identifier.c_str());
  // WebView2 wants a single-threaded apartment on the window's thread, and its drag and drop OLE.
  if (const HRESULT result = OleInitialize(nullptr); FAILED(result)) {
    return "OLE could not be initialised on the main thread (" + hresult_text(result) + ")";
  }
  return std::nullopt;
}

}  // namespace vexo::shell::win
