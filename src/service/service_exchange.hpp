// One exchange with the plan service as the commands see it: the request address formed from the
// endpoint, and every failure already turned into the command's message.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "json/outcome.hpp"
#include "service/https_exchange.hpp"
#include "service/service_endpoint.hpp"

namespace vexo {

// What a command puts before the cause text, by where the exchange failed. A client that cannot
// be created is reported by its cause alone.
struct FailurePrefixes {
  std::string_view sending;
  std::string_view body;
};

// The answer, or the command's message. Runs as ExchangeDone does: on the network thread, and it
// must return soon.
using AnswerDone = std::function<void(Outcome<HttpsAnswer>)>;

// Starts METHOD base + `path`, with `json_body` for a POST, and returns at once. The answer's
// status is not judged here.
void start_service_exchange(const ServiceEndpoint& endpoint, HttpMethod method,
                            std::string_view path, std::optional<std::string> json_body,
                            std::chrono::milliseconds time_limit, const FailurePrefixes& prefixes,
                            AnswerDone done);

// Runs `start` with a completion and waits for it (tools and tests; never the main thread).
Outcome<HttpsAnswer> wait_for_answer(const std::function<void(AnswerDone)>& start);

// An exchange's end in the command's words: the answer, or the prefix and the cause.
Outcome<HttpsAnswer> with_prefixes(ExchangeResult result, const FailurePrefixes& prefixes);

}  // namespace vexo
