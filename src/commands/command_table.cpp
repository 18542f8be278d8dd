#include "commands/command_table.hpp"

#include <array>
#include <exception>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/call.hpp"
#include "commands/call_arguments.hpp"
#include "commands/echoed_text.hpp"
#include "commands/task.hpp"
#include "json/json_writer.hpp"
#include "service/generate_plan.hpp"
#include "service/service_queries.hpp"

namespace vexo {
namespace {

constexpr std::string_view kGeneratePlan = "generate_plan";
constexpr std::string_view kPayloadKey = "payload";

CallOutcome run_generate_plan(const CallArguments& arguments, const ServiceEndpoint& endpoint) {
  Outcome<std::string> text = argument_text(arguments, kGeneratePlan, kPayloadKey);
  if (const auto* failure = std::get_if<Failure>(&text)) {
    return failed_outcome(invalid_args(kPayloadKey, kGeneratePlan, failure->text));
  }
  Outcome<PlanPayload> payload = decode_plan_payload(std::get<std::string>(text));
  if (const auto* failure = std::get_if<Failure>(&payload)) {
    return failed_outcome(invalid_args(kPayloadKey, kGeneratePlan, failure->text));
  }
  Outcome<PlanResponse> plan =
      generate_plan(std::get<PlanPayload>(payload), endpoint, kPlanTimeLimit);
  if (const auto* failure = std::get_if<Failure>(&plan)) {
    return failed_outcome(failure->text);
  }
  return succeeded_outcome(encode_plan_response(std::get<PlanResponse>(plan)));
}

CallOutcome answer_query(const Outcome<nlohmann::json>& answer) {
  if (const auto* failure = std::get_if<Failure>(&answer)) {
    return failed_outcome(failure->text);
  }
  return succeeded_outcome(to_json_text(std::get<nlohmann::json>(answer)));
}

// The queries take no arguments, so whatever the call carries is ignored.
CallOutcome run_fetch_version(const CallArguments& /*arguments*/, const ServiceEndpoint& endpoint) {
  return answer_query(fetch_version(endpoint, kVersionTimeLimit));
}

CallOutcome run_fetch_options(const CallArguments& /*arguments*/, const ServiceEndpoint& endpoint) {
  return answer_query(fetch_options(endpoint, kOptionsTimeLimit));
}

using CommandWork = CallOutcome (*)(const CallArguments&, const ServiceEndpoint&);

struct CommandRow {
  std::string_view name;
  CommandWork work;
};

constexpr std::array<CommandRow, 3> kCommandTable = {{
    {kGeneratePlan, &run_generate_plan},
    {"fetch_version", &run_fetch_version},
    {"fetch_options", &run_fetch_options},
}};

// A completion that throws has nobody left to tell.
void complete_quietly(const Completion& complete, CallOutcome outcome) {
  try {
    complete(std::move(outcome));
  } catch (...) {
  }
}

}  // namespace

void dispatch(Call call, const std::shared_ptr<const ServiceEndpoint>& endpoint) {
  for (const CommandRow& row : kCommandTable) {
    if (call.command != row.name) {
      continue;
    }
    // The task owns the call and shares the endpoint; the dispatcher keeps nothing.
    auto owned = std::make_shared<Call>(std::move(call));
    const CommandWork work = row.work;
    const auto not_started = start_task(
        [work, owned, endpoint] {
          complete_quietly(owned->complete, work(owned->arguments, *endpoint));
        },
        [owned](const std::string& what) {
          complete_quietly(owned->complete, failed_outcome("internal error: " + what));
        });
    if (not_started) {
      // The call still ends exactly once, with the reason.
      complete_quietly(owned->complete, failed_outcome("Command " + owned->command +
                                                       " could not be started: " + *not_started));
    }
    return;
  }
  complete_quietly(call.complete, failed_outcome(not_found_message(call.command)));
}

Dispatcher command_dispatcher(std::shared_ptr<const ServiceEndpoint> endpoint) {
  return [endpoint = std::move(endpoint)](Call call) { dispatch(std::move(call), endpoint); };
}

std::string not_found_message(std::string_view command) {
  std::string text = "Command ";
  text += echoed(command);
  text += " not found";
  return text;
}

}  // namespace vexo
