#include "service/plan_response.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace vexo {
namespace {

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

struct AcceptCase {
  const char* name;
  std::string body;
  std::string encoded;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const AcceptCase& c, std::ostream* os) {
  *os << c.name;
}

class PlanResponseAccepted : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(PlanResponseAccepted, PassesTheTreesThroughInTheirHeldForm) {
  const auto decoded = decode_plan_response(GetParam().body);
  ASSERT_TRUE(succeeded(decoded)) << std::get<Failure>(decoded).text;
  EXPECT_EQ(encode_plan_response(std::get<PlanResponse>(decoded)), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, PlanResponseAccepted,
    ::testing::Values(
        AcceptCase{"AlternativesAbsent", R"({"pdf_url":"/p/1.pdf","picked":{"model":"A"}})",
                   R"({"pdf_url":"/p/1.pdf","picked":{"model":"A"},"alternatives":null})"},
        AcceptCase{
            "MembersReordered",
            R"( {"alternatives":[{"model":"B","manufacturer":"M","margin_pct":12.50}],)"
            R"("picked":{"model":"A","manufacturer":"徐工","max_lift_t":100},"pdf_url":"u"} )",
            R"({"pdf_url":"u","picked":{"manufacturer":"徐工","max_lift_t":100,"model":"A"},)"
            R"("alternatives":[{"manufacturer":"M","margin_pct":12.5,"model":"B"}]})"},
        AcceptCase{"ExtraMemberDropped", R"({"pdf_url":"u","picked":null,"debug":{"x":1}})",
                   R"({"pdf_url":"u","picked":null,"alternatives":null})"},
        AcceptCase{"AnyValuesPassThrough", R"({"pdf_url":"","picked":[1,2.0],"alternatives":"x"})",
                   R"({"pdf_url":"","picked":[1,2.0],"alternatives":"x"})"},
        AcceptCase{
            "Nesting128Deep", R"({"pdf_url":"u","picked":)" + nested_arrays(127) + "}",
            R"({"pdf_url":"u","picked":)" + nested_arrays(127) + R"(,"alternatives":null})"}),
    [](const auto& test) { return std::string(test.param.name); });

struct RejectCase {
  const char* name;
  std::string body;
  std::string description;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const RejectCase& c, std::ostream* os) {
  *os << c.name;
}

class PlanResponseRejected : public ::testing::TestWithParam<RejectCase> {};

TEST_P(PlanResponseRejected, NamesTheFaultAndItsPosition) {
  const auto decoded = decode_plan_response(GetParam().body);
  ASSERT_FALSE(succeeded(decoded));
  EXPECT_EQ(std::get<Failure>(decoded).text, GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, PlanResponseRejected,
    ::testing::Values(
        RejectCase{"PickedMissing", R"({"pdf_url":"u","alternatives":[]})",
                   "missing field `picked` at line 1 column 33"},
        RejectCase{"PdfUrlMissing", R"({"picked":{}})",
                   "missing field `pdf_url` at line 1 column 13"},
        RejectCase{"PdfUrlNumber", R"({"pdf_url":5,"picked":{}})",
                   "invalid type: integer `5`, expected a string at line 1 column 12"},
        RejectCase{"PdfUrlNull", R"({"pdf_url":null,"picked":{}})",
                   "invalid type: null, expected a string at line 1 column 15"},
        RejectCase{"DuplicateMember", R"({"pdf_url":"a","picked":1,"pdf_url":"b"})",
                   "duplicate field `pdf_url` at line 1 column 35"},
        RejectCase{"DuplicateUnknownMember", R"({"x":1,"pdf_url":"a","picked":1,"x":2})",
                   "duplicate field `x` at line 1 column 35"},
        RejectCase{"NotAnObject", "[]",
                   "invalid type: sequence, expected an object (PlanResponse) at line 1 column 1"},
        RejectCase{"TrailingGarbage", R"({"pdf_url":"u","picked":1} x)",
                   "syntax error while parsing value - invalid literal at line 1 column 28"},
        RejectCase{"Nesting129Deep", R"({"pdf_url":"u","picked":)" + nested_arrays(128) + "}",
                   "nesting deeper than 128 levels at line 1 column 152"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PlanResponseRejected, EmptyBodyIsAValueExpectedAtTheEnd) {
  const auto decoded = decode_plan_response("");
  ASSERT_FALSE(succeeded(decoded));
  const std::string& text = std::get<Failure>(decoded).text;
  EXPECT_NE(text.find("unexpected end of input"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(" at line 1 column 0")) << text;
}

}  // namespace
}  // namespace vexo
