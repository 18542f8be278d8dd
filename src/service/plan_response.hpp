// The service's answer to a successful plan request; the crane data pass through untouched.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/outcome.hpp"

namespace vexo {

struct PlanResponse {
  std::string pdf_url;
  nlohmann::json picked;
  nlohmann::json alternatives;  // null when the service left it out
};

// One JSON object: `pdf_url` a string, `picked` any value, both required; `alternatives` any
// value; other members dropped; a member that occurs twice is rejected. Failure: the reader's
// description, naming the missing or duplicate member, ending with the position.
Outcome<PlanResponse> decode_plan_response(std::string_view json_text);

// {"pdf_url":…,"picked":…,"alternatives":…} in this order.
std::string encode_plan_response(const PlanResponse& response);

}  // namespace vexo
