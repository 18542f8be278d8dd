// The application icon (the executable's icon group) on the title bar and the taskbar button, in
// the sizes the window's display asks for.
#pragma once

#include <windows.h>

#include <utility>

namespace vexo::shell::win {

// 32512, the identifier Windows looks up for an application's icon (config/windows).
inline constexpr WORD kAppIconResource = 32512;

class OwnedIcon {
 public:
  explicit OwnedIcon(HICON icon = nullptr) : icon_(icon) {}
  OwnedIcon(OwnedIcon&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}
  OwnedIcon& operator=(OwnedIcon&& other) noexcept {
    std::swap(icon_, other.icon_);
    return *this;
  }
  OwnedIcon(const OwnedIcon&) = delete;
  OwnedIcon& operator=(const OwnedIcon&) = delete;
  ~OwnedIcon() {
    if (icon_ != nullptr) {
      DestroyIcon(icon_);
    }
  }
  HICON get() const { return icon_; }

 private:
  HICON icon_;
};

class WindowIcons {
 public:
  // Loads both sizes for `dpi` and gives them to `window`; the previous ones are freed once the
  // window no longer uses them. A program without the icon keeps the system's default.
  void apply(HWND window, UINT dpi);

 private:
  OwnedIcon big_, small_;
};

}  // namespace vexo::shell::win
