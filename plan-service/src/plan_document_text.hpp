#pragma once
#include <string_view>

#include <cairo.h>

namespace vexo::plan {

struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

inline constexpr Rgb kInk{0.11, 0.13, 0.18};
inline constexpr Rgb kMuted{0.40, 0.44, 0.50};
inline constexpr Rgb kBrand{0.07, 0.25, 0.50};
inline constexpr Rgb kAccent{0.85, 0.42, 0.05};
inline constexpr Rgb kWarning{0.70, 0.10, 0.10};

enum class Align { kLeft, kCenter, kRight };

struct TextStyle {
  double size_pt = 10;
  bool bold = false;
  Rgb color = kInk;
  Align align = Align::kLeft;
  int max_lines = 0;  // 0: as many as the text needs; otherwise cut with an ellipsis
};

// Writes text into a cairo context with pango in the CJK face, so Chinese renders as glyphs.
class TextPainter {
 public:
  explicit TextPainter(cairo_t* cairo) : cairo_(cairo) {}

  // Draws `text` with its top-left corner at (x, y), wrapped to `width`; returns its height.
  double Draw(double x, double y, double width, std::string_view text, const TextStyle& style);
  // The height `text` would take, without drawing it.
  double Height(double width, std::string_view text, const TextStyle& style);

 private:
  double Layout(double x, double y, double width, std::string_view text, const TextStyle& style,
                bool paint);
  cairo_t* cairo_;
};

void SetColor(cairo_t* cairo, Rgb color);

}  // namespace vexo::plan
