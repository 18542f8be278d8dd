// Environment the web view's renderer needs, set before the toolkit starts.
#pragma once

namespace vexo::shell::gtk {

// The window never composites on the GPU (its hardware acceleration policy is "never"), so
// WebKit's DMA-BUF renderer has no frame to carry, yet setting it up costs the window's process
// about 4 MiB, and with NVIDIA's proprietary driver it shows a blank window. Switches it off
// unless the user already chose a value.
void prepare_renderer_environment();

}  // namespace vexo::shell::gtk
