// Random bytes from the system's own source, fit for keys.
#pragma once

#include <span>

namespace vexo::platform {

// Fills `bytes` wholly; false when the system gave none.
bool fill_random(std::span<unsigned char> bytes);

}  // namespace vexo::platform
