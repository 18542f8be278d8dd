// Ownership of COM objects and of the strings COM hands out.
#pragma once

#include <objbase.h>

#include <string>
#include <string_view>

#include "platform/owned.hpp"
#include "platform/shared_ref.hpp"

namespace vexo::shell::win {

// How COM objects count; a reference handed over already is a full one.
struct ComCounting {
  template <class T>
  static void take(T* object) {
    object->AddRef();
  }
  template <class T>
  static void give_back(T* object) {
    object->Release();
  }
  template <class T>
  static void adopted(T*) {}
};

// Holds one reference; releases it when it goes.
template <class T>
using ComPtr = SharedRef<T, ComCounting>;

// A string allocated with CoTaskMemAlloc (what COM getters of strings hand out), freed with
// CoTaskMemFree. Filled through put(text), read through view_of(text).
using CoTaskText = Owned<wchar_t, CoTaskMemFree>;

inline std::wstring_view view_of(const CoTaskText& text) {
  return text ? std::wstring_view(text.get()) : std::wstring_view();
}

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
