/*
 * Builds the JSON answer for a finished selection. PlanResponseJson takes the crane's type text
 * from CraneTypeText, and ordered_json keeps the members in the order written here.
 */
#include "plan_response.hpp"

namespace vexo::plan {

// The type is the catalogue's own text; the tandem note is added for a count of exactly 2.
std::string CraneTypeText(const Selection& selection) {
  std::string text = selection.picked.crane->type;
  if (selection.crane_count == 2) {
    text += " · 双机抬吊 (2 台同型号)";
  }
  return text;
}

// The crane of each fit and the boom of the picked one are dereferenced without a check, so a
// selection must have them set.
nlohmann::ordered_json PlanResponseJson(const Selection& selection, const std::string& pdf_url) {
  const CraneFit& picked = selection.picked;
  nlohmann::ordered_json alternatives = nlohmann::ordered_json::array();
  for (const CraneFit& fit : selection.alternatives) {
    alternatives.push_back({{"manufacturer", fit.crane->manufacturer},
                            {"model", fit.crane->model},
                            {"max_lift_t", fit.crane->max_lift_t},
                            {"margin_pct", fit.margin_pct}});
  }
  return {{"pdf_url", pdf_url},
          {"picked",
           {{"manufacturer", picked.crane->manufacturer},
            {"model", picked.crane->model},
            {"type", CraneTypeText(selection)},
            {"max_lift_t", picked.crane->max_lift_t},
            {"chosen_boom_m", picked.boom->boom_m},
            {"rated_at_r_t", picked.rated_at_r_t},
            {"safety_margin_pct", picked.margin_pct}}},
          {"alternatives", std::move(alternatives)}};
}

}  // namespace vexo::plan
