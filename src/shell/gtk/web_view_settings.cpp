#include "shell/gtk/web_view_settings.hpp"

#include <string>

namespace vexo::shell::gtk {
namespace {

gboolean suppress_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                               gpointer) {
  return TRUE;
}

}  // namespace

GObjectPtr<WebKitWebContext> make_web_context(const config::AppConfig& config) {
  const std::string identifier(config.identity.identifier);
  const GCharsPtr data_dir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  const GCharsPtr cache_dir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  GObjectPtr<WebKitWebsiteDataManager> data_manager;
  if (config.web_view.persistent_profile) {
    data_manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  } else {
    data_manager =
        GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
  }
  auto context = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  // One local page that never navigates: the smallest memory and disk caches WebKit has.
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

GObjectPtr<WebKitWebView> make_web_view(const config::AppConfig& config, WebKitWebContext* context,
                                        WebKitUserContentManager* content,
                                        bool controlled_by_automation) {
  // bench/bare_window.c repeats these settings; keep the two in step.
  // Only scripts are switched on explicitly; zoom, status text and extensions stay at WebKit's
  // defaults, which have none of them.
  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), config.web_view.scripts);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  // One form page needs no GPU compositing; without it the web process holds about a third less
  // memory and the page looks the same.
  webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // There is no page to go back to, so nothing is kept for going back.
  webkit_settings_set_enable_page_cache(settings.get(), FALSE);

  auto view = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
      settings.get(), "is-controlled-by-automation", controlled_by_automation, nullptr)));
  if (view && !config.web_view.context_menu) {
    g_signal_connect(view.get(), "context-menu", G_CALLBACK(suppress_context_menu), nullptr);
  }
  return view;
}

}  // namespace vexo::shell::gtk
