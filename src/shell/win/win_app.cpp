// The Windows backend of make_backend_app, as one sequence: the window, then the web view's set-up
// in its steps (environment, controller, settings, scripts, first navigation), with the one retry
// of a failed web view and the recovery from a browser process that ended as steps of their own.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "shell/access/permission_gate.hpp"
#include "shell/backend.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_recovery.hpp"
#include "shell/win/com/wide_text.hpp"
#include "shell/win/crash_recovery.hpp"
#include "shell/win/installed_runtime.hpp"
#include "shell/win/main_thread_queue.hpp"
#include "shell/win/page_lost_notice.hpp"
#include "shell/win/process_set_up.hpp"
#include "shell/win/setup_failure.hpp"
#include "shell/win/web_view/bridge_channel.hpp"
#include "shell/win/web_view/hosted_controller.hpp"
#include "shell/win/web_view/page_guards.hpp"
#include "shell/win/web_view/private_origin.hpp"
#include "shell/win/web_view/set_up_generation.hpp"
#include "shell/win/web_view/set_up_handler.hpp"
#include "shell/win/win_facility_host.hpp"
#include "shell/win/window/main_window.hpp"

namespace vexo::shell {
namespace win {
namespace {

// Every handler installed here points into this object. It is never destroyed while the process
// runs: run() keeps it until the loop has ended and start-up then ends the process with _Exit, so
// no handler can outlive it. Each handler also holds its set-up's ticket and returns at once when
// that set-up is over.
class WinDesktopApp final : public DesktopApp, private MainWindowEvents {
 public:
  WinDesktopApp(const AppBuilder& builder, const EmbeddedContext& context, std::string key)
      : config_(*context.config),
        assets_(context.assets),
        http_origin_(http_form_of_origin(config_.security)),
        commands_(builder.commands),
        link_interceptor_(builder.url_opener),
        bridge_(std::move(key), http_origin_) {}

  // Whether completions can reach the main thread at all.
  bool main_thread_ready() const { return static_cast<bool>(main_thread_window_); }

  int run() override {
    window_ = MainWindow::create(config_.main_window, *this);
    if (!window_) {
      fail_setup({.error = {"the main window could not be created (error " +
                            std::to_string(GetLastError()) + ")"}});
    }
    find_runtime();
    request_environment(generations_.begin());
    window_->show();
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
  }

 private:
  // Fails start-up at once when the runtime or its loader is missing: the window is never shown.
  void find_runtime() {
    auto found = find_installed_runtime(config_.identity.identifier);
    if (auto* error = std::get_if<SetupFailure>(&found)) {
      fail_setup(*error);
    }
    runtime_.emplace(std::move(std::get<InstalledRuntime>(found)));
  }

  // Step 1, the environment: whatever an earlier set-up left is let go of first.
  void request_environment(SetUpTicket set_up) {
    let_go_of_web_view();
    const auto done = set_up_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        set_up, [this, set_up](HRESULT result, ICoreWebView2Environment* environment) {
          if (!window_closed_) {
            environment_created(set_up, result, environment);
          }
        });
    const HRESULT result = runtime_->loader.create_environment(runtime_->environment, done.get());
    if (FAILED(result)) {
      web_view_failed(webview_error(result, "the web view's environment"));
    }
  }

  void environment_created(SetUpTicket set_up, HRESULT result,
                           ICoreWebView2Environment* environment) {
    if (FAILED(result) || environment == nullptr) {
      web_view_failed(
          webview_error(FAILED(result) ? result : E_POINTER, "the web view's environment"));
      return;
    }
    environment_ = ComPtr<ICoreWebView2Environment>::retain(environment);
    request_controller(set_up);
  }

  // Step 2, the controller, in the window.
  void request_controller(SetUpTicket set_up) {
    const auto done = set_up_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        set_up, [this, set_up](HRESULT result, ICoreWebView2Controller* controller) {
          controller_created(set_up, result, controller);
        });
    const HRESULT request =
        environment_->CreateCoreWebView2Controller(window_->handle(), done.get());
    if (FAILED(request)) {
      web_view_failed(webview_error(request, "the web view"));
    }
  }

  void controller_created(SetUpTicket set_up, HRESULT result, ICoreWebView2Controller* controller) {
    // Closing the window while the web view is made ends that creation with E_ABORT, inside the
    // DestroyWindow that closes it (before the window hears of its own end): the user ended the
    // program, which is no failure and no reason to try again.
    if (window_closed_ || result == E_ABORT) {
      return;
    }
    if (FAILED(result) || controller == nullptr) {
      if (!retry_after(result)) {
        web_view_failed(webview_error(FAILED(result) ? result : E_POINTER, "the web view"));
      }
      return;
    }
    controller_.hold(controller);
    HRESULT step = controller->get_CoreWebView2(view_.put());
    if (SUCCEEDED(step)) {
      step = apply_settings(set_up);
    }
    if (SUCCEEDED(step)) {
      step = add_scripts(set_up);
    }
    if (FAILED(step)) {
      web_view_failed(webview_error(step, "the web view's settings"));
    }
  }

  // The retry: the runtime asks for one more try after a failure, unless other options hold the
  // profile (ERROR_INVALID_STATE), which a second try cannot change. A passing fault of the
  // browser process then costs the user nothing. The try starts from a new environment, as the
  // runtime recommends: an update of the runtime may have removed the old one's version.
  bool retry_after(HRESULT failure) {
    if (failure == HRESULT_FROM_WIN32(ERROR_INVALID_STATE) || !std::exchange(may_retry_, false)) {
      return false;
    }
    request_environment(generations_.begin());
    return true;
  }

  // Step 3, the settings and every guard of the page (page_guards.hpp).
  HRESULT apply_settings(SetUpTicket set_up) {
    return guard_page(
        view_.get(), environment_,
        {.settings = config_.web_view,
         .http_origin = http_origin_,
         .assets = assets_,
         .process_failed =
             [this](COREWEBVIEW2_PROCESS_FAILED_KIND kind) { process_failed_in_event(kind); }},
        set_up);
  }

  // Step 4, the scripts: the bridge behind the permission check, in place before the first
  // navigation. Calls come only from the private origin's top document (the script is injected
  // there and the channel checks the sender), which the permission table knows by its name.
  HRESULT add_scripts(SetUpTicket set_up) {
    // One host for the window's life: a web view made again after a crash keeps it.
    if (!facility_host_) {
      facility_host_ = std::make_unique<WinFacilityHost>(window_->handle());
    }
    bridge_.set_dispatch(
        permission_checked(commands_, *facility_host_,
                           CallSource{.origin = std::string(config_.security.origin),
                                      .window_label = std::string(config_.main_window.label)}));
    controller_.fill(window_->handle());
    return bridge_.install(view_.get(), set_up, link_interceptor_, [this, set_up](HRESULT added) {
      // Of an older web view: loading now would load the current one before its own bridge.
      if (set_up.over()) {
        return;
      }
      if (FAILED(added)) {
        web_view_failed(webview_error(added, "the bridge script"));
        return;
      }
      navigate();
    });
  }

  // Step 5, the first navigation (and each after a render process ended).
  void navigate() {
    if (!view_ || !controller_) {
      return;  // the browser process went with the web view: a new set-up loads the page
    }
    const std::wstring document = widen(http_origin_ + std::string(config_.main_window.document));
    const HRESULT result = view_->Navigate(document.c_str());
    if (FAILED(result)) {
      web_view_failed(webview_error(result, "the page's navigation"));
      return;
    }
    started_ = true;
    controller_.focus();
  }

  // Inside the runtime's event. A browser process that exited closed the web view with it: its
  // set-up is over from now on, for whatever of it is still queued (the scripts' completions
  // among them). Recovery may show a message box, so it runs on a later turn; a failure that
  // waits there behind a browser's end is of an old set-up by the time it runs.
  void process_failed_in_event(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
      generations_.end();
    }
    post_to_main([this, waiting = generations_.current(), kind] {
      if (!waiting.over() && !window_closed_) {
        recover(after_process_failed(kind, recovery_, bridge_.intake()));
      }
    });
  }

  // The recovery (crash_recovery.hpp): the page again, in the same web view or a new one, or the
  // message that it cannot be brought back.
  void recover(CrashStep step) {
    switch (step) {
      case CrashStep::kNothing:
        return;
      case CrashStep::kLoadPage:
        navigate();
        return;
      case CrashStep::kMakeWebView:
        may_retry_ = true;
        request_environment(generations_.begin());
        return;
      case CrashStep::kLetGoAndGiveUp:
        let_go_of_web_view();
        tell_page_lost();
        return;
      case CrashStep::kGiveUp:
        tell_page_lost();
        return;
    }
  }

  void let_go_of_web_view() {
    view_ = {};
    controller_.let_go();
    environment_ = {};
  }

  // Before the page was first loaded a failure ends start-up (the dialog, if any, stands alone;
  // the window never appears half set up); after, it leaves the window with the message that the
  // page cannot be brought back, and the program runs on.
  void web_view_failed(const SetupFailure& failure) {
    if (!started_) {
      ShowWindow(window_->handle(), SW_HIDE);
      fail_setup(failure);
    }
    std::fprintf(stderr, "the page could not be brought back: %s\n", failure.error.text.c_str());
    tell_page_lost();
  }

  void tell_page_lost() {
    show_page_lost_later(window_->handle(), recovery_.losses_in_a_row(),
                         [this] { return window_closed_; });
  }

  // MainWindowEvents
  void client_resized(RECT client, bool minimized) override {
    controller_.resized(client, minimized);
  }
  void moved() override { controller_.moved(); }
  void focused() override { controller_.focus(); }
  void destroyed() override {
    window_closed_ = true;
    controller_.close();
  }

  const config::AppConfig& config_;
  const AssetTable assets_;
  const std::string http_origin_;
  const Dispatcher commands_;
  const bool link_interceptor_;
  BridgeChannel bridge_;
  MainThreadWindow main_thread_window_;
  std::unique_ptr<MainWindow> window_;
  std::optional<InstalledRuntime> runtime_;
  SetUpGenerations generations_;
  ComPtr<ICoreWebView2Environment> environment_;
  HostedController controller_;
  ComPtr<ICoreWebView2> view_;
  std::unique_ptr<WinFacilityHost> facility_host_;
  bool window_closed_ = false;
  bool started_ = false;   // the page was loaded once: later failures no longer end the program
  bool may_retry_ = true;  // the one retry of a failed web view is still to be had
  PageRecovery recovery_;
};

}  // namespace
}  // namespace win

Outcome<std::unique_ptr<DesktopApp>> make_backend_app(const AppBuilder& builder,
                                                      const EmbeddedContext& context,
                                                      std::string bridge_key) {
  if (auto failure = win::prepare_process(std::string(context.config->identity.identifier))) {
    return Failure{std::move(*failure)};
  }
  auto app = std::make_unique<win::WinDesktopApp>(builder, context, std::move(bridge_key));
  if (!app->main_thread_ready()) {
    return Failure{"the main thread's message window could not be created"};
  }
  return Outcome<std::unique_ptr<DesktopApp>>(std::move(app));
}

}  // namespace vexo::shell
