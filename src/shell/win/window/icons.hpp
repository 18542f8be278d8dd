// The application icon (the executable's icon group) on the title bar and the taskbar button, in
// the sizes the window's display asks for.
#pragma once

#include <windows.h>

#include <utility>

#include "platform/owned.hpp"

namespace vexo::shell::win {

// 32512, the identifier Windows looks up for an application's icon (config/windows).
inline constexpr WORD kAppIconResource = 32512;

using OwnedIcon = Owned<HICON__, DestroyIcon>;

class WindowIcons {
 public:
  // Loads both sizes for `dpi` and gives them to `window`; the previous ones are freed once the
  // window no longer uses them. A program without the icon keeps the system's default.
  void apply(HWND window, UINT dpi);

 private:
  OwnedIcon big_, small_;
};

}  // namespace vexo::shell::win
