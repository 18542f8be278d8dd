/*
 * Checks how a JSON body becomes a PlanRequest or a rejection with a status and a `detail`. Most
 * cases change one member of ValidBody, so that the changed member is the sole cause of the
 * rejection. The shape of `detail` depends on the fault: wrong types and missing members give a
 * list of located entries, while text that is not JSON and refused values give one Chinese
 * sentence. Status 400 stands for unreadable JSON, numbers that are not above zero and a blank
 * project name; 422 stands for wrong types or shapes and unsupported codes.
 */
#include "plan_request.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexo::plan {
namespace {

using nlohmann::json;

// The optional members differ from their defaults, for example "8×37" against "6×37" and wind on
// against off, so a decoder that ignored one of them would be noticed. `load_t` is a JSON integer
// on purpose of coverage: whole numbers must be accepted where a double is stored.
json ValidBody() {
  return {{"project_name", "某石化厂反应釜吊装"},
          {"load_t", 12},
          {"radius_m", 10.5},
          {"lift_height_m", 20},
          {"site_constraint", "西侧有 10kV 高压线"},
          {"scheme", "dual_crane"},
          {"with_wind", true},
          {"eye_type", "LiftingLWDE"},
          {"shackle_standard", "SHT3515D"},
          {"rope_type", "8\u00d737"}};
}

// Reports an unexpected success with the body that caused it, then returns an empty rejection,
// because a function with a result cannot use ASSERT.
RequestRejection Rejected(const std::string& body) {
  auto result = DecodePlanRequest(body);
  EXPECT_TRUE(std::holds_alternative<RequestRejection>(result)) << body;
  if (auto* rejection = std::get_if<RequestRejection>(&result)) {
    return *rejection;
  }
  return {};
}

TEST(DecodePlanRequest, ReadsAllTenMembers) {
  auto result = DecodePlanRequest(ValidBody().dump());
  ASSERT_TRUE(std::holds_alternative<PlanRequest>(result));
  const PlanRequest& request = std::get<PlanRequest>(result);
  EXPECT_EQ(request.project_name, "某石化厂反应釜吊装");
  EXPECT_DOUBLE_EQ(request.load_t, 12.0);
  EXPECT_DOUBLE_EQ(request.radius_m, 10.5);
  EXPECT_DOUBLE_EQ(request.lift_height_m, 20.0);
  EXPECT_EQ(request.site_constraint, "西侧有 10kV 高压线");
  EXPECT_EQ(request.scheme, Scheme::kDualCrane);
  EXPECT_TRUE(request.with_wind);
  EXPECT_EQ(request.eye_type, "LiftingLWDE");
  EXPECT_EQ(request.shackle_standard, "SHT3515D");
  EXPECT_EQ(request.rope_type, "8\u00d737");
}

TEST(DecodePlanRequest, OptionalMembersTakeTheFormDefaultsWhenAbsentOrNull) {
  // Covers both ways to leave a member out: `scheme` and `eye_type` are null, the other optional
  // ones are absent. The unknown member must be ignored. Null does not work for every optional
  // member: WrongTypes expects it to be refused for `site_constraint` and `with_wind`.
  const json body = {{"project_name", "p"},        {"load_t", 1},       {"radius_m", 2},
                     {"lift_height_m", 3},         {"scheme", nullptr}, {"eye_type", nullptr},
                     {"unknown", json::array({1})}};
  auto result = DecodePlanRequest(body.dump());
  ASSERT_TRUE(std::holds_alternative<PlanRequest>(result));
  const PlanRequest& request = std::get<PlanRequest>(result);
  EXPECT_EQ(request.site_constraint, "");
  EXPECT_EQ(request.scheme, Scheme::kSingleCrane);
  EXPECT_FALSE(request.with_wind);
  EXPECT_EQ(request.eye_type, "LiftingZSDE");
  EXPECT_EQ(request.shackle_standard, "shacklesG210");
  EXPECT_EQ(request.rope_type, "6\u00d737");
}

TEST(DecodePlanRequest, TextThatIsNotJsonIs400WithAChineseDetail) {
  // Besides empty and plain text, the list has an object cut off after a comma and a complete
  // object followed by more text; a valid beginning is not enough.
  for (const std::string body : {"", "not json", "{\"load_t\": 1,", "{} trailing"}) {
    const RequestRejection rejection = Rejected(body);
    EXPECT_EQ(rejection.status, 400) << body;
    EXPECT_EQ(rejection.body.at("detail"), "请求内容不是有效的 JSON") << body;
  }
}

struct TypeFaultCase {
  const char* member;
  json value;
  const char* type;
};

// GoogleTest finds this by argument-dependent lookup and prints the member and its value for a
// failing case.
void PrintTo(const TypeFaultCase& c, std::ostream* out) {
  *out << c.member << " = " << c.value.dump();
}

class WrongTypes : public ::testing::TestWithParam<TypeFaultCase> {};

TEST_P(WrongTypes, Are422WithALocatedDetailList) {
  json body = ValidBody();
  body[GetParam().member] = GetParam().value;
  const RequestRejection rejection = Rejected(body.dump());
  EXPECT_EQ(rejection.status, 422);
  const json& detail = rejection.body.at("detail");
  ASSERT_TRUE(detail.is_array());
  // Must hold before `detail[0]` is read, since indexing a constant JSON array past its end is
  // undefined.
  ASSERT_EQ(detail.size(), 1u);
  EXPECT_EQ(detail[0].at("loc"), json::array({"body", GetParam().member}));
  EXPECT_EQ(detail[0].at("type"), GetParam().type);
  EXPECT_TRUE(detail[0].at("msg").is_string());
}

// Values are not converted: the string "12" is no number, `true` is not taken as 1, and the string
// "true" is no boolean. A null where none is allowed has its own type, distinct from the one for a
// missing member.
INSTANTIATE_TEST_SUITE_P(
    Members, WrongTypes,
    ::testing::Values(TypeFaultCase{"load_t", "12", "type_error.float"},
                      TypeFaultCase{"radius_m", true, "type_error.float"},
                      TypeFaultCase{"lift_height_m", nullptr, "type_error.none.not_allowed"},
                      TypeFaultCase{"project_name", 5, "type_error.str"},
                      TypeFaultCase{"site_constraint", nullptr, "type_error.none.not_allowed"},
                      TypeFaultCase{"scheme", json::array(), "type_error.str"},
                      TypeFaultCase{"with_wind", "true", "type_error.bool"},
                      TypeFaultCase{"with_wind", nullptr, "type_error.none.not_allowed"},
                      TypeFaultCase{"rope_type", json::object(), "type_error.str"}));

TEST(DecodePlanRequest, ListsEveryFaultAtOnceIncludingMissingMembers) {
  // Three faults in one body: a wrong type, the absent `load_t` and another wrong type. The valid
  // `lift_height_m` and the absent optional members add no entry.
  const RequestRejection rejection =
      Rejected(R"({"project_name": 1, "radius_m": "far", "lift_height_m": 3})");
  EXPECT_EQ(rejection.status, 422);
  std::vector<std::string> located;
  for (const json& fault : rejection.body.at("detail")) {
    located.push_back(fault.at("loc").at(1).get<std::string>() + ":" +
                      fault.at("type").get<std::string>());
  }
  // The order is part of the check: the missing `load_t` comes between the two members that are
  // present.
  EXPECT_EQ(located,
            (std::vector<std::string>{"project_name:type_error.str", "load_t:value_error.missing",
                                      "radius_m:type_error.float"}));
}

TEST(DecodePlanRequest, ABodyThatIsNotAnObjectIs422) {
  // These bodies are valid JSON, hence 422 and not 400. No member can be blamed, so the location
  // is just "body".
  for (const std::string body : {"[1, 2]", "12", "\"text\"", "null"}) {
    const RequestRejection rejection = Rejected(body);
    EXPECT_EQ(rejection.status, 422) << body;
    EXPECT_EQ(rejection.body.at("detail").at(0).at("loc"), json::array({"body"})) << body;
  }
}

// One well-typed value that is refused for its content, with the exact status and sentence
// expected.
struct SentenceCase {
  const char* member;
  json value;
  int status;
  const char* detail;
};

void PrintTo(const SentenceCase& c, std::ostream* out) {
  *out << c.member << " = " << c.value.dump();
}

class RefusedValues : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(RefusedValues, AnswerWithAChineseSentence) {
  json body = ValidBody();
  body[GetParam().member] = GetParam().value;
  const RequestRejection rejection = Rejected(body.dump());
  EXPECT_EQ(rejection.status, GetParam().status);
  EXPECT_EQ(rejection.body.at("detail"), GetParam().detail);
}

// Zero is refused like a negative number. The project name consists of a blank, an ideographic
// space (U+3000) and a tab, and counts as not filled in. The sentences for unsupported codes
// repeat the code that was sent.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedValues,
    ::testing::Values(SentenceCase{"load_t", 0, 400, "吊件重量必须大于 0 吨"},
                      SentenceCase{"load_t", -3.5, 400, "吊件重量必须大于 0 吨"},
                      SentenceCase{"radius_m", 0.0, 400, "起吊半径必须大于 0 米"},
                      SentenceCase{"lift_height_m", -1, 400, "起吊高度必须大于 0 米"},
                      SentenceCase{"project_name", " \u3000\t", 400, "请填工程名称"},
                      SentenceCase{"scheme", "triple_crane", 422,
                                   "不支持的吊装方案类型: triple_crane"},
                      SentenceCase{"eye_type", "LiftingXX", 422, "不支持的吊耳型号: LiftingXX"},
                      SentenceCase{"shackle_standard", "G2130", 422, "不支持的卸扣标准: G2130"},
                      // The letter x is not the multiplication sign the codes use.
                      SentenceCase{"rope_type", "6x37", 422, "不支持的钢丝绳类型: 6x37"}));

}  // namespace
}  // namespace vexo::plan
