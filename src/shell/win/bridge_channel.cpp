#include "shell/win/bridge_channel.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "shell/bridge_script.hpp"
#include "shell/main_thread.hpp"
#include "shell/navigation_rules.hpp"
#include "shell/win/bridge_transport.hpp"
#include "shell/win/com_handler.hpp"
#include "shell/win/wide_text.hpp"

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
  route.id = std::move(message.id);
  if (auto admitted = admit_call(message.call, key); !succeeded(admitted)) {
    route.kind = MessageRoute::Kind::kRefuse;
    route.refusal = std::move(std::get<Failure>(admitted).text);
    return route;
  }
  route.kind = MessageRoute::Kind::kDispatch;
  route.call.command = std::move(*message.call.command);
  route.call.arguments = std::move(*message.call.arguments);
  return route;
}

HRESULT BridgeChannel::install(ICoreWebView2* view, bool link_interceptor,
                               std::function<void(HRESULT)> ready) {
  view_ = ComPtr<ICoreWebView2>::retain(view);
  EventRegistrationToken token{};
  const auto messages = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        on_message(args);
        return S_OK;
      });
  HRESULT result = view->add_WebMessageReceived(messages.get(), &token);
  if (FAILED(result)) {
    return result;
  }
  const auto loading = make_handler<ICoreWebView2ContentLoadingEventHandler>(
      IID_ICoreWebView2ContentLoadingEventHandler,
      [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        ++document_;
        return S_OK;
      });
  result = view->add_ContentLoading(loading.get(), &token);
  if (FAILED(result)) {
    return result;
  }

  std::vector<std::wstring> scripts{widen(bridge_script(key_, webview2_transport(http_origin_)))};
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
      IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
      [waiting](HRESULT error, LPCWSTR) {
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
  if (FAILED(args->get_Source(source.put()))) {
    return;
  }
  CoTaskText posted;
  std::wstring text;
  const bool is_text = SUCCEEDED(args->TryGetWebMessageAsString(posted.put()));
  if (is_text) {
    text = posted.view();
  }
  MessageRoute route =
      route_web_message(narrow_lossy(source.view()), is_text ? &text : nullptr, key_, http_origin_);
  if (route.kind == MessageRoute::Kind::kIgnore) {
    return;
  }
  const Completion complete = completion_for(std::move(route.id));
  // Nothing may be thrown into the web view. Should routing fail, the call still ends, with the
  // reason; a completion that already ran makes this one a no-op.
  try {
    if (route.kind == MessageRoute::Kind::kRefuse) {
      complete(failed_outcome(route.refusal));
    } else if (!dispatch_) {
      complete(failed_outcome("call refused: the window is not ready"));
    } else {
      route.call.complete = complete;
      // On a later turn of the loop, not inside the runtime's event: a facility may run modal
      // shell code (the opener, reveal), and every other web-view event would wait behind it.
      post_to_main(
          [this, call = std::move(route.call)]() mutable { dispatch_now(std::move(call)); });
    }
  } catch (const std::exception& error) {
    try {
      complete(failed_outcome(std::string("call refused: ") + error.what()));
    } catch (...) {
    }
  }
}

void BridgeChannel::dispatch_now(Call call) {
  const Completion complete = call.complete;
  try {
    dispatch_(std::move(call));  // the one place calls leave the bridge
  } catch (const std::exception& error) {
    try {
      complete(failed_outcome(std::string("call refused: ") + error.what()));
    } catch (...) {
    }
  }
}

Completion BridgeChannel::completion_for(std::string id) {
  // Copies of a completion share one flag: the first to run answers, later ones do nothing. The
  // answer always goes through the main thread, whichever thread completes.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  const std::uint64_t document = document_;
  return [this, answered, document, id = std::move(id)](CallOutcome outcome) {
    if (answered->exchange(true)) {
      return;
    }
    post_to_main(
        [this, document, id, outcome = std::move(outcome)] { reply(document, id, outcome); });
  };
}

void BridgeChannel::reply(std::uint64_t document, const std::string& id,
                          const CallOutcome& outcome) {
  if (!view_ || document != document_) {
    return;
  }
  const std::wstring message = reply_message(id, outcome);
  view_->PostWebMessageAsString(message.c_str());
}

}  // namespace vexo::shell::win
