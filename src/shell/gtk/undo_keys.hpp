// Undo and redo by keyboard in the page's fields. WebKitGTK binds cut, copy, paste and select
// all itself but leaves undo and redo to the application, so without this Ctrl+Z does nothing.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vexo::shell::gtk {

// Ctrl+Z undoes the last edit in `view`, Ctrl+Shift+Z and Ctrl+Y redo it. Only keys that the
// page left alone arrive here: WebKit hands the window a key again only once the page has not
// cancelled it. `view` lives as long as `window`.
void install_undo_keys(GtkWindow* window, WebKitWebView* view);

}  // namespace vexo::shell::gtk
