// A small windowed program in place of vexo-client.exe, so that the installer and the executable
// checks can run before (or without) a full Windows build. Like the client it uses the C++ library
// and a thread (a link without -static would import the MinGW runtime DLLs, and the import check
// would see it), and loads WebView2Loader.dll from its own folder at run time.
#include <windows.h>

#include <string>
#include <thread>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::wstring title = L"Kelvaro";
  std::thread worker([&title] { title += L" (placeholder)"; });
  worker.join();
  HMODULE loader =
      LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (loader != nullptr)
    FreeLibrary(loader);
  return title.empty() ? 1 : 0;
}
