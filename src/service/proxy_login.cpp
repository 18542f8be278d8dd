#include "service/proxy_login.hpp"

namespace vexo {

std::optional<std::string> https_proxy_variable() {
  // curl_getenv reads what libcurl reads (on Windows the process environment, not the C
  // runtime's copy of it).
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    if (char* value = curl_getenv(name)) {
      std::string text(value);
      curl_free(value);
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
  unsigned long schemes = CURLAUTH_NEGOTIATE | CURLAUTH_NTLM | CURLAUTH_DIGEST;
  if (login) {
    schemes |= CURLAUTH_BASIC;
  }
  if (curl_easy_setopt(curl, CURLOPT_PROXYAUTH, schemes) != CURLE_OK) {
    return false;
  }
  // libcurl answers a 407 only when it holds some login for the proxy; an empty one stands for
  // the user's own. A login in the address takes its place.
  return login || curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, ":") == CURLE_OK;
}

}  // namespace vexo
