// Stands in for the WebView2 Runtime's EmbeddedBrowserWebView.dll, which the real loader finds
// in EBWebView\x64 of the browser folder and hands the environment request to. It writes what
// it was asked for (profile folder, browser arguments, extensions) to the file named by
// VEXO_STAND_IN_RECORD, then fails as VEXO_STAND_IN_FAIL says: "environment" (the default)
// refuses the environment with E_ACCESSDENIED through the completion handler, as a runtime that
// cannot start would; "controller" answers with an environment whose controller request fails
// with ERROR_INVALID_STATE. No runtime runs under wine, so this is how the start path beyond the
// loader is seen here.
#include <windows.h>

#include <cstdio>
#include <string>

#include "WebView2.h"
#include "shell/win/com_object.hpp"

namespace {

std::string utf8(const wchar_t* text) {
  if (text == nullptr) {
    return "(none)";
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) {
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  }
  return out;
}

void record(PCWSTR profile_folder, IUnknown* options_object) {
  wchar_t path[MAX_PATH];
  if (GetEnvironmentVariableW(L"VEXO_STAND_IN_RECORD", path, MAX_PATH) == 0) {
    return;
  }
  std::string text = "profile folder: " + utf8(profile_folder) + "\n";
  ICoreWebView2EnvironmentOptions* options = nullptr;
  if (options_object != nullptr &&
      SUCCEEDED(options_object->QueryInterface(IID_ICoreWebView2EnvironmentOptions,
                                               reinterpret_cast<void**>(&options)))) {
    LPWSTR arguments = nullptr;
    if (SUCCEEDED(options->get_AdditionalBrowserArguments(&arguments))) {
      text += "browser arguments: " + utf8(arguments) + "\n";
      CoTaskMemFree(arguments);
    }
    ICoreWebView2EnvironmentOptions6* extensions = nullptr;
    if (SUCCEEDED(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions6,
                                          reinterpret_cast<void**>(&extensions)))) {
      BOOL enabled = TRUE;
      if (SUCCEEDED(extensions->get_AreBrowserExtensionsEnabled(&enabled))) {
        text += std::string("browser extensions: ") + (enabled ? "on" : "off") + "\n";
      }
      extensions->Release();
    }
    options->Release();
  }
  if (FILE* file = _wfopen(path, L"wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

bool environment_variable_is(const wchar_t* name, const wchar_t* value) {
  wchar_t text[32];
  const DWORD length = GetEnvironmentVariableW(name, text, 32);
  return length > 0 && length < 32 && lstrcmpW(text, value) == 0;
}

// An environment that exists but cannot make a web view.
class FailingEnvironment final : public vexo::shell::win::ComObject<ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND /*parent*/, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
    if (done != nullptr) {
      done->Invoke(HRESULT_FROM_WIN32(ERROR_INVALID_STATE), nullptr);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
      IStream*, int, LPCWSTR, LPCWSTR, ICoreWebView2WebResourceResponse** response) override {
    *response = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
    *version = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
      ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
    return E_NOTIMPL;
  }

 private:
  ~FailingEnvironment() override = default;

  void* interface_for(REFIID iid) override {
    return IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2Environment)
               ? static_cast<ICoreWebView2Environment*>(this)
               : nullptr;
  }
};

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(
        bool /*check_running_instance*/, int /*runtime_type*/, PCWSTR user_data_folder,
        IUnknown* options, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  record(user_data_folder, options);
  if (done == nullptr) {
    return E_POINTER;
  }
  if (environment_variable_is(L"VEXO_STAND_IN_FAIL", L"controller")) {
    auto* environment = new FailingEnvironment();
    done->Invoke(S_OK, environment);
    environment->Release();
  } else {
    done->Invoke(E_ACCESSDENIED, nullptr);
  }
  return S_OK;
}
