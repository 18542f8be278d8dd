#include "service/service_exchange.hpp"

#include <future>
#include <memory>
#include <utility>

namespace vexo {

Outcome<HttpsAnswer> with_prefixes(ExchangeResult result, const FailurePrefixes& prefixes) {
  auto* failure = std::get_if<Failure>(&result);
  if (failure == nullptr) {
    return result;
  }
  // The command's message is plain: its step is in its words now.
  switch (failure->kind) {
    case FailureKind::kSending:
      return Failure{std::string(prefixes.sending) + failure->text};
    case FailureKind::kBody:
      return Failure{std::string(prefixes.body) + failure->text};
    default:
      return Failure{std::move(failure->text)};
  }
}

void start_service_exchange(const ServiceEndpoint& endpoint, HttpMethod method,
                            std::string_view path, std::optional<std::string> json_body,
                            std::chrono::milliseconds time_limit, const FailurePrefixes& prefixes,
                            AnswerDone done) {
  HttpsRequest request;
  request.method = method;
  request.url = endpoint.base + std::string(path);
  request.json_body = std::move(json_body);
  request.time_limit = time_limit;
  request.roots = endpoint.roots;
  // The prefixes are fixed texts (messages.hpp); the views outlive every call.
  start_exchange(std::move(request), [prefixes, done = std::move(done)](ExchangeResult result) {
    done(with_prefixes(std::move(result), prefixes));
  });
}

}  // namespace vexo

namespace vexo {

Outcome<HttpsAnswer> wait_for_answer(const std::function<void(AnswerDone)>& start) {
  auto ended = std::make_shared<std::promise<Outcome<HttpsAnswer>>>();
  std::future<Outcome<HttpsAnswer>> answer = ended->get_future();
  start([ended](Outcome<HttpsAnswer> outcome) { ended->set_value(std::move(outcome)); });
  return answer.get();
}

}  // namespace vexo
