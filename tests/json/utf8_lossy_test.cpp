#include "json/utf8_lossy.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace vexo {
namespace {

#define FFFD "\xEF\xBF\xBD"

struct LossyCase {
  const char* name;
  std::string bytes;
  std::string text;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const LossyCase& c, std::ostream* os) {
  *os << c.name;
}

class Utf8Lossy : public ::testing::TestWithParam<LossyCase> {};

TEST_P(Utf8Lossy, ReplacesEachMaximalSubpart) {
  EXPECT_EQ(utf8_lossy(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Lossy,
    ::testing::Values(
        LossyCase{"Ascii", "plain text", "plain text"},
        LossyCase{"WellFormed", "\xE2\x82\xAC \xC3\x97 \xF0\x9F\x98\x80 吊装", "€ × 😀 吊装"},
        LossyCase{"Empty", "", ""},
        // The example of the Unicode standard: a, F1 80 80, E1 80, C2, b, 80, c, 80, BF, d.
        LossyCase{"StandardExample", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
                  "a" FFFD FFFD FFFD "b" FFFD "c" FFFD FFFD "d"},
        LossyCase{"Overlong", "\xC0\xAF", FFFD FFFD},
        LossyCase{"OverlongThreeBytes", "\xE0\x80\xAF", FFFD FFFD FFFD},
        LossyCase{"Surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
        LossyCase{"AboveUnicode", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
        LossyCase{"NeverALead", "\xF5\xFF", FFFD FFFD},
        LossyCase{"TruncatedAtEnd", "ok\xE2\x82", "ok" FFFD},
        LossyCase{"TruncatedBeforeAscii", "\xF0\x9F\x98x", FFFD "x"},
        LossyCase{"LoneContinuation", "\x80", FFFD}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vexo
