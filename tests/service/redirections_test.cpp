#include "service/redirections.hpp"

#include <gtest/gtest.h>

namespace vexo {
namespace {

struct AddressCase {
  const char* url;
  bool https;
};

class RedirectTarget : public ::testing::TestWithParam<AddressCase> {};

TEST_P(RedirectTarget, IsFollowedOnlyWhenHttps) {
  EXPECT_EQ(is_https_address(GetParam().url), GetParam().https) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Addresses, RedirectTarget,
                         ::testing::Values(AddressCase{"https://plans.example/api/plan", true},
                                           AddressCase{"HTTPS://PLANS.EXAMPLE:8443/x", true},
                                           AddressCase{"http://plans.example/api/plan", false},
                                           AddressCase{"ftp://plans.example/plan", false},
                                           AddressCase{"file:///etc/passwd", false},
                                           AddressCase{"httpsx://plans.example/", false},
                                           AddressCase{"//plans.example/api", false},
                                           AddressCase{"", false}));

}  // namespace
}  // namespace vexo
