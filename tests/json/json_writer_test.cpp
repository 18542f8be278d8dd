#include "json/json_writer.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

namespace vexo {
namespace {

struct DoubleCase {
  double value;
  const char* text;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const DoubleCase& c, std::ostream* os) {
  *os << c.text;
}

class DoubleText : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleText, IsShortestRoundTripWithWholeValuesKeepingOneDecimal) {
  std::string out;
  append_json_double(out, GetParam().value);
  EXPECT_EQ(out, GetParam().text);
  EXPECT_EQ(std::strtod(out.c_str(), nullptr), GetParam().value) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DoubleText,
    ::testing::Values(DoubleCase{12, "12.0"}, DoubleCase{-3, "-3.0"}, DoubleCase{0, "0.0"},
                      DoubleCase{-0.0, "-0.0"}, DoubleCase{8.5, "8.5"}, DoubleCase{0.1, "0.1"},
                      DoubleCase{0.1 + 0.2, "0.30000000000000004"}, DoubleCase{123.456, "123.456"},
                      DoubleCase{1e15, "1000000000000000.0"},
                      DoubleCase{9007199254740993.0, "9007199254740992.0"},
                      DoubleCase{1e16, "1e16"}, DoubleCase{1.5e16, "1.5e16"},
                      DoubleCase{-2.5e20, "-2.5e20"}, DoubleCase{1e300, "1e300"},
                      DoubleCase{1.7976931348623157e308, "1.7976931348623157e308"},
                      DoubleCase{1e-5, "0.00001"}, DoubleCase{1.5e-5, "0.000015"},
                      DoubleCase{1e-6, "1e-6"}, DoubleCase{9.9e-6, "9.9e-6"},
                      DoubleCase{1.5e-7, "1.5e-7"}, DoubleCase{5e-324, "5e-324"}));

TEST(DoubleText, NonFiniteValuesHaveNoJsonFormAndBecomeNull) {
  std::string out;
  append_json_double(out, std::numeric_limits<double>::infinity());
  append_json_double(out, std::nan(""));
  EXPECT_EQ(out, "nullnull");
}

struct StringCase {
  std::string text;
  std::string json;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const StringCase& c, std::ostream* os) {
  *os << c.json;
}

class StringText : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringText, EscapesOnlyQuoteBackslashAndControls) {
  EXPECT_EQ(to_json_string(GetParam().text), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(Characters, StringText,
                         ::testing::Values(StringCase{"plain", "\"plain\""},
                                           StringCase{"a\"b", "\"a\\\"b\""},
                                           StringCase{"a\\b", "\"a\\\\b\""},
                                           StringCase{"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
                                           StringCase{std::string("\0", 1), "\"\\u0000\""},
                                           StringCase{"\x01\x1f\x0b", "\"\\u0001\\u001f\\u000b\""},
                                           StringCase{"\x7f/<>", "\"\x7f/<>\""},
                                           StringCase{"6×19+FC", "\"6×19+FC\""},
                                           StringCase{"吊装方案 😀", "\"吊装方案 😀\""}));

TEST(LossyStringText, ReplacesIllFormedBytesAndEscapesTheSameWay) {
  EXPECT_EQ(to_json_string_lossy("Command \"a\xff\"\n not found"),
            "\"Command \\\"a\xEF\xBF\xBD\\\"\\n not found\"");
  EXPECT_EQ(to_json_string_lossy("吊装方案"), to_json_string("吊装方案"));
}

TEST(TreeText, IsCompactWithMembersInAscendingKeyOrder) {
  const nlohmann::json tree = nlohmann::json::parse(
      R"({"b":[1,-2,18446744073709551615,1.0,2.5e-7,null,true,false],"a":{"z":"x","m":{}},"":[]})");
  EXPECT_EQ(
      to_json_text(tree),
      R"({"":[],"a":{"m":{},"z":"x"},"b":[1,-2,18446744073709551615,1.0,2.5e-7,null,true,false]})");
}

}  // namespace
}  // namespace vexo
