// The plan request: posts the working conditions and returns the service's plan or a message.
#pragma once

#include <chrono>

#include "json/outcome.hpp"
#include "service/limits.hpp"
#include "service/plan_payload.hpp"
#include "service/plan_response.hpp"
#include "service/service_endpoint.hpp"
#include "service/service_exchange.hpp"

namespace vexo {

// Encodes the payload and starts POST base + "/plan"; returns at once. `answered` receives the
// answer or the message of a failed exchange, on the network thread (see AnswerDone).
void start_generate_plan(const PlanPayload& payload, const ServiceEndpoint& endpoint,
                         std::chrono::milliseconds time_limit, AnswerDone answered);

// What the answer means, the processor's part of the command: the plan, or the user-visible
// message (the service's own `detail` text, the status and body of a failed answer, or why the
// body is no plan). A failed exchange's message passes through.
Outcome<PlanResponse> read_plan_answer(Outcome<HttpsAnswer> answer);

// Both, waiting for the answer (tools and tests; never on the main thread).
Outcome<PlanResponse> generate_plan(const PlanPayload& payload, const ServiceEndpoint& endpoint,
                                    std::chrono::milliseconds time_limit);

}  // namespace vexo
