// WebView2Loader.dll, loaded when the window is set up rather than imported: without it the
// program still starts, and says that the runtime is missing instead of failing to load.
#pragma once

#include <string>
#include <variant>

#include "shell/win/com/handles.hpp"
#include "shell/win/com/owned_module.hpp"
#include "shell/win/com/webview2.hpp"
#include "shell/win/setup_failure.hpp"

namespace vexo::shell::win {

inline constexpr wchar_t kLoaderLibrary[] = L"WebView2Loader.dll";

struct EnvironmentRequest {
  // Empty for the runtime installed on the machine; a folder holding a fixed runtime otherwise.
  std::wstring browser_folder;
  std::wstring profile_folder;
  ComPtr<ICoreWebView2EnvironmentOptions> options;
};

class WebView2Loader {
 public:
  // From the executable's own folder only, never from the working folder or PATH.
  static std::variant<WebView2Loader, SetupFailure> load();

  // Starts creating the environment; `done` is called on this thread's message loop, unless the
  // request fails at once (the returned error then says why).
  HRESULT create_environment(
      const EnvironmentRequest& request,
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const;

 private:
  using CreateEnvironment =
      HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

  WebView2Loader(OwnedModule module, CreateEnvironment create)
      : module_(std::move(module)), create_(create) {}

  OwnedModule module_;
  CreateEnvironment create_;
};

}  // namespace vexo::shell::win
