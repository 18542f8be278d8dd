/*
 * Lays out styled text with Pango and, on request, paints it through cairo. Draw and Height both
 * go through Layout and differ in its `paint` flag, so a height measured beforehand matches the
 * drawn one for the same width, text and style. Each call builds its own layout and font
 * description and releases them on return.
 */
#include "plan_document_text.hpp"

#include <memory>

#include <pango/pangocairo.h>

#include "plan_font.hpp"

namespace vexo::plan {
namespace {

struct GObjectRelease {
  void operator()(void* object) const { g_object_unref(object); }
};
// A font description is not a GObject, so it needs its own release function beside the unref used
// for the layout.
struct FontDescriptionRelease {
  void operator()(PangoFontDescription* description) const {
    pango_font_description_free(description);
  }
};

PangoAlignment ToPango(Align align) {
  switch (align) {
    case Align::kCenter:
      return PANGO_ALIGN_CENTER;
    case Align::kRight:
      return PANGO_ALIGN_RIGHT;
    case Align::kLeft:
      break;
  }
  return PANGO_ALIGN_LEFT;
}

}  // namespace

void SetColor(cairo_t* cairo, Rgb color) {
  cairo_set_source_rgb(cairo, color.r, color.g, color.b);
}

double TextPainter::Draw(double x, double y, double width, std::string_view text,
                         const TextStyle& style) {
  return Layout(x, y, width, text, style, true);
}

double TextPainter::Height(double width, std::string_view text, const TextStyle& style) {
  return Layout(0, 0, width, text, style, false);
}

double TextPainter::Layout(double x, double y, double width, std::string_view text,
                           const TextStyle& style, bool paint) {
  std::unique_ptr<PangoLayout, GObjectRelease> layout(pango_cairo_create_layout(cairo_));
  std::unique_ptr<PangoFontDescription, FontDescriptionRelease> font(pango_font_description_new());
  pango_font_description_set_family(font.get(), kPlanFontFamily);
  pango_font_description_set_weight(font.get(),
                                    style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // Absolute size: one cairo unit is one point on the PDF page.
  pango_font_description_set_absolute_size(font.get(), style.size_pt * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  // Pango counts in 1/1024 of a unit, so a width of 180 is passed as 184320.
  pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout.get(), ToPango(style.align));
  if (style.max_lines > 0) {
    // A negative height means a number of lines per paragraph rather than a distance: max_lines 2
    // is passed as -2. It takes effect together with the ellipsize mode set next.
    pango_layout_set_height(layout.get(), -style.max_lines);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  }
  // The length is passed explicitly because a string_view need not end in a null byte.
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));

  int pango_width = 0;
  int pango_height = 0;
  pango_layout_get_size(layout.get(), &pango_width, &pango_height);
  if (paint) {
    // Save and restore keep the text colour from leaking into the strokes a caller draws
    // afterwards.
    cairo_save(cairo_);
    SetColor(cairo_, style.color);
    cairo_move_to(cairo_, x, y);
    pango_cairo_show_layout(cairo_, layout.get());
    cairo_restore(cairo_);
  }
  return static_cast<double>(pango_height) / PANGO_SCALE;
}

}  // namespace vexo::plan
