#pragma once
#include <string>

namespace vexo::plan {

// `value` with exactly `decimals` digits after the point, as the plan prints its figures.
std::string Fixed(double value, int decimals);

// `value` in the shortest form printf's %g gives, for chart tick labels.
std::string Shortest(double value);

}  // namespace vexo::plan
