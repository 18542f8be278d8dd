#include "shell/page_files/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace vexo::shell {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kByExtension{{
    {"html", "text/html"},        {"htm", "text/html"},         {"js", "text/javascript"},
    {"mjs", "text/javascript"},   {"css", "text/css"},          {"svg", "image/svg+xml"},
    {"json", "application/json"}, {"map", "application/json"},  {"png", "image/png"},
    {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
    {"webp", "image/webp"},       {"ico", "image/x-icon"},      {"woff", "font/woff"},
    {"woff2", "font/woff2"},      {"wasm", "application/wasm"}, {"txt", "text/plain"},
    {"pdf", "application/pdf"},
}};

bool starts_with_ignoring_space(std::string_view body, std::string_view prefix) {
  const auto first = body.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && body.substr(first).starts_with(prefix);
}

}  // namespace

std::optional<std::string_view> content_type_for_extension(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return std::nullopt;
  }
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [ext, type] : kByExtension) {
    if (ext == extension) {
      return type;
    }
  }
  return std::nullopt;
}

std::string_view content_type_from_bytes(std::string_view body) {
  if (body.starts_with("\x89PNG\r\n\x1a\n")) {
    return "image/png";
  }
  if (body.starts_with("%PDF-")) {
    return "application/pdf";
  }
  if (body.starts_with("GIF8")) {
    return "image/gif";
  }
  if (body.starts_with("\xff\xd8\xff")) {
    return "image/jpeg";
  }
  if (starts_with_ignoring_space(body, "<svg") || starts_with_ignoring_space(body, "<?xml")) {
    return "image/svg+xml";
  }
  if (starts_with_ignoring_space(body, "<!DOCTYPE") ||
      starts_with_ignoring_space(body, "<!doctype") || starts_with_ignoring_space(body, "<html")) {
    return "text/html";
  }
  if (starts_with_ignoring_space(body, "{") || starts_with_ignoring_space(body, "[")) {
    return "application/json";
  }
  return "application/octet-stream";
}

}  // namespace vexo::shell
