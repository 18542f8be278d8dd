#include "shell/win/com/wide_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "shell/win/reveal_path.hpp"

namespace vexo::shell::win {
namespace {

struct Pair {
  std::string utf8;
  std::wstring utf16;
};

class RoundTrip : public ::testing::TestWithParam<Pair> {};

TEST_P(RoundTrip, ConvertsBothWays) {
  EXPECT_EQ(widen(GetParam().utf8), GetParam().utf16);
  EXPECT_EQ(narrow_lossy(GetParam().utf16), GetParam().utf8);
  const auto page = read_page_text(GetParam().utf16, 1024);
  ASSERT_TRUE(std::holds_alternative<std::string>(page));
  EXPECT_EQ(std::get<std::string>(page), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, RoundTrip,
                         ::testing::Values(Pair{"", L""}, Pair{"Kelvaro", L"Kelvaro"},
                                           Pair{"\x7F\xC2\x80", L"\x7F\x80"},
                                           Pair{"Kelvaro客户端", L"Kelvaro客户端"},
                                           Pair{"\xEF\xBF\xBF", L"\xFFFF"},
                                           Pair{"\xF0\x9F\x8F\x97", L"\U0001F3D7"},
                                           Pair{"\xF4\x8F\xBF\xBF", L"\U0010FFFF"}),
                         [](const auto& test) { return std::to_string(test.index); });

TEST(WideText, ReplacesWhatIsNotText) {
  EXPECT_EQ(widen("a\xFFz"), L"a\xFFFDz");
  EXPECT_EQ(widen("\xC0\xAF"), L"\xFFFD\xFFFD");            // overlong "/"
  EXPECT_EQ(widen("\xED\xA0\x80"), L"\xFFFD\xFFFD\xFFFD");  // an encoded surrogate
  EXPECT_EQ(widen("\xE4\xB8"), L"\xFFFD");  // cut short: one maximal subpart, as utf8_lossy
  EXPECT_EQ(widen("\xE4\xB8z\xF0\x9F"), L"\xFFFDz\xFFFD");
  EXPECT_EQ(narrow_lossy(std::wstring(1, wchar_t(0xD83C)) + L"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(narrow_lossy(std::wstring(1, wchar_t(0xDF97))), "\xEF\xBF\xBD");
}

TEST(PageText, CountsTheBoundInBytesOfUtf8) {
  EXPECT_TRUE(std::holds_alternative<std::string>(read_page_text(std::wstring(2, L'中'), 6)));
  EXPECT_EQ(std::get<PageTextFault>(read_page_text(std::wstring(3, L'中'), 8)),
            PageTextFault::kTooLong);
  EXPECT_EQ(std::get<PageTextFault>(read_page_text(std::wstring(9, L'a'), 8)),
            PageTextFault::kTooLong);
}

struct PathCase {
  std::wstring path;
  bool local;
};

class RevealPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(RevealPaths, RevealsLocalDrivePathsOnly) {
  EXPECT_EQ(is_local_drive_path(GetParam().path), GetParam().local);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RevealPaths,
    ::testing::Values(PathCase{L"C:\\Users\\u\\plan.pdf", true}, PathCase{L"d:/plans/a.pdf", true},
                      PathCase{L"C:\\", true}, PathCase{L"C:", false},
                      PathCase{L"C:plan.pdf", false}, PathCase{L"plan.pdf", false},
                      PathCase{L"\\\\host\\share\\plan.pdf", false},
                      PathCase{L"//host/share/plan.pdf", false},
                      PathCase{L"\\\\?\\C:\\plan.pdf", false},
                      PathCase{L"\\\\.\\PhysicalDrive0", false},
                      PathCase{L"\\Users\\plan.pdf", false}, PathCase{L"1:\\x", false},
                      PathCase{std::wstring(L"C:\\a\0b", 6), false}, PathCase{L"", false}),
    [](const auto& test) { return std::to_string(test.index); });

}  // namespace
}  // namespace vexo::shell::win
