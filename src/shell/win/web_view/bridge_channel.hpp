// The web view's end of the bridge on WebView2: the injected script, the web messages it posts,
// the origin and key checks, and the reply that settles the page's promise.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "commands/call.hpp"
#include "shell/bridge/call_intake.hpp"
#include "shell/bridge/protocol.hpp"
#include "shell/main_thread.hpp"
#include "shell/win/com/handles.hpp"
#include "shell/win/com/webview2.hpp"
#include "shell/win/web_view/set_up_generation.hpp"
#include "shell/win/web_view/web_message.hpp"

namespace vexo::shell::win {

// What to do with one posted string, decided before anything reaches the commands.
struct MessageRoute {
  enum class Kind {
    kIgnore,  // not from the bridge script of the private origin: nothing waits for an answer
    kTake     // from the script: the call intake answers it, with a refusal or the outcome
  };
  Kind kind = Kind::kIgnore;
  std::string id;
  PostedCall call;
};

// `source` is the address of the document that posted, `text` what it posted (nothing when it was
// no string). The origin is checked first, then the key, and only then the rest.
MessageRoute route_web_message(std::string_view source, const std::wstring* text,
                               std::string_view key, std::string_view http_origin);

class BridgeChannel {
 public:
  BridgeChannel(std::string key, std::string http_origin)
      : intake_(std::move(key), post_to_main), http_origin_(std::move(http_origin)) {}
  BridgeChannel(const BridgeChannel&) = delete;
  BridgeChannel& operator=(const BridgeChannel&) = delete;

  // The commands behind the permission check; set before the page loads.
  void set_dispatch(Dispatcher dispatch) { intake_.set_dispatch(std::move(dispatch)); }

  // Where posted calls are taken; told of a page whose process ended.
  CallIntake& intake() { return intake_; }

  // Listens to `view`'s web messages and injects the bridge script (and, with `link_interceptor`,
  // the URL opener's link interceptor); `ready` runs with the outcome once the scripts are in
  // place, so that the page is loaded only after. The channel must outlive the view. Once
  // `set_up` is over, the view's messages and its documents' loading are ignored: the intake
  // serves the current set-up's page only.
  HRESULT install(ICoreWebView2* view, SetUpTicket set_up, bool link_interceptor,
                  std::function<void(HRESULT)> ready);

 private:
  void on_message(ICoreWebView2WebMessageReceivedEventArgs* args);

  // Which document of the page answers go to moves when a new document starts loading
  // (ContentLoading, before any of its scripts), not when a navigation starts, so that calls the
  // old document makes until then keep their answers, and a navigation that never commits drops
  // nothing.
  CallIntake intake_;
  const std::string http_origin_;
  ComPtr<ICoreWebView2> view_;
};

}  // namespace vexo::shell::win
