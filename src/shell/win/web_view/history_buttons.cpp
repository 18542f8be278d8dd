#include "shell/win/web_view/history_buttons.hpp"

namespace vexo::shell::win {

std::string history_buttons_guard() {
  // Buttons 3 and 4 are the back and forward buttons; taken before the page's scripts run.
  return R"JS((() => {
  const cancel = Function.prototype.call.bind(Event.prototype.preventDefault);
  window.addEventListener('mouseup', (event) => {
    if (event.button === 3 || event.button === 4) cancel(event);
  }, true);
})();
)JS";
}

}  // namespace vexo::shell::win
