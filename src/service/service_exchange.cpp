#include "service/service_exchange.hpp"

#include <utility>

namespace vexo {

Outcome<HttpsAnswer> exchange(const ServiceEndpoint& endpoint, HttpMethod method,
                              std::string_view path, std::optional<std::string> json_body,
                              std::chrono::milliseconds time_limit,
                              const FailurePrefixes& prefixes) {
  HttpsRequest request;
  request.method = method;
  request.url = endpoint.base + std::string(path);
  request.json_body = std::move(json_body);
  request.time_limit = time_limit;
  request.root_certificates_pem = endpoint.root_certificates_pem;

  ExchangeResult exchanged = perform_exchange(request);
  auto* failure = std::get_if<ExchangeFailure>(&exchanged);
  if (failure == nullptr) {
    return std::move(std::get<HttpsAnswer>(exchanged));
  }
  switch (failure->stage) {
    case ExchangeStage::kClient:
      break;
    case ExchangeStage::kSending:
      return Failure{std::string(prefixes.sending) + failure->cause};
    case ExchangeStage::kBody:
      return Failure{std::string(prefixes.body) + failure->cause};
  }
  return Failure{std::move(failure->cause)};
}

}  // namespace vexo
