/*
 * Subscribes one handler to the view's ProcessFailed event, which passes the kind to the callback.
 */
#include "shell/win/web_view/process_failures.hpp"

#include <utility>

#include "shell/win/com/handler.hpp"

namespace vexo::shell::win {

HRESULT watch_process_failures(ICoreWebView2* view, SetUpTicket set_up,
                               std::function<void(COREWEBVIEW2_PROCESS_FAILED_KIND)> failed) {
  EventRegistrationToken token{};
  const auto handler = make_handler<ICoreWebView2ProcessFailedEventHandler>(
      [set_up, failed = std::move(failed)](ICoreWebView2*,
                                           ICoreWebView2ProcessFailedEventArgs* args) {
        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
        // The ticket is asked first, so the arguments of an ended set-up stay untouched; a kind
        // that cannot be read is dropped as well.
        if (set_up.over() || FAILED(args->get_ProcessFailedKind(&kind))) {
          return S_OK;
        }
        failed(kind);
        return S_OK;
      });
  return view->add_ProcessFailed(handler.get(), &token);
}

}  // namespace vexo::shell::win
