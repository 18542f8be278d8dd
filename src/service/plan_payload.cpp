#include "service/plan_payload.hpp"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "json/json_reader.hpp"
#include "json/json_writer.hpp"

namespace vexo {
namespace {

class PayloadChecks final : public TopLevelMemberChecks {
 public:
  std::string_view expected() const override { return "an object (PlanPayload)"; }

  Outcome<Done> on_name(const std::string& /*name*/) override { return Done{}; }

  Outcome<Done> on_value(const std::string& name, nlohmann::json& value) override {
    // A member of the wrong type stops the reading, so it may count as seen beforehand.
    if (name == "project_name") {
      seen_project_name_ = true;
      return take_text(value, payload_.project_name);
    }
    if (name == "load_t") {
      seen_load_t_ = true;
      return take_number(value, payload_.load_t);
    }
    if (name == "radius_m") {
      seen_radius_m_ = true;
      return take_number(value, payload_.radius_m);
    }
    if (name == "lift_height_m") {
      seen_lift_height_m_ = true;
      return take_number(value, payload_.lift_height_m);
    }
    if (name == "site_constraint") {
      return take_text(value, payload_.site_constraint);
    }
    if (name == "scheme") {
      return take_optional_text(value, payload_.scheme);
    }
    if (name == "with_wind") {
      if (!value.is_boolean()) {
        return Failure{type_mismatch(value, "a boolean")};
      }
      payload_.with_wind = value.get<bool>();
      return Done{};
    }
    if (name == "eye_type") {
      return take_optional_text(value, payload_.eye_type);
    }
    if (name == "shackle_standard") {
      return take_optional_text(value, payload_.shackle_standard);
    }
    if (name == "rope_type") {
      return take_optional_text(value, payload_.rope_type);
    }
    return Done{};
  }

  Outcome<Done> on_end() override {
    // The first missing required member in declared order is the one named.
    const std::array<std::pair<bool, std::string_view>, 4> required = {{
        {seen_project_name_, "project_name"},
        {seen_load_t_, "load_t"},
        {seen_radius_m_, "radius_m"},
        {seen_lift_height_m_, "lift_height_m"},
    }};
    for (const auto& [seen, name] : required) {
      if (!seen) {
        return Failure{"missing field `" + std::string(name) + "`"};
      }
    }
    return Done{};
  }

  PlanPayload& payload() { return payload_; }

 private:
  static Outcome<Done> take_text(nlohmann::json& value, std::string& into) {
    if (!value.is_string()) {
      return Failure{type_mismatch(value, "a string")};
    }
    into = std::move(value.get_ref<std::string&>());
    return Done{};
  }

  static Outcome<Done> take_number(const nlohmann::json& value, double& into) {
    if (!value.is_number()) {
      return Failure{type_mismatch(value, "a number")};
    }
    into = value.get<double>();
    return Done{};
  }

  static Outcome<Done> take_optional_text(nlohmann::json& value, std::optional<std::string>& into) {
    if (value.is_null()) {
      into.reset();
      return Done{};
    }
    if (!value.is_string()) {
      return Failure{type_mismatch(value, "a string or null")};
    }
    into = std::move(value.get_ref<std::string&>());
    return Done{};
  }

  PlanPayload payload_;
  bool seen_project_name_ = false;
  bool seen_load_t_ = false;
  bool seen_radius_m_ = false;
  bool seen_lift_height_m_ = false;
};

void append_member_name(std::string& out, std::string_view name, bool first = false) {
  if (!first) {
    out.push_back(',');
  }
  append_json_string(out, name);
  out.push_back(':');
}

void append_optional_text(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    append_json_string(out, *text);
  } else {
    out += "null";
  }
}

}  // namespace

Outcome<PlanPayload> decode_plan_payload(std::string_view json_text) {
  PayloadChecks checks;
  Outcome<nlohmann::json> read = read_json_object(json_text, checks);
  if (const auto* failure = std::get_if<Failure>(&read)) {
    return *failure;
  }
  return std::move(checks.payload());
}

std::string encode_plan_payload(const PlanPayload& payload) {
  std::string out = "{";
  append_member_name(out, "project_name", true);
  append_json_string(out, payload.project_name);
  append_member_name(out, "load_t");
  append_json_double(out, payload.load_t);
  append_member_name(out, "radius_m");
  append_json_double(out, payload.radius_m);
  append_member_name(out, "lift_height_m");
  append_json_double(out, payload.lift_height_m);
  append_member_name(out, "site_constraint");
  append_json_string(out, payload.site_constraint);
  append_member_name(out, "scheme");
  append_optional_text(out, payload.scheme);
  append_member_name(out, "with_wind");
  out += payload.with_wind ? "true" : "false";
  append_member_name(out, "eye_type");
  append_optional_text(out, payload.eye_type);
  append_member_name(out, "shackle_standard");
  append_optional_text(out, payload.shackle_standard);
  append_member_name(out, "rope_type");
  append_optional_text(out, payload.rope_type);
  out.push_back('}');
  return out;
}

}  // namespace vexo
