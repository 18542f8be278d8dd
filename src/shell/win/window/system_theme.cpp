#include "shell/win/window/system_theme.hpp"

#include <dwmapi.h>

#include <string_view>

namespace vexo::shell::win {
namespace {

// Not yet in every SDK's dwmapi.h: 20 since Windows 10 20H1, 19 on the builds before it.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr DWORD kUseImmersiveDarkModeBefore20H1 = 19;

}  // namespace

bool system_prefers_dark() {
  DWORD light = 1;
  DWORD size = sizeof(light);
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  // Without the value (older systems, wine) the system is light.
  return status == ERROR_SUCCESS && light == 0;
}

void follow_system_theme(HWND window) {
  const BOOL dark = system_prefers_dark() ? TRUE : FALSE;
  if (FAILED(DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark)))) {
    DwmSetWindowAttribute(window, kUseImmersiveDarkModeBefore20H1, &dark, sizeof(dark));
  }
}

bool is_theme_change(LPARAM setting_name) {
  return setting_name != 0 &&
         std::wstring_view(reinterpret_cast<const wchar_t*>(setting_name)) == L"ImmersiveColorSet";
}

}  // namespace vexo::shell::win
