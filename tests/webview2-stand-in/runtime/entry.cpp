// The stand-in runtime's door: the real WebView2Loader.dll finds this library as
// EBWebView\x64\EmbeddedBrowserWebView.dll in the browser folder and hands it the environment
// request. The request is written to the record file (VEXO_STAND_IN_RECORD) for the tests. Then
// VEXO_STAND_IN_FAIL can make the runtime fail as one that cannot start would ("environment":
// E_ACCESSDENIED through the completion handler; "controller": an environment whose web view
// cannot be made); "responses" makes every response with a body fail to be made;
// "first-controller" fails the first web view only; "slow-controller" makes the web view take
// seconds; "browser-before-scripts" ends the first web view's browser process while its
// document-created scripts are being added and hands out their completions after;
// "browser-after-load" ends the first web view's browser process once its page has loaded and
// raises the events then on their way (a web message, a document's loading, a navigation, a
// request) to the ended web view's handlers after the ProcessFailed event;
// "later-controller" lets every environment after the first fail to make a web view, as
// "controller" does. The two passing faults hit once in the process: the environment the app makes
// after one works. VEXO_STAND_IN_INTERFACES=4 makes the web view answer up to ICoreWebView2_4 only,
// as a runtime older than 1.0.2365.46; otherwise it answers up to ICoreWebView2_22. Otherwise the
// environment talks to the helper that VEXO_WEBVIEW2_STAND_IN names (127.0.0.1:PORT), which shows
// the page in Chromium.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "environment.hpp"
#include "json_fields.hpp"
#include "shell/win/com/interfaces.hpp"

namespace vexo::stand_in {
namespace {

std::string environment_variable(const wchar_t* name) {
  wchar_t value[512];
  const DWORD length = GetEnvironmentVariableW(name, value, 512);
  return length > 0 && length < 512 ? narrow(std::wstring_view(value, length)) : std::string();
}

void record_request(PCWSTR profile_folder, IUnknown* options_object) {
  record_line("profile folder: " +
              (profile_folder == nullptr ? std::string("(none)") : narrow(profile_folder)));
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  if (options_object == nullptr ||
      FAILED(options_object->QueryInterface(IID_ICoreWebView2EnvironmentOptions,
                                            reinterpret_cast<void**>(options.put())))) {
    return;
  }
  LPWSTR arguments = nullptr;
  if (SUCCEEDED(options->get_AdditionalBrowserArguments(&arguments))) {
    record_line("browser arguments: " + (arguments == nullptr ? std::string() : narrow(arguments)));
    CoTaskMemFree(arguments);
  }
  const auto extensions = query<ICoreWebView2EnvironmentOptions6>(options);
  BOOL enabled = TRUE;
  if (extensions && SUCCEEDED(extensions->get_AreBrowserExtensionsEnabled(&enabled))) {
    record_line(std::string("browser extensions: ") + (enabled ? "on" : "off"));
  }
}

// Whether this is the process's first environment, which a passing fault hits alone. Counted in
// the process, as the runtime's own browser processes outlive each environment object.
bool first_environment() {
  static std::atomic<bool> made{false};
  return !made.exchange(true);
}

// An environment that exists but cannot make a web view.
class FailingEnvironment final : public ComObject<StubICoreWebView2Environment> {
 public:
  explicit FailingEnvironment(UiQueue* queue) : queue_(queue) {}
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
    if (done == nullptr) {
      return E_POINTER;
    }
    auto held = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::retain(done);
    queue_->post([held] { held->Invoke(HRESULT_FROM_WIN32(ERROR_INVALID_STATE), nullptr); });
    return S_OK;
  }

 private:
  ~FailingEnvironment() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2Environment>(this, iid, {&IID_ICoreWebView2Environment});
  }
  UiQueue* queue_;
};

HRESULT create_environment(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  UiQueue* queue = UiQueue::create();
  if (queue == nullptr) {
    return E_FAIL;
  }
  auto held = ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::retain(done);
  const std::string failing = environment_variable(L"VEXO_STAND_IN_FAIL");
  const bool first = first_environment();
  if (failing == "environment") {
    // Within the call, the one exception to the posting rule: the SDK's loader (1.0.2903.40)
    // hands an environment failure on to the app only when it comes back inside the call; one
    // that comes later never reaches the app here (tried under wine).
    held->Invoke(E_ACCESSDENIED, nullptr);
    return S_OK;
  }
  if (failing == "controller" || (failing == "later-controller" && !first)) {
    const auto environment = ComPtr<FailingEnvironment>::adopt(new FailingEnvironment(queue));
    queue->post([held, environment] { held->Invoke(S_OK, environment.get()); });
    return S_OK;
  }
  const std::string address = environment_variable(L"VEXO_WEBVIEW2_STAND_IN");
  auto route = std::make_shared<EventRoute>();
  std::string error = "VEXO_WEBVIEW2_STAND_IN names no helper";
  // The helper's events reach the UI thread in the order they came, each on a turn of its own.
  auto link = address.empty() ? nullptr
                              : HelperLink::connect(
                                    address,
                                    [queue, route](nlohmann::json event) {
                                      queue->post([route, event = std::move(event)] {
                                        if (route->to) {
                                          route->to(event);
                                        }
                                      });
                                    },
                                    error);
  if (!link) {
    std::fprintf(stderr, "stand-in runtime: %s\n", error.c_str());
    queue->post([held] { held->Invoke(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr); });
    return S_OK;
  }
  const auto environment = ComPtr<Environment>::adopt(
      new Environment(queue, std::move(link), std::move(route),
                      {.responses = failing == "responses",
                       .first_controller = first && failing == "first-controller",
                       .slow_controller = failing == "slow-controller",
                       .browser_before_scripts = first && failing == "browser-before-scripts",
                       .browser_after_load = first && failing == "browser-after-load"},
                      environment_variable(L"VEXO_STAND_IN_INTERFACES") == "4" ? 4 : 22));
  queue->post([held, environment] { held->Invoke(S_OK, environment.get()); });
  return S_OK;
}

}  // namespace
}  // namespace vexo::stand_in

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(
        bool /*check_running_instance*/, int /*runtime_type*/, PCWSTR user_data_folder,
        IUnknown* options, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  vexo::stand_in::record_request(user_data_folder, options);
  if (done == nullptr) {
    return E_POINTER;
  }
  return vexo::stand_in::create_environment(done);
}
