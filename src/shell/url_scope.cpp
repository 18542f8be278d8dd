#include "shell/url_scope.hpp"

#include <algorithm>

#include "shell/glob.hpp"

namespace vexo::shell {

bool url_in_opener_scope(std::string_view url) {
  return std::any_of(kOpenerAllowedUrls.begin(), kOpenerAllowedUrls.end(),
                     [url](std::string_view pattern) { return glob_matches(pattern, url); });
}

std::string url_refused_message(std::string_view url) {
  return "Not allowed to open url " + std::string(url);
}

}  // namespace vexo::shell
