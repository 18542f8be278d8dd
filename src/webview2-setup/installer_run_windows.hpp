// Runs the checked installer with /silent /install, waits for it within a time limit, and then
// waits a bounded time for the runtime to be registered: the bootstrapper may end before pv is
// written, and a program started at once would find no runtime. It starts in `folder`, the
// private one the file is in; a start that fails for a moment is tried again a few times.
#pragma once

#include "exit_code_windows.hpp"

namespace vexo::webview2_setup {

ExitCode run_installer(const wchar_t* path, const wchar_t* folder, bool machine_only);

}  // namespace vexo::webview2_setup
