// The bounds on page input and how a refusal quotes it.
#include "shell/bridge/limits.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "commands/echoed_text.hpp"

namespace vexo::shell {
namespace {

struct TextCase {
  std::string utf8;          // as the web view converted it
  std::size_t utf16_length;  // as the page held it
  std::optional<PageTextFault> fault;
};

TEST(PageTextFault, JudgesTheConvertedTextAgainstWhatThePageHeld) {
  const TextCase cases[] = {
      {"fetch_version", 13, std::nullopt},
      {"", 0, std::nullopt},
      {"\u00e9\u4e2d", 2, std::nullopt},         // two and three bytes, one unit each
      {"\U0001F600", 2, std::nullopt},           // four bytes, a surrogate pair
      {"\ufffd", 1, std::nullopt},               // a replacement character the page sent
      {std::string(16, 'a'), 16, std::nullopt},  // exactly at the bound
      {std::string(17, 'a'), 17, PageTextFault::kTooLong},
      {"\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d\u4e2d", 6,
       PageTextFault::kTooLong},  // bytes over, units not
      // The conversion stops at an unpaired surrogate: fewer units arrive than were sent.
      {"a", 3, PageTextFault::kIllFormed},
      {"", 1, PageTextFault::kIllFormed},
      {std::string("a\0b", 3), 3, PageTextFault::kHasNul},
      {std::string("\0", 1), 1, PageTextFault::kHasNul},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_text_fault(c.utf8, c.utf16_length, 16), c.fault)
        << "'" << c.utf8 << "' (" << c.utf16_length << " units)";
  }
}

TEST(PageTextFault, RefusalsSayWhatAndWhy) {
  EXPECT_EQ(page_text_refusal("command name", PageTextFault::kTooLong, kMaxCommandNameBytes),
            "call refused: the command name is longer than 4096 bytes");
  EXPECT_EQ(page_text_refusal("argument text", PageTextFault::kTooLong, kMaxArgumentBytes),
            "call refused: the argument text is longer than 262144 bytes");
  EXPECT_EQ(page_text_refusal("command name", PageTextFault::kHasNul, kMaxCommandNameBytes),
            "call refused: the command name contains a NUL character");
  EXPECT_EQ(page_text_refusal("argument text", PageTextFault::kIllFormed, kMaxArgumentBytes),
            "call refused: the argument text contains an unpaired surrogate");
}

TEST(EchoedText, RepeatsShortTextsAndCutsLongOnesWithoutSplittingACharacter) {
  const std::string fits(kEchoLimitBytes, 'n');
  EXPECT_EQ(echoed(""), "");
  EXPECT_EQ(echoed("generate_Plan "), "generate_Plan ");
  EXPECT_EQ(echoed(fits), fits);
  EXPECT_EQ(echoed(fits + "n"), fits + "\u2026");
  EXPECT_EQ(echoed(std::string(50'000'000, 'n')), fits + "\u2026");
  // A three-byte character that straddles the limit is left out whole.
  const std::string straddling = std::string(kEchoLimitBytes - 1, 'n') + "\u4e2d" + "tail";
  EXPECT_EQ(echoed(straddling), std::string(kEchoLimitBytes - 1, 'n') + "\u2026");
  const std::string ending_there = std::string(kEchoLimitBytes - 3, 'n') + "\u4e2d" + "tail";
  EXPECT_EQ(echoed(ending_there), std::string(kEchoLimitBytes - 3, 'n') + "\u4e2d\u2026");
}

}  // namespace
}  // namespace vexo::shell
