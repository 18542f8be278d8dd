// The main web view shows pages of the private origin only: every other navigation, of the page or
// of a frame, is cancelled, and so is a step back or forward through its history where the
// runtime names the navigation's kind; no new window is ever opened (the link interceptor hands
// such links to the URL opener before the web view sees them).
#pragma once

#include <string>

#include "shell/win/com/webview2.hpp"
#include "shell/win/web_view/set_up_generation.hpp"

namespace vexo::shell::win {

// Once `set_up` is over, every navigation of that web view is refused at once, unread.
HRESULT install_navigation_lock(ICoreWebView2* view, const std::string& http_origin,
                                SetUpTicket set_up);

}  // namespace vexo::shell::win
