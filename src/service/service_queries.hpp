// The version and options queries: one GET each, the answer handed on as whatever JSON it is.
#pragma once

#include <chrono>

#include <nlohmann/json.hpp>

#include "json/outcome.hpp"
#include "service/limits.hpp"
#include "service/service_endpoint.hpp"
#include "service/service_exchange.hpp"

namespace vexo {

// Start GET base + "/version" or base + "/options" and return at once; `answered` receives the
// answer or the message of a failed exchange, on the network thread (see AnswerDone).
void start_fetch_version(const ServiceEndpoint& endpoint, std::chrono::milliseconds time_limit,
                         AnswerDone answered);
void start_fetch_options(const ServiceEndpoint& endpoint, std::chrono::milliseconds time_limit,
                         AnswerDone answered);

// What a query's answer means: the status is not looked at, any body that is one JSON value is
// the answer. Failure: the user-visible message.
Outcome<nlohmann::json> read_query_answer(Outcome<HttpsAnswer> answer);

// Start and read, waiting for the answer (tools and tests; never on the main thread).
Outcome<nlohmann::json> fetch_version(const ServiceEndpoint& endpoint,
                                      std::chrono::milliseconds time_limit);
Outcome<nlohmann::json> fetch_options(const ServiceEndpoint& endpoint,
                                      std::chrono::milliseconds time_limit);

}  // namespace vexo
