#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "crane_selection.hpp"

namespace vexo::plan {

// The 200 answer of POST /api/plan: `pdf_url`, `picked` and `alternatives`.
nlohmann::ordered_json PlanResponseJson(const Selection& selection, const std::string& pdf_url);

// The crane type as the result card shows it; a tandem lift says that two cranes work together.
std::string CraneTypeText(const Selection& selection);

}  // namespace vexo::plan
