// The JSON reader against a broad table of texts, valid and invalid: structure, numbers, strings
// and escapes, UTF-8 and surrogates, nesting, white space, byte order marks and what may follow
// the value (a NUL byte included). A valid text must read as the value written beside it; an
// invalid one must be refused with a position, never read in part.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>

#include "json/json_reader.hpp"
#include "json/json_writer.hpp"

namespace vexo {
namespace {

using namespace std::string_literals;

struct ConformanceCase {
  const char* name;
  std::string text;
  // The value as the writer puts it; empty when the text must be refused.
  std::string read_as;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const ConformanceCase& c, std::ostream* os) {
  *os << c.name;
}

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// {"a":{"a":…{}…}}, `depth` objects deep.
std::string nested_objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 1; i < depth; ++i) {
    text += R"({"a":)";
  }
  return text + "{}" + std::string(depth - 1, '}');
}

ConformanceCase valid(const char* name, std::string text, std::string read_as) {
  return {name, std::move(text), std::move(read_as)};
}

ConformanceCase invalid(const char* name, std::string text) {
  return {name, std::move(text), ""};
}

class JsonConformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(JsonConformance, ReadsValidTextsAndRefusesInvalidOnes) {
  const ConformanceCase& c = GetParam();
  const auto read = read_json(c.text);
  if (c.read_as.empty()) {
    const auto* failure = std::get_if<Failure>(&read);
    ASSERT_NE(failure, nullptr) << "accepted as " << to_json_text(std::get<nlohmann::json>(read));
    EXPECT_NE(failure->text.find(" at line "), std::string::npos) << failure->text;
    EXPECT_NE(failure->text.find(" column "), std::string::npos) << failure->text;
  } else {
    const auto* value = std::get_if<nlohmann::json>(&read);
    ASSERT_NE(value, nullptr) << std::get<Failure>(read).text;
    EXPECT_EQ(to_json_text(*value), c.read_as);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Structure, JsonConformance,
    ::testing::Values(
        valid("empty_object", "{}", "{}"), valid("empty_array", "[]", "[]"),
        valid("nested_mixed", R"({"a":[{"b":[]},{}],"c":{}})", R"({"a":[{"b":[]},{}],"c":{}})"),
        valid("keys_sorted", R"({"b":1,"a":2,"B":3})", R"({"B":3,"a":2,"b":1})"),
        valid("duplicate_last_wins", R"({"a":1,"a":2})", R"({"a":2})"),
        valid("empty_key", R"({"":0})", R"({"":0})"), valid("scalar_true", "true", "true"),
        valid("scalar_false", "false", "false"), valid("scalar_null", "null", "null"),
        valid("scalar_string", R"("x")", R"("x")"), invalid("empty_text", ""),
        invalid("unclosed_object", "{"), invalid("unclosed_array", "[1,2"),
        invalid("unopened_close", "]"), invalid("mismatched", "[}"),
        invalid("trailing_comma_array", "[1,]"), invalid("trailing_comma_object", R"({"a":1,})"),
        invalid("leading_comma", "[,1]"), invalid("double_comma", "[1,,2]"),
        invalid("missing_colon", R"({"a" 1})"), invalid("missing_value", R"({"a":})"),
        invalid("unquoted_key", "{a:1}"), invalid("number_key", "{1:1}"),
        invalid("single_quotes", "['a']"), invalid("line_comment", "[1] // c"),
        invalid("block_comment", "/* c */ [1]"), invalid("bare_word", "undefined"),
        invalid("short_true", "tru"), invalid("capital_true", "True"), invalid("short_null", "nul"),
        invalid("object_as_key", R"({{}:1})"), invalid("colon_in_array", R"(["a":1])")));

INSTANTIATE_TEST_SUITE_P(
    Numbers, JsonConformance,
    ::testing::Values(valid("zero", "0", "0"), valid("negative_zero_int", "-0", "0"),
                      valid("negative_zero_float", "-0.0", "-0.0"), valid("fraction", "0.5", "0.5"),
                      valid("exponent_plus", "1e+2", "100.0"),
                      valid("exponent_minus", "1E-2", "0.01"),
                      valid("exponent_zero_padded", "1e007", "10000000.0"),
                      valid("tiny", "1.5e-7", "1.5e-7"), valid("large_float", "1e16", "1e16"),
                      valid("int64_min", "-9223372036854775808", "-9223372036854775808"),
                      valid("uint64_max", "18446744073709551615", "18446744073709551615"),
                      valid("past_uint64", "18446744073709551616", "1.8446744073709552e19"),
                      valid("many_digits", "3.141592653589793238462643383279", "3.141592653589793"),
                      valid("underflow_to_zero", "1e-400", "0.0"),
                      valid("max_double", "1.7976931348623157e308", "1.7976931348623157e308"),
                      invalid("overflow", "1e400"), invalid("overflow_negative", "-1e309"),
                      invalid("leading_zero", "01"), invalid("leading_zeros_negative", "-012"),
                      invalid("leading_plus", "+1"), invalid("leading_dot", ".5"),
                      invalid("trailing_dot", "1."), invalid("dot_exponent", "1.e3"),
                      invalid("bare_exponent", "1e"), invalid("exponent_sign_only", "1e+"),
                      invalid("minus_only", "-"), invalid("minus_space", "- 1"),
                      invalid("hex", "0x10"), invalid("infinity", "Infinity"),
                      invalid("nan", "NaN"), invalid("negative_infinity", "-Infinity"),
                      invalid("comma_decimal", "1,5"), invalid("double_minus", "--1")));

INSTANTIATE_TEST_SUITE_P(
    StringsAndEscapes, JsonConformance,
    ::testing::Values(
        valid("empty_string", R"("")", R"("")"),
        valid("simple_escapes", R"("\"\\\/\b\f\n\r\t")", R"("\"\\/\b\f\n\r\t")"),
        valid("unicode_escape_lower", R"("\u00e9")", "\"é\""),
        valid("unicode_escape_upper", R"("\u00E9")", "\"é\""),
        valid("escaped_nul", R"("a\u0000b")", R"("a\u0000b")"),
        valid("escaped_control", R"("\u001f")", R"("\u001f")"),
        valid("escaped_cjk", R"("\u4e2d\u6587")", "\"中文\""),
        valid("surrogate_pair", R"("\ud83d\ude00")", "\"😀\""),
        valid("surrogate_pair_upper", R"("\uD834\uDD1E")", "\"𝄞\""),
        valid("escaped_bom", R"("\ufeff")", "\"\xEF\xBB\xBF\""),
        valid("noncharacter", R"("\uffff")", "\"\xEF\xBF\xBF\""),
        valid("raw_delete", "\"\x7f\"", "\"\x7f\""),
        valid("long_string", "\"" + std::string(10000, 'x') + "\"",
              "\"" + std::string(10000, 'x') + "\""),
        invalid("unterminated", R"("abc)"), invalid("raw_newline", "\"a\nb\""),
        invalid("raw_tab", "\"a\tb\""), invalid("raw_nul_in_string", "\"a\0b\""s),
        invalid("raw_control_1f", "\"\x1f\""), invalid("unknown_escape", R"("\x41")"),
        invalid("escaped_apostrophe", R"("\'")"), invalid("short_unicode_escape", R"("\u12")"),
        invalid("non_hex_unicode_escape", R"("\u12g4")"), invalid("upper_u_escape", R"("\U0041")"),
        invalid("trailing_backslash", R"("\")"), invalid("lone_high_surrogate", R"("\ud800")"),
        invalid("lone_low_surrogate", R"("\udc00")"), invalid("high_then_text", R"("\ud800abc")"),
        invalid("high_then_non_surrogate_escape", R"("\ud800\u0041")"),
        invalid("reversed_pair", R"("\ude00\ud83d")"),
        invalid("two_high_surrogates", R"("\ud800\ud800")")));

INSTANTIATE_TEST_SUITE_P(
    Utf8, JsonConformance,
    ::testing::Values(
        valid("two_byte", "\"\xC3\xA9\"", "\"é\""), valid("three_byte", "\"中\"", "\"中\""),
        valid("four_byte", "\"\xF0\x9F\x98\x80\"", "\"😀\""),
        valid("highest_code_point", "\"\xF4\x8F\xBF\xBF\"", "\"\xF4\x8F\xBF\xBF\""),
        valid("times_sign", "\"6×37\"", "\"6×37\""),
        valid("utf8_key", R"({"名":"值"})", R"({"名":"值"})"),
        invalid("lone_continuation", "\"\x80\""), invalid("invalid_byte_ff", "\"\xFF\""),
        invalid("invalid_byte_fe", "\"\xFE\""), invalid("overlong_slash", "\"\xC0\xAF\""),
        invalid("overlong_three_byte", "\"\xE0\x80\xAF\""),
        invalid("overlong_four_byte", "\"\xF0\x80\x80\xAF\""),
        invalid("encoded_high_surrogate", "\"\xED\xA0\x80\""),
        invalid("encoded_low_surrogate", "\"\xED\xBF\xBF\""),
        invalid("above_max_code_point", "\"\xF4\x90\x80\x80\""),
        invalid("five_byte_lead", "\"\xF8\x88\x80\x80\x80\""),
        invalid("truncated_two_byte", "\"\xC3\""), invalid("truncated_three_byte", "\"\xE4\xB8\""),
        invalid("truncated_four_byte", "\"\xF0\x9F\x98\""), invalid("lead_then_ascii", "\"\xC3(\""),
        invalid("latin1_text", "\"caf\xE9\""), invalid("utf8_outside_string", "[\xC3\xA9]")));

INSTANTIATE_TEST_SUITE_P(
    Nesting, JsonConformance,
    ::testing::Values(valid("arrays_at_limit", nested_arrays(128), nested_arrays(128)),
                      invalid("arrays_past_limit", nested_arrays(129)),
                      invalid("far_past_limit", nested_arrays(100000)),
                      invalid("unclosed_deep", std::string(100000, '[')),
                      valid("objects_at_limit", nested_objects(128), nested_objects(128)),
                      invalid("objects_past_limit", nested_objects(129))));

INSTANTIATE_TEST_SUITE_P(
    WhiteSpaceAndTrailingBytes, JsonConformance,
    ::testing::Values(valid("all_four_white_spaces", " \t\r\n[ 1 ,\t2\r,\n3 ]\n\r\t ", "[1,2,3]"),
                      valid("white_space_in_object", "{ \"a\" : 1 }", R"({"a":1})"),
                      invalid("only_white_space", " \t\r\n"), invalid("form_feed", "\f1"),
                      invalid("vertical_tab", "1\v"),
                      invalid("no_break_space",
                              "\xC2\xA0"
                              "1"),
                      invalid("line_separator", "1\xE2\x80\xA8"),
                      invalid("bom_then_value", "\xEF\xBB\xBF{}"),
                      invalid("bom_after_value", "{}\xEF\xBB\xBF"), invalid("second_value", "1 2"),
                      invalid("second_object", "{}{}"), invalid("extra_close", "[]]"),
                      invalid("word_after_value", "truex"), invalid("comma_after_value", "1,"),
                      invalid("nul_only", "\0"s), invalid("nul_after_number", "123\0"s),
                      invalid("nul_then_bytes_after_number", "123\0garbage"s),
                      invalid("nul_then_bytes_after_object",
                              "{\"pdf_url\":\"a\",\"picked\":1}\0garbage"s),
                      invalid("nul_before_value",
                              "\0"
                              "1"s),
                      invalid("nul_inside_array", "[1\0]"s)));

}  // namespace
}  // namespace vexo
