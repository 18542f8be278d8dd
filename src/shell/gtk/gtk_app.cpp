// The gtk backend of make_backend_app: toolkit start, web context, bridge, window.
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "shell/access/permission_gate.hpp"
#include "shell/backend.hpp"
#include "shell/gtk/asset_handler.hpp"
#include "shell/gtk/automation.hpp"
#include "shell/gtk/bridge_channel.hpp"
#include "shell/gtk/gtk_facility_host.hpp"
#include "shell/gtk/handles.hpp"
#include "shell/gtk/main_window.hpp"
#include "shell/gtk/navigation_lock.hpp"
#include "shell/gtk/page_crash.hpp"
#include "shell/gtk/renderer_environment.hpp"
#include "shell/gtk/undo_keys.hpp"
#include "shell/gtk/web_view_settings.hpp"
#include "shell/main_thread.hpp"
#include "shell/start_up_failure.hpp"
#include "vexo/build_config.hpp"

namespace vexo::shell {
namespace gtk {
namespace {

const char* application_display_name(AtkObject* /*root*/) {
  return g_get_application_name();
}

// A screen reader announces the application by the name of the accessible tree's root, and
// GTK's root answers with the program name, which must stay the identifier (window class,
// application id, desktop entry). Its class is used for that one root only, so its name query
// is pointed at the application's display name instead.
void name_accessible_root_after_application() {
  AtkObject* root = atk_get_root();
  if (GTK_IS_TOPLEVEL_ACCESSIBLE(root)) {
    ATK_OBJECT_GET_CLASS(root)->get_name = application_display_name;
  }
}

// The bridge, the navigation lock and the private scheme own what their handlers read. The
// automation handlers point at a member of this object, which is never destroyed while the
// process runs: run() keeps it until the loop has ended and then ends the process with _Exit.
class GtkDesktopApp final : public DesktopApp {
 public:
  GtkDesktopApp(const AppBuilder& builder, const EmbeddedContext& context, std::string key)
      : config_(*context.config),
        origin_(config_.security.origin),
        commands_(builder.commands),
        window_shown_(builder.window_shown),
        automation_{.identity = &config_.identity} {
    web_context_ = make_web_context(config_);
    const std::string scheme(config_.security.scheme);
    install_asset_handler(web_context_.get(), scheme.c_str(),
                          AssetHandler{.assets = context.assets, .origin = origin_});
    if constexpr (build::kAutomation) {
      allow_automation(web_context_.get(), automation_);
    }
    content_ = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    intake_ = std::make_shared<CallIntake>(std::move(key), post_to_main);
    install_bridge(content_.get(), BridgeChannel{.intake = intake_, .origin = origin_});
    if (builder.url_opener) {
      install_link_interceptor(content_.get(), origin_);
    }
  }

  int run() override {
    // The window exists before the loop dispatches anything, so that an automation session,
    // which asks for the main view as soon as it connects, always finds it.
    open_main_window();
    gtk_main();
    return 0;
  }

 private:
  void open_main_window() {
    view_ = make_web_view(config_, web_context_.get(), content_.get(), build::kAutomation);
    if (!view_) {
      fail_start_up(setup_failure_message(Failure{"the web view could not be created"}));
    }
    install_navigation_lock(view_.get(), NavigationLock{.origin = origin_});
    window_ = make_main_window(config_.main_window, GTK_WIDGET(view_.get()));
    g_signal_connect(window_.get(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    install_undo_keys(window_.get(), view_.get());
    facility_host_ = std::make_unique<GtkFacilityHost>(window_.get(), GTK_WIDGET(view_.get()));
    intake_->set_dispatch(permission_checked(
        commands_, *facility_host_,
        CallSource{.origin = origin_, .window_label = std::string(config_.main_window.label)}));
    if constexpr (build::kAutomation) {
      automation_.view = view_.get();
      close_window_with_view(view_.get(), window_.get());
    }
    const std::string document =
        std::string(config_.security.origin) + std::string(config_.main_window.document);
    recover_page_after_crashes(view_.get(), window_.get(), document, intake_);
    webkit_web_view_load_uri(view_.get(), document.c_str());
    gtk_widget_show_all(GTK_WIDGET(window_.get()));
    gtk_window_present(window_.get());
    if (window_shown_) {
      window_shown_();
    }
  }

  const config::AppConfig& config_;
  std::string origin_;
  Dispatcher commands_;
  std::function<void()> window_shown_;
  // Without commands until the window exists; the bridge refuses calls until then.
  std::shared_ptr<CallIntake> intake_;
  AutomationTarget automation_;
  GObjectPtr<WebKitWebContext> web_context_;
  GObjectPtr<WebKitUserContentManager> content_;
  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<GtkWindow> window_;
  std::unique_ptr<GtkFacilityHost> facility_host_;
};

}  // namespace
}  // namespace gtk

Outcome<std::unique_ptr<DesktopApp>> make_backend_app(const AppBuilder& builder,
                                                      const EmbeddedContext& context,
                                                      std::string bridge_key) {
  gtk::prepare_renderer_environment();
  // The desktop matches a window to its launcher by the X11 window class or the Wayland
  // application id: both are the identifier, which also names the desktop entry.
  const std::string identifier(context.config->identity.identifier);
  const std::string name(context.config->identity.product_name);
  g_set_prgname(identifier.c_str());
  g_set_application_name(name.c_str());
  // The toolkit sees no command-line arguments: they change nothing.
  if (!gtk_init_check(nullptr, nullptr)) {
    return Failure{"cannot open the display"};
  }
  gdk_set_program_class(identifier.c_str());
  gtk::name_accessible_root_after_application();
  return Outcome<std::unique_ptr<DesktopApp>>(
      std::make_unique<gtk::GtkDesktopApp>(builder, context, std::move(bridge_key)));
}

}  // namespace vexo::shell
