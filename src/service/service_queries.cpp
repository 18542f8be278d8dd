#include "service/service_queries.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "json/json_reader.hpp"
#include "service/messages.hpp"

namespace vexo {
namespace {

void start_query(const ServiceEndpoint& endpoint, std::string_view path,
                 std::chrono::milliseconds time_limit, AnswerDone answered) {
  start_service_exchange(endpoint, HttpMethod::kGet, path, std::nullopt, time_limit,
                         {messages::kQuerySendPrefix, messages::kParsePrefix}, std::move(answered));
}

}  // namespace

void start_fetch_version(const ServiceEndpoint& endpoint, std::chrono::milliseconds time_limit,
                         AnswerDone answered) {
  start_query(endpoint, "/version", time_limit, std::move(answered));
}

void start_fetch_options(const ServiceEndpoint& endpoint, std::chrono::milliseconds time_limit,
                         AnswerDone answered) {
  start_query(endpoint, "/options", time_limit, std::move(answered));
}

Outcome<nlohmann::json> read_query_answer(Outcome<HttpsAnswer> exchanged) {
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

Outcome<nlohmann::json> fetch_version(const ServiceEndpoint& endpoint,
                                      std::chrono::milliseconds time_limit) {
  return read_query_answer(wait_for_answer(
      [&](AnswerDone done) { start_fetch_version(endpoint, time_limit, std::move(done)); }));
}

Outcome<nlohmann::json> fetch_options(const ServiceEndpoint& endpoint,
                                      std::chrono::milliseconds time_limit) {
  return read_query_answer(wait_for_answer(
      [&](AnswerDone done) { start_fetch_options(endpoint, time_limit, std::move(done)); }));
}

}  // namespace vexo
