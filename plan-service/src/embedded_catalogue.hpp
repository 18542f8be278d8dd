#pragma once
#include <string_view>

namespace vexo::plan {
// The text of data/catalogue.json, compiled into the executable.
std::string_view EmbeddedCatalogueJson();
}  // namespace vexo::plan
