/*
 * Turns the catalogue's JSON text into checked Crane values, or into a text about the first fault
 * found. ParseCatalogue checks the document and its notice, ReadCrane builds each crane, and
 * CheckChart judges each boom's chart before the boom is added. Nothing is repaired or skipped:
 * one bad row refuses the whole catalogue.
 */
#include "catalogue.hpp"

#include <nlohmann/json.hpp>

namespace vexo::plan {
namespace {

using nlohmann::json;

// Returns an empty string for a good chart, else a phrase that ReadCrane puts after the model and
// boom length. Radii must rise strictly while capacity may stay level: rows [3, 50], [5, 50], [8,
// 40] pass, but a second row at radius 3 is refused.
std::string CheckChart(const BoomChart& boom) {
  if (boom.points.empty()) {
    return "has an empty chart";
  }
  for (size_t i = 0; i < boom.points.size(); ++i) {
    const ChartPoint& point = boom.points[i];
    if (!(point.radius_m > 0) || !(point.capacity_t > 0)) {
      return "has a chart row that is not positive";
    }
    if (i > 0 && !(point.radius_m > boom.points[i - 1].radius_m)) {
      return "has chart radii that do not ascend";
    }
    if (i > 0 && point.capacity_t > boom.points[i - 1].capacity_t) {
      return "has a capacity that grows with the radius";
    }
  }
  return {};
}

// A missing member or a wrong type throws json::exception out of here, for ParseCatalogue to
// catch; faults in the values come back as text.
std::variant<Crane, std::string> ReadCrane(const json& entry) {
  Crane crane;
  crane.manufacturer = entry.at("manufacturer").get<std::string>();
  crane.model = entry.at("model").get<std::string>();
  crane.type = entry.at("type").get<std::string>();
  crane.max_lift_t = entry.at("max_lift_t").get<double>();
  crane.hook_block_t = entry.at("hook_block_t").get<double>();
  for (const json& boom_entry : entry.at("booms")) {
    BoomChart boom;
    boom.boom_m = boom_entry.at("boom_m").get<double>();
    for (const json& row : boom_entry.at("chart")) {
      if (!row.is_array() || row.size() != 2) {
        return crane.model + ": a chart row is not [radius_m, rated_capacity_t]";
      }
      boom.points.push_back({row[0].get<double>(), row[1].get<double>()});
    }
    if (std::string fault = CheckChart(boom); !fault.empty()) {
      return crane.model + " boom " + std::to_string(boom.boom_m) + " " + fault;
    }
    if (!crane.booms.empty() && !(boom.boom_m > crane.booms.back().boom_m)) {
      return crane.model + ": boom lengths do not ascend";
    }
    crane.booms.push_back(std::move(boom));
  }
  // Zero passes for hook_block_t but not for max_lift_t.
  if (crane.booms.empty() || !(crane.max_lift_t > 0) || crane.hook_block_t < 0) {
    return crane.model + ": needs booms, a positive max_lift_t and a hook_block_t";
  }
  return crane;
}

}  // namespace

std::variant<Catalogue, std::string> ParseCatalogue(std::string_view json_text) {
  // With exceptions turned off, bad JSON yields a discarded value instead of a throw.
  const json document = json::parse(json_text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    return std::string("the catalogue is not a JSON object");
  }
  // Every catalogue must carry its demonstration label, so no file can pass as certified data.
  if (document.value("demonstration_only", false) != true ||
      document.value("notice", std::string()).empty()) {
    return std::string("the catalogue lacks its demonstration notice");
  }
  Catalogue catalogue;
  // This lookup can stand outside the try because the check above has already found a non-empty
  // notice.
  catalogue.notice = document.at("notice").get<std::string>();
  try {
    for (const json& entry : document.at("cranes")) {
      auto crane = ReadCrane(entry);
      if (auto* fault = std::get_if<std::string>(&crane)) {
        return *fault;
      }
      catalogue.cranes.push_back(std::get<Crane>(std::move(crane)));
    }
  } catch (const json::exception& error) {
    return std::string("the catalogue is malformed: ") + error.what();
  }
  if (catalogue.cranes.empty()) {
    return std::string("the catalogue lists no cranes");
  }
  return catalogue;
}

}  // namespace vexo::plan
