#include "shell/win/navigation_lock.hpp"

#include <utility>

#include "shell/navigation_rules.hpp"
#include "shell/win/com_handler.hpp"
#include "shell/win/wide_text.hpp"

namespace vexo::shell::win {
namespace {

// Whether the navigation that `args` describes stays within the origin.
template <class Args>
bool stays_within(Args* args, const std::string& http_origin) {
  CoTaskText uri;
  return SUCCEEDED(args->get_Uri(uri.put())) &&
         is_within_origin(narrow_lossy(uri.view()), http_origin);
}

}  // namespace

HRESULT install_navigation_lock(ICoreWebView2* view, const std::string& http_origin,
                                std::function<void()> document_replaced) {
  EventRegistrationToken token{};
  const auto page = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [http_origin, document_replaced = std::move(document_replaced)](
          ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        if (!stays_within(args, http_origin)) {
          return args->put_Cancel(TRUE);
        }
        document_replaced();
        return S_OK;
      });
  HRESULT result = view->add_NavigationStarting(page.get(), &token);
  if (FAILED(result)) {
    return result;
  }
  const auto frame = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [http_origin](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        return stays_within(args, http_origin) ? S_OK : args->put_Cancel(TRUE);
      });
  result = view->add_FrameNavigationStarting(frame.get(), &token);
  if (FAILED(result)) {
    return result;
  }
  const auto new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
      IID_ICoreWebView2NewWindowRequestedEventHandler,
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        // Handled without a new view: the page's window.open gets null and nothing opens.
        return args->put_Handled(TRUE);
      });
  return view->add_NewWindowRequested(new_window.get(), &token);
}

}  // namespace vexo::shell::win
