#include "service/service_queries.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "json/json_reader.hpp"
#include "service/messages.hpp"
#include "service/service_exchange.hpp"

namespace vexo {
namespace {

Outcome<nlohmann::json> query(const ServiceEndpoint& endpoint, std::string_view path,
                              std::chrono::milliseconds time_limit) {
  Outcome<HttpsAnswer> exchanged =
      exchange(endpoint, HttpMethod::kGet, path, std::nullopt, time_limit,
               {messages::kQuerySendPrefix, messages::kParsePrefix});
  if (auto* failure = std::get_if<Failure>(&exchanged)) {
    return std::move(*failure);
  }
  Outcome<nlohmann::json> answer = read_json(std::get<HttpsAnswer>(exchanged).body);
  if (!succeeded(answer)) {
    // To the page a body that is no JSON value is the same failure as an unreadable one.
    return Failure{std::string(messages::kParsePrefix) + std::string(kBodyErrorCause)};
  }
  return answer;
}

}  // namespace

Outcome<nlohmann::json> fetch_version(const ServiceEndpoint& endpoint,
                                      std::chrono::milliseconds time_limit) {
  return query(endpoint, "/version", time_limit);
}

Outcome<nlohmann::json> fetch_options(const ServiceEndpoint& endpoint,
                                      std::chrono::milliseconds time_limit) {
  return query(endpoint, "/options", time_limit);
}

}  // namespace vexo
