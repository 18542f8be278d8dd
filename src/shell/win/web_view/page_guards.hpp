// Everything a new web view is given before anything is loaded in it: its settings, the refused
// requests, the navigation lock, the private origin's files and the watch on its processes.
#pragma once

#include <functional>
#include <string>

#include "app_config.hpp"
#include "shell/page_files/asset_table.hpp"
#include "shell/win/com/handles.hpp"
#include "shell/win/com/webview2.hpp"
#include "shell/win/web_view/set_up_generation.hpp"

namespace vexo::shell::win {

struct PageGuards {
  const config::WebViewConfig& settings;
  const std::string& http_origin;  // the private origin's http form
  const AssetTable& assets;
  // Inside the runtime's ProcessFailed event, while the set-up is current.
  std::function<void(COREWEBVIEW2_PROCESS_FAILED_KIND)> process_failed;
};

// The first failure stops the rest and comes back.
HRESULT guard_page(ICoreWebView2* view, const ComPtr<ICoreWebView2Environment>& environment,
                   const PageGuards& guards, SetUpTicket set_up);

}  // namespace vexo::shell::win
