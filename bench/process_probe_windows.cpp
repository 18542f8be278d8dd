#include <windows.h>

#include "process_probe.hpp"

namespace bench {

// The endless-body check is about Linux's resident size; under wine it would measure wine.
const bool kChildPeakMeasured = false;

double process_cpu_ms() {
  FILETIME created{}, ended{}, kernel{}, user{};
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  const auto ticks = [](FILETIME t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // 100-nanosecond ticks.
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e4;
}

ChildPeak child_peak(const std::vector<std::string>& /*arguments*/,
                     std::chrono::seconds /*limit*/) {
  return {};
}

}  // namespace bench
