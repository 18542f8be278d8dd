#include "service/plan_response.hpp"

#include <set>
#include <utility>

#include "json/json_reader.hpp"
#include "json/json_writer.hpp"

namespace vexo {
namespace {

class ResponseChecks final : public TopLevelMemberChecks {
 public:
  std::string_view expected() const override { return "an object (PlanResponse)"; }

  Outcome<Done> on_name(const std::string& name) override {
    if (!names_.insert(name).second) {
      return Failure{"duplicate field `" + name + "`"};
    }
    return Done{};
  }

  Outcome<Done> on_value(const std::string& name, nlohmann::json& value) override {
    if (name == "pdf_url") {
      if (!value.is_string()) {
        return Failure{type_mismatch(value, "a string")};
      }
      response_.pdf_url = std::move(value.get_ref<std::string&>());
    } else if (name == "picked") {
      response_.picked = std::move(value);
    } else if (name == "alternatives") {
      response_.alternatives = std::move(value);
    }
    return Done{};
  }

  Outcome<Done> on_end() override {
    for (const char* required : {"pdf_url", "picked"}) {
      if (names_.count(required) == 0) {
        return Failure{"missing field `" + std::string(required) + "`"};
      }
    }
    return Done{};
  }

  PlanResponse& response() { return response_; }

 private:
  std::set<std::string> names_;
  PlanResponse response_;
};

}  // namespace

Outcome<PlanResponse> decode_plan_response(std::string_view json_text) {
  ResponseChecks checks;
  Outcome<nlohmann::json> read = read_json_object(json_text, checks);
  if (const auto* failure = std::get_if<Failure>(&read)) {
    return *failure;
  }
  return std::move(checks.response());
}

std::string encode_plan_response(const PlanResponse& response) {
  std::string out = "{\"pdf_url\":";
  append_json_string(out, response.pdf_url);
  out += ",\"picked\":";
  append_json(out, response.picked);
  out += ",\"alternatives\":";
  append_json(out, response.alternatives);
  out.push_back('}');
  return out;
}

}  // namespace vexo
