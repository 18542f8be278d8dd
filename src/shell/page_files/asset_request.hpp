// Answers the web view's requests under the private origin from the asset table.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/page_files/asset_table.hpp"

namespace vexo::shell {

inline constexpr std::string_view kDocumentKey = "/index.html";

struct AssetResponse {
  int status = 0;
  std::string content_type;
  // Every header to send, Content-Type included; never a Content-Security-Policy.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// "%41" becomes "A"; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// The requested path of an address: scheme and authority, query and fragment dropped, the rest
// percent-decoded. "vexo://localhost/a%20b?x=1#top" gives "/a b". An address without a scheme is
// taken as a path.
std::string request_path(std::string_view address);

// The file for the address, falling back to PATH.html, PATH/index.html and then the document.
// A missing or damaged document gives status 500, text/plain, "asset not found: PATH".
AssetResponse answer_asset_request(AssetTable table, std::string_view address,
                                   std::string_view origin);

}  // namespace vexo::shell
