#include "shell/gtk/automation.hpp"

#include <string>

#include "shell/gtk/handles.hpp"

namespace vexo::shell::gtk {
namespace {

using ApplicationInfoPtr = Owned<WebKitApplicationInfo, webkit_application_info_unref>;

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<AutomationTarget*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto& target = *static_cast<AutomationTarget*>(data);
  const ApplicationInfoPtr info(webkit_application_info_new());
  const std::string name(target.identity->product_name);
  webkit_application_info_set_name(info.get(), name.c_str());
  webkit_application_info_set_version(info.get(), target.identity->version_major,
                                      target.identity->version_minor,
                                      target.identity->version_patch);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

void on_view_close(WebKitWebView*, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace

void allow_automation(WebKitWebContext* context, AutomationTarget& target) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &target);
}

void close_window_with_view(WebKitWebView* view, GtkWindow* window) {
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
}

}  // namespace vexo::shell::gtk
