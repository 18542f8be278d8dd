#include "log_lines_windows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vexo::msi_runtime_step {
namespace {

struct Cut {
  std::vector<std::string_view> chunks;
  std::vector<std::string> lines;
};

class LogLinesCut : public ::testing::TestWithParam<Cut> {};

// The setup program writes UTF-8 lines ending in CR LF; a pipe hands them over in any pieces.
TEST_P(LogLinesCut, HandsOverEachLineOnceWithoutItsEnding) {
  LogLines lines;
  std::vector<std::string> seen;
  const auto keep = [&seen](const char* line) { seen.emplace_back(line); };
  for (const std::string_view chunk : GetParam().chunks) {
    lines.add(chunk.data(), chunk.size(), keep);
  }
  lines.finish(keep);
  EXPECT_EQ(seen, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, LogLinesCut,
    ::testing::Values(Cut{{"webview2-setup: one\r\nwebview2-setup: two\r\n"},
                          {"webview2-setup: one", "webview2-setup: two"}},
                      Cut{{"webview2-setup: o", "ne\r", "\nwebview2-setup: two\r\n"},
                          {"webview2-setup: one", "webview2-setup: two"}},
                      Cut{{"no ending at the end"}, {"no ending at the end"}},
                      Cut{{"a\n\nb\n"}, {"a", "", "b"}}, Cut{{}, {}},
                      Cut{{"\xe6\x97\xa0\xe6\xb3\x95\r\n"}, {"\xe6\x97\xa0\xe6\xb3\x95"}}));

TEST(LogLines, CutsALineLongerThanItsBufferIntoPieces) {
  LogLines lines;
  std::vector<std::string> seen;
  const std::string long_line(10000, 'x');
  const auto keep = [&seen](const char* line) { seen.emplace_back(line); };
  lines.add(long_line.data(), long_line.size(), keep);
  lines.add("\n", 1, keep);
  lines.finish(keep);
  std::string joined;
  for (const std::string& piece : seen) {
    EXPECT_LE(piece.size(), 4096u);
    joined += piece;
  }
  EXPECT_GT(seen.size(), 1u);
  EXPECT_EQ(joined, long_line);
}

TEST(LogLines, Utf8BecomesUtf16AndWhatDoesNotFitIsCut) {
  wchar_t text[8];
  from_utf8("\xe6\x97\xa0\xe6\xb3\x95 ok", text, 8);
  EXPECT_STREQ(text, L"\u65e0\u6cd5 ok");
  from_utf8("0123456789abcdef", text, 8);
  EXPECT_EQ(std::wstring(text).size(), 7u);
  EXPECT_STREQ(text, L"0123456");
}

}  // namespace
}  // namespace vexo::msi_runtime_step
