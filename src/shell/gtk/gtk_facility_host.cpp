#include "shell/gtk/gtk_facility_host.hpp"

#include <gio/gio.h>

#include <memory>
#include <string_view>
#include <utility>

#include "shell/gtk/handles.hpp"

namespace vexo::shell::gtk {
namespace {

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
GObjectPtr<GAppLaunchContext> launch_context(GtkWindow* window) {
  return GObjectPtr<GAppLaunchContext>::adopt(G_APP_LAUNCH_CONTEXT(
      gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(window)))));
}

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<HostCompletion> done(static_cast<HostCompletion*>(data));
  GError* raw_error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &raw_error)) {
    (*done)(Done{});
    return;
  }
  const GErrorPtr error(raw_error);
  (*done)(Failure{error ? error->message : "the address could not be opened"});
}

// GIO calls on_launched exactly once, on the main loop, which then owns the completion.
void launch_default_for_uri(const GObjectPtr<GAppLaunchContext>& context, const char* uri,
                            HostCompletion done) {
  g_app_info_launch_default_for_uri_async(uri, context.get(), nullptr, on_launched,
                                          new HostCompletion(std::move(done)));
}

// One reveal on its way: first the file manager service on the session bus, else the folder
// that holds the item with its default handler.
struct Reveal {
  std::string item_uri;
  std::string folder_uri;  // empty when the folder has no URI
  GObjectPtr<GAppLaunchContext> context;
  HostCompletion done;
};

void open_folder_instead(std::unique_ptr<Reveal> reveal) {
  if (reveal->folder_uri.empty()) {
    reveal->done(Failure{"the folder of the item cannot be shown"});
    return;
  }
  launch_default_for_uri(reveal->context, reveal->folder_uri.c_str(), std::move(reveal->done));
}

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  GError* raw_error = nullptr;
  const Owned<GVariant, g_variant_unref> reply(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw_error));
  const GErrorPtr error(raw_error);
  if (!reply) {
    open_folder_instead(std::move(reveal));
    return;
  }
  reveal->done(Done{});
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  GError* raw_error = nullptr;
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, &raw_error));
  const GErrorPtr error(raw_error);
  if (!bus) {
    open_folder_instead(std::move(reveal));
    return;
  }
  const char* uris[] = {reveal->item_uri.c_str(), nullptr};
  GVariant* parameters = g_variant_new("(^ass)", uris, "");
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", parameters, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs, nullptr, on_shown,
                         reveal.release());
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

void GtkFacilityHost::open_url(const std::string& url, HostCompletion done) {
  launch_default_for_uri(launch_context(window_), url.c_str(), std::move(done));
}

void GtkFacilityHost::reveal_item(const std::string& path, HostCompletion done) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    done(Failure{"no such file or directory: " + path});
    return;
  }
  GError* raw_error = nullptr;
  const GCharsPtr item_uri(g_filename_to_uri(path.c_str(), nullptr, &raw_error));
  if (!item_uri) {
    const GErrorPtr error(raw_error);
    done(Failure{error ? error->message : "the path cannot be shown"});
    return;
  }
  const GCharsPtr folder(g_path_get_dirname(path.c_str()));
  const GCharsPtr folder_uri(g_filename_to_uri(folder.get(), nullptr, nullptr));
  auto* reveal = new Reveal{.item_uri = item_uri.get(),
                            .folder_uri = folder_uri ? folder_uri.get() : "",
                            .context = launch_context(window_),
                            .done = std::move(done)};
  // A file manager that is activated on demand may take a moment to start; the window stays
  // responsive meanwhile.
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, reveal);
}

}  // namespace vexo::shell::gtk
