// A library loaded at run time, freed with its owner.
#pragma once

#include <windows.h>

#include <utility>

namespace vexo::shell::win {

class OwnedModule {
 public:
  explicit OwnedModule(HMODULE module = nullptr) : module_(module) {}
  OwnedModule(OwnedModule&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
  OwnedModule& operator=(OwnedModule&& other) noexcept {
    std::swap(module_, other.module_);
    return *this;
  }
  OwnedModule(const OwnedModule&) = delete;
  OwnedModule& operator=(const OwnedModule&) = delete;
  ~OwnedModule() {
    if (module_ != nullptr) {
      FreeLibrary(module_);
    }
  }

  explicit operator bool() const { return module_ != nullptr; }
  HMODULE get() const { return module_; }

  // The exported function `name` as `Function`, or null.
  template <class Function>
  Function find(const char* name) const {
    if (module_ == nullptr) {
      return nullptr;
    }
    // GetProcAddress hands every export out as one function type; the caller names the real one.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

}  // namespace vexo::shell::win
