// The message that the page cannot be brought back, over the window.
#pragma once

#include <windows.h>

#include <functional>

namespace vexo::shell::win {

// Shown on a later turn of the loop: a message box runs a loop of its own, which inside one of
// the runtime's handlers would hold that handler on the stack and every other event behind it
// (threading model, "Reentrancy"). `losses` is how often the page was lost in a row; nothing is
// shown once `window_closed` says the window has gone.
void show_page_lost_later(HWND window, int losses, std::function<bool()> window_closed);

}  // namespace vexo::shell::win
