#include "shell/url_scope.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vexo::shell {
namespace {

struct UrlCase {
  std::string url;
  bool allowed;
};

class UrlScopeTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlScopeTest, DecidesByWholeAddress) {
  const auto& c = GetParam();
  EXPECT_EQ(url_in_opener_scope(c.url), c.allowed) << "address '" << c.url << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Allowed, UrlScopeTest,
    ::testing::Values(UrlCase{"https://example.com/plans/p-1.pdf", true},
                      UrlCase{"http://127.0.0.1:47381/files/a.pdf", true},
                      UrlCase{"mailto:someone@example.com", true}, UrlCase{"tel:+49301234", true},
                      // The patterns admit anything after the scheme prefix, even nothing.
                      UrlCase{"https://", true}, UrlCase{"mailto:", true},
                      UrlCase{"https://example.com/a b.pdf", true},
                      UrlCase{"https://example.com/\nfile:///etc/passwd", true},
                      UrlCase{"http://x/?next=javascript:alert(1)", true}));

INSTANTIATE_TEST_SUITE_P(
    Refused, UrlScopeTest,
    ::testing::Values(
        // Scheme prefixes that stop short of a pattern's literal part.
        UrlCase{"http:", false}, UrlCase{"https:", false}, UrlCase{"https:/", false},
        UrlCase{"http:/example.com", false}, UrlCase{"mailto", false}, UrlCase{"tel", false},
        UrlCase{"https//example.com", false}, UrlCase{"//example.com", false}, UrlCase{"", false},
        // Patterns match as written: upper-case schemes are not admitted.
        UrlCase{"HTTP://example.com", false}, UrlCase{"Https://example.com", false},
        UrlCase{"MAILTO:a@example.com", false}, UrlCase{"TEL:1", false},
        // The whole text counts: nothing may come before the scheme.
        UrlCase{" https://example.com", false}, UrlCase{"\nhttps://example.com", false},
        UrlCase{"xhttps://example.com", false},
        // Schemes outside the scope.
        UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
        UrlCase{"data:text/html,<script>alert(1)</script>", false}, UrlCase{"data:", false},
        UrlCase{"ftp://example.com/file", false}, UrlCase{"httpx://example.com", false},
        UrlCase{"vexo://localhost/index.html", false}, UrlCase{"about:blank", false},
        UrlCase{"smb://server/share", false}, UrlCase{"/etc/passwd", false}));

TEST(UrlScopeTest, RefusalNamesTheAddressAsGiven) {
  EXPECT_EQ(url_refused_message("file:///etc/passwd"),
            "Not allowed to open url file:///etc/passwd");
  EXPECT_EQ(url_refused_message(""), "Not allowed to open url ");
}

}  // namespace
}  // namespace vexo::shell
