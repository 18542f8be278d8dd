#include "shell/win/web_view/environment_options.hpp"

#include <utility>

#include "shell/win/com/object.hpp"

namespace vexo::shell::win {
namespace {

// The version the pinned SDK was made for; the build reads it from the SDK
// (WebView2EnvironmentOptions.h), where the SDK's own options class takes it from.
#ifndef VEXO_WEBVIEW2_TARGET_VERSION
#error "VEXO_WEBVIEW2_TARGET_VERSION must name the SDK's target runtime version"
#endif

class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions6> {
 public:
  explicit EnvironmentOptions(EnvironmentSettings settings) : settings_(std::move(settings)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return co_task_copy(settings_.browser_arguments, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    return assign(settings_.browser_arguments, value);
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return co_task_copy(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    return assign(language_, value);
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return co_task_copy(settings_.target_browser_version, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return assign(settings_.target_browser_version, value);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    return report(single_sign_on_, allow);
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* enabled) override {
    return report(settings_.browser_extensions, enabled);
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL enabled) override {
    settings_.browser_extensions = enabled != FALSE;
    return S_OK;
  }

 private:
  ~EnvironmentOptions() override = default;

  void* interface_for(REFIID iid) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
      return static_cast<ICoreWebView2EnvironmentOptions*>(this);
    }
    if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions6)) {
      return static_cast<ICoreWebView2EnvironmentOptions6*>(this);
    }
    return nullptr;
  }

  static HRESULT assign(std::wstring& field, LPCWSTR value) {
    field = value == nullptr ? L"" : value;
    return S_OK;
  }
  static HRESULT report(bool value, BOOL* out) {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = value ? TRUE : FALSE;
    return S_OK;
  }

  EnvironmentSettings settings_;
  std::wstring language_;  // empty: the user's
  bool single_sign_on_ = false;
};

}  // namespace

EnvironmentSettings environment_settings() {
  return EnvironmentSettings{.browser_arguments = std::wstring(kBrowserArguments),
                             .target_browser_version = VEXO_WEBVIEW2_TARGET_VERSION,
                             .browser_extensions = false};
}

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentSettings settings) {
  return ComPtr<ICoreWebView2EnvironmentOptions>::adopt(
      new EnvironmentOptions(std::move(settings)));
}

}  // namespace vexo::shell::win
