// The main web view's settings and the requests of the page it refuses.
#pragma once

#include "app_config.hpp"
#include "shell/win/com/webview2.hpp"

namespace vexo::shell::win {

// Scripts on, zoom by keys, wheel and pinch off, the browser's own keys (reload, back, print,
// find, …) off, no status bar, no context menu, general autofill
// on, no host objects, developer tools only where the build allows them.
HRESULT apply_web_view_settings(ICoreWebView2* view, const config::WebViewConfig& config);

// Every permission request (camera, location, notifications, …) is denied and every download
// cancelled: the page needs neither, and the user is never asked. The answers read nothing and
// are the same for every set-up, an ended one included.
HRESULT refuse_permissions_and_downloads(ICoreWebView2* view);

}  // namespace vexo::shell::win
