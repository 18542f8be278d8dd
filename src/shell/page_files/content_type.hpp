// Content types of served page files.
#pragma once

#include <optional>
#include <string_view>

namespace vexo::shell {

// The type named by the extension of the path's last segment ("text/javascript" for ".js"),
// compared without regard to letter case; nothing when the extension is absent or unknown.
std::optional<std::string_view> content_type_for_extension(std::string_view path);

// The type of a file whose name says nothing, judged from its leading bytes.
std::string_view content_type_from_bytes(std::string_view body);

}  // namespace vexo::shell
