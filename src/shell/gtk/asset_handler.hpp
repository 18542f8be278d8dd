// Serves the page's files under the private origin: each request is answered from the asset
// table on a task and finished on the main context.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/page_files/asset_table.hpp"

namespace vexo::shell::gtk {

struct AssetHandler {
  AssetTable assets;
  std::string origin;  // "vexo://localhost", for Access-Control-Allow-Origin
};

// The context owns `handler` from then on.
void install_asset_handler(WebKitWebContext* context, const char* scheme, AssetHandler handler);

}  // namespace vexo::shell::gtk
