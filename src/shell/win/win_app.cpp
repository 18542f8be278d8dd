// The Windows backend of make_backend_app: DPI awareness, COM, the main window, the WebView2
// environment and controller, the private origin, the bridge and the navigation lock.
#include <windows.h>
// After windows.h.
#include <ole2.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "shell/access/permission_gate.hpp"
#include "shell/backend.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_recovery.hpp"
#include "shell/win/com/handler.hpp"
#include "shell/win/com/wide_text.hpp"
#include "shell/win/main_thread_queue.hpp"
#include "shell/win/setup_failure.hpp"
#include "shell/win/web_view/asset_handler.hpp"
#include "shell/win/web_view/bridge_channel.hpp"
#include "shell/win/web_view/environment_options.hpp"
#include "shell/win/web_view/navigation_lock.hpp"
#include "shell/win/web_view/private_origin.hpp"
#include "shell/win/web_view/profile_folder.hpp"
#include "shell/win/web_view/settings.hpp"
#include "shell/win/webview2_loader.hpp"
#include "shell/win/win_facility_host.hpp"
#include "shell/win/window/main_window.hpp"

namespace vexo::shell {
namespace win {
namespace {

// Every handler installed here points into this object. It is never destroyed while the process
// runs: run() keeps it until the loop has ended and start-up then ends the process with _Exit, so
// no handler can outlive it.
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
    start_environment();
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
  void start_environment() {
    auto loaded = WebView2Loader::load();
    if (auto* error = std::get_if<SetupFailure>(&loaded)) {
      fail_setup(*error);
    }
    loader_ = std::make_unique<WebView2Loader>(std::move(std::get<WebView2Loader>(loaded)));
    const auto profile = profile_folder(config_.identity.identifier);
    if (!profile) {
      fail_setup({.error = {"the user's local application data folder is unknown"}});
    }
    environment_request_ =
        EnvironmentRequest{.browser_folder = {},
                           .profile_folder = *profile,
                           .options = make_environment_options(environment_settings())};
    request_environment();
  }

  // A new set-up: the environment and web view of the last one are let go of, and a new
  // environment is asked for. Nothing in the runtime's contract drops the completions and events
  // of the old objects that are already queued, so every handler carries the number of its
  // set-up and returns at once when that is no longer the current one.
  void request_environment() {
    const std::uint64_t set_up = ++set_up_;
    view_ = {};
    controller_ = {};
    environment_ = {};
    const auto done = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [this, set_up](HRESULT result, ICoreWebView2Environment* environment) {
          if (set_up == set_up_) {
            environment_created(set_up, result, environment);
          }
          return S_OK;
        });
    const HRESULT result = loader_->create_environment(environment_request_, done.get());
    if (FAILED(result)) {
      web_view_failed(webview_error(result, "the web view's environment"));
    }
  }

  void environment_created(std::uint64_t set_up, HRESULT result,
                           ICoreWebView2Environment* environment) {
    if (window_closed_) {
      return;  // closed by the user while the runtime started: a normal end, nothing to report
    }
    if (FAILED(result) || environment == nullptr) {
      web_view_failed(
          webview_error(FAILED(result) ? result : E_POINTER, "the web view's environment"));
      return;
    }
    environment_ = ComPtr<ICoreWebView2Environment>::retain(environment);
    request_controller(set_up);
  }

  void request_controller(std::uint64_t set_up) {
    const auto done = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [this, set_up](HRESULT created, ICoreWebView2Controller* controller) {
          if (set_up == set_up_) {
            controller_created(set_up, created, controller);
          }
          return S_OK;
        });
    const HRESULT request =
        environment_->CreateCoreWebView2Controller(window_->handle(), done.get());
    if (FAILED(request)) {
      web_view_failed(webview_error(request, "the web view"));
    }
  }

  void controller_created(std::uint64_t set_up, HRESULT result,
                          ICoreWebView2Controller* controller) {
    // Closing the window while the web view is made ends that creation with E_ABORT, inside the
    // DestroyWindow that closes it (before the window hears of its own end): the user ended the
    // program, which is no failure and no reason to try again.
    if (window_closed_ || result == E_ABORT) {
      return;
    }
    // The runtime asks for one more try after a failure, unless other options hold the
    // profile (ERROR_INVALID_STATE), which a second try cannot change. A passing fault of the
    // browser process then costs the user nothing. The try starts from a new environment, as
    // the runtime recommends: an update of the runtime may have removed the old one's version.
    if ((FAILED(result) || controller == nullptr) &&
        result != HRESULT_FROM_WIN32(ERROR_INVALID_STATE) && std::exchange(may_retry_, false)) {
      request_environment();
      return;
    }
    if (FAILED(result) || controller == nullptr) {
      web_view_failed(webview_error(FAILED(result) ? result : E_POINTER, "the web view"));
      return;
    }
    controller_ = ComPtr<ICoreWebView2Controller>::retain(controller);
    HRESULT step = controller_->get_CoreWebView2(view_.put());
    if (SUCCEEDED(step)) {
      step = set_up_view(set_up);
    }
    if (FAILED(step)) {
      web_view_failed(webview_error(step, "the web view's settings"));
    }
  }

  HRESULT set_up_view(std::uint64_t set_up) {
    HRESULT result = apply_web_view_settings(view_.get(), config_.web_view);
    if (SUCCEEDED(result)) {
      result = refuse_permissions_and_downloads(view_.get());
    }
    if (SUCCEEDED(result)) {
      result = install_navigation_lock(view_.get(), http_origin_);
    }
    if (SUCCEEDED(result)) {
      result = install_asset_handler(view_.get(), environment_, assets_, http_origin_);
    }
    if (SUCCEEDED(result)) {
      result = watch_process_failures(set_up);
    }
    if (FAILED(result)) {
      return result;
    }
    // One host for the window's life: a web view made again after a crash keeps it.
    if (!facility_host_) {
      facility_host_ = std::make_unique<WinFacilityHost>(window_->handle());
    }
    // Calls come only from the private origin's top document (the script is injected there and
    // the channel checks the sender), which the permission table knows by its configured name.
    bridge_.set_dispatch(
        permission_checked(commands_, *facility_host_,
                           CallSource{.origin = std::string(config_.security.origin),
                                      .window_label = std::string(config_.main_window.label)}));
    RECT client{};
    GetClientRect(window_->handle(), &client);
    controller_->put_Bounds(client);
    controller_->put_IsVisible(TRUE);
    return bridge_.install(view_.get(), link_interceptor_, [this, set_up](HRESULT added) {
      // Of an older web view: loading now would load the current one before its own bridge.
      if (set_up != set_up_) {
        return;
      }
      if (FAILED(added)) {
        web_view_failed(webview_error(added, "the bridge script"));
        return;
      }
      load_page();
    });
  }

  void load_page() {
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
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }

  HRESULT watch_process_failures(std::uint64_t set_up) {
    EventRegistrationToken token{};
    const auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
        [this, set_up](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
          COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
          if (set_up != set_up_ || FAILED(args->get_ProcessFailedKind(&kind))) {
            return S_OK;
          }
          if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
            // The web view closed with its browser: from now on whatever of it is still queued
            // (the scripts' completions among them) is of an old set-up.
            ++set_up_;
          }
          // Recovery may show a message box: never inside the runtime's event. A failure that
          // waits there behind a browser's end is of an old set-up by the time it runs.
          post_to_main([this, current = set_up_, kind] {
            if (current == set_up_) {
              process_failed(kind);
            }
          });
          return S_OK;
        });
    return view_->add_ProcessFailed(failed.get(), &token);
  }

  // The page's render process exited (the runtime shows its error page, Reload works), or the
  // browser process did (the web view is closed; a new environment and web view are needed).
  // Other kinds need nothing: the runtime makes a GPU or utility process again itself, a frame's
  // process takes only that frame, and an unresponsive page may still come back.
  void process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    const bool browser = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
    if (window_closed_ ||
        (!browser && kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED)) {
      return;
    }
    const AfterCrash step = page_process_ended(recovery_, bridge_.intake(),
                                               browser ? "browser process" : "render process");
    if (step == AfterCrash::kGiveUp) {
      if (browser) {
        view_ = {};
        controller_ = {};
        environment_ = {};
      }
      tell_page_lost();
    } else if (browser) {
      may_retry_ = true;
      request_environment();
    } else {
      load_page();
    }
  }

  // Before the page was first loaded a failure ends start-up; after, it leaves the window with
  // the message that the page cannot be brought back, and the program runs on.
  void web_view_failed(const SetupFailure& failure) {
    if (!started_) {
      fail_before_showing(failure);
    }
    std::fprintf(stderr, "the page could not be brought back: %s\n", failure.error.text.c_str());
    tell_page_lost();
  }

  // On a later turn of the loop: a message box runs a loop of its own, which inside one of the
  // runtime's handlers would hold that handler on the stack and every other event behind it
  // (threading model, "Reentrancy"). Failures are reported from inside its completions.
  void tell_page_lost() {
    post_to_main([this, text = widen(std::string(page_lost_text(recovery_.losses_in_a_row())))] {
      if (window_closed_) {
        return;
      }
      const std::wstring title = widen(std::string(kPageLostTitle));
      MessageBoxW(window_->handle(), text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    });
  }

  [[noreturn]] void fail_before_showing(const SetupFailure& failure) {
    // The dialog, if any, stands alone; the window never appears half set up.
    ShowWindow(window_->handle(), SW_HIDE);
    fail_setup(failure);
  }

  // MainWindowEvents
  void client_resized(RECT client, bool minimized) override {
    if (!controller_) {
      return;
    }
    // Hidden while minimised, as the runtime asks: the page is told it is hidden instead of
    // being resized to nothing, and the runtime can rest.
    controller_->put_IsVisible(minimized ? FALSE : TRUE);
    if (!minimized) {
      controller_->put_Bounds(client);
    }
  }
  void moved() override {
    if (controller_) {
      controller_->NotifyParentWindowPositionChanged();
    }
  }
  void focused() override {
    if (controller_) {
      controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }
  }
  void destroyed() override {
    window_closed_ = true;
    if (controller_) {
      controller_->Close();
    }
  }

  const config::AppConfig& config_;
  const AssetTable assets_;
  const std::string http_origin_;
  const Dispatcher commands_;
  const bool link_interceptor_;
  BridgeChannel bridge_;
  MainThreadWindow main_thread_window_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<WebView2Loader> loader_;
  EnvironmentRequest environment_request_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
  std::unique_ptr<WinFacilityHost> facility_host_;
  bool window_closed_ = false;
  bool started_ = false;      // the page was loaded once: later failures no longer end the program
  std::uint64_t set_up_ = 0;  // the current set-up; handlers of older ones do nothing
  bool may_retry_ = true;     // the one retry of a failed web view is still to be had
  PageRecovery recovery_;
};

}  // namespace
}  // namespace win

Outcome<std::unique_ptr<DesktopApp>> make_backend_app(const AppBuilder& builder,
                                                      const EmbeddedContext& context,
                                                      std::string bridge_key) {
  // Before any window exists: sizes are then physical pixels of each monitor, and the window is
  // told when it moves to a monitor of another scale. Fails harmlessly where the system is older
  // than per-monitor v2 or the awareness was already set.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  // The taskbar groups the window under the identifier, like the desktop entry on Linux.
  const std::wstring identifier = win::widen(context.config->identity.identifier);
  SetCurrentProcessExplicitAppUserModelID(identifier.c_str());
  // WebView2 wants a single-threaded apartment on the window's thread, and its drag and drop OLE.
  if (const HRESULT result = OleInitialize(nullptr); FAILED(result)) {
    return Failure{"OLE could not be initialised on the main thread (" + win::hresult_text(result) +
                   ")"};
  }
  auto app = std::make_unique<win::WinDesktopApp>(builder, context, std::move(bridge_key));
  if (!app->main_thread_ready()) {
    return Failure{"the main thread's message window could not be created"};
  }
  return Outcome<std::unique_ptr<DesktopApp>>(std::move(app));
}

}  // namespace vexo::shell
