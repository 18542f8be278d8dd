#include "service/redirections.hpp"

#include <memory>
#include <string>

#include "platform/owned.hpp"
#include "service/curl_library.hpp"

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

namespace {

using UrlHandle = Owned<CURLU, release_url>;

}  // namespace

std::optional<std::string> redirection_target(std::string_view from, std::string_view location) {
  if (curl_library() == nullptr) {
    return std::nullopt;
  }
  UrlHandle url(libcurl().curl_url());
  const std::string base(from);
  const std::string target(location);
  // The flags libcurl uses for a redirection it only reports (CURLINFO_REDIRECT_URL).
  if (!url ||
      libcurl().curl_url_set(url.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
          CURLUE_OK ||
      libcurl().curl_url_set(url.get(), CURLUPART_URL, target.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
          CURLUE_OK) {
    return std::nullopt;
  }
  for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
    if (libcurl().curl_url_set(url.get(), part, nullptr, 0) != CURLUE_OK) {
      return std::nullopt;
    }
  }
  char* text = nullptr;
  if (libcurl().curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) {
    return std::nullopt;
  }
  std::string out(text);
  libcurl().curl_free(text);
  return out;
}

bool is_https_address(std::string_view url) {
  if (curl_library() == nullptr) {
    return false;
  }
  UrlHandle parsed(libcurl().curl_url());
  const std::string text(url);
  if (!parsed || libcurl().curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(),
                                        CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return false;
  }
  char* scheme = nullptr;
  if (libcurl().curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    return false;
  }
  // The parser writes the scheme in lower case.
  const bool https = std::string_view(scheme) == "https";
  libcurl().curl_free(scheme);
  return https;
}

}  // namespace vexo
