// The plan request: posts the working conditions and returns the service's plan or a message.
#pragma once

#include <chrono>

#include "json/outcome.hpp"
#include "service/plan_payload.hpp"
#include "service/plan_response.hpp"
#include "service/service_endpoint.hpp"

namespace vexo {

// The whole exchange, from sending to the last byte of the answer, may take this long.
inline constexpr std::chrono::milliseconds kPlanTimeLimit = std::chrono::seconds(120);

// POST base + "/plan". Failure: the user-visible message (a fixed prefix and the cause, the
// service's own `detail` text, or the status and body of a failed answer).
Outcome<PlanResponse> generate_plan(const PlanPayload& payload, const ServiceEndpoint& endpoint,
                                    std::chrono::milliseconds time_limit);

}  // namespace vexo
