#include "service/proxy_login.hpp"

#include "service/curl_library.hpp"

namespace vexo {

namespace {

// Through SSPI (Windows), Negotiate logs in with a login given to it; through GSS-API (Linux) it
// only ever uses the user's Kerberos ticket.
bool negotiate_takes_a_login() {
  const curl_version_info_data* info = libcurl().curl_version_info(CURLVERSION_NOW);
  return info != nullptr && (info->features & CURL_VERSION_SSPI) != 0;
}

}  // namespace

std::optional<std::string> https_proxy_variable() {
  // curl_getenv reads what libcurl reads (on Windows the process environment, not the C
  // runtime's copy of it).
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    if (char* value = libcurl().curl_getenv(name)) {
      std::string text(value);
      libcurl().curl_free(value);
      return text;
    }
  }
  return std::nullopt;
}

bool carries_login(std::string_view proxy) {
  const std::size_t scheme_end = proxy.find("://");
  if (scheme_end != std::string_view::npos) {
    proxy.remove_prefix(scheme_end + 3);
  }
  const std::string_view authority = proxy.substr(0, proxy.find_first_of("/?#"));
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) {
    return false;
  }
  const std::string_view user_info = authority.substr(0, at);
  return !user_info.substr(0, user_info.find(':')).empty();
}

bool allow_proxy_login(CURL* curl, std::string_view proxy) {
  const bool login = carries_login(proxy);
  unsigned long schemes = CURLAUTH_NTLM | CURLAUTH_DIGEST;
  // A login in the variable is the one to use: Negotiate is left out where it would ignore it
  // and log in as whoever holds the ticket, so that NTLM, Digest or Basic take the login instead.
  if (!login || negotiate_takes_a_login()) {
    schemes |= CURLAUTH_NEGOTIATE;
  }
  if (login) {
    schemes |= CURLAUTH_BASIC;
  }
  if (libcurl().curl_easy_setopt(curl, CURLOPT_PROXYAUTH, schemes) != CURLE_OK) {
    return false;
  }
  // libcurl answers a 407 only when it holds some login for the proxy; an empty one stands for
  // the user's own. A login in the address takes its place.
  return login || libcurl().curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, ":") == CURLE_OK;
}

}  // namespace vexo
