// The window frame follows the system's light or dark setting for applications.
#pragma once

#include <windows.h>

namespace vexo::shell::win {

// Whether the user chose dark for applications (Settings > Personalisation > Colours).
bool system_prefers_dark();

// Draws the frame of `window` dark or light as the system says now; called again when the setting
// changes (WM_SETTINGCHANGE with "ImmersiveColorSet").
void follow_system_theme(HWND window);

// Whether a WM_SETTINGCHANGE names the light/dark setting.
bool is_theme_change(LPARAM setting_name);

}  // namespace vexo::shell::win
