#include "shell/access/glob.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vexo::shell {
namespace {

struct GlobCase {
  std::string pattern;
  std::string text;
  bool matches;
};

class GlobTest : public ::testing::TestWithParam<GlobCase> {};

TEST_P(GlobTest, MatchesWholeText) {
  const auto& c = GetParam();
  EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches)
      << "pattern '" << c.pattern << "' text '" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(Cases, GlobTest,
                         ::testing::Values(
                             // Literal patterns: whole text, byte for byte, case-sensitive.
                             GlobCase{"main", "main", true}, GlobCase{"main", "Main", false},
                             GlobCase{"main", "main ", false}, GlobCase{"main", "mai", false},
                             GlobCase{"main", "xmain", false}, GlobCase{"main", "", false},
                             GlobCase{"", "", true}, GlobCase{"", "x", false},
                             // "*" takes any run, empty, "/" and line breaks included.
                             GlobCase{"*", "", true}, GlobCase{"*", "a/b/c", true},
                             GlobCase{"a*", "a\nb", true}, GlobCase{"a*b", "ab", true},
                             GlobCase{"a*b", "a/x/b", true}, GlobCase{"a*b", "a/x/bc", false},
                             GlobCase{"a*b*c", "abxbc", true}, GlobCase{"a*b*c", "acb", false},
                             GlobCase{"**", "x", true}, GlobCase{"*.pdf", "x.pdf.pdf", true},
                             GlobCase{"*.pdf", "x.pdf.txt", false},
                             // No other wildcards: "?" and brackets are ordinary characters.
                             GlobCase{"?", "?", true}, GlobCase{"?", "x", false},
                             GlobCase{"[a]", "a", false}, GlobCase{"[a]", "[a]", true},
                             GlobCase{"\\*", "\\x", true}));

TEST(GlobTest, ManyStarsAgainstALongMismatchFinish) {
  const std::string pattern = std::string(50, '*') + "b";
  const std::string text(100000, 'a');
  EXPECT_FALSE(glob_matches(pattern, text));
  EXPECT_TRUE(glob_matches(pattern, text + "b"));
}

}  // namespace
}  // namespace vexo::shell
