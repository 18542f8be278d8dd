#include "commands/command_table.hpp"

#include <array>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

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

using SharedCall = std::shared_ptr<Call>;

// A completion that throws has nobody left to tell.
void complete_quietly(const Completion& complete, CallOutcome outcome) {
  try {
    complete(std::move(outcome));
  } catch (...) {
  }
}

// The last step of a call, the processor's part after the exchange (reading the answer,
// encoding the result), goes back onto a worker: the network thread that hands it over must not
// spend its time there. Should no worker take it, it runs where it is, rather than never.
template <class Finish>
void finish_on_worker(SharedCall call, Finish finish) {
  auto shared = std::make_shared<Finish>(std::move(finish));
  const auto not_started =
      start_task([call, shared] { complete_quietly(call->complete, (*shared)()); },
                 [call](const std::string& what) {
                   complete_quietly(call->complete, failed_outcome("internal error: " + what));
                 });
  if (not_started) {
    try {
      complete_quietly(call->complete, (*shared)());
    } catch (const std::exception& error) {
      complete_quietly(call->complete,
                       failed_outcome(std::string("internal error: ") + error.what()));
    }
  }
}

CallOutcome plan_outcome(Outcome<HttpsAnswer> answer) {
  Outcome<PlanResponse> plan = read_plan_answer(std::move(answer));
  if (const auto* failure = std::get_if<Failure>(&plan)) {
    return failed_outcome(failure->text);
  }
  return succeeded_outcome(encode_plan_response(std::get<PlanResponse>(plan)));
}

CallOutcome query_outcome(Outcome<HttpsAnswer> answer) {
  Outcome<nlohmann::json> value = read_query_answer(std::move(answer));
  if (const auto* failure = std::get_if<Failure>(&value)) {
    return failed_outcome(failure->text);
  }
  return succeeded_outcome(to_json_text(std::get<nlohmann::json>(value)));
}

// What the network thread does with a call's answer: hands it to a worker with the step that
// turns it into the call's outcome.
template <CallOutcome (*kOutcome)(Outcome<HttpsAnswer>)>
AnswerDone finish_with(SharedCall call) {
  return [call = std::move(call)](Outcome<HttpsAnswer> answer) {
    finish_on_worker(call, [answer = std::make_shared<Outcome<HttpsAnswer>>(std::move(answer))] {
      return kOutcome(std::move(*answer));
    });
  };
}

// Each command's first step, on a worker: decode the arguments and start the exchange. It does
// not wait for the answer; the network thread takes the call from there.
void start_generate_plan_call(const SharedCall& call, const ServiceEndpoint& endpoint) {
  Outcome<std::string> text = argument_text(call->arguments, kGeneratePlan, kPayloadKey);
  if (const auto* failure = std::get_if<Failure>(&text)) {
    complete_quietly(call->complete,
                     failed_outcome(invalid_args(kPayloadKey, kGeneratePlan, failure->text)));
    return;
  }
  Outcome<PlanPayload> payload = decode_plan_payload(std::get<std::string>(text));
  if (const auto* failure = std::get_if<Failure>(&payload)) {
    complete_quietly(call->complete,
                     failed_outcome(invalid_args(kPayloadKey, kGeneratePlan, failure->text)));
    return;
  }
  start_generate_plan(std::get<PlanPayload>(payload), endpoint, kPlanTimeLimit,
                      finish_with<&plan_outcome>(call));
}

// The queries take no arguments, so whatever the call carries is ignored.
void start_fetch_version_call(const SharedCall& call, const ServiceEndpoint& endpoint) {
  start_fetch_version(endpoint, kVersionTimeLimit, finish_with<&query_outcome>(call));
}

void start_fetch_options_call(const SharedCall& call, const ServiceEndpoint& endpoint) {
  start_fetch_options(endpoint, kOptionsTimeLimit, finish_with<&query_outcome>(call));
}

using CommandStart = void (*)(const SharedCall&, const ServiceEndpoint&);

struct CommandRow {
  std::string_view name;
  CommandStart start;
};

constexpr std::array<CommandRow, 3> kCommandTable = {{
    {kGeneratePlan, &start_generate_plan_call},
    {"fetch_version", &start_fetch_version_call},
    {"fetch_options", &start_fetch_options_call},
}};

}  // namespace

void dispatch(Call call, const std::shared_ptr<const ServiceEndpoint>& endpoint) {
  for (const CommandRow& row : kCommandTable) {
    if (call.command != row.name) {
      continue;
    }
    // The task owns the call and shares the endpoint until the exchange has started; the
    // dispatcher keeps nothing.
    auto owned = std::make_shared<Call>(std::move(call));
    const CommandStart start = row.start;
    const auto not_started =
        start_task([start, owned, endpoint] { start(owned, *endpoint); },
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
