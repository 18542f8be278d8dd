// The page build's files, compressed into the program by tools/embed-assets.
#pragma once

#include <string_view>

#include "shell/page_files/asset_table.hpp"

namespace vexo::shell {

AssetTable embedded_assets();

// The page script's SHA-256 as a content-policy source ("'sha256-BASE64'"). Recorded for a
// content policy; none is configured, so nothing sends it.
std::string_view embedded_script_hash();

}  // namespace vexo::shell
