// The URL opener's scope: which addresses the page may hand to the desktop's default handler, and
// the form in which they are handed over.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vexo::shell {

// Matched against the whole address text; nothing is denied explicitly.
inline constexpr std::array<std::string_view, 4> kOpenerAllowedUrls = {"mailto:*", "tel:*",
                                                                       "http://*", "https://*"};

// Whether one of the scope's patterns matches the whole text; the first test openable_url makes.
bool url_in_opener_scope(std::string_view url);

// The address to open, or nothing when it may not be opened. Beyond the patterns an address must
// be at most kMaxUrlBytes of UTF-8 without control characters, white space or bidirectional
// controls; it must parse strictly as a URI (RFC 3986, ports up to 65535); any host is a DNS name
// or an IP address, and http and https need one and take no user info; without a host the path
// may not start with "//"; mailto takes only the header fields to, cc, bcc, subject and body.
// What comes back is the parsed address written out again, never the text as given: hosts
// decoded (international ones in ASCII form), other non-ASCII characters percent-encoded, every
// other escape as written, dot segments resolved.
std::optional<std::string> openable_url(std::string_view url);

// "Not allowed to open url ADDRESS", the address cut as echoed() cuts it.
std::string url_refused_message(std::string_view url);

}  // namespace vexo::shell
