// The main web view shows pages of the private origin only: every other navigation, of the page or
// of a frame, is cancelled, and no new window is ever opened (the link interceptor hands such
// links to the URL opener before the web view sees them).
#pragma once

#include <functional>
#include <string>

#include "shell/win/webview2.hpp"

namespace vexo::shell::win {

// `document_replaced` runs for every navigation of the page that goes ahead.
HRESULT install_navigation_lock(ICoreWebView2* view, const std::string& http_origin,
                                std::function<void()> document_replaced);

}  // namespace vexo::shell::win
