// The web view's end of the bridge: the injected script, the message handler it posts to, the
// key check, and the reply that settles the page's promise.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "commands/call.hpp"
#include "shell/bridge_protocol.hpp"

namespace vexo::shell::gtk {

struct BridgeChannel {
  std::string key;     // per process; only the injected script holds it
  std::string origin;  // the private origin, the only one the script is injected into
  // The commands behind the permission check; set once the window (the facilities' host)
  // exists, before the page loads.
  Dispatcher dispatch;
};

// Reads what the bridge script posts: {key, command, args: JSON text} or {.., bytes: [..]}. When
// the key is missing or wrong nothing else is read. The arguments stay text here; commands decode
// them on their own task.
PostedCall read_posted_call(JSCValue* message, std::string_view key);

// Injects the bridge script and handles its messages. `channel` must outlive `manager`.
void install_bridge(WebKitUserContentManager* manager, const BridgeChannel& channel);

// Puts the URL opener's link interceptor into the same pages as the bridge.
void install_link_interceptor(WebKitUserContentManager* manager, const std::string& origin);

}  // namespace vexo::shell::gtk
