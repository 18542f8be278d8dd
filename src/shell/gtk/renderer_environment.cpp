#include "shell/gtk/renderer_environment.hpp"

#include <stdlib.h>

namespace vexo::shell::gtk {

void prepare_renderer_environment() {
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", /*overwrite=*/0);
}

}  // namespace vexo::shell::gtk
