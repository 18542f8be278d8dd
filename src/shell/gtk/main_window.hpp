// The one top-level window: configured size, minimum size, centring, title, icon.
#pragma once

#include <gtk/gtk.h>

#include "app_config.hpp"
#include "shell/gtk/handles.hpp"

namespace vexo::shell::gtk {

// A window holding `content`, not yet shown.
GObjectPtr<GtkWindow> make_main_window(const config::WindowConfig& config, GtkWidget* content);

}  // namespace vexo::shell::gtk
