#include "commands/command_table.hpp"

#include <array>
#include <atomic>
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
// A call whose answering step was lost: an allocation failed on its way.
constexpr std::string_view kLostCallMessage = "internal error: out of memory";

// A completion that throws has nobody left to tell.
void complete_quietly(const Completion& complete, CallOutcome outcome) {
  try {
    complete(std::move(outcome));
  } catch (...) {
  }
}

// A call in the command table's hands, shared by whatever holds its work. It is answered exactly
// once: by the first answer given, or, should every holder let go of it unanswered (an allocation
// failed on the way and took the step that would have answered with it), when the last one does,
// with an answer made before the work began, so that giving it needs no memory.
class PendingCall {
 public:
  // Takes `call` over only once its lost-call answer is made: should that fail, the call is
  // still whole with the caller.
  explicit PendingCall(Call& call)
      : lost_(failed_outcome(kLostCallMessage)),
        command_(std::move(call.command)),
        arguments_(std::move(call.arguments)) {
    complete_.swap(call.complete);
  }
  ~PendingCall() { answer(std::move(lost_)); }
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  const std::string& command() const { return command_; }
  const CallArguments& arguments() const { return arguments_; }

  // The first answer is given; any later one is dropped.
  void answer(CallOutcome outcome) noexcept {
    if (answered_.exchange(true)) {
      return;
    }
    Completion complete;
    complete.swap(complete_);
    complete_quietly(complete, std::move(outcome));
  }

 private:
  CallOutcome lost_;  // first: made before anything is taken from the call
  std::string command_;
  CallArguments arguments_;
  Completion complete_;
  std::atomic<bool> answered_{false};
};

using SharedCall = std::shared_ptr<PendingCall>;

// A call that could not be taken in for want of memory; should even its short answer find none,
// nothing is left that could answer it.
void answer_lost(const Call& call) noexcept {
  try {
    complete_quietly(call.complete, failed_outcome(kLostCallMessage));
  } catch (const std::bad_alloc&) {
  }
}

// The last step of a call, the processor's part after the exchange (reading the answer,
// encoding the result), goes back onto a worker: the network thread that hands it over must not
// spend its time there. Should no worker take it, it runs where it is, rather than never.
template <class Finish>
void finish_on_worker(SharedCall call, Finish finish) {
  auto shared = std::make_shared<Finish>(std::move(finish));
  const auto started = start_task(
      [call, shared] { call->answer((*shared)()); },
      [call](const std::string& what) { call->answer(failed_outcome("internal error: " + what)); });
  if (!succeeded(started)) {
    try {
      call->answer((*shared)());
    } catch (const std::exception& error) {
      call->answer(failed_outcome(std::string("internal error: ") + error.what()));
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
  Outcome<std::string> text = argument_text(call->arguments(), kGeneratePlan, kPayloadKey);
  if (const auto* failure = std::get_if<Failure>(&text)) {
    call->answer(failed_outcome(invalid_args(kPayloadKey, kGeneratePlan, failure->text)));
    return;
  }
  Outcome<PlanPayload> payload = decode_plan_payload(std::get<std::string>(text));
  if (const auto* failure = std::get_if<Failure>(&payload)) {
    call->answer(failed_outcome(invalid_args(kPayloadKey, kGeneratePlan, failure->text)));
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
    SharedCall owned;
    try {
      owned = std::make_shared<PendingCall>(call);
    } catch (const std::bad_alloc&) {
      // Not taken in: the call is still whole here (its completion was not moved yet).
      answer_lost(call);
      return;
    }
    const CommandStart start = row.start;
    Outcome<Done> started = Done{};
    try {
      started = start_task([start, owned, endpoint] { start(owned, *endpoint); },
                           [owned](const std::string& what) {
                             owned->answer(failed_outcome("internal error: " + what));
                           });
    } catch (const std::bad_alloc& error) {
      started = Failure{error.what()};
    }
    if (const auto* failure = std::get_if<Failure>(&started)) {
      // The call still ends exactly once, with the reason (or, without memory for it, when
      // `owned` goes).
      try {
        owned->answer(failed_outcome("Command " + owned->command() +
                                     " could not be started: " + failure->text));
      } catch (const std::bad_alloc&) {
      }
    }
    return;
  }
  try {
    complete_quietly(call.complete, failed_outcome(not_found_message(call.command)));
  } catch (const std::bad_alloc&) {
    answer_lost(call);
  }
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
