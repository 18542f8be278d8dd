// The page's PlanPayload on any bytes: a refusal says where it stopped; an accepted record is
// encoded as ten members that decode to the same record.
#include <cstddef>
#include <cstdint>
#include <variant>

#include "fuzz_checks.hpp"
#include "json/json_reader.hpp"
#include "service/plan_payload.hpp"

namespace {

bool same(const vexo::PlanPayload& a, const vexo::PlanPayload& b) {
  return a.project_name == b.project_name && a.load_t == b.load_t && a.radius_m == b.radius_m &&
         a.lift_height_m == b.lift_height_m && a.site_constraint == b.site_constraint &&
         a.scheme == b.scheme && a.with_wind == b.with_wind && a.eye_type == b.eye_type &&
         a.shackle_standard == b.shackle_standard && a.rope_type == b.rope_type;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vexo::fuzz::require;
  const auto decoded = vexo::decode_plan_payload(vexo::fuzz::as_text(data, size));
  if (const auto* failure = std::get_if<vexo::Failure>(&decoded)) {
    require(vexo::fuzz::ends_with_position(failure->text), "a refusal says where it stopped");
    return 0;
  }
  const auto& payload = std::get<vexo::PlanPayload>(decoded);
  const std::string body = vexo::encode_plan_payload(payload);
  const auto body_tree = vexo::read_json(body);
  require(std::holds_alternative<nlohmann::json>(body_tree), "the request body is JSON");
  require(std::get<nlohmann::json>(body_tree).size() == 10, "the body has all ten members");
  const auto again = vexo::decode_plan_payload(body);
  require(std::holds_alternative<vexo::PlanPayload>(again), "the body decodes again");
  require(same(std::get<vexo::PlanPayload>(again), payload), "the record survives the round trip");
  return 0;
}
