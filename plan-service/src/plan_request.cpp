/*
 * Turns a request body into a PlanRequest, or into a RequestRejection that carries status and JSON
 * body. The checks run in stages: JSON syntax, top-level object, presence and type of the members
 * in kMembers, then values, then codes. The type stage gathers its faults into one list, while the
 * later stages stop at the first. The order matters, since the later stages read members with
 * calls that throw on a wrong type and rely on the type stage having passed.
 */
#include "plan_request.hpp"

#include <optional>
#include <span>

#include "option_lists.hpp"

namespace vexo::plan {
namespace {

using nlohmann::json;

enum class Kind { kText, kNumber, kBoolean };

// How each member is read: its JSON type, and whether it may be absent or null.
struct MemberRule {
  const char* name;
  Kind kind;
  bool required;
  bool nullable;
};

// Optional and nullable are separate: `site_constraint` and `with_wind` may be left out but not
// sent as null, while `scheme` and the three other codes may be either. Members without a row here
// are ignored.
constexpr MemberRule kMembers[] = {
    {"project_name", Kind::kText, true, false},     {"load_t", Kind::kNumber, true, false},
    {"radius_m", Kind::kNumber, true, false},       {"lift_height_m", Kind::kNumber, true, false},
    {"site_constraint", Kind::kText, false, false}, {"scheme", Kind::kText, false, true},
    {"with_wind", Kind::kBoolean, false, false},    {"eye_type", Kind::kText, false, true},
    {"shackle_standard", Kind::kText, false, true}, {"rope_type", Kind::kText, false, true},
};

// An empty `member` points at the body as a whole, giving loc ["body"]; "load_t" gives ["body",
// "load_t"].
json Fault(const std::string& member, const char* message, const char* type) {
  json location = json::array({"body"});
  if (!member.empty()) {
    location.push_back(member);
  }
  return {{"loc", std::move(location)}, {"msg", message}, {"type", type}};
}

// An empty result means that the value is acceptable. Null is settled before the switch because it
// would fail each of the type tests there.
std::optional<json> TypeFault(const MemberRule& rule, const json& value) {
  if (value.is_null()) {
    if (rule.nullable) {
      return std::nullopt;
    }
    return Fault(rule.name, "不能为 null", "type_error.none.not_allowed");
  }
  switch (rule.kind) {
    case Kind::kText:
      if (!value.is_string()) {
        return Fault(rule.name, "应为字符串", "type_error.str");
      }
      break;
    case Kind::kNumber:
      // Integers and fractions both count as numbers, so 20 and 20.5 pass, while the string "20"
      // is a fault.
      if (!value.is_number()) {
        return Fault(rule.name, "应为数字", "type_error.float");
      }
      break;
    case Kind::kBoolean:
      if (!value.is_boolean()) {
        return Fault(rule.name, "应为 true 或 false", "type_error.bool");
      }
      break;
  }
  return std::nullopt;
}

// Here `detail` is a plain string, unlike the list that type faults produce, so a reader of the
// answer has to handle both shapes.
RequestRejection Refuse(int status, std::string detail) {
  return {status, json{{"detail", std::move(detail)}}};
}

// The white space the page trims from the project name, ASCII and the common Unicode spaces.
bool IsBlank(std::string_view text) {
  static constexpr std::string_view kSpaces[] = {
      " ",      "\t",     "\n",     "\r",     "\v",     "\f",     "\u00a0", "\u3000", "\ufeff",
      "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007",
      "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f"};
  // Each pass removes one space from the front, compared as a whole UTF-8 sequence because many of
  // them take several bytes. The first other character ends the search with false; empty text
  // counts as blank.
  while (!text.empty()) {
    bool stripped = false;
    for (std::string_view space : kSpaces) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        stripped = true;
        break;
      }
    }
    if (!stripped) {
      return false;
    }
  }
  return true;
}

// Absent and null both take the fallback, but an empty string that was sent is kept. The final
// read throws on a non-string, so the type check must have passed first.
std::string TextOr(const json& object, const char* name, std::string_view fallback) {
  auto found = object.find(name);
  if (found == object.end() || found->is_null()) {
    return std::string(fallback);
  }
  return found->get<std::string>();
}

// The match is exact, including case: "Dual_crane" yields no scheme.
std::optional<Scheme> SchemeOf(std::string_view code) {
  if (code == "single_crane")
    return Scheme::kSingleCrane;
  if (code == "dual_crane")
    return Scheme::kDualCrane;
  if (code == "single_rotate")
    return Scheme::kSingleRotate;
  if (code == "direct_lift")
    return Scheme::kDirectLift;
  if (code == "counterweight_method")
    return Scheme::kCounterweightMethod;
  return std::nullopt;
}

// An empty result means that the code is listed. LabelOf serves purely as a membership test here
// and its label is dropped.
std::optional<RequestRejection> CheckCode(std::span<const OptionEntry> options,
                                          const std::string& code, const char* what) {
  if (LabelOf(options, code)) {
    return std::nullopt;
  }
  return Refuse(422, std::string("不支持的") + what + ": " + code);
}

}  // namespace

std::variant<PlanRequest, RequestRejection> DecodePlanRequest(std::string_view body) {
  // The `false` turns parse exceptions off, so malformed text comes back as a discarded value,
  // which the next test catches.
  const json document = json::parse(body, nullptr, false);
  if (document.is_discarded()) {
    return Refuse(400, "请求内容不是有效的 JSON");
  }
  if (!document.is_object()) {
    return RequestRejection{
        422, json{{"detail", json::array({Fault("", "应为 JSON 对象", "type_error.dict")})}}};
  }

  // Faults are collected rather than returned at once: a body that lacks `load_t` and has text in
  // `radius_m` is answered with both entries.
  json faults = json::array();
  for (const MemberRule& rule : kMembers) {
    auto found = document.find(rule.name);
    if (found == document.end()) {
      if (rule.required) {
        faults.push_back(Fault(rule.name, "缺少必填字段", "value_error.missing"));
      }
      continue;
    }
    if (auto fault = TypeFault(rule, *found)) {
      faults.push_back(std::move(*fault));
    }
  }
  if (!faults.empty()) {
    return RequestRejection{422, json{{"detail", std::move(faults)}}};
  }

  PlanRequest request;
  request.project_name = document.at("project_name").get<std::string>();
  request.load_t = document.at("load_t").get<double>();
  request.radius_m = document.at("radius_m").get<double>();
  request.lift_height_m = document.at("lift_height_m").get<double>();
  // Same order and wording as the form's own checks, so the user reads one familiar message.
  if (IsBlank(request.project_name)) {
    return Refuse(400, "请填工程名称");
  }
  // Written as a negated comparison so that a NaN would be refused too, which `load_t <= 0` would
  // let through.
  if (!(request.load_t > 0)) {
    return Refuse(400, "吊件重量必须大于 0 吨");
  }
  if (!(request.radius_m > 0)) {
    return Refuse(400, "起吊半径必须大于 0 米");
  }
  if (!(request.lift_height_m > 0)) {
    return Refuse(400, "起吊高度必须大于 0 米");
  }

  request.site_constraint = TextOr(document, "site_constraint", "");
  request.scheme_code = TextOr(document, "scheme", kDefaultScheme);
  auto with_wind = document.find("with_wind");
  // Reading the bool directly works because a null `with_wind` was already refused by its rule.
  request.with_wind = with_wind != document.end() && with_wind->get<bool>();
  request.eye_type = TextOr(document, "eye_type", kDefaultEyeType);
  request.shackle_standard = TextOr(document, "shackle_standard", kDefaultShackleStandard);
  request.rope_type = TextOr(document, "rope_type", kDefaultRopeType);

  // Codes filled in from the defaults pass through the same checks as sent ones, so each default
  // has to be in its list.
  auto scheme = SchemeOf(request.scheme_code);
  if (!scheme) {
    return Refuse(422, "不支持的吊装方案类型: " + request.scheme_code);
  }
  request.scheme = *scheme;
  if (auto fault = CheckCode(EyeTypeOptions(), request.eye_type, "吊耳型号")) {
    return *fault;
  }
  if (auto fault = CheckCode(ShackleStandardOptions(), request.shackle_standard, "卸扣标准")) {
    return *fault;
  }
  if (auto fault = CheckCode(RopeTypeOptions(), request.rope_type, "钢丝绳类型")) {
    return *fault;
  }
  return request;
}

}  // namespace vexo::plan
