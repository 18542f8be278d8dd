// What the process needs before any window of it exists: per-monitor DPI awareness, the taskbar's
// grouping under the app's identifier, and OLE on the window's thread.
#pragma once

#include <optional>
#include <string>

namespace vexo::shell::win {

// Nothing when the process is ready for its window; otherwise why not.
std::optional<std::string> prepare_process(const std::string& identifier);

}  // namespace vexo::shell::win
