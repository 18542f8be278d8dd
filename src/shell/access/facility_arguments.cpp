#include "shell/access/facility_arguments.hpp"

#include <nlohmann/json.hpp>

#include "commands/call_arguments.hpp"
#include "shell/bridge/limits.hpp"

namespace vexo::shell {

Outcome<std::string> text_argument(const CallArguments& arguments, std::string_view operation,
                                   std::string_view key) {
  // Decoded on the main thread, so only within a bound that keeps the decoding short.
  if (const auto* text = std::get_if<std::string>(&arguments);
      text != nullptr && text->size() > kMaxFacilityArgumentBytes) {
    return Failure{invalid_args(
        key, operation,
        "the arguments are longer than " + std::to_string(kMaxFacilityArgumentBytes) + " bytes")};
  }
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
