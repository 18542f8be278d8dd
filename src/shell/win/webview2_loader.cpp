#include "shell/win/webview2_loader.hpp"

#include <utility>

namespace vexo::shell::win {

std::variant<WebView2Loader, SetupFailure> WebView2Loader::load() {
  OwnedModule module(LoadLibraryExW(kLoaderLibrary, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR));
  if (!module) {
    return loader_error(GetLastError());
  }
  const auto create =
      find_export<CreateEnvironment>(module, "CreateCoreWebView2EnvironmentWithOptions");
  if (create == nullptr) {
    return loader_error(GetLastError());
  }
  return WebView2Loader(std::move(module), create);
}

HRESULT WebView2Loader::create_environment(
    const EnvironmentRequest& request,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const {
  return create_(request.browser_folder.empty() ? nullptr : request.browser_folder.c_str(),
                 request.profile_folder.c_str(), request.options.get(), done);
}

}  // namespace vexo::shell::win
