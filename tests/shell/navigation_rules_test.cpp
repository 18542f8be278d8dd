#include "shell/access/navigation_rules.hpp"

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
      // What a file dropped onto the window would navigate to: never the page's replacement.
      {"file:///home/engineer/plan.pdf", false},
      {"file://localhost/vexo://localhost/", false},
  };
  for (const auto& [address, within] : cases) {
    EXPECT_EQ(is_within_origin(address, "vexo://localhost"), within) << address;
  }
  // The same rule for the Windows form of the origin, with a drop's file address.
  EXPECT_TRUE(is_within_origin("http://vexo.localhost/index.html", "http://vexo.localhost"));
  EXPECT_FALSE(is_within_origin("file:///C:/Users/engineer/plan.pdf", "http://vexo.localhost"));
  EXPECT_FALSE(is_within_origin("anything", ""));
}

}  // namespace
}  // namespace vexo::shell
