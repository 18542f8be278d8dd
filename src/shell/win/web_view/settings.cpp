#include "shell/win/web_view/settings.hpp"

#include "shell/win/com/handler.hpp"
#include "shell/win/com/handles.hpp"
#include "vexo/build_config.hpp"

namespace vexo::shell::win {
namespace {

// Only builds that are driven by automation open the developer tools; a release build has none.
constexpr bool kDeveloperTools = build::kAutomation;

}  // namespace

HRESULT apply_web_view_settings(ICoreWebView2* view, const config::WebViewConfig& config) {
  ComPtr<ICoreWebView2Settings> settings;
  HRESULT result = view->get_Settings(settings.put());
  if (FAILED(result)) {
    return result;
  }
  const auto set = [&result](HRESULT step) {
    if (SUCCEEDED(result) && FAILED(step)) {
      result = step;
    }
  };
  set(settings->put_IsScriptEnabled(config.scripts ? TRUE : FALSE));
  set(settings->put_IsWebMessageEnabled(TRUE));
  set(settings->put_IsZoomControlEnabled(FALSE));
  set(settings->put_IsStatusBarEnabled(FALSE));
  set(settings->put_AreDefaultContextMenusEnabled(config.context_menu ? TRUE : FALSE));
  set(settings->put_AreDevToolsEnabled(kDeveloperTools ? TRUE : FALSE));
  set(settings->put_AreHostObjectsAllowed(FALSE));
  // The browser's own keys, on by default: reload (F5, Ctrl+R), Back and Forward would throw
  // away what the engineer typed, and print, find and the developer tools have no place over
  // this page. Off, the runtime still leaves movement and editing keys to the page (cut, copy,
  // paste, select all, undo: ICoreWebView2Settings3 in WebView2.idl). Every runtime with
  // ICoreWebView2_4, which the backend requires, has Settings3, so its absence is a failure.
  const auto keys = query<ICoreWebView2Settings3>(settings);
  set(keys ? keys->put_AreBrowserAcceleratorKeysEnabled(FALSE) : E_NOINTERFACE);
  // Older runtimes lack the later settings; they keep their defaults there.
  if (const auto autofill = query<ICoreWebView2Settings4>(settings)) {
    set(autofill->put_IsGeneralAutofillEnabled(TRUE));
  }
  if (const auto pinch = query<ICoreWebView2Settings5>(settings)) {
    set(pinch->put_IsPinchZoomEnabled(FALSE));
  }
  return result;
}

HRESULT refuse_permissions_and_downloads(ICoreWebView2* view) {
  EventRegistrationToken token{};
  const auto permissions = make_handler<ICoreWebView2PermissionRequestedEventHandler>(
      [](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
        return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
      });
  HRESULT result = view->add_PermissionRequested(permissions.get(), &token);
  if (FAILED(result)) {
    return result;
  }
  const auto view4 = query<ICoreWebView2_4>(ComPtr<ICoreWebView2>::retain(view));
  if (!view4) {
    return E_NOINTERFACE;
  }
  const auto downloads = make_handler<ICoreWebView2DownloadStartingEventHandler>(
      [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
        args->put_Handled(TRUE);  // no download bubble either
        return args->put_Cancel(TRUE);
      });
  return view4->add_DownloadStarting(downloads.get(), &token);
}

}  // namespace vexo::shell::win
