// The proxy the user's own settings give for an address: automatic detection or a configuration
// script where they ask for it, else a named proxy; without user settings WinHTTP's own (the
// machine's, as netsh sets them) stay in force.
#pragma once

#include <windows.h>
#include <winhttp.h>

namespace vexo::webview2_setup {

void apply_user_proxy(HINTERNET session, HINTERNET request, const wchar_t* url);

}  // namespace vexo::webview2_setup
