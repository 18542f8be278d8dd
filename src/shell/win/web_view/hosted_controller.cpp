#include "shell/win/web_view/hosted_controller.hpp"

namespace vexo::shell::win {

void HostedController::fill(HWND window) {
  if (!controller_) {
    return;
  }
  RECT client{};
  GetClientRect(window, &client);
  controller_->put_Bounds(client);
  controller_->put_IsVisible(TRUE);
}

void HostedController::resized(RECT client, bool minimized) {
  if (!controller_) {
    return;
  }
  controller_->put_IsVisible(minimized ? FALSE : TRUE);
  if (!minimized) {
    controller_->put_Bounds(client);
  }
}

void HostedController::moved() {
  if (controller_) {
    controller_->NotifyParentWindowPositionChanged();
  }
}

void HostedController::focus() {
  if (controller_) {
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
}

void HostedController::close() {
  if (controller_) {
    controller_->Close();
  }
}

}  // namespace vexo::shell::win
