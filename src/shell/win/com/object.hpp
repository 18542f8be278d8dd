// IUnknown for the COM objects this program hands to WebView2: one thread-safe reference count
// that deletes the object at zero, and QueryInterface answering with the interface the object
// names for an identifier. A class derives from ComObject<Interfaces...> and says, in
// interface_for, which of its interfaces answers which identifier (IUnknown included).
#pragma once

#include <objbase.h>

#include <atomic>

namespace vexo::shell::win {

template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = interface_for(iid);
    if (*out == nullptr) {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

 protected:
  // Only Release ends an object.
  virtual ~ComObject() = default;

  // The interface pointer that answers `iid`, or null.
  virtual void* interface_for(REFIID iid) = 0;

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace vexo::shell::win
