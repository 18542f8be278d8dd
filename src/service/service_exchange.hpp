// One exchange with the plan service as the commands see it: the request address formed from the
// endpoint, and every failure already turned into the command's message.
#pragma once

#include <chrono>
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

// METHOD base + `path`, with `json_body` for a POST. The answer's status is not judged here.
Outcome<HttpsAnswer> exchange(const ServiceEndpoint& endpoint, HttpMethod method,
                              std::string_view path, std::optional<std::string> json_body,
                              std::chrono::milliseconds time_limit,
                              const FailurePrefixes& prefixes);

}  // namespace vexo
