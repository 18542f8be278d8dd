#include "platform/random.hpp"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>

namespace vexo::platform {

bool fill_random(std::span<unsigned char> bytes) {
  while (!bytes.empty()) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), ULONG_MAX));
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, bytes.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    bytes = bytes.subspan(chunk);
  }
  return true;
}

}  // namespace vexo::platform
