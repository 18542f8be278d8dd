#include "shell/facility_arguments.hpp"

#include <nlohmann/json.hpp>

#include "commands/call_arguments.hpp"

namespace vexo::shell {

Outcome<std::string> text_argument(const CallArguments& arguments, std::string_view operation,
                                   std::string_view key) {
  Outcome<nlohmann::json> value = argument_value(arguments, operation, key);
  if (const auto* failure = std::get_if<Failure>(&value)) {
    return Failure{invalid_args(key, operation, failure->text)};
  }
  auto& found = std::get<nlohmann::json>(value);
  if (!found.is_string()) {
    return Failure{invalid_args(
        key, operation,
        "expected a string for key " + std::string(key) + ", found " + found.type_name())};
  }
  return std::move(found.get_ref<std::string&>());
}

}  // namespace vexo::shell
