// The stand-in runtime keeps WebView2's contract (see ../README.md): each rule that can bite is
// made to bite here, against the real helper and Chromium. One environment and one web view
// serve every case (the helper serves one connection); the cases run in the order written, and
// the last one closes the web view.
#include <windows.h>
// After windows.h.
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "WebView2.h"
#include "shell/win/com/handler.hpp"
#include "shell/win/com/handles.hpp"
#include "shell/win/com/object.hpp"

namespace {

using vexo::shell::win::ComObject;
using vexo::shell::win::ComPtr;
using vexo::shell::win::CoTaskText;
using vexo::shell::win::make_handler;
using vexo::shell::win::query;
using vexo::shell::win::view_of;

using CreateEnvironment = HRESULT(STDMETHODCALLTYPE*)(
    bool, int, PCWSTR, IUnknown*, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// Runs the thread's message loop until `done` holds or `ms` have passed; returns `done()`.
bool pump_until(const std::function<bool()>& done, int ms = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
  return done();
}

std::wstring page_of(const std::wstring& script) {
  // An icon of its own, so the browser asks for none.
  return L"<!doctype html><title>contract</title><link rel=icon href=\"data:,\"><script>" + script +
         L"</script><p>page</p>";
}

// A stream that notes the thread it is read on.
class WatchedStream final : public ComObject<IStream> {
 public:
  WatchedStream(std::string body, std::atomic<DWORD>& reader)
      : body_(std::move(body)), reader_(reader) {}
  HRESULT STDMETHODCALLTYPE Read(void* out, ULONG size, ULONG* read) override {
    reader_ = GetCurrentThreadId();
    const ULONG n = static_cast<ULONG>(std::min<std::size_t>(size, body_.size() - at_));
    std::memcpy(out, body_.data() + at_, n);
    at_ += n;
    if (read != nullptr)
      *read = n;
    return n < size ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  ~WatchedStream() override = default;
  void* interface_for(REFIID iid) override {
    return IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) ||
                   IsEqualIID(iid, IID_IStream)
               ? static_cast<IStream*>(this)
               : nullptr;
  }
  std::string body_;
  std::size_t at_ = 0;
  std::atomic<DWORD>& reader_;
};

// The one environment and web view, and the site the tests serve through the resource filter.
struct StandIn {
  HMODULE runtime = nullptr;
  HWND parent = nullptr;
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
  // What each path of http://stand-in.test/ answers; what the handler of each event noted.
  std::function<void(ICoreWebView2WebResourceRequestedEventArgs*)> on_request;
  std::function<void(ICoreWebView2NavigationStartingEventArgs*)> on_starting;
  std::vector<std::string> events;
  int depth = 0;
  int deepest = 0;

  void note(const std::string& event) {
    events.push_back(event);
    deepest = std::max(deepest, ++depth);
    --depth;
  }
};

StandIn* stand_in = nullptr;

// The tests' texts are ASCII.
std::string narrow(std::wstring_view text) {
  std::string out;
  for (const wchar_t c : text)
    out += static_cast<char>(c);
  return out;
}

void answer(ICoreWebView2WebResourceRequestedEventArgs* args, const std::wstring& html,
            const wchar_t* headers = L"Content-Type: text/html") {
  const std::string body(html.begin(), html.end());
  ComPtr<ICoreWebView2WebResourceResponse> response;
  const auto stream = ComPtr<IStream>::adopt(SHCreateMemStream(
      reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
  ASSERT_EQ(stand_in->environment->CreateWebResourceResponse(stream.get(), 200, L"OK", headers,
                                                             response.put()),
            S_OK);
  args->put_Response(response.get());
}

class StandInSetUp : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    stand_in = new StandIn();
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableW(L"VEXO_STAND_IN_DLL", path, MAX_PATH), 0u);
    stand_in->runtime = LoadLibraryW(path);
    ASSERT_NE(stand_in->runtime, nullptr);
    // Through void*, as every caller of GetProcAddress must: the two function types differ.
    const auto create = reinterpret_cast<CreateEnvironment>(reinterpret_cast<void*>(
        GetProcAddress(stand_in->runtime, "CreateWebViewEnvironmentWithOptionsInternal")));
    ASSERT_NE(create, nullptr);

    // Rule 2: even a ready environment arrives on a later turn of the loop.
    bool created = false;
    const auto done = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [&](HRESULT result, ICoreWebView2Environment* environment) {
          EXPECT_EQ(result, S_OK);
          stand_in->environment = ComPtr<ICoreWebView2Environment>::retain(environment);
          created = true;
          return S_OK;
        });
    ASSERT_EQ(create(false, 0, L"C:\\profile", nullptr, done.get()), S_OK);
    EXPECT_FALSE(created) << "the completion ran inside the call";
    ASSERT_TRUE(pump_until([&] { return created; }));
    ASSERT_TRUE(stand_in->environment);

    stand_in->parent = CreateWindowExW(0, L"STATIC", L"contract", WS_OVERLAPPEDWINDOW, 0, 0, 800,
                                       600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(stand_in->parent, nullptr);
    bool opened = false;
    const auto made = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [&](HRESULT result, ICoreWebView2Controller* controller) {
          EXPECT_EQ(result, S_OK);
          stand_in->controller = ComPtr<ICoreWebView2Controller>::retain(controller);
          opened = true;
          return S_OK;
        });
    ASSERT_EQ(stand_in->environment->CreateCoreWebView2Controller(stand_in->parent, made.get()),
              S_OK);
    ASSERT_TRUE(pump_until([&] { return opened; }, 60000));
    ASSERT_TRUE(stand_in->controller);
    ASSERT_EQ(stand_in->controller->get_CoreWebView2(stand_in->view.put()), S_OK);
    stand_in->controller->put_Bounds(RECT{0, 0, 800, 600});

    ICoreWebView2* view = stand_in->view.get();
    EventRegistrationToken token{};
    view->AddWebResourceRequestedFilter(L"http://stand-in.test/*",
                                        COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    view->add_WebResourceRequested(
        make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
            [](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
              ComPtr<ICoreWebView2WebResourceRequest> request;
              CoTaskText uri;
              args->get_Request(request.put());
              request->get_Uri(put(uri));
              stand_in->note("request " + narrow(view_of(uri)));
              if (stand_in->on_request)
                stand_in->on_request(args);
              return S_OK;
            })
            .get(),
        &token);
    view->add_NavigationStarting(
        make_handler<ICoreWebView2NavigationStartingEventHandler>(
            [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
              stand_in->note("starting");
              if (stand_in->on_starting)
                stand_in->on_starting(args);
              return S_OK;
            })
            .get(),
        &token);
    view->add_ContentLoading(make_handler<ICoreWebView2ContentLoadingEventHandler>(
                                 [](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
                                   stand_in->note("content loading");
                                   return S_OK;
                                 })
                                 .get(),
                             &token);
    ComPtr<ICoreWebView2_2> view2 = query<ICoreWebView2_2>(stand_in->view);
    ASSERT_TRUE(view2);
    view2->add_DOMContentLoaded(make_handler<ICoreWebView2DOMContentLoadedEventHandler>(
                                    [](ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs*) {
                                      stand_in->note("dom content loaded");
                                      return S_OK;
                                    })
                                    .get(),
                                &token);
    view->add_NavigationCompleted(
        make_handler<ICoreWebView2NavigationCompletedEventHandler>(
            [](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
              BOOL success = FALSE;
              args->get_IsSuccess(&success);
              stand_in->note(success ? "completed" : "failed");
              return S_OK;
            })
            .get(),
        &token);
    view->add_WebMessageReceived(
        make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
            [](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
              CoTaskText text;
              if (SUCCEEDED(args->TryGetWebMessageAsString(put(text)))) {
                stand_in->note("message " + narrow(view_of(text)));
              } else {
                CoTaskText json;
                args->get_WebMessageAsJson(put(json));
                stand_in->note("json " + narrow(view_of(json)));
              }
              return S_OK;
            })
            .get(),
        &token);
    bool script_added = false;
    view->AddScriptToExecuteOnDocumentCreated(
        L"window.chrome.webview.postMessage('document-created script');",
        make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [&](HRESULT result, LPCWSTR) {
              EXPECT_EQ(result, S_OK);
              script_added = true;
              return S_OK;
            })
            .get());
    EXPECT_FALSE(script_added) << "the completion ran inside the call";
    ASSERT_TRUE(pump_until([&] { return script_added; }));
  }
};

// Navigates to `path` of the test site and waits until the navigation has ended.
void navigate(const std::wstring& path) {
  stand_in->events.clear();
  ASSERT_EQ(stand_in->view->Navigate((L"http://stand-in.test" + path).c_str()), S_OK);
  ASSERT_TRUE(pump_until([] {
    for (const auto& event : stand_in->events) {
      if (event == "completed" || event == "failed")
        return true;
    }
    return false;
  }));
}

TEST(StandInContract, OneNavigationRaisesItsEventsInOrder) {
  stand_in->on_request = [](ICoreWebView2WebResourceRequestedEventArgs* args) {
    answer(args, page_of(L"window.chrome.webview.postMessage('page script');"
                         L"window.chrome.webview.postMessage({n: 1});"));
  };
  navigate(L"/order.html");
  // Messages come after content loading and before the document's end (the page's icon may be
  // asked for later).
  const auto end = std::find(stand_in->events.begin(), stand_in->events.end(), "completed");
  EXPECT_EQ(std::vector<std::string>(stand_in->events.begin(),
                                     end == stand_in->events.end() ? end : end + 1),
            (std::vector<std::string>{"starting", "request http://stand-in.test/order.html",
                                      "content loading", "message document-created script",
                                      "message page script", "json {\"n\":1}", "dom content loaded",
                                      "completed"}));
}

TEST(StandInContract, ACallFromAnotherThreadFailsAndDoesNothing) {
  stand_in->events.clear();
  HRESULT navigate_result = S_OK, post_result = S_OK, filter_result = S_OK;
  std::thread worker([&] {
    navigate_result = stand_in->view->Navigate(L"http://stand-in.test/never.html");
    post_result = stand_in->view->PostWebMessageAsString(L"never");
    filter_result =
        stand_in->view->AddWebResourceRequestedFilter(L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  });
  worker.join();
  EXPECT_EQ(navigate_result, RPC_E_WRONG_THREAD);
  EXPECT_EQ(post_result, RPC_E_WRONG_THREAD);
  EXPECT_EQ(filter_result, RPC_E_WRONG_THREAD);
  pump_until([] { return !stand_in->events.empty(); }, 2000);
  EXPECT_TRUE(stand_in->events.empty()) << "a refused navigation started";
}

TEST(StandInContract, EventsWaitWhileAHandlerRunsANestedLoop) {
  // A page that keeps posting: its messages are the events that must wait.
  stand_in->on_request = [](ICoreWebView2WebResourceRequestedEventArgs* args) {
    answer(args, page_of(L"setInterval(() => window.chrome.webview.postMessage('tick'), 50);"));
  };
  navigate(L"/ticking.html");
  ASSERT_TRUE(pump_until([] { return stand_in->events.back() == "message tick"; }, 5000));
  stand_in->depth = 0;
  stand_in->deepest = 0;
  bool nested_saw_others = false;
  stand_in->on_starting = [&](ICoreWebView2NavigationStartingEventArgs*) {
    ++stand_in->depth;
    const std::size_t before = stand_in->events.size();
    pump_until([] { return false; }, 1500);  // modal UI in a handler would do this
    nested_saw_others = stand_in->events.size() != before;
    --stand_in->depth;
  };
  stand_in->on_request = [](ICoreWebView2WebResourceRequestedEventArgs* args) {
    answer(args, page_of(L""));
  };
  navigate(L"/nested.html");
  stand_in->on_starting = nullptr;
  EXPECT_FALSE(nested_saw_others) << "an event ran inside another's handler";
  EXPECT_EQ(stand_in->deepest, 1);
  EXPECT_EQ(stand_in->events.back(), "completed");
}

TEST(StandInContract, ADeferralCompletesOnceOnTheUiThreadAndTheStreamIsReadOffIt) {
  ComPtr<ICoreWebView2Deferral> deferral;
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> held;
  std::atomic<DWORD> reader{0};
  stand_in->on_request = [&](ICoreWebView2WebResourceRequestedEventArgs* args) {
    held = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::retain(args);
    ASSERT_EQ(args->GetDeferral(deferral.put()), S_OK);
  };
  stand_in->events.clear();
  ASSERT_EQ(stand_in->view->Navigate(L"http://stand-in.test/deferred.html"), S_OK);
  ASSERT_TRUE(pump_until([&] { return static_cast<bool>(deferral); }));
  // Held back: nothing loads while the deferral is open.
  pump_until([] { return false; }, 1000);
  EXPECT_EQ(std::count(stand_in->events.begin(), stand_in->events.end(), "content loading"), 0);

  HRESULT from_worker = S_OK;
  std::thread([&] { from_worker = deferral->Complete(); }).join();
  EXPECT_EQ(from_worker, RPC_E_WRONG_THREAD);

  ComPtr<ICoreWebView2WebResourceResponse> response;
  const std::string body = "<!doctype html><link rel=icon href=\"data:,\"><p>deferred</p>";
  const auto stream = ComPtr<IStream>::adopt(new WatchedStream(body, reader));
  ASSERT_EQ(stand_in->environment->CreateWebResourceResponse(
                stream.get(), 200, L"OK", L"Content-Type: text/html", response.put()),
            S_OK);
  held->put_Response(response.get());
  EXPECT_EQ(deferral->Complete(), S_OK);
  EXPECT_EQ(deferral->Complete(), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
  ASSERT_TRUE(pump_until(
      [] { return !stand_in->events.empty() && stand_in->events.back() == "completed"; }));
  EXPECT_NE(reader.load(), 0u);
  EXPECT_NE(reader.load(), GetCurrentThreadId()) << "the response stream was read on the UI thread";
  stand_in->on_request = nullptr;
}

TEST(StandInContract, ACancelledNavigationEndsAsCancelledAndNoRequestIsMade) {
  stand_in->on_request = nullptr;
  stand_in->on_starting = [](ICoreWebView2NavigationStartingEventArgs* args) {
    args->put_Cancel(TRUE);
  };
  navigate(L"/cancelled.html");
  stand_in->on_starting = nullptr;
  EXPECT_EQ(stand_in->events, (std::vector<std::string>{"starting", "failed"}));
}

// A step back through the history raises NavigationStarting before its document is requested,
// and the arguments name its kind (ICoreWebView2NavigationStartingEventArgs3, NavigationKind:
// "A navigation back or forward to a different entry in the session navigation history, like via
// ... location.back()"); cancelled, it ends as a failed navigation and requests nothing.
TEST(StandInContract, AStepBackIsANavigationOfItsKindAndCanBeCancelled) {
  std::vector<std::string> starts;
  bool refuse_steps = false;
  stand_in->on_starting = [&](ICoreWebView2NavigationStartingEventArgs* args) {
    const auto newer = query<ICoreWebView2NavigationStartingEventArgs3>(
        ComPtr<ICoreWebView2NavigationStartingEventArgs>::retain(args));
    COREWEBVIEW2_NAVIGATION_KIND kind = COREWEBVIEW2_NAVIGATION_KIND_RELOAD;
    CoTaskText uri;
    args->get_Uri(put(uri));
    const bool named = newer && SUCCEEDED(newer->get_NavigationKind(&kind));
    starts.push_back(narrow(view_of(uri)) + " " +
                     (!named                                                 ? "(no kind)"
                      : kind == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD ? "back or forward"
                      : kind == COREWEBVIEW2_NAVIGATION_KIND_RELOAD          ? "reload"
                                                                             : "new document"));
    if (refuse_steps && kind == COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD) {
      args->put_Cancel(TRUE);
    }
  };
  // The second page steps back as soon as it has loaded.
  stand_in->on_request = [](ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    CoTaskText uri;
    args->get_Request(request.put());
    request->get_Uri(put(uri));
    const bool steps = narrow(view_of(uri)).ends_with("/steps-back.html");
    answer(args,
           page_of(steps ? L"addEventListener('load', () => setTimeout(() => history.back()));"
                         : L""));
  };
  const auto completions = [] {
    return std::count(stand_in->events.begin(), stand_in->events.end(), "completed");
  };
  navigate(L"/first.html");
  navigate(L"/steps-back.html");
  ASSERT_TRUE(pump_until([&] { return starts.size() == 3 && completions() == 2; }));
  EXPECT_EQ(starts, (std::vector<std::string>{"http://stand-in.test/first.html new document",
                                              "http://stand-in.test/steps-back.html new document",
                                              "http://stand-in.test/first.html back or forward"}));
  // Back on the first page; once more, and this time the step back is refused.
  starts.clear();
  refuse_steps = true;
  navigate(L"/steps-back.html");
  ASSERT_TRUE(
      pump_until([&] { return starts.size() == 2 && stand_in->events.back() == "failed"; }));
  EXPECT_EQ(starts.back(), "http://stand-in.test/first.html back or forward");
  EXPECT_EQ(std::count(stand_in->events.begin(), stand_in->events.end(),
                       "request http://stand-in.test/first.html"),
            0);
  stand_in->on_starting = nullptr;
}

TEST(StandInContract, ARequestLeftWithoutAResponseGoesOnAndFails) {
  stand_in->on_request = nullptr;
  navigate(L"/unanswered.html");
  EXPECT_EQ(stand_in->events.back(), "failed");
}

// A shared worker's own requests are of a source of their own (SHARED_WORKER): the deprecated
// filter, which covers "the main frame and its same-origin iframes", never raises them; the filter
// with request source kinds does, and the event's arguments say where the request came from.
TEST(StandInContract, AWorkersRequestReachesOnlyTheFilterWithRequestSourceKinds) {
  std::vector<std::pair<std::string, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS>> seen;
  stand_in->on_request = [&](ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    CoTaskText uri;
    args->get_Request(request.put());
    request->get_Uri(put(uri));
    const std::string address = narrow(view_of(uri));
    auto source = COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE;
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs2> newer;
    if (SUCCEEDED(args->QueryInterface(IID_ICoreWebView2WebResourceRequestedEventArgs2,
                                       reinterpret_cast<void**>(newer.put())))) {
      newer->get_RequestedSourceKind(&source);
    }
    seen.emplace_back(address, source);
    if (address.find("/worker-") != std::string::npos) {
      // After a moment: the stand-in watches a worker's requests from when it has attached to it.
      answer(args, L"setTimeout(() => fetch('/from-worker.json'), 500);",
             L"Content-Type: text/javascript");
    } else if (address.find("/from-worker.json") != std::string::npos) {
      answer(args, L"{}", L"Content-Type: application/json");
    } else {
      const std::wstring name(address.begin() + static_cast<std::ptrdiff_t>(address.rfind('/')),
                              address.end() - 5);
      answer(args, page_of(L"new SharedWorker('/worker-" + name.substr(1) + L".js');"));
    }
  };
  const auto worker_asked = [&](const std::string& page) {
    return [&, page] {
      return std::any_of(seen.begin(), seen.end(), [&](const auto& request) {
        return request.first == "http://stand-in.test/worker-" + page + ".js";
      });
    };
  };
  const auto fetched = [&] {
    return std::find_if(seen.begin(), seen.end(), [](const auto& request) {
      return request.first == "http://stand-in.test/from-worker.json";
    });
  };

  navigate(L"/old.html");
  ASSERT_TRUE(pump_until(worker_asked("old"), 5000)) << "the worker's own script was not asked for";
  pump_until([&] { return fetched() != seen.end(); }, 3000);
  EXPECT_EQ(fetched(), seen.end()) << "the worker's request reached the deprecated filter";

  const auto newer = query<ICoreWebView2_22>(stand_in->view);
  ASSERT_TRUE(newer);
  EXPECT_EQ(newer->AddWebResourceRequestedFilterWithRequestSourceKinds(
                L"*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE),
            E_INVALIDARG);
  ASSERT_EQ(newer->AddWebResourceRequestedFilterWithRequestSourceKinds(
                L"http://stand-in.test/*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL),
            S_OK);
  navigate(L"/new.html");
  ASSERT_TRUE(pump_until([&] { return fetched() != seen.end(); }, 5000))
      << "the worker's request did not reach the filter with request source kinds";
  EXPECT_EQ(fetched()->second, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER);
  EXPECT_EQ(seen.front().second, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT);
  EXPECT_EQ(newer->RemoveWebResourceRequestedFilterWithRequestSourceKinds(
                L"http://stand-in.test/*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL),
            S_OK);
  stand_in->on_request = nullptr;
}

TEST(StandInContract, AfterCloseEveryCallFailsAndNoHandlerRuns) {
  ASSERT_EQ(stand_in->controller->Close(), S_OK);
  stand_in->events.clear();
  EXPECT_EQ(stand_in->view->Navigate(L"http://stand-in.test/after.html"),
            HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
  EXPECT_EQ(stand_in->controller->put_Bounds(RECT{0, 0, 10, 10}),
            HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
  ComPtr<ICoreWebView2Settings> settings;
  EXPECT_EQ(stand_in->view->get_Settings(settings.put()), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
  pump_until([] { return !stand_in->events.empty(); }, 1000);
  EXPECT_TRUE(stand_in->events.empty());
}

const auto* const registered = testing::AddGlobalTestEnvironment(new StandInSetUp());

}  // namespace
