// Answers the web view's requests under the private origin from the page files: a filter for the
// origin's http form and WebResourceRequested, each answer computed off the main thread and handed
// back through the request's deferral.
#pragma once

#include <string>

#include "shell/page_files/asset_table.hpp"
#include "shell/win/com/handles.hpp"
#include "shell/win/com/webview2.hpp"

namespace vexo::shell::win {

HRESULT install_asset_handler(ICoreWebView2* view,
                              const ComPtr<ICoreWebView2Environment>& environment,
                              AssetTable assets, const std::string& http_origin);

}  // namespace vexo::shell::win
