// The service's PlanResponse on any bytes: a refusal says where it stopped; an accepted answer is
// encoded for the page as exactly its three members and decodes to the same answer.
#include <cstddef>
#include <cstdint>
#include <variant>

#include "fuzz_checks.hpp"
#include "json/json_reader.hpp"
#include "service/plan_response.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vexo::fuzz::require;
  const std::string_view text = vexo::fuzz::as_text(data, size);
  const auto decoded = vexo::decode_plan_response(text);
  if (const auto* failure = std::get_if<vexo::Failure>(&decoded)) {
    require(vexo::fuzz::ends_with_position(failure->text), "a refusal says where it stopped");
    return 0;
  }
  const auto& response = std::get<vexo::PlanResponse>(decoded);
  require(std::holds_alternative<nlohmann::json>(vexo::read_json(text)),
          "an accepted answer is JSON for the plain reader too");
  const std::string encoded = vexo::encode_plan_response(response);
  const auto tree = vexo::read_json(encoded);
  require(std::holds_alternative<nlohmann::json>(tree), "the page's value is JSON");
  require(std::get<nlohmann::json>(tree).size() == 3, "the page's value has three members");
  const auto again = vexo::decode_plan_response(encoded);
  require(std::holds_alternative<vexo::PlanResponse>(again), "the page's value decodes again");
  const auto& back = std::get<vexo::PlanResponse>(again);
  require(back.pdf_url == response.pdf_url && back.picked == response.picked &&
              back.alternatives == response.alternatives,
          "the answer survives the round trip");
  return 0;
}
