#include "shell/gtk/renderer_environment.hpp"

#include <stdlib.h>
#include <unistd.h>

namespace vexo::shell::gtk {

void prepare_renderer_environment() {
  const bool nvidia_loaded =
      access("/proc/driver/nvidia/version", F_OK) == 0 || access("/sys/module/nvidia", F_OK) == 0;
  if (nvidia_loaded) {
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", /*overwrite=*/0);
  }
}

}  // namespace vexo::shell::gtk
