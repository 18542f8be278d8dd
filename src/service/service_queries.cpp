#include "service/service_queries.hpp"

#include <string>
#include <string_view>

#include "service/https_exchange.hpp"
#include "service/json_reader.hpp"
#include "service/messages.hpp"

namespace vexo {
namespace {

Outcome<nlohmann::json> query(const ServiceEndpoint& endpoint, std::string_view path,
                              std::chrono::milliseconds time_limit) {
  HttpsRequest request;
  request.method = HttpMethod::kGet;
  request.url = endpoint.base + std::string(path);
  request.time_limit = time_limit;
  request.root_certificates_pem = endpoint.root_certificates_pem;

  ExchangeResult exchanged = perform_exchange(request);
  const Failure unreadable{std::string(messages::kParsePrefix) + std::string(kBodyErrorCause)};
  if (const auto* failure = std::get_if<ExchangeFailure>(&exchanged)) {
    switch (failure->stage) {
      case ExchangeStage::kClient:
        return Failure{failure->cause};
      case ExchangeStage::kSending:
        return Failure{std::string(messages::kQuerySendPrefix) + failure->cause};
      case ExchangeStage::kBody:
        return unreadable;
    }
  }
  Outcome<nlohmann::json> answer = read_json(std::get<HttpsAnswer>(exchanged).body);
  if (!succeeded(answer)) {
    return unreadable;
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
