// Reading a named argument from the page's argument text: the input is KEY NUL ARGUMENTS. The
// value found is the one a plain read of the text holds under that key; otherwise the call fails
// with one of the two fixed texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "commands/call_arguments.hpp"
#include "fuzz_checks.hpp"
#include "json/json_reader.hpp"
#include "json/json_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vexo::fuzz::require;
  const auto [key, text] = vexo::fuzz::split_at_nul(vexo::fuzz::as_text(data, size));
  const vexo::CallArguments arguments{std::string(text)};
  const auto value = vexo::argument_value(arguments, "generate_plan", key);
  const auto plain = vexo::read_json(text);
  const auto* tree = std::get_if<nlohmann::json>(&plain);
  const bool present = tree != nullptr && tree->is_object() && tree->contains(key);
  if (const auto* failure = std::get_if<vexo::Failure>(&value)) {
    require(!present, "a present key is found");
    require(failure->text == "command generate_plan missing required key " + std::string(key),
            "a missing key fails with the fixed text");
  } else {
    require(present, "nothing is found that is not there");
    require(std::get<nlohmann::json>(value) == tree->at(key), "the value is the one under the key");
    const auto as_text = vexo::argument_text(arguments, "generate_plan", key);
    require(std::holds_alternative<std::string>(as_text), "a found value is also found as text");
    require(std::get<std::string>(as_text) == vexo::to_json_text(tree->at(key)),
            "the text is the value's compact JSON");
  }

  const vexo::CallArguments bytes{vexo::RawBytes(text.begin(), text.end())};
  const auto refused = vexo::argument_value(bytes, "generate_plan", key);
  require(std::holds_alternative<vexo::Failure>(refused), "a byte payload is always refused");
  return 0;
}
