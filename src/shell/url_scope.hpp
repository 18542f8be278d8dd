// The URL opener's scope: which addresses the page may hand to the desktop's default handler.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vexo::shell {

// Matched against the whole address text; nothing is denied explicitly.
inline constexpr std::array<std::string_view, 4> kOpenerAllowedUrls = {"mailto:*", "tel:*",
                                                                       "http://*", "https://*"};

bool url_in_opener_scope(std::string_view url);

// "Not allowed to open url ADDRESS".
std::string url_refused_message(std::string_view url);

}  // namespace vexo::shell
