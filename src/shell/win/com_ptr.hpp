// Ownership of COM objects and of the strings COM hands out.
#pragma once

#include <objbase.h>

#include <string>
#include <utility>

namespace vexo::shell::win {

// Holds one reference; releases it when it goes.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes over a reference the caller already holds.
  static ComPtr adopt(T* object) {
    ComPtr owned;
    owned.object_ = object;
    return owned;
  }
  // Adds a reference of its own.
  static ComPtr retain(T* object) {
    if (object != nullptr) {
      object->AddRef();
    }
    return adopt(object);
  }
  ComPtr(const ComPtr& other) : object_(other.object_) {
    if (object_ != nullptr) {
      object_->AddRef();
    }
  }
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) {
      object->Release();
    }
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // For functions that hand out a new reference through T**; whatever was held is released.
  T** put() {
    reset();
    return &object_;
  }

  // The same object as another interface, or null when it has none with `iid`.
  template <class U>
  ComPtr<U> query(const IID& iid) const {
    ComPtr<U> other;
    if (object_ == nullptr ||
        FAILED(object_->QueryInterface(iid, reinterpret_cast<void**>(other.put())))) {
      return {};
    }
    return other;
  }

 private:
  T* object_ = nullptr;
};

// A string allocated with CoTaskMemAlloc, freed with CoTaskMemFree.
class CoTaskText {
 public:
  CoTaskText() = default;
  CoTaskText(const CoTaskText&) = delete;
  CoTaskText& operator=(const CoTaskText&) = delete;
  ~CoTaskText() { CoTaskMemFree(text_); }

  LPWSTR* put() {
    CoTaskMemFree(std::exchange(text_, nullptr));
    return &text_;
  }
  std::wstring_view view() const { return text_ == nullptr ? std::wstring_view() : text_; }

 private:
  LPWSTR text_ = nullptr;
};

// A copy of `text` that the receiver frees with CoTaskMemFree, as COM getters of strings must
// return; E_OUTOFMEMORY when there is no room.
inline HRESULT co_task_copy(std::wstring_view text, LPWSTR* out) {
  if (out == nullptr) {
    return E_POINTER;
  }
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  if (copy == nullptr) {
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  text.copy(copy, text.size());
  copy[text.size()] = L'\0';
  *out = copy;
  return S_OK;
}

}  // namespace vexo::shell::win
