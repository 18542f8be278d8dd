// The opener's text argument from the page's argument text: a JSON string under "url" is handed
// over as it is (within the arguments' bound); anything else fails in the command table's words,
// naming key and operation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz_checks.hpp"
#include "json/json_reader.hpp"
#include "shell/access/facility_arguments.hpp"
#include "shell/bridge/limits.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vexo::fuzz::require;
  const std::string text(vexo::fuzz::as_text(data, size));
  const auto url = vexo::shell::text_argument(vexo::CallArguments{text}, "opener.open_url", "url");
  const auto plain = vexo::read_json(text);
  const auto* tree = std::get_if<nlohmann::json>(&plain);
  const bool is_text = text.size() <= vexo::shell::kMaxFacilityArgumentBytes && tree != nullptr &&
                       tree->is_object() && tree->contains("url") && tree->at("url").is_string();
  if (const auto* failure = std::get_if<vexo::Failure>(&url)) {
    require(!is_text, "a text argument is accepted");
    require(failure->text.starts_with("invalid args `url` for command `opener.open_url`: "),
            "a refusal names key and operation");
  } else {
    require(is_text, "only a JSON string is accepted");
    require(std::get<std::string>(url) == tree->at("url").get<std::string>(),
            "the text is handed over unchanged");
  }
  return 0;
}
