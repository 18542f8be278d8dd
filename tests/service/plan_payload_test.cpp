/*
 * Checks how a plan payload is read from JSON text and written back. Most decoding tests encode
 * the decoded payload again and compare the whole text, so one comparison covers the values, the
 * defaults, the member order and the number format. Rejected input is compared by its full
 * message, including line and column, which makes the wording part of what is tested. The tests
 * share no state and can run in any order.
 */
#include "service/plan_payload.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace vexo {
namespace {

// Sets every member, with non-ASCII text in several of them. The adjacent raw literals join into
// one line of JSON.
constexpr const char* kFullPayload =
    R"({"project_name":"厂房吊装","load_t":12,"radius_m":8.5,"lift_height_m":30,)"
    R"("site_constraint":"北侧有高压线","scheme":"single","with_wind":true,"eye_type":"plate",)"
    R"("shackle_standard":"GB/T 25854","rope_type":"6×37+FC"})";

TEST(PlanPayload, DecodesAllMembersAndEncodesThemInDeclaredOrder) {
  const auto decoded = decode_plan_payload(kFullPayload);
  ASSERT_TRUE(succeeded(decoded)) << std::get<Failure>(decoded).text;
  // The numbers are written as floating point, so the integer 12 comes back as 12.0 while 8.5
  // stays as it is.
  EXPECT_EQ(encode_plan_payload(std::get<PlanPayload>(decoded)),
            R"({"project_name":"厂房吊装","load_t":12.0,"radius_m":8.5,"lift_height_m":30.0,)"
            R"("site_constraint":"北侧有高压线","scheme":"single","with_wind":true,)"
            R"("eye_type":"plate","shackle_standard":"GB/T 25854","rope_type":"6×37+FC"})");
}

// The input has its members out of order and omits most optional ones. Absent text becomes an
// empty string for site_constraint but null for scheme, eye_type and the standards, and with_wind
// becomes false. Names are case-sensitive: Load_t is dropped as unknown and load_t stays -3.
// Decoding does not judge values, so a negative load and an empty project name pass.
TEST(PlanPayload, FillsAbsentOptionalMembersAndDropsUnknownOnes) {
  const auto decoded = decode_plan_payload(
      R"({"lift_height_m":1e16,"radius_m":1e-6,"load_t":-3,"project_name":"","scheme":null,)"
      R"("extra":{"x":1},"Load_t":"ignored"})");
  ASSERT_TRUE(succeeded(decoded)) << std::get<Failure>(decoded).text;
  EXPECT_EQ(encode_plan_payload(std::get<PlanPayload>(decoded)),
            R"({"project_name":"","load_t":-3.0,"radius_m":1e-6,"lift_height_m":1e16,)"
            R"("site_constraint":"","scheme":null,"with_wind":false,"eye_type":null,)"
            R"("shackle_standard":null,"rope_type":null})");
}

TEST(PlanPayload, EscapesControlsAndKeepsOtherTextPlain) {
  PlanPayload payload;
  payload.project_name = "a\"b\\c\n\t\x01";
  payload.load_t = 0.1;
  payload.rope_type = "6×19";
  EXPECT_EQ(encode_plan_payload(payload),
            R"({"project_name":"a\"b\\c\n\t\u0001","load_t":0.1,"radius_m":0.0,)"
            R"("lift_height_m":0.0,"site_constraint":"","scheme":null,"with_wind":false,)"
            R"("eye_type":null,"shackle_standard":null,"rope_type":"6×19"})");
}

// Input that must be refused, with the complete message expected for it.
struct RejectCase {
  const char* name;
  std::string text;
  std::string description;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const RejectCase& c, std::ostream* os) {
  *os << c.name;
}

class PlanPayloadRejected : public ::testing::TestWithParam<RejectCase> {};

TEST_P(PlanPayloadRejected, DescribesTheMismatchWithItsPosition) {
  const auto decoded = decode_plan_payload(GetParam().text);
  // Asserted so that the test stops here if decoding succeeds; std::get would otherwise throw.
  ASSERT_FALSE(succeeded(decoded));
  EXPECT_EQ(std::get<Failure>(decoded).text, GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(
    Members, PlanPayloadRejected,
    ::testing::Values(
        RejectCase{
            "NotAnObject", R"("12")",
            R"(invalid type: string "12", expected an object (PlanPayload) at line 1 column 4)"},
        RejectCase{"Null", "null",
                   "invalid type: null, expected an object (PlanPayload) at line 1 column 4"},
        RejectCase{"Array", "[1]",
                   "invalid type: sequence, expected an object (PlanPayload) at line 1 column 1"},
        RejectCase{"LoadAsString",
                   R"({"project_name":"a","load_t":"12","radius_m":1,"lift_height_m":1})",
                   R"(invalid type: string "12", expected a number at line 1 column 33)"},
        RejectCase{"RadiusAsBoolean",
                   R"({"project_name":"a","load_t":1,"radius_m":true,"lift_height_m":1})",
                   "invalid type: boolean `true`, expected a number at line 1 column 46"},
        RejectCase{"ProjectNameNull",
                   R"({"project_name":null,"load_t":1,"radius_m":1,"lift_height_m":1})",
                   "invalid type: null, expected a string at line 1 column 20"},
        RejectCase{"ProjectNameNumber", "{\n\"project_name\": 7}",
                   "invalid type: integer `7`, expected a string at line 2 column 17"},
        RejectCase{
            "SiteConstraintNull",
            R"({"project_name":"a","load_t":1,"radius_m":1,"lift_height_m":1,"site_constraint":null})",
            "invalid type: null, expected a string at line 1 column 84"},
        RejectCase{
            "WithWindNull",
            R"({"project_name":"a","load_t":1,"radius_m":1,"lift_height_m":1,"with_wind":null})",
            "invalid type: null, expected a boolean at line 1 column 78"},
        RejectCase{
            "WithWindText",
            R"({"project_name":"a","load_t":1,"radius_m":1,"lift_height_m":1,"with_wind":"true"})",
            R"(invalid type: string "true", expected a boolean at line 1 column 80)"},
        RejectCase{
            "SchemeNumber",
            R"({"project_name":"a","load_t":1,"radius_m":1,"lift_height_m":1,"scheme":1.5})",
            "invalid type: floating point `1.5`, expected a string or null at line 1 column 74"},
        RejectCase{"FirstMissingInDeclaredOrder", R"({"lift_height_m":1,"radius_m":1})",
                   "missing field `project_name` at line 1 column 32"},
        RejectCase{"MissingLoad", R"({"project_name":"a","radius_m":1,"lift_height_m":1})",
                   "missing field `load_t` at line 1 column 51"},
        RejectCase{"Empty", "{}", "missing field `project_name` at line 1 column 2"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vexo
