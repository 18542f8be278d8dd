#include "shell/access/url_scope.hpp"

// Boost.URL 1.81 asserts on some text it then reads correctly or refuses ("mailto:?",
// "mailto:["; later releases fixed it). Page input must not abort the program in any build type,
// so its assertions are off here as they are in every preset's build.
#define BOOST_DISABLE_ASSERTS
// Boost.URL header-only: its definitions are compiled here, in the one file that uses it, so that
// no Boost library is needed at run time on any system, and sanitizer builds instrument it too.
// Its sources come without their stream output (cmake/BoostUrlWithoutStreams.cmake).
#include <boost-url-without-streams/src.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "commands/echoed_text.hpp"
#include "platform/host_name.hpp"
#include "shell/access/glob.hpp"
#include "shell/bridge/limits.hpp"

namespace vexo::shell {
namespace {

namespace urls = boost::urls;

urls::string_view as_boost(std::string_view text) {
  return {text.data(), text.size()};
}

// --- Characters ----------------------------------------------------------------------------------

// The code point that starts at `at`, moving `at` past it; nothing where the bytes are not UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
  const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t smallest = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    smallest = 0x80;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    smallest = 0x800;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    smallest = 0x10000;
    value = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0u) != 0x80u) {
      return std::nullopt;
    }
    value = (value << 6) | (next & 0x3Fu);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  at += length;
  return value;
}

// C0, DEL and C1.
bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Unicode's White_Space, less the controls among it (is_control has those).
bool is_white_space(char32_t c) {
  return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069: they reorder what the user reads.
bool is_bidi_control(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Valid UTF-8 without a character that hides or disguises part of the address.
bool has_plain_characters(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto c = next_code_point(text, at);
    if (!c || is_control(*c) || is_white_space(*c) || is_bidi_control(*c)) {
      return false;
    }
  }
  return true;
}

// Decoded text that a mail program or a name lookup can take: UTF-8 without NUL.
bool is_text(std::string_view decoded) {
  for (std::size_t at = 0; at < decoded.size();) {
    const auto c = next_code_point(decoded, at);
    if (!c || *c == 0) {
      return false;
    }
  }
  return true;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// URI syntax is ASCII: other characters travel as the percent escapes of their UTF-8 bytes, which
// is also how a browser sends them.
std::string with_non_ascii_escaped(std::string_view text) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kHexDigits[byte >> 4];
      escaped += kHexDigits[byte & 0x0Fu];
    }
  }
  return escaped;
}

// --- Parts ---------------------------------------------------------------------------------------

// A URI cut into its parts the way RFC 3986 (appendix B) cuts it: the authority runs from "//" to
// the next "/", "?" or "#". Boost.URL 1.81 ends it early after what reads as an IPv4 address, a
// port or user info ("https://10.0.0.1.nip.io/" has the host 10.0.0.1 there), so only its verdict
// on the syntax is taken, never its cut.
struct UriParts {
  std::string_view scheme;
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

UriParts uri_parts_of(std::string_view uri) {
  UriParts parts;
  const std::size_t colon = uri.find(':');
  parts.scheme = uri.substr(0, colon);
  uri.remove_prefix(colon + 1);
  if (const std::size_t hash = uri.find('#'); hash != std::string_view::npos) {
    parts.fragment = uri.substr(hash + 1);
    uri = uri.substr(0, hash);
  }
  if (const std::size_t question = uri.find('?'); question != std::string_view::npos) {
    parts.query = uri.substr(question + 1);
    uri = uri.substr(0, question);
  }
  if (uri.starts_with("//")) {
    const std::size_t end = std::min(uri.find('/', 2), uri.size());
    parts.authority = uri.substr(2, end - 2);
    uri.remove_prefix(end);
  }
  parts.path = uri;
  return parts;
}

struct AuthorityParts {
  std::optional<std::string_view> user_info;
  std::string_view host;  // an IP literal with its brackets
  std::optional<std::string_view> port;
};

// User info runs to the first "@" (it may hold none), a host to its port's ":" (an IP literal's
// colons are inside its brackets); nothing when text follows an IP literal's "]".
std::optional<AuthorityParts> authority_parts_of(std::string_view authority) {
  AuthorityParts parts;
  if (const std::size_t at = authority.find('@'); at != std::string_view::npos) {
    parts.user_info = authority.substr(0, at);
    authority.remove_prefix(at + 1);
  }
  const std::size_t host_end = authority.starts_with('[')
                                   ? std::min(authority.find(']'), authority.size() - 1) + 1
                                   : std::min(authority.find(':'), authority.size());
  parts.host = authority.substr(0, host_end);
  authority.remove_prefix(host_end);
  if (authority.starts_with(':')) {
    parts.port = authority.substr(1);
  } else if (!authority.empty()) {
    return std::nullopt;
  }
  return parts;
}

// --- Host and port -------------------------------------------------------------------------------

bool is_reg_name(std::string_view host) {
  return urls::grammar::parse(
             as_boost(host), urls::pct_encoded_rule(urls::unreserved_chars + urls::sub_delim_chars))
      .has_value();
}

bool is_user_info(std::string_view user_info) {
  return urls::grammar::parse(
             as_boost(user_info),
             urls::pct_encoded_rule(urls::unreserved_chars + urls::sub_delim_chars + ':'))
      .has_value();
}

// Letters, digits, "-", "." and "_": what a browser reads as this parser does.
bool is_dns_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
  });
}

// A registered name decoded, an international one in its ASCII form ("xn--…"; an ASCII name keeps
// its letter case). An IP address written with escapes is no name: nothing honest writes one so.
std::optional<std::string> dns_name(std::string_view reg_name) {
  const auto encoded = urls::make_pct_string_view(as_boost(reg_name));
  if (!encoded) {
    return std::nullopt;
  }
  std::string name = encoded->decode();
  if (reg_name.find('%') != std::string_view::npos && urls::parse_ipv4_address(name)) {
    return std::nullopt;
  }
  if (!is_ascii(name)) {
    if (!is_text(name)) {
      return std::nullopt;
    }
    auto ascii = platform::host_to_ascii(name);
    if (!ascii) {
      return std::nullopt;
    }
    name = std::move(*ascii);
  }
  if (!is_dns_name(name)) {
    return std::nullopt;
  }
  return name;
}

// The host as written out: a DNS name or an IP address; nothing for anything a browser might read
// differently from this parser, an IPvFuture literal or a zone ID (which names an interface of
// this machine) among them.
std::optional<std::string> plain_host(std::string_view host) {
  if (host.starts_with('[')) {
    if (!host.ends_with(']') ||
        !urls::parse_ipv6_address(as_boost(host.substr(1, host.size() - 2)))) {
      return std::nullopt;
    }
    return std::string(host);
  }
  if (!is_reg_name(host)) {
    return std::nullopt;
  }
  if (urls::parse_ipv4_address(as_boost(host))) {
    return std::string(host);
  }
  return dns_name(host);
}

// ":PORT" with the port as a plain number, or nothing at all for an empty port ("host:/", the
// scheme's own); nothing but digits, at most 65535. Boost.URL alone would let ":99999" through.
std::optional<std::string> port_suffix(std::optional<std::string_view> port) {
  if (!port || port->empty()) {
    return std::string();
  }
  std::uint32_t number = 0;
  for (const char c : *port) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
    if (number > 65535) {
      return std::nullopt;
    }
  }
  return ":" + std::to_string(number);
}

bool is_web_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https";
}

// "//", user info, host and port as written out. http and https need a host and take no user
// info, not even an empty one: it makes another host look like the one named.
std::optional<std::string> written_authority(std::string_view authority_text, bool web) {
  const auto authority = authority_parts_of(authority_text);
  if (!authority) {
    return std::nullopt;
  }
  std::string written = "//";
  if (authority->user_info) {
    if (web || !is_user_info(*authority->user_info)) {
      return std::nullopt;
    }
    written += *authority->user_info;
    written += '@';
  }
  if (!authority->host.empty()) {
    const auto host = plain_host(authority->host);
    if (!host) {
      return std::nullopt;
    }
    written += *host;
  } else if (web) {
    return std::nullopt;
  }
  const auto port = port_suffix(authority->port);
  if (!port) {
    return std::nullopt;
  }
  written += *port;
  return written;
}

// --- Path ----------------------------------------------------------------------------------------

// 1 for ".", 2 for "..", either dot possibly written "%2E" or "%2e" (which means the same, and
// which browsers resolve as well); 0 for any other segment.
std::size_t dots_of_segment(std::string_view segment) {
  std::size_t dots = 0;
  while (!segment.empty()) {
    if (segment.front() == '.') {
      segment.remove_prefix(1);
    } else if (segment.size() >= 3 && segment[0] == '%' && segment[1] == '2' &&
               (segment[2] == 'e' || segment[2] == 'E')) {
      segment.remove_prefix(3);
    } else {
      return 0;
    }
    if (++dots > 2) {
      return 0;
    }
  }
  return dots;
}

// The path with its escaped dot segments written as plain dots, ready for
// without_dot_segments(); every other escape stays as written.
std::string with_plain_dot_segments(std::string_view path) {
  std::string plain;
  plain.reserve(path.size());
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    const std::size_t dots = dots_of_segment(segment);
    plain += dots == 0 ? segment : std::string_view("..").substr(0, dots);
    if (end == path.size()) {
      return plain;
    }
    plain += '/';
    start = end + 1;
  }
}

// Drops the last segment of `output` and the "/" before it, if any.
void drop_last_segment(std::string& output) {
  const std::size_t slash = output.rfind('/');
  output.erase(slash == std::string::npos ? 0 : slash);
}

// RFC 3986, section 5.2.4, on the text as written: escapes are not decoded, so "a%2Fb" stays one
// segment (a normalizer that decodes would make it two).
std::string without_dot_segments(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../")) {
      input.remove_prefix(3);
      drop_last_segment(output);
    } else if (input == "/..") {
      input = "/";
      drop_last_segment(output);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      const std::size_t end = std::min(input.find('/', 1), input.size());
      output += input.substr(0, end);
      input.remove_prefix(end);
    }
  }
  return output;
}

// The path as written out, dot segments resolved. Without an authority it may not start with "//":
// it would be read back as one.
std::optional<std::string> written_path(const UriParts& uri) {
  std::string resolved = without_dot_segments(with_plain_dot_segments(uri.path));
  if (!uri.authority && resolved.starts_with("//")) {
    return std::nullopt;
  }
  return resolved;
}

// --- Query ---------------------------------------------------------------------------------------

// The percent-decoded text of one query field's name or value, if it is text at all.
std::optional<std::string> decoded_field_part(std::string_view encoded) {
  const auto checked = urls::make_pct_string_view(as_boost(encoded));
  if (!checked) {
    return std::nullopt;
  }
  std::string decoded = checked->decode();
  if (!is_text(decoded)) {
    return std::nullopt;
  }
  return decoded;
}

bool is_usual_mail_field(std::string_view name) {
  constexpr std::string_view kUsual[] = {"to", "cc", "bcc", "subject", "body"};
  return std::any_of(std::begin(kUsual), std::end(kUsual), [name](std::string_view usual) {
    return name.size() == usual.size() &&
           std::equal(name.begin(), name.end(), usual.begin(), [](char a, char b) {
             return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
  });
}

// NAME=VALUE fields separated by "&" (one "&" may end the query), every name one of the usual
// header fields, compared without regard to case after percent-decoding. Other fields (attach
// above all) let a mail program pick up local files or set headers.
bool is_mail_query_openable(std::string_view query) {
  for (std::size_t start = 0; start < query.size();) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string_view field = query.substr(start, end - start);
    const std::size_t equals = field.find('=');
    if (equals == std::string_view::npos) {
      return false;
    }
    const auto name = decoded_field_part(field.substr(0, equals));
    if (!name || !decoded_field_part(field.substr(equals + 1)) || !is_usual_mail_field(*name)) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

// --- The whole address ---------------------------------------------------------------------------

std::optional<std::string> written_out(const UriParts& uri) {
  const bool web = is_web_scheme(uri.scheme);
  std::string written(uri.scheme);
  written += ':';
  if (uri.authority) {
    const auto authority = written_authority(*uri.authority, web);
    if (!authority) {
      return std::nullopt;
    }
    written += *authority;
  } else if (web) {
    return std::nullopt;
  }
  const auto path = written_path(uri);
  if (!path) {
    return std::nullopt;
  }
  written += *path;
  if (uri.query) {
    if (uri.scheme == "mailto" && !is_mail_query_openable(*uri.query)) {
      return std::nullopt;
    }
    written += '?';
    written += *uri.query;
  }
  if (uri.fragment) {
    written += '#';
    written += *uri.fragment;
  }
  return written;
}

}  // namespace

bool url_in_opener_scope(std::string_view url) {
  return std::any_of(kOpenerAllowedUrls.begin(), kOpenerAllowedUrls.end(),
                     [url](std::string_view pattern) { return glob_matches(pattern, url); });
}

std::optional<std::string> openable_url(std::string_view url) {
  if (url.size() > kMaxUrlBytes || !has_plain_characters(url) || !url_in_opener_scope(url)) {
    return std::nullopt;
  }
  // Percent escapes are kept as written: decoding them could change what the address means.
  const std::string escaped = with_non_ascii_escaped(url);
  // Boost.URL judges the syntax: every character allowed where it stands, every escape whole.
  if (!urls::parse_uri(as_boost(escaped))) {
    return std::nullopt;
  }
  auto written = written_out(uri_parts_of(escaped));
  if (!written || !url_in_opener_scope(*written)) {
    return std::nullopt;
  }
  return written;
}

std::string url_refused_message(std::string_view url) {
  return "Not allowed to open url " + echoed(url);
}

}  // namespace vexo::shell
