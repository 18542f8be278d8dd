// A completion handler of one set-up's request: once that set-up is over (a newer one began, or
// its browser process ended), whatever of it the runtime still hands out is dropped unread.
#pragma once

#include <utility>

#include "shell/win/com/handler.hpp"
#include "shell/win/web_view/set_up_generation.hpp"

namespace vexo::shell::win {

// `step` gets Invoke's arguments while `set_up` is current; the handler answers S_OK either way.
template <class Interface, class Step>
ComPtr<Interface> set_up_handler(SetUpTicket set_up, Step step) {
  return make_handler<Interface>([set_up, step = std::move(step)](auto... arguments) {
    if (!set_up.over()) {
      step(arguments...);
    }
    return S_OK;
  });
}

}  // namespace vexo::shell::win
