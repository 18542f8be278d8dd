// The JSON reader on any bytes: it answers with a tree or a positioned description, and whatever
// it accepts is JSON by another parser's judgement too, holds no raw NUL, and survives writing
// and reading back unchanged.
#include <cstddef>
#include <cstdint>
#include <variant>

#include "fuzz_checks.hpp"
#include "json/json_reader.hpp"
#include "json/json_writer.hpp"

namespace {

std::size_t depth(const nlohmann::json& value) {
  std::size_t deepest = 0;
  if (value.is_structured()) {
    for (const auto& item : value) {
      const std::size_t inner = depth(item);
      deepest = inner > deepest ? inner : deepest;
    }
    return deepest + 1;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vexo::fuzz::require;
  const std::string_view text = vexo::fuzz::as_text(data, size);
  const auto read = vexo::read_json(text);
  if (const auto* failure = std::get_if<vexo::Failure>(&read)) {
    require(vexo::fuzz::ends_with_position(failure->text), "a refusal says where it stopped");
    return 0;
  }
  const auto& tree = std::get<nlohmann::json>(read);
  require(text.find('\0') == std::string_view::npos, "a text with a raw NUL byte is refused");
  require(depth(tree) <= vexo::kMaxJsonNesting, "nesting stays within the limit");

  // nlohmann-json's own parser (which keeps the last of duplicate keys as well) must agree.
  const auto other = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  require(!other.is_discarded(), "accepted text is JSON for the other parser too");
  require(other == tree, "both parsers read the same value");

  const std::string written = vexo::to_json_text(tree);
  const auto again = vexo::read_json(written);
  require(std::holds_alternative<nlohmann::json>(again), "written text reads back");
  require(std::get<nlohmann::json>(again) == tree, "the value survives writing and reading");
  require(vexo::to_json_text(std::get<nlohmann::json>(again)) == written, "writing is stable");
  return 0;
}
