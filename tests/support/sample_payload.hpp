// The plan request the service tests send when what it holds does not matter: a small, valid
// plan with Chinese text in it.
#pragma once

#include "service/plan_payload.hpp"

namespace vexo::testing {

inline PlanPayload sample_payload() {
  PlanPayload payload;
  payload.project_name = "厂房吊装";
  payload.load_t = 12;
  payload.radius_m = 8.5;
  payload.lift_height_m = 30;
  return payload;
}

}  // namespace vexo::testing
