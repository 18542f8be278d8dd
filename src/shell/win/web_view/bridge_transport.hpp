// The bridge script's transport on WebView2 (see web_message.hpp for what travels).
#pragma once

#include <string>
#include <string_view>

namespace vexo::shell::win {

// Statements for bridge_script(): they end the script at once outside the top document of
// `http_origin` (WebView2 runs document scripts in every frame), and otherwise define `post`,
// which sends one call and resolves with its reply's envelope. Whatever they use later is taken
// now, before any page script runs; the message is read only through own properties, so a getter
// the page defines on Object.prototype never sees it, and so never the key.
std::string webview2_transport(std::string_view http_origin);

// The link interceptor for WebView2: the shared script, run only where the bridge runs.
std::string webview2_link_interceptor(std::string_view http_origin);

}  // namespace vexo::shell::win
