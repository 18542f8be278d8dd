#include "shell/access/facility_call.hpp"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "app_config.hpp"
#include "shell/access/facility_arguments.hpp"
#include "shell/access/permission_table.hpp"
#include "shell/access/url_scope.hpp"

namespace vexo::shell {
namespace {

using nlohmann::json;

// Texts from the window system or a launcher are not guaranteed UTF-8; never throw over them.
std::string encode(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

CallOutcome success(const json& value) {
  return succeeded_outcome(encode(value));
}

// The host reports once; should a host break that contract (or report through two copies of
// the completion), the page is still answered only once.
HostCompletion from_host(Completion complete) {
  auto pending = std::make_shared<Completion>(std::move(complete));
  return [pending](Outcome<Done> outcome) {
    if (!*pending) {
      return;
    }
    const Completion once = std::exchange(*pending, nullptr);
    const auto* failure = std::get_if<Failure>(&outcome);
    once(failure != nullptr ? failed_outcome(failure->text) : success(nullptr));
  };
}

void open_url(const CallArguments& arguments, FacilityHost& host, Completion complete) {
  constexpr std::string_view kOp = "opener.open_url";
  auto url = text_argument(arguments, kOp, "url");
  if (const auto* error = std::get_if<Failure>(&url)) {
    complete(failed_outcome(error->text));
    return;
  }
  const auto& address = std::get<std::string>(url);
  auto openable = openable_url(address);
  if (!openable) {
    complete(failed_outcome(url_refused_message(address)));
    return;
  }
  host.open_url(*openable, from_host(std::move(complete)));
}

// Whatever kept an item from being shown (missing, unreadable, no file manager), the page learns
// only that it was not: different texts would let it probe which files exist.
HostCompletion with_one_reveal_failure(HostCompletion done) {
  return [done = std::move(done)](Outcome<Done> outcome) {
    done(succeeded(outcome) ? outcome : Failure{std::string(kRevealFailedText)});
  };
}

void reveal_item(const CallArguments& arguments, FacilityHost& host, Completion complete) {
  auto path = text_argument(arguments, "opener.reveal_item", "path");
  if (const auto* error = std::get_if<Failure>(&path)) {
    complete(failed_outcome(error->text));
    return;
  }
  auto done = with_one_reveal_failure(from_host(std::move(complete)));
  const auto& item = std::get<std::string>(path);
  if (item.find('\0') != std::string::npos) {
    done(Failure{"the path contains a NUL character"});
    return;
  }
  host.reveal_item(item, std::move(done));
}

// The operations that answer from what the host holds now.
std::optional<CallOutcome> reading(FacilityOp op, FacilityHost& host) {
  switch (op) {
    case FacilityOp::kWindowTitle:
      return success(host.window_snapshot().title);
    case FacilityOp::kWindowInnerSize: {
      const auto window = host.window_snapshot();
      return success({{"width", window.inner_width}, {"height", window.inner_height}});
    }
    case FacilityOp::kWindowOuterSize: {
      const auto window = host.window_snapshot();
      return success({{"width", window.outer_width}, {"height", window.outer_height}});
    }
    case FacilityOp::kWindowPosition: {
      const auto window = host.window_snapshot();
      return success({{"x", window.x}, {"y", window.y}});
    }
    case FacilityOp::kWindowScaleFactor:
      return success(host.window_snapshot().scale_factor);
    case FacilityOp::kWindowIsMaximized:
      return success(host.window_snapshot().maximized);
    case FacilityOp::kWindowIsFocused:
      return success(host.window_snapshot().focused);
    case FacilityOp::kWindowTheme:
      return success(host.window_snapshot().theme);
    case FacilityOp::kAppName:
      return success(std::string(config::kAppConfig.identity.product_name));
    case FacilityOp::kAppVersion:
      return success(std::string(config::kAppConfig.identity.version));
    case FacilityOp::kAppIdentifier:
      return success(std::string(config::kAppConfig.identity.identifier));
    case FacilityOp::kOpenerOpenUrl:
    case FacilityOp::kOpenerRevealItem:
    case FacilityOp::kWindowSetTitle:
    case FacilityOp::kWindowSetSize:
    case FacilityOp::kWindowSetPosition:
    case FacilityOp::kWindowClose:
    case FacilityOp::kWebviewCreate:
    case FacilityOp::kOpenerOpenPath:
      break;
  }
  return std::nullopt;
}

}  // namespace

void run_facility_op(FacilityOp op, const CallArguments& arguments, FacilityHost& host,
                     Completion complete) {
  if (auto outcome = reading(op, host)) {
    complete(std::move(*outcome));
    return;
  }
  switch (op) {
    case FacilityOp::kOpenerOpenUrl:
      open_url(arguments, host, std::move(complete));
      return;
    case FacilityOp::kOpenerRevealItem:
      reveal_item(arguments, host, std::move(complete));
      return;
    default:  // the readings are answered above
      break;
  }
  // No grant exists for the others, so the check refuses them first; should one ever slip
  // through, it is still refused rather than run.
  complete(failed_outcome(access_refused_message(facility_op_name(op))));
}

}  // namespace vexo::shell
