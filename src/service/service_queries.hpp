// The version and options queries: one GET each, the answer handed on as whatever JSON it is.
#pragma once

#include <chrono>

#include <nlohmann/json.hpp>

#include "json/outcome.hpp"
#include "service/service_endpoint.hpp"

namespace vexo {

// Each query's whole exchange may take this long.
inline constexpr std::chrono::milliseconds kVersionTimeLimit = std::chrono::seconds(10);
inline constexpr std::chrono::milliseconds kOptionsTimeLimit = std::chrono::seconds(15);

// GET base + "/version". The status is not looked at: any body that is one JSON value is the
// answer. Failure: the user-visible message.
Outcome<nlohmann::json> fetch_version(const ServiceEndpoint& endpoint,
                                      std::chrono::milliseconds time_limit);

// GET base + "/options", like fetch_version.
Outcome<nlohmann::json> fetch_options(const ServiceEndpoint& endpoint,
                                      std::chrono::milliseconds time_limit);

}  // namespace vexo
