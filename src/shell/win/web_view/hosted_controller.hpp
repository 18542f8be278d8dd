// The web view's controller as the window holds it: the window's size, position, focus and end
// passed on, and nothing done while there is no controller.
#pragma once

#include <windows.h>

#include "shell/win/com/handles.hpp"
#include "shell/win/com/webview2.hpp"

namespace vexo::shell::win {

class HostedController {
 public:
  void hold(ICoreWebView2Controller* controller) {
    controller_ = ComPtr<ICoreWebView2Controller>::retain(controller);
  }
  void let_go() { controller_ = {}; }
  explicit operator bool() const { return static_cast<bool>(controller_); }
  ICoreWebView2Controller* get() const { return controller_.get(); }

  // Over the whole client area of `window`, and visible.
  void fill(HWND window);
  // Hidden while minimised, as the runtime asks: the page is told it is hidden instead of being
  // resized to nothing, and the runtime can rest.
  void resized(RECT client, bool minimized);
  void moved();
  void focus();
  void close();

 private:
  ComPtr<ICoreWebView2Controller> controller_;
};

}  // namespace vexo::shell::win
