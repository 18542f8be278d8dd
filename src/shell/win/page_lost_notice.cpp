#include "shell/win/page_lost_notice.hpp"

#include <string>
#include <utility>

#include "shell/main_thread.hpp"
#include "shell/page_recovery.hpp"
#include "shell/win/com/wide_text.hpp"

namespace vexo::shell::win {

void show_page_lost_later(HWND window, int losses, std::function<bool()> window_closed) {
  post_to_main([window, text = widen(std::string(page_lost_text(losses))),
                window_closed = std::move(window_closed)] {
    if (window_closed()) {
      return;
    }
    const std::wstring title = widen(std::string(kPageLostTitle));
    MessageBoxW(window, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
  });
}

}  // namespace vexo::shell::win
