#include "shell/win/reveal_path.hpp"

namespace vexo::shell::win {

bool is_local_drive_path(std::wstring_view path) {
  if (path.size() < 3 || path.find(L'\0') != std::wstring_view::npos) {
    return false;
  }
  const wchar_t drive = path[0];
  const bool letter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
  return letter && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

}  // namespace vexo::shell::win
