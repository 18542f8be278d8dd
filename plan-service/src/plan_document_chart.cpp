/*
 * Draws one boom's load chart as a cairo figure. DrawLoadChart finds the largest radius and
 * capacity among the curve and the lifting point, rounds both up to whole grid steps with NiceStep
 * and stores them in a Scale, from which DrawAxes and DrawCurve take their positions. Grid and
 * frame come first, then the curves, the lifting point and the legend, so later strokes lie over
 * earlier ones. Colour, line width and dash are state of the shared cairo context: DrawCurve
 * strokes with whatever its caller has set.
 */
#include "plan_document_chart.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "number_text.hpp"

namespace vexo::plan {
namespace {

// A round step that splits `span` into about `count` intervals (1, 2 or 5 times a power of ten).
double NiceStep(double span, int count) {
  // `span` must be above zero, because the logarithm below has no finite value at zero. A span of
  // 30 in 8 parts gives raw 3.75 and magnitude 1, so the step is 5.
  const double raw = span / count;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (raw <= factor * magnitude) {
      return factor * magnitude;
    }
  }
  // Reached when raw lies above 5 times its magnitude: 43 / 8 = 5.375 passes 1, 2 and 5 and
  // becomes 10.
  return 10.0 * magnitude;
}

// Maps chart values onto the plotting box.
struct Scale {
  Box plot;
  double x_max;
  double y_max;
  double X(double radius_m) const { return plot.x + plot.width * radius_m / x_max; }
  double Y(double capacity_t) const {
    // Cairo's y grows downwards, so capacity 0 sits on the bottom edge of the box and y_max on the
    // top edge.
    return plot.y + plot.height - plot.height * capacity_t / y_max;
  }
};

void DrawAxes(cairo_t* cairo, TextPainter& text, const Scale& scale, double x_step, double y_step) {
  const Box& plot = scale.plot;
  const TextStyle tick{7.5, false, kMuted, Align::kRight};
  cairo_set_line_width(cairo, 0.4);
  // The small slack keeps the last grid line when repeated addition of y_step ends a rounding
  // error above y_max.
  for (double y = 0; y <= scale.y_max + 1e-9; y += y_step) {
    cairo_set_source_rgb(cairo, 0.88, 0.90, 0.93);
    cairo_move_to(cairo, plot.x, scale.Y(y));
    cairo_line_to(cairo, plot.x + plot.width, scale.Y(y));
    cairo_stroke(cairo);
    // The label box is 40 wide and starts 44 left of the plot, so right-aligned figures end 4
    // units before the axis.
    text.Draw(plot.x - 44, scale.Y(y) - 5, 40, Shortest(y), tick);
  }
  const TextStyle x_tick{7.5, false, kMuted, Align::kCenter};
  for (double x = 0; x <= scale.x_max + 1e-9; x += x_step) {
    cairo_set_source_rgb(cairo, 0.88, 0.90, 0.93);
    cairo_move_to(cairo, scale.X(x), plot.y);
    cairo_line_to(cairo, scale.X(x), plot.y + plot.height);
    cairo_stroke(cairo);
    text.Draw(scale.X(x) - 20, plot.y + plot.height + 4, 40, Shortest(x), x_tick);
  }
  SetColor(cairo, kInk);
  cairo_set_line_width(cairo, 0.8);
  cairo_rectangle(cairo, plot.x, plot.y, plot.width, plot.height);
  cairo_stroke(cairo);
  text.Draw(plot.x, plot.y + plot.height + 18, plot.width, "工作半径 R (m)",
            {8.5, false, kInk, Align::kCenter});
  text.Draw(plot.x - 44, plot.y - 18, 160, "额定起重量 (t)", {8.5, false, kInk});
}

// `factor` scales the capacities and leaves the radii alone, so the rated and the allowed curve
// share one routine. Points are joined by straight lines in their stored order.
void DrawCurve(cairo_t* cairo, const Scale& scale, const BoomChart& boom, double factor) {
  bool first = true;
  for (const ChartPoint& point : boom.points) {
    const double x = scale.X(point.radius_m);
    const double y = scale.Y(point.capacity_t * factor);
    if (first) {
      cairo_move_to(cairo, x, y);
      first = false;
    } else {
      cairo_line_to(cairo, x, y);
    }
  }
  cairo_stroke(cairo);
}

void DrawLegend(cairo_t* cairo, TextPainter& text, const Box& plot, double limit) {
  const double x = plot.x + plot.width - 170;
  double y = plot.y + 8;
  const TextStyle style{8, false, kInk};
  SetColor(cairo, kBrand);
  cairo_set_line_width(cairo, 1.6);
  cairo_move_to(cairo, x, y + 6);
  cairo_line_to(cairo, x + 22, y + 6);
  cairo_stroke(cairo);
  text.Draw(x + 28, y, 140, "额定起重量 (载荷表)", style);
  y += 14;
  const double dash[] = {4, 3};
  cairo_set_dash(cairo, dash, 2, 0);
  cairo_set_line_width(cairo, 1.0);
  cairo_move_to(cairo, x, y + 6);
  cairo_line_to(cairo, x + 22, y + 6);
  cairo_stroke(cairo);
  // A dash count of zero returns to solid lines; the pattern would otherwise stay in force for
  // later strokes.
  cairo_set_dash(cairo, nullptr, 0, 0);
  text.Draw(x + 28, y, 140, "允许吊重 (额定 × " + Fixed(limit * 100, 0) + "%)", style);
  y += 14;
  SetColor(cairo, kWarning);
  cairo_arc(cairo, x + 11, y + 6, 3.5, 0, 2 * std::numbers::pi);
  cairo_fill(cairo);
  text.Draw(x + 28, y, 140, "起吊点 (计算载荷)", style);
}

}  // namespace

void DrawLoadChart(cairo_t* cairo, TextPainter& text, Box area, const BoomChart& boom,
                   const LiftPoint& lift) {
  // Leaves 48 on the left and 24 on top, and so 12 on the right and 36 at the bottom, for tick
  // labels and axis titles. An area of 500 by 300 gives a plot of 440 by 240.
  const Box plot{area.x + 48, area.y + 24, area.width - 60, area.height - 60};
  // Starting from the lifting point keeps it inside the axes even when it lies above or beyond the
  // curve.
  double top_capacity = lift.design_load_t;
  double last_radius = lift.radius_m;
  for (const ChartPoint& point : boom.points) {
    top_capacity = std::max(top_capacity, point.capacity_t);
    last_radius = std::max(last_radius, point.radius_m);
  }
  const double x_step = NiceStep(last_radius, 8);
  // The 8% headroom keeps the highest value off the frame. A top capacity of 100 gives 108 / 8 =
  // 13.5, hence a step of 20 and an axis that ends at 120.
  const double y_step = NiceStep(top_capacity * 1.08, 8);
  const Scale scale{plot, std::ceil(last_radius / x_step) * x_step,
                    std::ceil(top_capacity * 1.08 / y_step) * y_step};

  cairo_save(cairo);
  DrawAxes(cairo, text, scale, x_step, y_step);

  SetColor(cairo, kBrand);
  cairo_set_line_width(cairo, 1.6);
  DrawCurve(cairo, scale, boom, 1.0);
  for (const ChartPoint& point : boom.points) {
    cairo_arc(cairo, scale.X(point.radius_m), scale.Y(point.capacity_t), 1.6, 0,
              2 * std::numbers::pi);
    cairo_fill(cairo);
  }
  const double dash[] = {4, 3};
  // This dash pattern serves both the allowed curve and the guide lines, and is cleared before the
  // dot is drawn.
  cairo_set_dash(cairo, dash, 2, 0);
  cairo_set_line_width(cairo, 1.0);
  DrawCurve(cairo, scale, boom, lift.utilisation_limit);

  // The lifting point, with guide lines to both axes.
  const double x = scale.X(lift.radius_m);
  const double y = scale.Y(lift.design_load_t);
  SetColor(cairo, kWarning);
  cairo_set_line_width(cairo, 0.7);
  // One path runs from the radius axis up to the point and then left to the capacity axis.
  cairo_move_to(cairo, x, plot.y + plot.height);
  cairo_line_to(cairo, x, y);
  cairo_line_to(cairo, plot.x, y);
  cairo_stroke(cairo);
  cairo_set_dash(cairo, nullptr, 0, 0);
  cairo_arc(cairo, x, y, 3.5, 0, 2 * std::numbers::pi);
  cairo_fill(cairo);
  const std::string label =
      "起吊点 R = " + Fixed(lift.radius_m, 1) + " m, " + Fixed(lift.design_load_t, 2) + " t";
  // Past 60% of the plot width the label moves to the left of the point, ending 6 units before it,
  // so that its 180-wide box does not run over the right edge.
  const bool right_half = x > plot.x + plot.width * 0.6;
  text.Draw(right_half ? x - 186 : x + 6, y - 16, 180, label,
            {8.5, true, kWarning, right_half ? Align::kRight : Align::kLeft});

  DrawLegend(cairo, text, plot, lift.utilisation_limit);
  cairo_restore(cairo);
}

}  // namespace vexo::plan
