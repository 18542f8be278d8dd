// One event of the runtime: the handlers added with their tokens, raised in the order they were
// added. Raising works on a copy, so a handler may add or remove handlers.
#pragma once

#include <windows.h>

#include <EventToken.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "shell/win/com/handles.hpp"

namespace vexo::stand_in {

template <class Handler>
class EventSource {
 public:
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) {
      return E_INVALIDARG;
    }
    token->value = ++last_token_;
    handlers_.emplace_back(token->value, shell::win::ComPtr<Handler>::retain(handler));
    return S_OK;
  }

  HRESULT remove(EventRegistrationToken token) {
    std::erase_if(handlers_, [&](const auto& entry) { return entry.first == token.value; });
    return S_OK;
  }

  template <class... Args>
  void raise(Args... args) const {
    const auto handlers = handlers_;
    for (const auto& [token, handler] : handlers) {
      handler->Invoke(args...);
    }
  }

  bool empty() const { return handlers_.empty(); }
  void clear() { handlers_.clear(); }

 private:
  std::int64_t last_token_ = 0;
  std::vector<std::pair<std::int64_t, shell::win::ComPtr<Handler>>> handlers_;
};

}  // namespace vexo::stand_in
