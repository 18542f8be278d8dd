// WebDriver support of automation-enabled test builds: the driver's session drives the main view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_config.hpp"

namespace vexo::shell::gtk {

struct AutomationTarget {
  const config::Identity* identity = nullptr;
  WebKitWebView* view = nullptr;  // set once the main view exists
};

// Lets a WebDriver session attach to `context`; `target` must outlive it.
void allow_automation(WebKitWebContext* context, AutomationTarget& target);

// Closing the session closes the view, which must close the window and so end the process.
void close_window_with_view(WebKitWebView* view, GtkWindow* window);

}  // namespace vexo::shell::gtk
