#include "lib/command_table.hpp"

#include <array>
#include <exception>
#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/call_arguments.hpp"
#include "lib/task.hpp"
#include "service/generate_plan.hpp"
#include "service/json_writer.hpp"
#include "service/service_queries.hpp"

namespace vexo {
namespace {

constexpr std::string_view kGeneratePlan = "generate_plan";
constexpr std::string_view kPayloadKey = "payload";

CallOutcome succeed(std::string json) {
  return CallOutcome{true, std::move(json)};
}
CallOutcome fail(std::string_view message) {
  return CallOutcome{false, to_json_string(message)};
}

CallOutcome run_generate_plan(const CallArguments& arguments, const ServiceEndpoint& endpoint) {
  Outcome<std::string> text = argument_text(arguments, kGeneratePlan, kPayloadKey);
  if (const auto* failure = std::get_if<Failure>(&text)) {
    return fail(invalid_args(kPayloadKey, kGeneratePlan, failure->text));
  }
  Outcome<PlanPayload> payload = decode_plan_payload(std::get<std::string>(text));
  if (const auto* failure = std::get_if<Failure>(&payload)) {
    return fail(invalid_args(kPayloadKey, kGeneratePlan, failure->text));
  }
  Outcome<PlanResponse> plan =
      generate_plan(std::get<PlanPayload>(payload), endpoint, kPlanTimeLimit);
  if (const auto* failure = std::get_if<Failure>(&plan)) {
    return fail(failure->text);
  }
  return succeed(encode_plan_response(std::get<PlanResponse>(plan)));
}

CallOutcome answer_query(const Outcome<nlohmann::json>& answer) {
  if (const auto* failure = std::get_if<Failure>(&answer)) {
    return fail(failure->text);
  }
  return succeed(to_json_text(std::get<nlohmann::json>(answer)));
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

bool is_command(std::string_view name) {
  for (const CommandRow& row : kCommandTable) {
    if (name == row.name) {
      return true;
    }
  }
  return false;
}

// Runs on the task's own thread; nothing may escape it.
void run_call(CommandWork work, CommandCall& call, const ServiceEndpoint& endpoint) {
  CallOutcome outcome;
  try {
    outcome = work(call.arguments, endpoint);
  } catch (const std::exception& error) {
    outcome = fail(std::string("internal error: ") + error.what());
  } catch (...) {
    outcome = fail("internal error");
  }
  try {
    call.complete(std::move(outcome));
  } catch (...) {
    // The caller's completion failed; there is nobody left to tell.
  }
}

}  // namespace

DispatchResult dispatch(CommandCall call, std::shared_ptr<const ServiceEndpoint> endpoint) {
  for (const CommandRow& row : kCommandTable) {
    if (call.command != row.name) {
      continue;
    }
    // The task owns the call and shares the endpoint; the dispatcher keeps nothing.
    auto owned = std::make_shared<CommandCall>(std::move(call));
    const CommandWork work = row.work;
    try {
      spawn_task(
          [work, owned, endpoint = std::move(endpoint)] { run_call(work, *owned, *endpoint); });
    } catch (const std::exception& error) {
      // No thread could be started: the call still ends exactly once, with the reason.
      try {
        owned->complete(fail(std::string("Command ") + owned->command +
                             " could not be started: " + error.what()));
      } catch (...) {
      }
    }
    return DispatchResult::kTaken;
  }
  return DispatchResult::kNotFound;
}

DispatchResult dispatch(CommandCall call, const ServiceEndpoint& endpoint) {
  if (&endpoint == &builtin_endpoint()) {
    return dispatch(std::move(call), shared_builtin_endpoint());
  }
  if (!is_command(call.command)) {
    return DispatchResult::kNotFound;
  }
  return dispatch(std::move(call), std::make_shared<const ServiceEndpoint>(endpoint));
}

std::shared_ptr<const ServiceEndpoint> shared_builtin_endpoint() {
  // One copy for the whole run; a task still running at exit keeps it alive.
  static const std::shared_ptr<const ServiceEndpoint> shared =
      std::make_shared<const ServiceEndpoint>(builtin_endpoint());
  return shared;
}

std::string not_found_message(const std::string& command) {
  return "Command " + command + " not found";
}

CallOutcome not_found_outcome(const std::string& command) {
  // The name comes from the page and need not be valid UTF-8; the answer must be valid JSON.
  return CallOutcome{false, to_json_string_lossy(not_found_message(command))};
}

}  // namespace vexo
