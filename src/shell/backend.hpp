// What a platform backend provides, all in one place: today src/shell/gtk (GTK and WebKitGTK)
// and src/shell/win (Win32 and WebView2); a third (say, macOS with WKWebView) implements the same
// and nothing more. Everything else the shell does once, in neutral code: the bridge script
// (bridge_script.hpp), the call intake (call_intake.hpp), the permission check in front of the
// commands (permission_gate.hpp), the page files (asset_request.hpp), the navigation rule
// (navigation_rules.hpp) and the recovery policy (page_recovery.hpp).
//
// A backend provides:
//  1. The window and its web view: make_backend_app below, which build_desktop_app calls once the
//     bridge key exists. Its DesktopApp::run creates the window, serves the private origin
//     through answer_asset_request, locks navigation with is_within_origin, injects the bridge
//     script and loads the page; a set-up failure ends start-up with
//     setup_failure_message (start_up_failure.hpp).
//  2. post_to_main (main_thread.hpp): the hand-off to the loop's thread, always queued, in order,
//     never waiting, each piece run through run_posted_work.
//  3. The transport: the lines of the bridge script that post a message from the page
//     (bridge_script(key, transport)).
//  4. The reply: for each message it reads a PostedCall and hands it to CallIntake::take with a
//     SendReply that settles the promise of the page that asked.
//  5. The facility host: a FacilityHost over its window, behind permission_checked.
//  6. A crashed web process: reported to the intake (page_changed) and to a PageRecovery, whose
//     step (load the page again, or tell the user page_lost_text) it performs.
//
// tests/shell/backend_contract holds the tests every backend's test program runs.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "json/outcome.hpp"
#include "shell/bridge/key.hpp"
#include "shell/desktop_app.hpp"
#include "shell/embedded_context.hpp"

namespace vexo::shell {

// The backend's application for `builder` and `context`, whose bridge script carries
// `bridge_key`; or why the toolkit could not start.
Outcome<std::unique_ptr<DesktopApp>> make_backend_app(const AppBuilder& builder,
                                                      const EmbeddedContext& context,
                                                      std::string bridge_key);

// The application, or why it could not be built: the same first steps on every backend (a
// command table installed, the per-process bridge key), then the backend's own start. Inline,
// so that it is compiled where start-up is, which links the backend.
inline Outcome<std::unique_ptr<DesktopApp>> build_desktop_app(const AppBuilder& builder,
                                                              const EmbeddedContext& context) {
  if (!builder.commands) {
    return Failure{"no command table was installed"};
  }
  auto key = make_bridge_key();
  if (!key) {
    return Failure{"the system gave no random bytes for the bridge key"};
  }
  return make_backend_app(builder, context, std::move(*key));
}

}  // namespace vexo::shell
