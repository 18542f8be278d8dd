#pragma once
#include <cairo.h>

#include "catalogue.hpp"
#include "plan_document_text.hpp"

namespace vexo::plan {

struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// What the load-curve figure shows besides the chart itself.
struct LiftPoint {
  double radius_m = 0;       // the asked radius
  double design_load_t = 0;  // per crane
  double utilisation_limit = 0.8;
};

// Rated capacity against radius for one boom, the allowed-load line (capacity x limit) dashed,
// and the lifting point marked.
void DrawLoadChart(cairo_t* cairo, TextPainter& text, Box area, const BoomChart& boom,
                   const LiftPoint& lift);

}  // namespace vexo::plan
