#pragma once
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace vexo::plan {

enum class Scheme { kSingleCrane, kDualCrane, kSingleRotate, kDirectLift, kCounterweightMethod };

// The working conditions of one lift, checked: measures positive, codes from the option lists.
struct PlanRequest {
  std::string project_name;
  double load_t = 0;
  double radius_m = 0;
  double lift_height_m = 0;
  std::string site_constraint;
  Scheme scheme = Scheme::kSingleCrane;
  std::string scheme_code;
  bool with_wind = false;
  std::string eye_type;
  std::string shackle_standard;
  std::string rope_type;
};

// A refused request: the HTTP status and the JSON body that explains it (`detail`).
struct RequestRejection {
  int status = 400;
  nlohmann::json body;
};

// Reads a POST /api/plan body. Not JSON: 400. A member of the wrong JSON type or a missing
// required member: 422 with a list of {loc, msg, type}. A measure that is not positive, an empty
// project name: 400 with a Chinese sentence. A code outside the option lists: 422 likewise.
std::variant<PlanRequest, RequestRejection> DecodePlanRequest(std::string_view body);

}  // namespace vexo::plan
