#include "shell/page_files/asset_request.hpp"

#include <optional>

#include "app_config.hpp"
#include "shell/page_files/content_type.hpp"

namespace vexo::shell {
namespace {

static_assert(!config::kAppConfig.security.content_security_policy,
              "the page's files are answered without a Content-Security-Policy header");

int hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

struct Found {
  std::string body;
  std::string_view content_type;
};

std::string_view type_of_file(std::string_view key, std::string_view body) {
  return content_type_for_extension(key).value_or(content_type_from_bytes(body));
}

std::optional<Found> find_file(AssetTable table, const std::string& path) {
  for (const std::string& key : {path, path + ".html", path + "/index.html"}) {
    if (auto body = load_asset(table, key)) {
      const std::string_view type = type_of_file(key, *body);
      return Found{std::move(*body), type};
    }
  }
  return std::nullopt;
}

AssetResponse make_response(int status, std::string_view content_type, std::string body,
                            std::string_view origin) {
  AssetResponse response;
  response.status = status;
  response.content_type = content_type;
  response.headers = {{"Content-Type", std::string(content_type)},
                      {"Access-Control-Allow-Origin", std::string(origin)}};
  response.body = std::move(body);
  return response;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string request_path(std::string_view address) {
  std::string_view rest = address;
  if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
    rest.remove_prefix(scheme_end + 3);
    const auto path_start = rest.find_first_of("/?#");
    rest = path_start == std::string_view::npos ? std::string_view{} : rest.substr(path_start);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  return percent_decode(rest);
}

AssetResponse answer_asset_request(AssetTable table, std::string_view address,
                                   std::string_view origin) {
  std::string path = request_path(address);
  if (path.empty() || path == "/") {
    path = kDocumentKey;
  }
  if (auto found = find_file(table, path)) {
    return make_response(200, found->content_type, std::move(found->body), origin);
  }
  if (auto document = load_asset(table, kDocumentKey)) {
    // A path that names no file gets the document, typed by the requested name where its
    // extension names a type (the page decides what to make of it), else as HTML.
    const std::string_view type = content_type_for_extension(path).value_or("text/html");
    return make_response(200, type, std::move(*document), origin);
  }
  return make_response(500, "text/plain", "asset not found: " + path, origin);
}

}  // namespace vexo::shell
