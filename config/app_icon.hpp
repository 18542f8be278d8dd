// The application icon at 32 x 32 pixels, decoded to 8-bit RGBA, rendered from
// config/icons/app-icon.svg when the program is built.
#pragma once

#include <array>

namespace vexo::config {

inline constexpr int kAppIconSize = 32;
extern const std::array<unsigned char, kAppIconSize * kAppIconSize * 4> kAppIconRgba;

}  // namespace vexo::config
