// A library loaded at run time, freed with its owner.
#pragma once

#include <windows.h>

#include "platform/owned.hpp"

namespace vexo::shell::win {

using OwnedModule = Owned<HINSTANCE__, FreeLibrary>;

// The exported function `name` of `module` as `Function`, or null.
template <class Function>
Function find_export(const OwnedModule& module, const char* name) {
  if (!module) {
    return nullptr;
  }
  // GetProcAddress hands every export out as one function type; the caller names the real one.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module.get(), name)));
}

}  // namespace vexo::shell::win
