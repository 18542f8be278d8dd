/*
 * Runs the installers of a page's guards in a fixed order, each only while the result so far is a
 * success, and returns the last result.
 */
#include "shell/win/web_view/page_guards.hpp"

#include "shell/win/web_view/asset_handler.hpp"
#include "shell/win/web_view/navigation_lock.hpp"
#include "shell/win/web_view/process_failures.hpp"
#include "shell/win/web_view/settings.hpp"

namespace vexo::shell::win {

HRESULT guard_page(ICoreWebView2* view, const ComPtr<ICoreWebView2Environment>& environment,
                   const PageGuards& guards, SetUpTicket set_up) {
  HRESULT result = apply_web_view_settings(view, guards.settings);
  if (SUCCEEDED(result)) {
    result = refuse_permissions_and_downloads(view);
  }
  if (SUCCEEDED(result)) {
    result = install_navigation_lock(view, guards.http_origin, set_up);
  }
  if (SUCCEEDED(result)) {
    result = install_asset_handler(view, environment, guards.assets, guards.http_origin, set_up);
  }
  if (SUCCEEDED(result)) {
    result = watch_process_failures(view, set_up, guards.process_failed);
  }
  // Guards added before a failing step stay on the view, since nothing here takes them off again.
  return result;
}

}  // namespace vexo::shell::win
