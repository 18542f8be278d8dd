#include "shell/embedded_context.hpp"

#include "shell/page_files/embedded_assets.hpp"
#include "vexo/build_config.hpp"

namespace vexo::shell {

static_assert(config::kAppConfig.identity.version == build::kVersion,
              "the configured version must be the project's version");
static_assert(config::kAppConfig.identity.description == build::kDescription,
              "the configured description must be the project's description");

EmbeddedContext build_embedded_context() {
  return EmbeddedContext{.config = &config::kAppConfig, .assets = embedded_assets()};
}

}  // namespace vexo::shell
