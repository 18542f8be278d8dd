/*
 * Keeps the web view's bounds, visibility and parent window in fields and reports changes to the
 * helper as JSON messages over the link. The getters answer from those fields without asking the
 * helper. New bounds, a new parent and a notice that the parent moved all end in send_bounds,
 * which sends the whole placement afresh.
 */
#include "controller.hpp"

#include <cmath>

namespace vexo::stand_in {

HRESULT Controller::get_IsVisible(BOOL* visible) {
  STAND_IN_GUARD();
  STAND_IN_OUT(visible);
  *visible = visible_;
  return S_OK;
}

HRESULT Controller::put_IsVisible(BOOL visible) {
  STAND_IN_GUARD();
  // Any nonzero BOOL is stored as true, so putting 5 reads back as 1.
  visible_ = visible != FALSE;
  record_line(std::string("visible: ") + (visible_ ? "on" : "off"));
  link_->send({{"op", "visible"}, {"value", visible_}});
  return S_OK;
}

HRESULT Controller::get_Bounds(RECT* bounds) {
  STAND_IN_GUARD();
  STAND_IN_OUT(bounds);
  *bounds = bounds_;
  return S_OK;
}

HRESULT Controller::put_Bounds(RECT bounds) {
  STAND_IN_GUARD();
  bounds_ = bounds;
  record_line("bounds: " + std::to_string(bounds.right - bounds.left) + " x " +
              std::to_string(bounds.bottom - bounds.top));
  send_bounds();
  return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) {
  STAND_IN_GUARD();
  return S_OK;
}

HRESULT Controller::get_ParentWindow(HWND* parent) {
  STAND_IN_GUARD();
  STAND_IN_OUT(parent);
  *parent = parent_;
  return S_OK;
}

HRESULT Controller::put_ParentWindow(HWND parent) {
  STAND_IN_GUARD();
  parent_ = parent;
  send_bounds();
  return S_OK;
}

HRESULT Controller::NotifyParentWindowPositionChanged() {
  STAND_IN_GUARD();
  // bounds_ has not changed here, but the screen corner worked out from it has, so the helper
  // needs it again.
  send_bounds();
  return S_OK;
}

HRESULT Controller::Close() {
  STAND_IN_GUARD();
  view_->close();
  return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** view) {
  STAND_IN_GUARD();
  STAND_IN_OUT(view);
  *view = view_.get();
  (*view)->AddRef();
  return S_OK;
}

void Controller::send_bounds() const {
  // A null parent or a failed lookup (0) gives scale 1.0; 144 dpi gives 1.5.
  const UINT dpi = parent_ != nullptr ? GetDpiForWindow(parent_) : 0;
  const double scale = dpi > 0 ? dpi / 96.0 : 1.0;
  // Starts in the parent's client coordinates and is converted in place: with the client area at
  // (100, 50), bounds at (10, 20) give (110, 70).
  POINT corner{bounds_.left, bounds_.top};
  if (parent_ != nullptr) {
    ClientToScreen(parent_, &corner);
  }
  link_->send({{"op", "bounds"},
               {"width", bounds_.right - bounds_.left},
               {"height", bounds_.bottom - bounds_.top},
               {"scale", scale},
               {"x", bounds_.left},
               {"y", bounds_.top},
               {"screenX", corner.x},
               {"screenY", corner.y}});
}

}  // namespace vexo::stand_in
