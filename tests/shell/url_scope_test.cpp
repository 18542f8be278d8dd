#include "shell/url_scope.hpp"

#include <gtest/gtest.h>

#include <string>

#include "shell/bridge_limits.hpp"

namespace vexo::shell {
namespace {

struct UrlCase {
  std::string url;
  bool allowed;
};

class UrlScopePatternTest : public ::testing::TestWithParam<UrlCase> {};

// The configured patterns alone; openable_url applies them first and then reads the address.
TEST_P(UrlScopePatternTest, DecidesByWholeAddress) {
  const auto& c = GetParam();
  EXPECT_EQ(url_in_opener_scope(c.url), c.allowed) << "address '" << c.url << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Allowed, UrlScopePatternTest,
    ::testing::Values(UrlCase{"https://example.com/plans/p-1.pdf", true},
                      UrlCase{"http://127.0.0.1:47381/files/a.pdf", true},
                      UrlCase{"mailto:someone@example.com", true}, UrlCase{"tel:+49301234", true},
                      // The patterns admit anything after the scheme prefix, even nothing.
                      UrlCase{"https://", true}, UrlCase{"mailto:", true},
                      UrlCase{"https://example.com/a b.pdf", true},
                      UrlCase{"http://x/?next=javascript:alert(1)", true}));

INSTANTIATE_TEST_SUITE_P(
    Refused, UrlScopePatternTest,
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

struct OpenCase {
  std::string url;
  std::string opened;  // as handed to the desktop
};

class OpenableUrlTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenableUrlTest, OpensTheParsedAddressWrittenOutAgain) {
  const auto& c = GetParam();
  EXPECT_EQ(openable_url(c.url), c.opened) << "address '" << c.url << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Opened, OpenableUrlTest,
    ::testing::Values(
        OpenCase{"https://example.com/plans/p-1.pdf", "https://example.com/plans/p-1.pdf"},
        OpenCase{"http://127.0.0.1:47381/files/a.pdf?x=1#p2",
                 "http://127.0.0.1:47381/files/a.pdf?x=1#p2"},
        OpenCase{"https://[::1]:8443/a", "https://[::1]:8443/a"},
        OpenCase{"https://plans.example.com", "https://plans.example.com"},
        // Escapes stay as written: decoding %2F would turn it into a path separator.
        OpenCase{"https://example.com/a%2Fb%20c?next=%26x",
                 "https://example.com/a%2Fb%20c?next=%26x"},
        // International names and paths reach the browser in their ASCII form.
        OpenCase{"https://bücher.example/plän.pdf", "https://xn--bcher-kva.example/pl%C3%A4n.pdf"},
        OpenCase{"https://example.com/a/../b.pdf", "https://example.com/b.pdf"},
        OpenCase{"http://x/?next=javascript:alert(1)", "http://x/?next=javascript:alert(1)"},
        OpenCase{"mailto:someone@example.com", "mailto:someone@example.com"},
        OpenCase{"mailto:a@example.com?cc=b@example.com&bcc=c@example.com&subject=Plan%20P-1"
                 "&body=see%0D%0Aattached&To=d@example.com",
                 "mailto:a@example.com?cc=b@example.com&bcc=c@example.com&subject=Plan%20P-1"
                 "&body=see%0D%0Aattached&To=d@example.com"},
        OpenCase{"mailto:", "mailto:"}, OpenCase{"tel:+49301234", "tel:+49301234"},
        OpenCase{"tel:+49-30-1234", "tel:+49-30-1234"}));

class RefusedUrlTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedUrlTest, IsNotOpened) {
  EXPECT_EQ(openable_url(GetParam()), std::nullopt) << "address '" << GetParam() << "'";
}

INSTANTIATE_TEST_SUITE_P(OutsideThePatterns, RefusedUrlTest,
                         ::testing::Values("file:///etc/passwd", "javascript:alert(1)",
                                           "HTTPS://example.com", "ftp://example.com/f", "",
                                           "vexo://localhost/index.html"));

// Control characters, white space and bidirectional controls, wherever they stand.
INSTANTIATE_TEST_SUITE_P(
    HiddenCharacters, RefusedUrlTest,
    ::testing::Values("https://example.com/\nfile:///etc/passwd", "https://example.com/a\r\nb",
                      "https://example.com/a\tb", "https://example.com/a b.pdf",
                      "https://exa mple.com/", "https://example.com/a\vb",
                      "https://example.com/a\fb", "https://example.com/\x7f",
                      "https://example.com/\x01", std::string("https://example.com/a\0b", 23),
                      "https://example.com/\u0085", "https://example.com/a\u00a0b",
                      "https://example.com/a\u2028b", "https://example.com/a\u3000b",
                      "https://example.com/fdp.\u202eexe", "https://example.com/\u202a",
                      "https://example.com/\u2066x\u2069", "https://example.com/\u200f",
                      "https://example.com/\u061c", "mailto:a@example.com?subject=a b",
                      "tel:+49 30 1234", "https://example.com/\xff", "https://example.com/\xc3"));

INSTANTIATE_TEST_SUITE_P(
    WebAddresses, RefusedUrlTest,
    ::testing::Values(
        // No host.
        "https://", "http://", "https:///path", "https://:443/", "https://?q", "https://#f",
        // User info, which can make another host look like the one named.
        "https://example.invalid@file:///etc/passwd", "https://user@example.com/",
        "https://user:secret@example.com/", "https://@example.com/",
        // Not a DNS name or an IP address.
        "https://host\\evil.example/", "https://a<b/", "https://exa%20mple.com/",
        // Not a URI at all, strictly read.
        "https://example.com/%zz", "https://example.com:99999/", "https://example.com:port/",
        "https://[::1/", "https://example.com/%"));

INSTANTIATE_TEST_SUITE_P(
    MailAddresses, RefusedUrlTest,
    ::testing::Values("mailto:x@y?attach=file:///etc/passwd", "mailto:x@y?attach=/etc/passwd",
                      "mailto:x@y?subject=a&attachment=/etc/passwd",
                      "mailto:x@y?ATTACH=/etc/passwd", "mailto:x@y?%61ttach=/etc/passwd",
                      "mailto:x@y?from=boss@example.com", "mailto:x@y?in-reply-to=%3Cid%3E",
                      "mailto:x@y?subject", "mailto:x@y?subject=a&&body=b", "mailto:x@y?body=%zz"));

TEST(OpenableUrl, AddressesAreBoundedInLength) {
  const std::string head = "https://example.com/";
  const std::string at_bound = head + std::string(kMaxUrlBytes - head.size(), 'a');
  EXPECT_EQ(openable_url(at_bound), at_bound);
  EXPECT_EQ(openable_url(at_bound + "a"), std::nullopt);
  EXPECT_EQ(openable_url(head + std::string(50'000'000, 'a')), std::nullopt);
}

TEST(UrlScopeTest, RefusalNamesTheAddressCutAtTheEchoLimit) {
  EXPECT_EQ(url_refused_message("file:///etc/passwd"),
            "Not allowed to open url file:///etc/passwd");
  EXPECT_EQ(url_refused_message(""), "Not allowed to open url ");
  const std::string long_url = "https://" + std::string(10'000, 'x');
  EXPECT_EQ(url_refused_message(long_url),
            "Not allowed to open url " + long_url.substr(0, 256) + "\u2026");
}

}  // namespace
}  // namespace vexo::shell
