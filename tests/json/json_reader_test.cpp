#include "json/json_reader.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "json/json_writer.hpp"
#include "json/utf8_lossy.hpp"

namespace vexo {
namespace {

std::string failure_text(const Outcome<nlohmann::json>& read) {
  const auto* failure = std::get_if<Failure>(&read);
  return failure == nullptr ? std::string("(read: ") + to_json_text(std::get<0>(read)) + ")"
                            : failure->text;
}

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonReader, HoldsObjectsSortedWithTheLastDuplicateWinning) {
  const auto read = read_json(R"( {"b":1,"a":{"y":1,"x":2},"b":3} )");
  ASSERT_TRUE(succeeded(read)) << failure_text(read);
  EXPECT_EQ(to_json_text(std::get<nlohmann::json>(read)), R"({"a":{"x":2,"y":1},"b":3})");
}

struct NumberCase {
  const char* text;
  nlohmann::json::value_t type;
  const char* written;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.text;
}

class JsonNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(JsonNumbers, WholeNumbersThatFit64BitsStayIntegers) {
  const auto read = read_json(GetParam().text);
  ASSERT_TRUE(succeeded(read)) << failure_text(read);
  EXPECT_EQ(std::get<nlohmann::json>(read).type(), GetParam().type);
  EXPECT_EQ(to_json_text(std::get<nlohmann::json>(read)), GetParam().written);
}

using Type = nlohmann::json::value_t;
INSTANTIATE_TEST_SUITE_P(
    Numbers, JsonNumbers,
    ::testing::Values(
        NumberCase{"12", Type::number_unsigned, "12"}, NumberCase{"-3", Type::number_integer, "-3"},
        NumberCase{"-9223372036854775808", Type::number_integer, "-9223372036854775808"},
        NumberCase{"18446744073709551615", Type::number_unsigned, "18446744073709551615"},
        NumberCase{"18446744073709551616", Type::number_float, "1.8446744073709552e19"},
        NumberCase{"-9223372036854775809", Type::number_float, "-9.223372036854776e18"},
        NumberCase{"12.0", Type::number_float, "12.0"},
        NumberCase{"1E2", Type::number_float, "100.0"}));

struct RejectCase {
  const char* name;
  std::string text;
  std::string ends_with;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const RejectCase& c, std::ostream* os) {
  *os << c.name;
}

class JsonRejected : public ::testing::TestWithParam<RejectCase> {};

TEST_P(JsonRejected, DescribesTheFaultAndWhereReadingStopped) {
  const auto read = read_json(GetParam().text);
  ASSERT_FALSE(succeeded(read));
  const std::string description = std::get<Failure>(read).text;
  EXPECT_TRUE(description.ends_with(GetParam().ends_with)) << description;
  EXPECT_EQ(utf8_lossy(description), description) << "description is not UTF-8";
  EXPECT_LT(description.size(), 200u) << description;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonRejected,
    ::testing::Values(
        RejectCase{"Empty", "", " at line 1 column 0"},
        RejectCase{"OnlyBlanks", " \n ", " at line 2 column 1"},
        RejectCase{"TrailingGarbage", "{} x", " at line 1 column 4"},
        RejectCase{"TwoValues", "1 2", " at line 1 column 3"},
        RejectCase{"Unterminated", "[1,2", " at line 1 column 4"},
        RejectCase{"BadLiteralOnLineTwo", "{\n  \"a\": tru\n}", " at line 3 column 0"},
        RejectCase{"ByteOrderMark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        RejectCase{"InvalidUtf8InString", "[\"ab\xFF" + std::string(500, 'x') + "\"]",
                   " at line 1 column 5"},
        RejectCase{"LoneSurrogateEscape", R"(["\ud800"])", " at line 1 column 9"},
        RejectCase{"RawControlInString", "[\"a\nb\"]", " at line 2 column 0"},
        RejectCase{"NumberOutOfRange", "[1e400]", "number overflow at line 1 column 6"},
        // The description never repeats the number, however long.
        RejectCase{"HundredThousandDigits", "[" + std::string(100000, '9') + "]",
                   "number overflow at line 1 column 100001"},
        RejectCase{"NaNIsNoJson", "NaN", " at line 1 column 1"},
        RejectCase{"Depth129", nested_arrays(129),
                   "nesting deeper than 128 levels at line 1 column 129"},
        RejectCase{"VeryDeep", nested_arrays(100000),
                   "nesting deeper than 128 levels at line 1 column 129"},
        RejectCase{"VeryDeepObjects",
                   [] {
                     std::string text;
                     for (int i = 0; i < 100000; ++i) {
                       text += "{\"a\":";
                     }
                     return text;
                   }(),
                   "nesting deeper than 128 levels at line 1 column 641"}),
    [](const auto& test) { return std::string(test.param.name); });

struct TrailingCase {
  const char* name;
  std::string text;
  std::string description;  // empty: the text is accepted
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const TrailingCase& c, std::ostream* os) {
  *os << c.name;
}

class JsonAfterTheValue : public ::testing::TestWithParam<TrailingCase> {};

// Only white space may follow the value. A NUL byte is no white space and no end of the text:
// the value is refused, at the NUL, whatever follows it.
TEST_P(JsonAfterTheValue, OnlyWhiteSpaceMayFollow) {
  const auto read = read_json(GetParam().text);
  if (GetParam().description.empty()) {
    EXPECT_TRUE(succeeded(read)) << failure_text(read);
  } else {
    EXPECT_EQ(failure_text(read), GetParam().description);
  }
}

using namespace std::string_literals;

const std::string kNulAfter =
    "syntax error while parsing value - unexpected NUL byte; expected end of input ";
const std::string kNoValue =
    "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal ";

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonAfterTheValue,
    ::testing::Values(
        TrailingCase{"NumberThenNul", "123\0"s, kNulAfter + "at line 1 column 4"},
        TrailingCase{"NumberThenNulThenBytes", "123\0garbage"s, kNulAfter + "at line 1 column 4"},
        TrailingCase{"ObjectThenNulThenBytes", "{\"pdf_url\":\"a\",\"picked\":1}\0garbage"s,
                     kNulAfter + "at line 1 column 27"},
        TrailingCase{"StringThenNul", "\"a\"\0"s, kNulAfter + "at line 1 column 4"},
        TrailingCase{"LiteralThenNul", "null\0"s, kNulAfter + "at line 1 column 5"},
        TrailingCase{"BlanksThenNul", "[1] \t\0"s, kNulAfter + "at line 1 column 6"},
        TrailingCase{"NulOnTheNextLine", "[1]\n\0x"s, kNulAfter + "at line 2 column 1"},
        TrailingCase{"NulThenWhiteSpace", "1\0 "s, kNulAfter + "at line 1 column 2"},
        TrailingCase{"NulAlone", "\0"s, kNoValue + "at line 1 column 1"},
        TrailingCase{"NulBeforeTheValue",
                     "\0"
                     "1"s,
                     kNoValue + "at line 1 column 1"},
        TrailingCase{"TwoNuls", "7\0\0"s, kNulAfter + "at line 1 column 2"},
        TrailingCase{"WhiteSpaceAfter", "123 \r\n\t"s, ""},
        TrailingCase{"NewlineAfterObject", "{}\n"s, ""},
        TrailingCase{"SecondValue", "{}{}"s,
                     "syntax error while parsing value - unexpected '{'; expected end of input at "
                     "line 1 column 3"},
        TrailingCase{"Comma", "1,"s,
                     "syntax error while parsing value - unexpected ','; expected end of input at "
                     "line 1 column 2"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(JsonReader, AcceptsNesting128Deep) {
  const auto read = read_json(nested_arrays(128));
  EXPECT_TRUE(succeeded(read)) << failure_text(read);
}

TEST(JsonReader, ReadsEscapesIntoUtf8) {
  const auto read = read_json(R"(["\u00d7\ud83d\ude00\n\/"])");
  ASSERT_TRUE(succeeded(read)) << failure_text(read);
  EXPECT_EQ(std::get<nlohmann::json>(read)[0].get<std::string>(), "×😀\n/");
}

}  // namespace
}  // namespace vexo
