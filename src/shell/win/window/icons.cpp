/*
 * Loads the big and small icons at the sizes for a DPI, hands them to the window, then keeps them
 * as members.
 */
#include "shell/win/window/icons.hpp"

namespace vexo::shell::win {
namespace {

OwnedIcon load_icon(int metric, UINT dpi) {
  const int size = GetSystemMetricsForDpi(metric, dpi);
  return OwnedIcon(
      static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIconResource),
                                    IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace

void WindowIcons::apply(HWND window, UINT dpi) {
  OwnedIcon big = load_icon(SM_CXICON, dpi);
  OwnedIcon small = load_icon(SM_CXSMICON, dpi);
  if (big.get() == nullptr || small.get() == nullptr) {
    return;
  }
  // The window gets the new handles before the members let go of the old ones, which it would
  // otherwise still be using.
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
  big_ = std::move(big);
  small_ = std::move(small);
}

}  // namespace vexo::shell::win
