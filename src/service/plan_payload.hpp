// The working conditions of one lift, as the page hands them over and the service receives them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json/outcome.hpp"

namespace vexo {

// Members in their declared order, which is also the order on the wire.
struct PlanPayload {
  std::string project_name;
  double load_t = 0.0;
  double radius_m = 0.0;
  double lift_height_m = 0.0;
  std::string site_constraint;
  std::optional<std::string> scheme;
  bool with_wind = false;
  std::optional<std::string> eye_type;
  std::optional<std::string> shackle_standard;
  std::optional<std::string> rope_type;
};

// Reads the page's JSON text of the record. Unknown members are ignored; `site_constraint` and
// `with_wind` may be absent, the optional texts absent or null. No value is checked beyond its
// JSON type. Failure: the reader's description, ending with the position.
Outcome<PlanPayload> decode_plan_payload(std::string_view json_text);

// The request body: all ten members, in order, compact.
std::string encode_plan_payload(const PlanPayload& payload);

}  // namespace vexo
