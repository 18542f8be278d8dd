/*
 * Formats numbers with snprintf into fixed stack buffers, which cut an overlong result short
 * instead of overflowing.
 */
#include "number_text.hpp"

#include <cstdio>

namespace vexo::plan {

std::string Fixed(double value, int decimals) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string Shortest(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

}  // namespace vexo::plan
