// Stands in for the WebView2 Runtime's EmbeddedBrowserWebView.dll, which the real loader finds
// in EBWebView\x64 of the browser folder and hands the environment request to. It writes what
// it was asked for (profile folder, browser arguments, extensions) to the file named by
// VEXO_STAND_IN_RECORD, then refuses the environment with E_ACCESSDENIED through the
// completion handler, as a runtime that cannot start would. No runtime runs under wine, so this
// is how the start path beyond the loader is seen here.
#include <windows.h>

#include <cstdio>
#include <string>

#include "WebView2.h"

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

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(
        bool /*check_running_instance*/, int /*runtime_type*/, PCWSTR user_data_folder,
        IUnknown* options, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
  record(user_data_folder, options);
  if (done != nullptr) {
    done->Invoke(E_ACCESSDENIED, nullptr);
  }
  return S_OK;
}
