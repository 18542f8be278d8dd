/* Stands in for WebView2Loader.dll beside the placeholder program: same name, same entry point. */
#include <windows.h>

__declspec(dllexport) HRESULT WINAPI
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR browser_folder, PCWSTR user_data_folder,
                                             void* options, void* handler) {
  (void)browser_folder;
  (void)user_data_folder;
  (void)options;
  (void)handler;
  return E_NOTIMPL;
}
