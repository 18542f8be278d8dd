// WebView2's completion and event handlers are COM interfaces with one method, Invoke. This is
// the one implementation of them all: a reference-counted object whose Invoke calls a function.
#pragma once

#include <objbase.h>

#include <atomic>
#include <exception>
#include <functional>
#include <utility>

#include "shell/win/com_ptr.hpp"

namespace vexo::shell::win {
namespace detail {

template <class Interface, class... Args>
class ComHandler final : public Interface {
 public:
  ComHandler(const IID& iid, std::function<HRESULT(Args...)> invoke)
      : iid_(iid), invoke_(std::move(invoke)) {}
  ComHandler(const ComHandler&) = delete;
  ComHandler& operator=(const ComHandler&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_)) {
      AddRef();
      *out = static_cast<Interface*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

  // Nothing may unwind into the web view's code.
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return invoke_(args...);
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  ~ComHandler() = default;

  const IID& iid_;
  std::function<HRESULT(Args...)> invoke_;
  std::atomic<ULONG> references_{1};
};

// The handler class for an interface, from the parameters of its Invoke.
template <class Method>
struct HandlerFor;
template <class Interface, class... Args>
struct HandlerFor<HRESULT (Interface::*)(Args...)> {
  using Type = ComHandler<Interface, Args...>;
};

}  // namespace detail

// A handler object for `Interface` (whose identifier is `iid`) that calls `invoke` with Invoke's
// arguments. The caller holds the one reference; the web view takes its own.
template <class Interface, class Invoke>
ComPtr<Interface> make_handler(const IID& iid, Invoke invoke) {
  using Handler = typename detail::HandlerFor<decltype(&Interface::Invoke)>::Type;
  return ComPtr<Interface>::adopt(new Handler(iid, std::move(invoke)));
}

}  // namespace vexo::shell::win
