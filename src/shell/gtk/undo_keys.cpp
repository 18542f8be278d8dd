#include "shell/gtk/undo_keys.hpp"

namespace vexo::shell::gtk {
namespace {

const char* editing_command_for(const GdkEventKey& key) {
  const auto modifiers =
      static_cast<GdkModifierType>(key.state & gtk_accelerator_get_default_mod_mask());
  // The key as on the layout's first level, so that Shift+Z reads as z.
  const guint symbol = gdk_keyval_to_lower(key.keyval);
  if (modifiers == GDK_CONTROL_MASK && symbol == GDK_KEY_z) {
    return WEBKIT_EDITING_COMMAND_UNDO;
  }
  if ((modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && symbol == GDK_KEY_z) ||
      (modifiers == GDK_CONTROL_MASK && symbol == GDK_KEY_y)) {
    return WEBKIT_EDITING_COMMAND_REDO;
  }
  return nullptr;
}

// After the window's own handling: the web view has passed the key on, unhandled by the page.
gboolean on_key_left_by_page(GtkWidget*, GdkEventKey* key, gpointer data) {
  const char* command = editing_command_for(*key);
  if (command == nullptr) {
    return FALSE;
  }
  webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(data), command);
  return TRUE;
}

}  // namespace

void install_undo_keys(GtkWindow* window, WebKitWebView* view) {
  g_signal_connect_after(window, "key-press-event", G_CALLBACK(on_key_left_by_page), view);
}

}  // namespace vexo::shell::gtk
