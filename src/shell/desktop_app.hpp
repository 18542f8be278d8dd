// The narrow interface between start-up and the platform backend (gtk or win): what the builder
// collected goes in, an application that runs the event loop comes out.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "commands/call.hpp"
#include "json/outcome.hpp"
#include "shell/embedded_context.hpp"

namespace vexo::shell {

// Starts from nothing: no menu, no tray, no hooks, no event handlers of the program's own.
struct AppBuilder {
  bool url_opener = false;  // the desktop's URL opener and its link interceptor in every page
  // Answers the program's commands; the backend puts the permission check for its own
  // facilities in front of it.
  Dispatcher commands;

  AppBuilder& add_url_opener() {
    url_opener = true;
    return *this;
  }
  AppBuilder& invoke_handler(Dispatcher dispatcher) {
    commands = std::move(dispatcher);
    return *this;
  }
};

// Must stay alive until the process ends: the backend's window-system handlers point into it.
class DesktopApp {
 public:
  virtual ~DesktopApp() = default;
  // Runs the event loop: creates the configured window when the loop starts and returns the exit
  // status once the window is gone. A window that cannot be set up ends start-up here.
  virtual int run() = 0;
};

// What every backend checks before it builds anything: that a command table is installed. Gives
// the per-process bridge key, or why there is none.
Outcome<std::string> bridge_key_for(const AppBuilder& builder);

// The application, or why it could not be built. Implemented by the backend.
Outcome<std::unique_ptr<DesktopApp>> build_desktop_app(const AppBuilder& builder,
                                                       const EmbeddedContext& context);

}  // namespace vexo::shell
