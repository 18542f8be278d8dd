// The built-in version's numbers are read from its text at compile time.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "app_config.hpp"

namespace vexo::config {
namespace {

static_assert(kAppConfig.identity.version == kVersionText);
static_assert(parse_version("12.0.345-rc.1")->patch == 345);

struct VersionCase {
  std::string_view text;
  std::optional<VersionNumbers> numbers;
};

TEST(VersionText, ReadsMajorMinorPatchAndRejectsAnythingElse) {
  const VersionCase cases[] = {
      {"1.0.0", VersionNumbers{1, 0, 0}},
      {"0.10.2", VersionNumbers{0, 10, 2}},
      {"2.3.4-beta.1", VersionNumbers{2, 3, 4}},
      {"2.3.4+build.7", VersionNumbers{2, 3, 4}},
      {"2.3.4-rc.1+exp", VersionNumbers{2, 3, 4}},
      {"4294967295.0.0", VersionNumbers{4294967295u, 0, 0}},
      {"", std::nullopt},
      {"1.0", std::nullopt},
      {"1.0.", std::nullopt},
      {"1..0", std::nullopt},
      {"1.0.0.0", std::nullopt},
      {"01.0.0", std::nullopt},
      {"1.0.0-", std::nullopt},
      {"1.0.0+", std::nullopt},
      {"1.0.0 ", std::nullopt},
      {"v1.0.0", std::nullopt},
      {"1.-1.0", std::nullopt},
      {"4294967296.0.0", std::nullopt},
  };
  for (const VersionCase& c : cases) {
    const auto read = parse_version(c.text);
    ASSERT_EQ(read.has_value(), c.numbers.has_value()) << c.text;
    if (read) {
      EXPECT_EQ(read->major, c.numbers->major) << c.text;
      EXPECT_EQ(read->minor, c.numbers->minor) << c.text;
      EXPECT_EQ(read->patch, c.numbers->patch) << c.text;
    }
  }
}

}  // namespace
}  // namespace vexo::config
