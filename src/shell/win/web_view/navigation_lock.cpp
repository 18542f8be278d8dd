#include "shell/win/web_view/navigation_lock.hpp"

#include "shell/access/navigation_rules.hpp"
#include "shell/win/com/handler.hpp"
#include "shell/win/com/wide_text.hpp"

namespace vexo::shell::win {
namespace {

// Whether the navigation that `args` describes stays within the origin.
template <class Args>
bool stays_within(Args* args, const std::string& http_origin) {
  CoTaskText uri;
  // The text is taken over once the call's statement has ended.
  const HRESULT read = args->get_Uri(put(uri));
  return SUCCEEDED(read) && is_within_origin(narrow_lossy(view_of(uri)), http_origin);
}

// Whether the navigation is a step back or forward through the history, which would load a
// document afresh, without what was typed. A runtime without
// ICoreWebView2NavigationStartingEventArgs3 cannot tell; there the page script's button guard
// (history_buttons.hpp) alone keeps the mouse's buttons.
template <class Args>
bool steps_through_history(Args* args) {
  const auto newer = query<ICoreWebView2NavigationStartingEventArgs3>(
      ComPtr<ICoreWebView2NavigationStartingEventArgs>::retain(args));
  COREWEBVIEW2_NAVIGATION_KIND kind{};
  return newer && SUCCEEDED(newer->get_NavigationKind(&kind)) &&
         kind == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD;
}

}  // namespace

HRESULT install_navigation_lock(ICoreWebView2* view, const std::string& http_origin,
                                SetUpTicket set_up) {
  EventRegistrationToken token{};
  // The same rule for the page and for its frames.
  const auto lock = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      [http_origin, set_up](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        if (set_up.over()) {
          return args->put_Cancel(TRUE);
        }
        return stays_within(args, http_origin) && !steps_through_history(args)
                   ? S_OK
                   : args->put_Cancel(TRUE);
      });
  HRESULT result = view->add_NavigationStarting(lock.get(), &token);
  if (SUCCEEDED(result)) {
    result = view->add_FrameNavigationStarting(lock.get(), &token);
  }
  if (FAILED(result)) {
    return result;
  }
  const auto new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        // The same answer for every set-up, an ended one included, and nothing read.
        // Handled without a new view: nothing opens. The page's window.open still gets a window
        // object, as WebView2 hands one over whenever the app handles the request; nothing on
        // the page relies on it being null.
        return args->put_Handled(TRUE);
      });
  return view->add_NewWindowRequested(new_window.get(), &token);
}

}  // namespace vexo::shell::win
