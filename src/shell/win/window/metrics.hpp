// The main window's sizes in physical pixels at a display's DPI (96 is 100 %), and its place on
// the monitor. The window system adds the frame; these are the sizes of the client area, which
// the web view fills.
#pragma once

namespace vexo::shell::win {

inline constexpr unsigned kDefaultDpi = 96;

struct Size {
  int width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Logical pixels at `dpi`, rounded to the nearest pixel, halves away from zero (as MulDiv).
int to_physical(int logical, unsigned dpi);
int to_logical(int physical, unsigned dpi);
Size to_physical(Size logical, unsigned dpi);
Size to_logical(Size physical, unsigned dpi);

// The window's outer size for a client area of `client`, given the frame around it at this DPI
// (what AdjustWindowRectExForDpi adds to an empty rectangle: negative left and top).
Size outer_size(Size client, Rect frame);

// The client area to open with: `wanted`, cut down to what fits in the work area's `room` with
// the frame around it (a screen smaller than the window the program asks for), but never below
// `least`.
Size fitted_client(Size wanted, Size least, Size room, Rect frame);

// The window's outer rectangle, centred in the monitor's work area; a window larger than the work
// area keeps its top-left corner inside it, so the title bar stays reachable.
Rect centred_in(Rect work_area, Size outer);

}  // namespace vexo::shell::win
