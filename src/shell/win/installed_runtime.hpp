// The WebView2 Runtime the window is made with: its loader, and the request for the window's
// environments (each set-up makes one from the same request).
#pragma once

#include <string_view>
#include <variant>

#include "shell/win/setup_failure.hpp"
#include "shell/win/webview2_loader.hpp"

namespace vexo::shell::win {

struct InstalledRuntime {
  WebView2Loader loader;
  EnvironmentRequest environment;
};

// A missing runtime or loader, or a user without a local application data folder, fails here,
// before the window is shown. `identifier` names the program's profile folder.
std::variant<InstalledRuntime, SetupFailure> find_installed_runtime(std::string_view identifier);

}  // namespace vexo::shell::win
