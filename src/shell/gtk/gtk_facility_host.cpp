#include "shell/gtk/gtk_facility_host.hpp"

#include <gio/gio.h>

#include <string_view>

#include "shell/gtk/gobject_ptr.hpp"

namespace vexo::shell::gtk {
namespace {

using GErrorPtr = BoxedPtr<GError, g_error_free>;

// A file manager that is activated on demand may take a moment to start; never longer than this.
constexpr int kFileManagerTimeoutMs = 5000;

std::string theme_of(GtkWidget* widget) {
  GtkSettings* settings = gtk_widget_get_settings(widget);
  gboolean prefer_dark = FALSE;
  char* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  const GCharsPtr name(theme_name);
  // Dark variants are named "Adwaita-dark" or selected as "Adwaita:dark".
  const std::string_view text = name ? std::string_view(name.get()) : std::string_view();
  const bool dark_theme = text.ends_with("-dark") || text.ends_with(":dark");
  return (prefer_dark || dark_theme) ? "dark" : "light";
}

// The launch context lets the desktop hand focus to the opened program.
std::optional<std::string> launch_default_for_uri(GtkWindow* window, const char* uri) {
  auto context = GObjectPtr<GdkAppLaunchContext>::adopt(
      gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(window))));
  GError* raw_error = nullptr;
  if (g_app_info_launch_default_for_uri(uri, G_APP_LAUNCH_CONTEXT(context.get()), &raw_error)) {
    return std::nullopt;
  }
  const GErrorPtr error(raw_error);
  return std::string(error ? error->message : "the address could not be opened");
}

bool show_in_file_manager(const char* uri) {
  GError* raw_error = nullptr;
  auto bus =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
  if (!bus) {
    g_clear_error(&raw_error);
    return false;
  }
  const char* uris[] = {uri, nullptr};
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr, &raw_error);
  if (reply == nullptr) {
    g_clear_error(&raw_error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

WindowSnapshot GtkFacilityHost::window_snapshot() {
  WindowSnapshot snapshot;
  GtkWidget* window_widget = GTK_WIDGET(window_);

  const char* title = gtk_window_get_title(window_);
  snapshot.title = title != nullptr ? title : "";

  // Before the first layout a widget's allocation is a 1 × 1 placeholder.
  if (content_ != nullptr && gtk_widget_get_realized(content_) &&
      gtk_widget_get_allocated_width(content_) > 1) {
    snapshot.inner_width = gtk_widget_get_allocated_width(content_);
    snapshot.inner_height = gtk_widget_get_allocated_height(content_);
  } else {
    gtk_window_get_size(window_, &snapshot.inner_width, &snapshot.inner_height);
  }

  gtk_window_get_position(window_, &snapshot.x, &snapshot.y);
  snapshot.outer_width = snapshot.inner_width;
  snapshot.outer_height = snapshot.inner_height;
  if (GdkWindow* gdk_window = gtk_widget_get_window(window_widget)) {
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk_window, &frame);
    snapshot.outer_width = frame.width;
    snapshot.outer_height = frame.height;
  }

  snapshot.scale_factor = gtk_widget_get_scale_factor(window_widget);
  snapshot.maximized = gtk_window_is_maximized(window_);
  snapshot.focused = gtk_window_is_active(window_);
  snapshot.theme = theme_of(window_widget);
  return snapshot;
}

std::optional<std::string> GtkFacilityHost::open_url(const std::string& url) {
  // The launcher reads a C string: an address cut short at a NUL would not be the one checked.
  if (url.find('\0') != std::string::npos) {
    return std::string("the address contains a NUL character");
  }
  return launch_default_for_uri(window_, url.c_str());
}

std::optional<std::string> GtkFacilityHost::reveal_item(const std::string& path) {
  if (path.find('\0') != std::string::npos) {
    return std::string("the path contains a NUL character");
  }
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    return "no such file or directory: " + path;
  }
  GError* raw_error = nullptr;
  const GCharsPtr item_uri(g_filename_to_uri(path.c_str(), nullptr, &raw_error));
  if (!item_uri) {
    const GErrorPtr error(raw_error);
    return std::string(error ? error->message : "the path cannot be shown");
  }
  if (show_in_file_manager(item_uri.get())) {
    return std::nullopt;
  }
  // Without a file manager service, open the folder that holds the item.
  const GCharsPtr folder(g_path_get_dirname(path.c_str()));
  const GCharsPtr folder_uri(g_filename_to_uri(folder.get(), nullptr, nullptr));
  if (!folder_uri) {
    return std::string("the folder of the item cannot be shown");
  }
  return launch_default_for_uri(window_, folder_uri.get());
}

}  // namespace vexo::shell::gtk
