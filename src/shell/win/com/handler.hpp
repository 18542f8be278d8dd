// WebView2's completion and event handlers are COM interfaces with one method, Invoke. This is
// the one implementation of them all: a reference-counted object whose Invoke calls a function.
#pragma once

#include <objbase.h>

#include <functional>
#include <utility>

#include "shell/win/com/handles.hpp"
#include "shell/win/com/interfaces.hpp"
#include "shell/win/com/object.hpp"

namespace vexo::shell::win {
namespace detail {

template <class Interface, class... Args>
class ComHandler final : public ComObject<Interface> {
 public:
  explicit ComHandler(std::function<HRESULT(Args...)> invoke) : invoke_(std::move(invoke)) {}

  // Nothing may unwind into the web view's code.
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return invoke_(args...);
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  ~ComHandler() override = default;

  void* interface_for(REFIID iid) override {
    return IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_of<Interface>())
               ? static_cast<Interface*>(this)
               : nullptr;
  }

  std::function<HRESULT(Args...)> invoke_;
};

// The handler class for an interface, from the parameters of its Invoke.
template <class Method>
struct HandlerFor;
template <class Interface, class... Args>
struct HandlerFor<HRESULT (Interface::*)(Args...)> {
  using Type = ComHandler<Interface, Args...>;
};

}  // namespace detail

// A handler object for `Interface` that calls `invoke` with Invoke's arguments. The caller holds
// the one reference; the web view takes its own.
template <class Interface, class Invoke>
ComPtr<Interface> make_handler(Invoke invoke) {
  using Handler = typename detail::HandlerFor<decltype(&Interface::Invoke)>::Type;
  return ComPtr<Interface>::adopt(new Handler(std::move(invoke)));
}

}  // namespace vexo::shell::win
