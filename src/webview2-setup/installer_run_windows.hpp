// Runs the checked installer with /silent /install, waits for it within a time limit, and then
// waits a bounded time for the runtime to be registered: the bootstrapper may end before pv is
// written, and a program started at once would find no runtime.
#pragma once

#include "exit_code_windows.hpp"

namespace vexo::webview2_setup {

ExitCode run_installer(const wchar_t* path, bool machine_only);

}  // namespace vexo::webview2_setup
