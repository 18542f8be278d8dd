// The narrow interface between start-up and the platform backend (gtk today): what the builder
// collected goes in, an application that runs the event loop comes out.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "service/service_endpoint.hpp"
#include "shell/call_router.hpp"
#include "shell/embedded_context.hpp"

namespace vexo::shell {

// Takes every call that carries the bridge key: facility operations to the permission check,
// everything else to the command table.
using CallRouter = void (*)(RoutedCall, FacilityHost&, const ServiceEndpoint&);

// Starts from nothing: no menu, no tray, no hooks, no event handlers of the program's own.
struct AppBuilder {
  bool url_opener = false;  // the desktop's URL opener and its link interceptor in every page
  CallRouter router = nullptr;
  const ServiceEndpoint* endpoint = nullptr;

  AppBuilder& add_url_opener() {
    url_opener = true;
    return *this;
  }
  AppBuilder& invoke_handler(CallRouter handler, const ServiceEndpoint& service) {
    router = handler;
    endpoint = &service;
    return *this;
  }
};

class DesktopApp {
 public:
  virtual ~DesktopApp() = default;
  // Runs the event loop: creates the configured window when the loop starts and returns the exit
  // status once the window is gone. A window that cannot be set up ends start-up here.
  virtual int run() = 0;
};

// The application, or why it could not be built. Implemented by the backend.
std::variant<std::unique_ptr<DesktopApp>, std::string> build_desktop_app(
    const AppBuilder& builder, const EmbeddedContext& context);

}  // namespace vexo::shell
