#include "shell/gtk/main_window.hpp"

#include <string>

#include "app_icon.hpp"

namespace vexo::shell::gtk {
namespace {

GObjectPtr<GdkPixbuf> app_icon() {
  // The pixels are constant and outlive the pixbuf, so nothing frees them.
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      config::kAppIconRgba.data(), GDK_COLORSPACE_RGB, /*has_alpha=*/TRUE, 8, config::kAppIconSize,
      config::kAppIconSize, config::kAppIconSize * 4, nullptr, nullptr));
}

}  // namespace

GObjectPtr<GtkWindow> make_main_window(const config::WindowConfig& config, GtkWidget* content) {
  // GTK owns top-level windows; retaining keeps ours alive while we hold it.
  auto window = GObjectPtr<GtkWindow>::retain(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  const std::string title(config.title);
  gtk_window_set_title(window.get(), title.c_str());
  gtk_window_set_default_size(window.get(), config.width, config.height);
  GdkGeometry minimum{};
  minimum.min_width = config.min_width;
  minimum.min_height = config.min_height;
  gtk_window_set_geometry_hints(window.get(), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  if (config.centred) {
    gtk_window_set_position(window.get(), GTK_WIN_POS_CENTER);
  }
  gtk_window_set_resizable(window.get(), config.resizable);
  gtk_window_set_decorated(window.get(), config.decorated);
  // A resizable GTK window can always be maximised: there is no separate switch to honour.
  static_assert(
      config::kAppConfig.main_window.maximizable == config::kAppConfig.main_window.resizable,
      "GTK cannot keep a resizable window from being maximised");
  auto icon = app_icon();
  gtk_window_set_icon(window.get(), icon.get());
  gtk_container_add(GTK_CONTAINER(window.get()), content);
  return window;
}

}  // namespace vexo::shell::gtk
