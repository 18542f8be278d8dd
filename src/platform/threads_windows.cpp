#include "platform/threads.hpp"

#include <windows.h>

#include <string>

namespace vexo::platform {
namespace {

DWORD WINAPI run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return 0;
}

}  // namespace

void name_this_thread(const char* name) {
  // SetThreadDescription came with Windows 10 1607: looked up, so that older systems (and wine
  // builds without it) simply go without names.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto set_description = kernel == nullptr
                                   ? nullptr
                                   : reinterpret_cast<SetDescription>(reinterpret_cast<void*>(
                                         GetProcAddress(kernel, "SetThreadDescription")));
  if (set_description == nullptr) {
    return;
  }
  const std::wstring wide(name, name + std::char_traits<char>::length(name));  // names are ASCII
  set_description(GetCurrentThread(), wide.c_str());
}

bool run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  HANDLE thread =
      CreateThread(nullptr, stack_bytes, run_work, const_cast<std::function<void()>*>(&work),
                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    return false;
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}

}  // namespace vexo::platform
