// Which answers are redirections the exchange follows, and how the request changes on the way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "service/https_exchange.hpp"

namespace vexo {

inline constexpr int kMaxRedirections = 10;

// 301, 302, 303, 307 and 308 with a non-empty Location are followed; any other answer, a 300 or
// a 304 included, is final.
bool is_followed_redirection(long status, bool has_location);

// A 301, 302 or 303 turns a POST into a GET without body (and without its content-type); a 307
// or 308 repeats it unchanged. A GET stays a GET.
HttpMethod method_after_redirection(HttpMethod method, long status);

// The absolute address a Location value points to from `from`, relative values resolved as a
// browser would. User info in it (user, password, login options) is dropped: credentials a
// redirection hands out are never sent. Nothing when the value is no address at all (the
// redirection is then the final answer, as libcurl would have it).
std::optional<std::string> redirection_target(std::string_view from, std::string_view location);

// Only https targets are followed: a plain http hop would repeat the request unencrypted and
// with nobody's certificate checked.
bool is_https_address(std::string_view url);

}  // namespace vexo
