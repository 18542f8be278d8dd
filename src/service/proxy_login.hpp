// The login to a proxy that asks who the user is (a 407 answer): which schemes libcurl may
// answer it with, and whose credentials it uses.
#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// The proxy variable libcurl takes for an https address, in libcurl's own order: https_proxy,
// HTTPS_PROXY, all_proxy, ALL_PROXY; the first one set counts. None when no variable is set.
std::optional<std::string> https_proxy_variable();

// Whether a proxy address carries a user name in its user info ("http://user:password@host").
bool carries_login(std::string_view proxy);

// Lets libcurl answer the proxy's request for a login with the safest scheme the proxy offers:
// NTLM and Digest always; Basic only with a login in the address, since without one there is no
// password to send; Negotiate without a login, with the user's own logon (SSPI on Windows, the
// Kerberos ticket cache through GSS-API on Linux), and with one only through SSPI, as GSS-API
// cannot take a password. A login is taken from the address (percent-decoded) by libcurl, and
// only ever goes to the proxy. False when libcurl refuses an option.
bool allow_proxy_login(CURL* curl, std::string_view proxy);

}  // namespace vexo
