#include "service/generate_plan.hpp"

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "json/json_reader.hpp"
#include "json/utf8_lossy.hpp"
#include "service/messages.hpp"

namespace vexo {
namespace {

// The service explains a failure with a JSON object whose `detail` is a string.
std::optional<std::string> detail_text(const std::string& body_text) {
  Outcome<nlohmann::json> read = read_json(body_text);
  const auto* value = std::get_if<nlohmann::json>(&read);
  if (value == nullptr || !value->is_object()) {
    return std::nullopt;
  }
  const auto detail = value->find("detail");
  if (detail == value->end() || !detail->is_string()) {
    return std::nullopt;
  }
  return detail->get<std::string>();
}

Failure status_failure(long status, const std::string& body_text) {
  if (auto detail = detail_text(body_text)) {
    return Failure{std::move(*detail)};
  }
  std::string text(messages::kPlanStatusPrefix);
  text += std::to_string(status);
  text += "): ";
  text += body_text;
  return Failure{std::move(text)};
}

}  // namespace

void start_generate_plan(const PlanPayload& payload, const ServiceEndpoint& endpoint,
                         std::chrono::milliseconds time_limit, AnswerDone answered) {
  start_service_exchange(endpoint, HttpMethod::kPost, "/plan", encode_plan_payload(payload),
                         time_limit, {messages::kPlanSendPrefix, messages::kPlanBodyPrefix},
                         std::move(answered));
}

Outcome<PlanResponse> read_plan_answer(Outcome<HttpsAnswer> exchanged) {
  if (auto* failure = std::get_if<Failure>(&exchanged)) {
    return std::move(*failure);
  }
  const auto& answer = std::get<HttpsAnswer>(exchanged);
  const std::string body_text = utf8_lossy(answer.body);
  if (answer.status < 200 || answer.status > 299) {
    return status_failure(answer.status, body_text);
  }
  Outcome<PlanResponse> decoded = decode_plan_response(body_text);
  if (auto* failure = std::get_if<Failure>(&decoded)) {
    return Failure{std::string(messages::kParsePrefix) + failure->text};
  }
  return decoded;
}

Outcome<PlanResponse> generate_plan(const PlanPayload& payload, const ServiceEndpoint& endpoint,
                                    std::chrono::milliseconds time_limit) {
  return read_plan_answer(wait_for_answer([&](AnswerDone done) {
    start_generate_plan(payload, endpoint, time_limit, std::move(done));
  }));
}

}  // namespace vexo
