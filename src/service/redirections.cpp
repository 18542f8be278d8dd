#include "service/redirections.hpp"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace vexo {

bool is_followed_redirection(long status, bool has_location) {
  const bool redirection =
      status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  return redirection && has_location;
}

HttpMethod method_after_redirection(HttpMethod method, long status) {
  const bool becomes_get = status == 301 || status == 302 || status == 303;
  return becomes_get ? HttpMethod::kGet : method;
}

bool is_https_address(std::string_view url) {
  using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;
  UrlHandle parsed(curl_url(), &curl_url_cleanup);
  const std::string text(url);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(),
                              CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return false;
  }
  char* scheme = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    return false;
  }
  // The parser writes the scheme in lower case.
  const bool https = std::string_view(scheme) == "https";
  curl_free(scheme);
  return https;
}

}  // namespace vexo
