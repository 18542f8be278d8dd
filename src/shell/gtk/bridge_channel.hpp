// The web view's end of the bridge: the injected script, the message handler it posts to, the
// key check, and the reply that settles the page's promise.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "commands/call.hpp"
#include "shell/bridge/call_intake.hpp"
#include "shell/bridge/protocol.hpp"

namespace vexo::shell::gtk {

// The bridge script's transport on WebKit: the script message handler answers each message with
// a promise of the reply.
inline constexpr std::string_view kWebKitTransport =
    R"JS(  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[HANDLER];
  if (!handler) return;
  const post = handler.postMessage.bind(handler);)JS";

struct BridgeChannel {
  // Takes every posted call; shared with the application, which sets its commands once the
  // window (the facilities' host) exists, before the page loads, and tells it of a lost page.
  std::shared_ptr<CallIntake> intake;
  std::string origin;  // the private origin, the only one the script is injected into
};

// Reads what the bridge script posts: {key, command, args: JSON text} or {.., bytes: [..]}. When
// the key is missing or wrong nothing else is read. The arguments stay text here; commands decode
// them on their own task.
PostedCall read_posted_call(JSCValue* message, std::string_view key);

// Injects the bridge script and handles its messages; the message signal owns `channel`.
void install_bridge(WebKitUserContentManager* manager, BridgeChannel channel);

// Puts the URL opener's link interceptor into the same pages as the bridge.
void install_link_interceptor(WebKitUserContentManager* manager, const std::string& origin);

}  // namespace vexo::shell::gtk
