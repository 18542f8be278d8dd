#include "shell/navigation_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vexo::shell {
namespace {

TEST(NavigationRules, OnlyThePrivateOriginIsWithin) {
  const std::pair<std::string, bool> cases[] = {
      {"vexo://localhost", true},
      {"vexo://localhost/", true},
      {"vexo://localhost/index.html?x=1#top", true},
      {"vexo://localhost?x", true},
      {"vexo://localhost#top", true},
      {"vexo://localhost.example.com/", false},
      {"vexo://localhostx/", false},
      {"vexo://localhost:80/", false},
      {"vexo://other/", false},
      {"VEXO://localhost/", false},
      {"https://localhost/", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& [address, within] : cases) {
    EXPECT_EQ(is_within_origin(address, "vexo://localhost"), within) << address;
  }
  EXPECT_FALSE(is_within_origin("anything", ""));
}

}  // namespace
}  // namespace vexo::shell
