// How the window's set-up fails: a missing WebView2 Runtime (or loader) gets the dialog that says
// where to download it; every failure then ends start-up with "Failed to setup app: " and why.
#pragma once

#include <windows.h>

#include <string>

#include "json/outcome.hpp"
#include "shell/start_up_failure.hpp"

namespace vexo::shell::win {

// A set-up failure's text follows "Failed to setup app: "; it says whether the user needs the
// runtime's download page (SetupFailure, start_up_failure.hpp).

// "0x80070002".
std::string hresult_text(HRESULT result);

// Whether a failed environment (or controller) request means that no runtime is installed for
// this user: the loader then reports that it found no file.
bool means_runtime_missing(HRESULT result);

// The error of a failed WebView2 request; `what` names the request ("the web view's environment").
SetupFailure webview_error(HRESULT result, const std::string& what);

// The error when the loader library is absent or not usable: no loader means no runtime for
// the user (the runtime's installer brings the loader's counterpart, the SDK ships the loader).
SetupFailure loader_error(DWORD system_error);

// Shows the runtime dialog when the runtime is missing (returning when the user closed it), then
// ends start-up with setup_failure_message.
[[noreturn]] void fail_setup(const SetupFailure& failure);

}  // namespace vexo::shell::win
