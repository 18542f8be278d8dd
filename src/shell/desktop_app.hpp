// The narrow interface between start-up and the platform backend (gtk or win; what a backend
// provides is listed in backend.hpp): what the builder collected goes in, an application that
// runs the event loop comes out.
#pragma once

#include <functional>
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
  // Run on the main thread once the window is shown: work the first call needs that is better
  // not done before the page shows (the Linux backend; on Windows nothing needs it).
  std::function<void()> window_shown;

  AppBuilder& add_url_opener() {
    url_opener = true;
    return *this;
  }
  AppBuilder& invoke_handler(Dispatcher dispatcher) {
    commands = std::move(dispatcher);
    return *this;
  }
  AppBuilder& on_window_shown(std::function<void()> step) {
    window_shown = std::move(step);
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

}  // namespace vexo::shell
