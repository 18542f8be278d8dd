/*
 * Converts between logical and physical pixels through one rounding helper, and works out the
 * window's size and place by plain arithmetic, without asking the system.
 */
#include "shell/win/window/metrics.hpp"

#include <algorithm>
#include <cstdint>

namespace vexo::shell::win {
namespace {

// A DPI of 0 (no display to ask) counts as 100 %.
unsigned known(unsigned dpi) {
  return dpi == 0 ? kDefaultDpi : dpi;
}

// The product is 64-bit, so it cannot overflow. Integer division truncates towards zero, so
// negatives are rounded by magnitude: 5 at 144 DPI is 720 / 96 = 7.5, giving 8, and -5 gives -8.
int scale(int value, unsigned numerator, unsigned denominator) {
  const std::int64_t product = std::int64_t{value} * numerator;
  const std::int64_t half = denominator / 2;
  const std::int64_t rounded =
      product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
  return static_cast<int>(rounded);
}

}  // namespace

int to_physical(int logical, unsigned dpi) {
  return scale(logical, known(dpi), kDefaultDpi);
}

int to_logical(int physical, unsigned dpi) {
  return scale(physical, kDefaultDpi, known(dpi));
}

Size to_physical(Size logical, unsigned dpi) {
  return {to_physical(logical.width, dpi), to_physical(logical.height, dpi)};
}

Size to_logical(Size physical, unsigned dpi) {
  return {to_logical(physical.width, dpi), to_logical(physical.height, dpi)};
}

Size outer_size(Size client, Rect frame) {
  return {client.width + (frame.right - frame.left), client.height + (frame.bottom - frame.top)};
}

// With 1200 wanted, 1000 of room and a 16-pixel border the width is 984; a least of 1000 overrides
// that and the window exceeds the room.
Size fitted_client(Size wanted, Size least, Size room, Rect frame) {
  const Size border = outer_size(Size{}, frame);
  return {std::max(least.width, std::min(wanted.width, room.width - border.width)),
          std::max(least.height, std::min(wanted.height, room.height - border.height))};
}

// In a work area from 0 to 1920, a width of 1000 starts at 460; 2000 would start at -40 and is
// held at 0.
Rect centred_in(Rect work_area, Size outer) {
  const int left = std::max(work_area.left,
                            work_area.left + (work_area.right - work_area.left - outer.width) / 2);
  const int top = std::max(work_area.top,
                           work_area.top + (work_area.bottom - work_area.top - outer.height) / 2);
  return {left, top, left + outer.width, top + outer.height};
}

}  // namespace vexo::shell::win
