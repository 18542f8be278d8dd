// Everything the shell needs that is fixed at build time: configuration and page files.
#pragma once

#include "app_config.hpp"
#include "shell/page_files/asset_table.hpp"

namespace vexo::shell {

struct EmbeddedContext {
  const config::AppConfig* config = nullptr;
  AssetTable assets;
};

EmbeddedContext build_embedded_context();

}  // namespace vexo::shell
