#include "shell/access/url_scope.hpp"

#include <gtest/gtest.h>

#include <string>

#include "shell/bridge/limits.hpp"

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

// What is opened must itself be opened unchanged, or a second reading would mean something else.
TEST_P(OpenableUrlTest, WrittenOutAddressReadsBackAsItself) {
  const auto& c = GetParam();
  EXPECT_EQ(openable_url(c.opened), c.opened) << "address '" << c.opened << "'";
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

// A port is a plain number up to 65535; an empty one means the scheme's own and is left out.
INSTANTIATE_TEST_SUITE_P(
    Ports, OpenableUrlTest,
    ::testing::Values(OpenCase{"https://example.com:65535/", "https://example.com:65535/"},
                      OpenCase{"https://example.com:0/", "https://example.com:0/"},
                      OpenCase{"https://example.com:080/a", "https://example.com:80/a"},
                      OpenCase{"https://example.com:/a", "https://example.com/a"},
                      OpenCase{"https://[::1]:65535/", "https://[::1]:65535/"}));

// Dot segments are resolved on the text as written: "%2F" is no separator, while "%2e" is a dot
// wherever a whole segment is made of dots.
INSTANTIATE_TEST_SUITE_P(
    DotSegments, OpenableUrlTest,
    ::testing::Values(
        OpenCase{"https://example.com/a%2Fb/../c", "https://example.com/c"},
        OpenCase{"https://example.com/x/a%2F../y", "https://example.com/x/a%2F../y"},
        OpenCase{"http://h/a/%2e%2e/b", "http://h/b"},
        OpenCase{"http://h/a/%2E%2E/b", "http://h/b"}, OpenCase{"http://h/a/.%2e/b", "http://h/b"},
        OpenCase{"http://h/a/%2E./b", "http://h/b"}, OpenCase{"http://h/a/%2e/b", "http://h/a/b"},
        OpenCase{"http://h/a/%2e%2e%2e/b", "http://h/a/%2e%2e%2e/b"},
        OpenCase{"http://h/a/.../b", "http://h/a/.../b"},
        OpenCase{"http://h/a%2eb/c%2E", "http://h/a%2eb/c%2E"},
        OpenCase{"https://example.com/a/./b/../../c", "https://example.com/c"},
        OpenCase{"https://example.com/..", "https://example.com/"},
        OpenCase{"https://example.com/a/.", "https://example.com/a/"},
        OpenCase{"https://example.com/a/..", "https://example.com/"},
        // With a host, a path may start with "//": the host stands before it.
        OpenCase{"https://example.com/../..//x", "https://example.com//x"},
        OpenCase{"https://example.com//x", "https://example.com//x"},
        OpenCase{"mailto:///x", "mailto:///x"},
        // Without one, dot segments are resolved all the same.
        OpenCase{"tel:a/../b", "tel:/b"}, OpenCase{"mailto:.//x", "mailto:/x"},
        OpenCase{"mailto:..//x", "mailto:/x"}, OpenCase{"mailto:%2e%2e/x", "mailto:x"},
        OpenCase{"tel:.", "tel:"}, OpenCase{"tel:/..", "tel:/"}));

// Host names are decoded, international ones written in their ASCII form (in lower case, as IDNA
// has it); an ASCII name keeps its letter case, as do IPv6 addresses.
INSTANTIATE_TEST_SUITE_P(
    Hosts, OpenableUrlTest,
    ::testing::Values(OpenCase{"https://EXAMPLE.COM/A", "https://EXAMPLE.COM/A"},
                      OpenCase{"https://Bücher.EXAMPLE/", "https://xn--bcher-kva.example/"},
                      OpenCase{"https://b%C3%BCcher.example/", "https://xn--bcher-kva.example/"},
                      OpenCase{"https://exa%6dple.com/", "https://example.com/"},
                      OpenCase{"https://xn--bcher-kva.example/", "https://xn--bcher-kva.example/"},
                      OpenCase{"https://a_b.example/", "https://a_b.example/"},
                      OpenCase{"https://1.2.3.4/", "https://1.2.3.4/"},
                      // A name that begins like an IPv4 address is still one name.
                      OpenCase{"https://10.0.0.1.nip.io/", "https://10.0.0.1.nip.io/"},
                      OpenCase{"https://1.2.3.4./", "https://1.2.3.4./"},
                      OpenCase{"https://[::1]/", "https://[::1]/"},
                      OpenCase{"https://[::FFFF:1.2.3.4]/", "https://[::FFFF:1.2.3.4]/"},
                      OpenCase{"https://[2001:db8::1]:443/x", "https://[2001:db8::1]:443/x"}));

// Empty queries and fragments are kept, and so are the escapes of a query.
INSTANTIATE_TEST_SUITE_P(
    QueriesAndFragments, OpenableUrlTest,
    ::testing::Values(OpenCase{"https://example.com/?", "https://example.com/?"},
                      OpenCase{"https://example.com/#", "https://example.com/#"},
                      OpenCase{"https://example.com?#", "https://example.com?#"},
                      OpenCase{"https://example.com/?a?b#c?d", "https://example.com/?a?b#c?d"},
                      OpenCase{"http://h/?q=%41%2f#%41%2f", "http://h/?q=%41%2f#%41%2f"},
                      OpenCase{"mailto:?", "mailto:?"}, OpenCase{"mailto:#", "mailto:#"},
                      OpenCase{"tel:?", "tel:?"}, OpenCase{"mailto:x@y?", "mailto:x@y?"},
                      OpenCase{"mailto:x@y?subject=a&", "mailto:x@y?subject=a&"},
                      OpenCase{"mailto:x@y?sub%6Aect=a", "mailto:x@y?sub%6Aect=a"},
                      OpenCase{"mailto:x@y?body=a+b&subject=", "mailto:x@y?body=a+b&subject="},
                      OpenCase{"mailto:x@y#frag", "mailto:x@y#frag"}));

// The characters just beside the refused ranges are taken, percent-encoded.
INSTANTIATE_TEST_SUITE_P(
    CharactersBesideTheRefusedOnes, OpenableUrlTest,
    ::testing::Values(OpenCase{"https://example.com/\u00a1", "https://example.com/%C2%A1"},
                      OpenCase{"https://example.com/\u061b", "https://example.com/%D8%9B"},
                      OpenCase{"https://example.com/\u1681", "https://example.com/%E1%9A%81"},
                      OpenCase{"https://example.com/\u200b", "https://example.com/%E2%80%8B"},
                      OpenCase{"https://example.com/\u2030", "https://example.com/%E2%80%B0"},
                      OpenCase{"https://example.com/\u206a", "https://example.com/%E2%81%AA"},
                      OpenCase{"https://example.com/\U0010ffff",
                               "https://example.com/%F4%8F%BF%BF"}));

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
    ::testing::Values(
        "https://example.com/\nfile:///etc/passwd", "https://example.com/a\r\nb",
        "https://example.com/a\tb", "https://example.com/a b.pdf", "https://exa mple.com/",
        "https://example.com/a\vb", "https://example.com/a\fb", "https://example.com/\x7f",
        "https://example.com/\x01", std::string("https://example.com/a\0b", 23),
        "https://example.com/\u0085", "https://example.com/a\u00a0b",
        "https://example.com/a\u2028b", "https://example.com/a\u3000b",
        "https://example.com/fdp.\u202eexe", "https://example.com/\u202a",
        "https://example.com/\u2066x\u2069", "https://example.com/\u200f",
        "https://example.com/\u061c", "mailto:a@example.com?subject=a b", "tel:+49 30 1234",
        "https://example.com/\xff", "https://example.com/\xc3",
        // The ends of each refused range.
        "https://example.com/\u0080", "https://example.com/\u009f", "https://example.com/\u1680",
        "https://example.com/\u2000", "https://example.com/\u200a", "https://example.com/\u2029",
        "https://example.com/\u202f", "https://example.com/\u205f", "https://example.com/\u200e",
        "https://example.com/\u2069", "https://example.com/\x1f", "https://ex\u00a0ample.com/"));

// Byte sequences that are not UTF-8: overlong forms, surrogates, values past U+10FFFF, stray and
// missing continuation bytes.
INSTANTIATE_TEST_SUITE_P(
    NotUtf8, RefusedUrlTest,
    ::testing::Values("https://example.com/\xc0\x80", "https://example.com/\xc1\xbf",
                      "https://example.com/\xe0\x9f\xbf", "https://example.com/\xed\xa0\x80",
                      "https://example.com/\xed\xbf\xbf", "https://example.com/\xf0\x8f\xbf\xbf",
                      "https://example.com/\xf4\x90\x80\x80",
                      "https://example.com/\xf5\x80\x80\x80", "https://example.com/\x80",
                      "https://example.com/\xe2\x82", "https://example.com/\xe2\x28\xa1",
                      "https://ex\xc3.example/"));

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
        "https://[::1/", "https://example.com/%", "https://example.com/%2",
        "https://a@b@example.com/",
        // Characters that RFC 3986 does not have where they stand.
        "https://example.com/a<b", "https://example.com/a>b", "https://example.com/a\"b",
        "https://example.com/a\\b", "https://example.com/a|b", "https://example.com/a^b",
        "https://example.com/a`b", "https://example.com/a{b}", "https://example.com/a[b]",
        "https://example.com/?a<b", "https://example.com/#a#b", "mailto:[", "mailto:a[b]"));

INSTANTIATE_TEST_SUITE_P(Ports, RefusedUrlTest,
                         ::testing::Values("https://example.com:65536/",
                                           "https://example.com:4294967377/",
                                           "https://example.com:+80/", "https://example.com:-1/",
                                           "https://example.com:1e3/", "https://example.com:80:90/",
                                           "https://[::1]:99999/", "https://:/"));

INSTANTIATE_TEST_SUITE_P(
    Hosts, RefusedUrlTest,
    ::testing::Values(
        // An IP address written with escapes.
        "https://%31.2.3.4/", "https://1%2E2.3.4/",
        // Escapes that decode to what a host name cannot hold, or to no text at all.
        "https://exa%2Fmple.com/", "https://a%40b/", "https://a%00b/", "https://%FF.example/",
        "https://a%25b/",
        // IP literals that are no IPv6 address, or name an interface of this machine.
        "https://[v7.x]/", "https://[1.2.3.4]/", "https://[fe80::1%25eth0]/", "https://::1/",
        "https://[::1]x/",
        // Any scheme's host must be a DNS name or an IP address once written out.
        "mailto://exa%20mple/", "mailto://a%2Fb/c", "tel://a!b/"));

// Without a host, a path that starts with "//" once dot segments are resolved would be read back
// as an authority.
INSTANTIATE_TEST_SUITE_P(HostLessPaths, RefusedUrlTest,
                         ::testing::Values("mailto:/.//x", "tel:/.//x", "mailto:/..//x",
                                           "mailto:a/..//x", "tel:a/..//x", "mailto:/%2e//x",
                                           "mailto:/x/%2E%2E//y", "tel:/././/x"));

INSTANTIATE_TEST_SUITE_P(
    MailAddresses, RefusedUrlTest,
    ::testing::Values("mailto:x@y?attach=file:///etc/passwd", "mailto:x@y?attach=/etc/passwd",
                      "mailto:x@y?subject=a&attachment=/etc/passwd",
                      "mailto:x@y?ATTACH=/etc/passwd", "mailto:x@y?%61ttach=/etc/passwd",
                      "mailto:x@y?from=boss@example.com", "mailto:x@y?in-reply-to=%3Cid%3E",
                      "mailto:x@y?subject", "mailto:x@y?subject=a&&body=b", "mailto:x@y?body=%zz",
                      "mailto:x@y?&subject=a", "mailto:x@y?=a", "mailto:x@y?&",
                      "mailto:x@y?to%00x=1", "mailto:x@y?to=%00", "mailto:x@y?body=%FF",
                      "mailto:x@y?body=%C3", "mailto:x@y?subject%3Da=b"));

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
