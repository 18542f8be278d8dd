// bench-bare-webview2-host: the floor of the Windows start benchmark (bench/windows-start). One
// window holding one WebView2 web view with the client's environment options and web-view
// settings, showing the client's page: the same three files, compressed into the program as the
// client's are and answered through the same resource filter of the private origin. A stub
// bridge posts the page's first command call as a web message, the moment the benchmark times.
// Nothing else of the client: no navigation lock, no permission or download handlers, no
// commands, no answers off the main thread.
//
// The client's own backend code is not used, so that this stays the bare engine's cost: keep the
// options and settings below in step with the Windows backend's (its environment options, web
// view settings, asset handler and start order).
#include <windows.h>
// After windows.h.
#include <WebView2.h>
#include <ole2.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app_config.hpp"
#include "shell/page_files/asset_request.hpp"
#include "shell/page_files/embedded_assets.hpp"
#include "vexo/build_config.hpp"

namespace {

using vexo::config::kAppConfig;

// The client's browser arguments and profile: a persistent one of the host's own, beside the
// client's.
constexpr wchar_t kBrowserArguments[] =
    L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
constexpr wchar_t kProfileName[] = L"com.traskel.vexo.bench-bare-host";
// Fills the window through the class brush, so this colour shows until the web view covers the
// client area.
constexpr COLORREF kPageBackground = RGB(0xf4, 0xf6, 0xfb);

// The guard skips child frames, since the script is added for each new document. The returned
// promise never settles, so the page waits on its first call as if it were still running. The
// object is frozen, so page code cannot swap the method.
constexpr char kStubBridge[] =
    "if (window === window.top) window.__VEXO__ = Object.freeze({ invoke(command) {"
    "  window.chrome.webview.postMessage(String(command));"
    "  return new Promise(() => {}); } });";

// Converts in two passes: the first call only measures, the second writes. The length is passed
// explicitly, so the text needs no terminator and none is counted: the two UTF-8 bytes of "é" give
// a size of 1.
std::wstring widen(std::string_view text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // Empty or unconvertible input measures as 0 and gives an empty string.
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Here the length is -1, so the measured size includes the terminator: "abc" measures 4 and the
// string gets 3 characters. The second call writes its terminator onto the one the string already
// keeps behind its last character.
std::string narrow(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 1 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

// "http://vexo.localhost": the configured scheme as the first label of the origin's host.
std::string http_origin() {
  std::string_view host = kAppConfig.security.origin;
  host.remove_prefix(host.find("://") + 3);
  return "http://" + std::string(kAppConfig.security.scheme) + "." +
         std::string(host.substr(0, host.find('/')));
}

// Reference counting for the few COM objects handed to the web view.
template <class... Interfaces>
class Counted : public Interfaces... {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local, because the object may be gone once the decrement has
    // happened and count_ must not be read again.
    const ULONG left = --count_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

 protected:
  // Protected, so outside code has to go through Release, and virtual, so that deleting from this
  // base also destroys the derived object's members.
  virtual ~Counted() = default;
  // Finishes a QueryInterface. The caller passes the pointer already cast to the interface asked
  // for, because the conversion to void* loses the type. An unknown interface stores null and
  // takes no reference; a known one adds the reference the asker must release.
  HRESULT answer(void* object, void** out) {
    *out = object;
    if (object == nullptr) {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

 private:
  // Starts at 1 for the creator, who must call Release once when done with the object.
  std::atomic<ULONG> count_{1};
};

// A completion or event handler whose Invoke runs `Fn`.
template <class Interface, const IID& kIid, class Fn, class... Args>
class Callback final : public Counted<Interface> {
 public:
  explicit Callback(Fn fn) : fn_(std::move(fn)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    const bool ours = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid);
    return this->answer(ours ? static_cast<Interface*>(this) : nullptr, out);
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return fn_(args...); }

 private:
  Fn fn_;
};

// Left undefined on purpose: only the specialisation below, which matches a pointer to a COM
// member function, can be used. It reads the parameter types out of the interface's own Invoke, so
// callers of callback() name just the interface and its IID.
template <class Interface, const IID& kIid, class Fn, class Method>
struct CallbackFor;
template <class Interface, const IID& kIid, class Fn, class... Args>
struct CallbackFor<Interface, kIid, Fn, HRESULT (Interface::*)(Args...)> {
  using Type = Callback<Interface, kIid, Fn, Args...>;
};

// The handler holds the one reference until the web view has taken its own.
template <class Interface, const IID& kIid, class Fn>
std::unique_ptr<Interface, void (*)(Interface*)> callback(Fn fn) {
  using Type = typename CallbackFor<Interface, kIid, Fn, decltype(&Interface::Invoke)>::Type;
  return {new Type(std::move(fn)), [](Interface* handler) { handler->Release(); }};
}

// Read by the loader while the environment is created. Each interface base brings its own
// IUnknown, so QueryInterface must pick the cast explicitly, and IUnknown is answered through the
// same base each time, because COM compares object identity by that pointer.
class Options final
    : public Counted<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions6> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions)) {
      return answer(static_cast<ICoreWebView2EnvironmentOptions*>(this), out);
    }
    if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions6)) {
      return answer(static_cast<ICoreWebView2EnvironmentOptions6*>(this), out);
    }
    // Other option interfaces are refused, which leaves their settings at the engine's defaults.
    return answer(nullptr, out);
  }
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy(kBrowserArguments, value);
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy(L"", value); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy(VEXO_WEBVIEW2_TARGET_VERSION, value);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* enabled) override {
    *enabled = FALSE;
    return S_OK;
  }
  // Fixed: the host is never configured from outside.
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL) override { return E_NOTIMPL; }

 private:
  // The getters hand ownership to the caller, who frees with CoTaskMemFree, so the text must come
  // from the COM allocator and not be a pointer to the constant. The size includes the terminator:
  // "abc" takes 4 characters, 8 bytes.
  static HRESULT copy(const wchar_t* text, LPWSTR* out) {
    const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*out == nullptr) {
      return E_OUTOFMEMORY;
    }
    memcpy(*out, text, bytes);
    return S_OK;
  }
};

// Ends the whole process from wherever it is called, including inside web view callbacks, so code
// after a failed step never runs. The exit code is 1.
[[noreturn]] void fail(const char* step, HRESULT result) {
  std::fprintf(stderr, "bench-bare-webview2-host: %s failed (0x%08lx)\n", step,
               static_cast<unsigned long>(result));
  std::fflush(stderr);
  ExitProcess(1);
}

// Only failure codes stop the host. Success codes other than S_OK, such as S_FALSE, pass.
void check(const char* step, HRESULT result) {
  if (FAILED(result)) {
    fail(step, result);
  }
}

// The web view and everything it needs; one for the process, never destroyed.
struct Host {
  HWND window = nullptr;
  std::string origin = http_origin();
  vexo::shell::AssetTable assets = vexo::shell::embedded_assets();
  // These three pointers each own a reference that is held until the process ends. They stay null
  // until the asynchronous start reaches them, so code that can run earlier, such as the window
  // procedure, must test for null.
  ICoreWebView2Environment* environment = nullptr;
  ICoreWebView2Controller* controller = nullptr;
  ICoreWebView2* view = nullptr;

  // Second step of the start, run from the environment's completion handler. It keeps the
  // environment, which answer() later needs to build responses, and asks for the controller; the
  // start goes on in controller_created.
  void environment_created(ICoreWebView2Environment* created) {
    environment = created;
    // The callback's argument is only borrowed for the duration of the call, so keeping it takes a
    // reference of its own.
    environment->AddRef();
    const auto done = callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                               IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [this](HRESULT result, ICoreWebView2Controller* made) {
          // A null object stops the host even if the result reports success, so controller_created
          // can use its argument without a test.
          check("the web view", made == nullptr ? E_POINTER : result);
          controller_created(made);
          return S_OK;
        });
    check("the web view's request", environment->CreateCoreWebView2Controller(window, done.get()));
  }

  // Third step of the start. Settings, the resource filter and the handlers must be in place
  // before the navigation, or the first document could load without them; the navigation itself
  // waits for the stub bridge.
  void controller_created(ICoreWebView2Controller* made) {
    controller = made;
    controller->AddRef();
    check("the web view's core", controller->get_CoreWebView2(&view));
    apply_settings();
    serve_page_files();
    // The registration calls require a token, but it is dropped because the handlers stay attached
    // for the life of the process.
    EventRegistrationToken token{};
    const auto message = callback<ICoreWebView2WebMessageReceivedEventHandler,
                                  IID_ICoreWebView2WebMessageReceivedEventHandler>(
        [](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) { return S_OK; });
    check("the message handler", view->add_WebMessageReceived(message.get(), &token));
    // Any WM_SIZE that came before the controller existed was not passed on, so the current client
    // size is applied here once.
    RECT client{};
    GetClientRect(window, &client);
    controller->put_Bounds(client);
    controller->put_IsVisible(TRUE);
    // Navigation starts in the completion handler and not right after the request: a document
    // created before the script is registered would run without window.__VEXO__, and the page's
    // first call would find no bridge.
    const auto added =
        callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                 IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [this](HRESULT result, LPCWSTR) {
              check("the stub bridge", result);
              const std::wstring document =
                  widen(origin + std::string(kAppConfig.main_window.document));
              check("the navigation", view->Navigate(document.c_str()));
              controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
              return S_OK;
            });
    // The widened script is a temporary that lives until the end of this full expression, so its
    // pointer is valid for the whole call.
    check("the stub bridge's request",
          view->AddScriptToExecuteOnDocumentCreated(widen(kStubBridge).c_str(), added.get()));
  }

  // Runs before the first navigation because WebView2 applies most of these settings to the next
  // document, not to the one already loaded.
  void apply_settings() {
    ICoreWebView2Settings* settings = nullptr;
    check("the settings", view->get_Settings(&settings));
    settings->put_IsScriptEnabled(kAppConfig.web_view.scripts ? TRUE : FALSE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDefaultContextMenusEnabled(kAppConfig.web_view.context_menu ? TRUE : FALSE);
    settings->put_AreDevToolsEnabled(vexo::build::kAutomation ? TRUE : FALSE);
    settings->put_AreHostObjectsAllowed(FALSE);
    // Later settings live on separate numbered interfaces. An older runtime refuses the query, and
    // the setting is then skipped without failing the start. Each successful query adds a
    // reference that is released at once.
    ICoreWebView2Settings3* keys = nullptr;
    if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings3,
                                           reinterpret_cast<void**>(&keys)))) {
      keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
      keys->Release();
    }
    ICoreWebView2Settings4* autofill = nullptr;
    if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings4,
                                           reinterpret_cast<void**>(&autofill)))) {
      autofill->put_IsGeneralAutofillEnabled(TRUE);
      autofill->Release();
    }
    ICoreWebView2Settings5* pinch = nullptr;
    if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings5,
                                           reinterpret_cast<void**>(&pinch)))) {
      pinch->put_IsPinchZoomEnabled(FALSE);
      pinch->Release();
    }
    settings->Release();
  }

  // The client's filter: with request source kinds where the runtime has them.
  void serve_page_files() {
    const std::wstring pattern = widen(origin + "/*");
    ICoreWebView2_22* newer = nullptr;
    if (SUCCEEDED(view->QueryInterface(IID_ICoreWebView2_22, reinterpret_cast<void**>(&newer)))) {
      check("the filter", newer->AddWebResourceRequestedFilterWithRequestSourceKinds(
                              pattern.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                              COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL));
      newer->Release();
    } else {
      check("the filter", view->AddWebResourceRequestedFilter(
                              pattern.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL));
    }
    EventRegistrationToken token{};
    // The raw pointer captured here stays valid because the one Host is a static in WinMain.
    const auto requested = callback<ICoreWebView2WebResourceRequestedEventHandler,
                                    IID_ICoreWebView2WebResourceRequestedEventHandler>(
        [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
          answer(args);
          return S_OK;
        });
    check("the request handler", view->add_WebResourceRequested(requested.get(), &token));
  }

  // Answers one request in full before returning, so no deferral is taken. If a step fails, no
  // response is set and the request is left to the engine's normal handling.
  void answer(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ICoreWebView2WebResourceRequest* request = nullptr;
    LPWSTR uri = nullptr;
    if (FAILED(args->get_Request(&request))) {
      return;
    }
    if (SUCCEEDED(request->get_Uri(&uri))) {
      const auto file = vexo::shell::answer_asset_request(assets, narrow(uri), origin);
      // The engine allocated the address for the caller. It can be freed here because narrow() has
      // already made its own copy.
      CoTaskMemFree(uri);
      std::wstring headers;
      for (const auto& [name, value] : file.headers) {
        // The separator goes between headers only, so two of them become "A: 1\r\nB: 2" with no
        // line break at the end.
        headers += (headers.empty() ? L"" : L"\r\n") + widen(name) + L": " + widen(value);
      }
      // The stream gets its own copy of the bytes, so it may outlive the local file when the
      // engine reads the body later.
      IStream* body = SHCreateMemStream(reinterpret_cast<const BYTE*>(file.body.data()),
                                        static_cast<UINT>(file.body.size()));
      ICoreWebView2WebResourceResponse* response = nullptr;
      if (body != nullptr &&
          SUCCEEDED(environment->CreateWebResourceResponse(
              body, file.status, file.status == 200 ? L"OK" : L"Internal Server Error",
              headers.c_str(), &response))) {
        // The event arguments take their own reference to the response, so the local one is
        // released right after.
        args->put_Response(response);
        response->Release();
      }
      if (body != nullptr) {
        body->Release();
      }
    }
    request->Release();
  }
};

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages arrive during CreateWindowExW, before the host pointer is stored, and later while the
  // controller is still being created. In both cases sizing falls through to the default
  // procedure.
  if (message == WM_SIZE && host != nullptr && host->controller != nullptr) {
    RECT client{};
    GetClientRect(window, &client);
    host->controller->put_Bounds(client);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The client's size in logical pixels at the window's DPI, centred in the work area.
HWND make_window(Host& host) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  window_class.lpszClassName = L"vexo.bench-bare-host";
  window_class.hbrBackground = CreateSolidBrush(kPageBackground);
  RegisterClassExW(&window_class);
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // Created hidden and at a default place first, because the DPI is known only once the window
  // exists on a monitor. It is sized and centred below, before WinMain shows it.
  const HWND window =
      CreateWindowExW(0, window_class.lpszClassName, L"bare", style, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    fail("the window", HRESULT_FROM_WIN32(GetLastError()));
  }
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&host));
  const UINT dpi = GetDpiForWindow(window);
  // Scales logical pixels from 96 DPI: at 144 DPI a width of 1000 becomes 1500.
  RECT frame{0, 0, MulDiv(kAppConfig.main_window.width, static_cast<int>(dpi), 96),
             MulDiv(kAppConfig.main_window.height, static_cast<int>(dpi), 96)};
  // Grows the client rectangle by the borders and title bar. Its left and top turn negative, so
  // the outer size below is taken as a difference of edges.
  AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Half of the free space goes on each side: an outer width of 1200 in a work area from 0 to 1920
  // puts the left edge at 360.
  SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  return window;
}

std::wstring profile_folder() {
  PWSTR local = nullptr;
  check("the local application data folder",
        SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &local));
  std::wstring folder = std::wstring(local) + L"\\" + kProfileName;
  // The shell allocated the path, and it is freed only after the string above has copied it.
  CoTaskMemFree(local);
  return folder;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Must come before the first window is created, or the DPI and monitor sizes read in make_window
  // could be scaled values.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  // Makes this thread a single-threaded apartment, which WebView2 requires of the thread that
  // creates it.
  check("OLE", OleInitialize(nullptr));
  // Static storage lets the captureless environment handler below reach it, and keeps it alive for
  // the callbacks that hold its address.
  static Host host;
  host.window = make_window(host);

  // From the executable's own folder only, as the client loads it.
  const HMODULE loader =
      LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  using Create =
      HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
  const auto create = loader == nullptr
                          ? nullptr
                          : reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(
                                loader, "CreateCoreWebView2EnvironmentWithOptions")));
  // Covers both a DLL that did not load and one without the entry point.
  if (create == nullptr) {
    fail("WebView2Loader.dll", HRESULT_FROM_WIN32(GetLastError()));
  }
  Options* options = new Options;
  const auto done = callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                             IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [](HRESULT result, ICoreWebView2Environment* environment) {
        check("the environment", environment == nullptr ? E_POINTER : result);
        host.environment_created(environment);
        return S_OK;
      });
  const std::wstring profile = profile_folder();
  // Only starts the work. The completion handler is delivered through this thread's message loop,
  // so nothing past this step happens until the loop below runs.
  check("the environment's request", create(nullptr, profile.c_str(), options, done.get()));
  // Gives up the creator's reference; the object lives on for as long as the loader holds one.
  options->Release();
  ShowWindow(host.window, SW_SHOWNORMAL);
  UpdateWindow(host.window);
  SetForegroundWindow(host.window);

  MSG message{};
  // GetMessageW returns 0 for WM_QUIT and -1 on an error, and both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
