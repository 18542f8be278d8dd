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

struct LocationCase {
  const char* location;
  const char* target;  // nullptr: no address, the redirection is the answer
};

class RedirectionTarget : public ::testing::TestWithParam<LocationCase> {};

TEST_P(RedirectionTarget, ResolvesAgainstTheCurrentAddressWithoutUserInfo) {
  const auto target = redirection_target("https://plans.example/api/plan?x=1", GetParam().location);
  if (GetParam().target == nullptr) {
    EXPECT_FALSE(target.has_value()) << *target;
  } else {
    ASSERT_TRUE(target.has_value()) << GetParam().location;
    EXPECT_EQ(*target, GetParam().target);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locations, RedirectionTarget,
    ::testing::Values(
        LocationCase{"https://moved.example/api/plan", "https://moved.example/api/plan"},
        LocationCase{"next?page=2", "https://plans.example/api/next?page=2"},
        LocationCase{"/other", "https://plans.example/other"},
        LocationCase{"//cdn.example/x", "https://cdn.example/x"},
        LocationCase{"https://user:secret@moved.example/p", "https://moved.example/p"},
        LocationCase{"https://user@moved.example:8443/p", "https://moved.example:8443/p"},
        LocationCase{"https://:secret@moved.example/p", "https://moved.example/p"},
        LocationCase{"https://user;auth=NTLM:pw@moved.example/p", "https://moved.example/p"},
        LocationCase{"http://user:secret@plain.example/p", "http://plain.example/p"},
        LocationCase{"https://moved.example/p#part", "https://moved.example/p#part"},
        LocationCase{"https://moved example/p", nullptr}, LocationCase{"https://[::1/p", nullptr}));

}  // namespace
}  // namespace vexo
