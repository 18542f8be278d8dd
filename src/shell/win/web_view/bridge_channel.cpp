#include "shell/win/web_view/bridge_channel.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "shell/access/navigation_rules.hpp"
#include "shell/bridge/script.hpp"
#include "shell/win/com/handler.hpp"
#include "shell/win/com/wide_text.hpp"
#include "shell/win/web_view/bridge_transport.hpp"
#include "shell/win/web_view/history_buttons.hpp"

namespace vexo::shell::win {

MessageRoute route_web_message(std::string_view source, const std::wstring* text,
                               std::string_view key, std::string_view http_origin) {
  MessageRoute route;
  // The key alone would do, but a message from anywhere else is not even read.
  if (text == nullptr || !is_within_origin(source, http_origin)) {
    return route;
  }
  WebMessage message = read_web_message(*text, key);
  if (!message.from_bridge) {
    return route;
  }
  route.kind = MessageRoute::Kind::kTake;
  route.id = std::move(message.id);
  route.call = std::move(message.call);
  return route;
}

HRESULT BridgeChannel::install(ICoreWebView2* view, SetUpTicket set_up, bool link_interceptor,
                               std::function<void(HRESULT)> ready) {
  view_ = ComPtr<ICoreWebView2>::retain(view);
  EventRegistrationToken token{};
  const auto messages = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      [this, set_up](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        if (!set_up.over()) {
          on_message(args);
        }
        return S_OK;
      });
  HRESULT result = view->add_WebMessageReceived(messages.get(), &token);
  if (FAILED(result)) {
    return result;
  }
  const auto loading = make_handler<ICoreWebView2ContentLoadingEventHandler>(
      [this, set_up](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        // An old view's document says nothing about the current page's calls.
        if (!set_up.over()) {
          intake_.page_changed();
        }
        return S_OK;
      });
  result = view->add_ContentLoading(loading.get(), &token);
  if (FAILED(result)) {
    return result;
  }

  std::vector<std::wstring> scripts{
      widen(bridge_script(intake_.key(), webview2_transport(http_origin_))),
      widen(history_buttons_guard())};
  if (link_interceptor) {
    scripts.push_back(widen(webview2_link_interceptor(http_origin_)));
  }
  // Scripts are added asynchronously; the page may load once the last one is in place.
  struct Waiting {
    std::size_t left;
    HRESULT outcome = S_OK;
    std::function<void(HRESULT)> ready;
  };
  auto waiting = std::make_shared<Waiting>(Waiting{scripts.size(), S_OK, std::move(ready)});
  const auto added = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      [waiting](HRESULT error, LPCWSTR) {
        // The set-up's ticket is checked where the page is loaded: ready runs either way, once.
        if (FAILED(error) && SUCCEEDED(waiting->outcome)) {
          waiting->outcome = error;
        }
        if (--waiting->left == 0) {
          waiting->ready(waiting->outcome);
        }
        return S_OK;
      });
  for (const std::wstring& script : scripts) {
    result = view->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.get());
    if (FAILED(result)) {
      return result;
    }
  }
  return S_OK;
}

void BridgeChannel::on_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
  CoTaskText source;
  if (FAILED(args->get_Source(put(source)))) {
    return;
  }
  CoTaskText posted;
  std::wstring text;
  const bool is_text = SUCCEEDED(args->TryGetWebMessageAsString(put(posted)));
  if (is_text) {
    text = view_of(posted);
  }
  MessageRoute route = route_web_message(narrow_lossy(view_of(source)), is_text ? &text : nullptr,
                                         intake_.key(), http_origin_);
  if (route.kind == MessageRoute::Kind::kIgnore) {
    return;
  }
  // The answer goes to the view's top document as "ID ENVELOPE"; the intake drops it when that
  // document has gone.
  intake_.take(std::move(route.call), [this, id = std::move(route.id)](const CallOutcome& outcome) {
    if (view_) {
      const std::wstring message = reply_message(id, outcome);
      view_->PostWebMessageAsString(message.c_str());
    }
  });
}

}  // namespace vexo::shell::win
