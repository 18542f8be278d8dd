#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexo::plan {

// One row of a load chart: the rated capacity at a working radius.
struct ChartPoint {
  double radius_m = 0;
  double capacity_t = 0;
};

// The load chart of one boom length; points ascend by radius.
struct BoomChart {
  double boom_m = 0;
  std::vector<ChartPoint> points;
};

struct Crane {
  std::string manufacturer;
  std::string model;
  std::string type;
  double max_lift_t = 0;
  double hook_block_t = 0;
  std::vector<BoomChart> booms;  // ascending by boom length
};

// Demonstration data only: the file says so in `notice`, and parsing refuses a file that does not.
struct Catalogue {
  std::string notice;
  std::vector<Crane> cranes;
};

// Reads and checks the catalogue; the error text names the offending crane or member.
std::variant<Catalogue, std::string> ParseCatalogue(std::string_view json_text);

}  // namespace vexo::plan
