// Answers the web view's requests under the private origin from the page files: a filter for the
// origin's http form and WebResourceRequested, each answer computed off the main thread and handed
// back through the request's deferral.
#pragma once

#include <string>

#include "shell/page_files/asset_table.hpp"
#include "shell/win/com/handles.hpp"
#include "shell/win/com/webview2.hpp"
#include "shell/win/web_view/set_up_generation.hpp"

namespace vexo::shell::win {

// Once `set_up` is over, a request of that web view gets the fallback answer at once, unread.
HRESULT install_asset_handler(ICoreWebView2* view,
                              const ComPtr<ICoreWebView2Environment>& environment,
                              AssetTable assets, const std::string& http_origin,
                              SetUpTicket set_up);

}  // namespace vexo::shell::win
