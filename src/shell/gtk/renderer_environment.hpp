// Environment the web view's renderer needs on this machine, set before the toolkit starts.
#pragma once

namespace vexo::shell::gtk {

// With the NVIDIA proprietary driver loaded, WebKit's DMA-BUF renderer shows a blank window;
// switch it off unless the user already chose a value.
void prepare_renderer_environment();

}  // namespace vexo::shell::gtk
