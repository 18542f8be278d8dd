/*
 * Makes web views one at a time by asking the helper to open a page and waiting for its answer.
 * CreateCoreWebView2Controller stores the completion handler and sends "open"; the "opened" event
 * later reaches handle, which builds the view and controller and calls finish_creation. If the
 * parent window is destroyed first, the subclass on it ends the creation instead. Events that do
 * not settle a creation go to the latest view, if there is one.
 */
#include "environment.hpp"

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <thread>
#include <utility>

#include "json_fields.hpp"

namespace vexo::stand_in {
namespace {

// A subclass is identified by its procedure and this id together, so setting and removing it must
// use the same pair.
constexpr UINT_PTR kWatchId = 0x57414e44;

// Watches the parent while its controller is being made: the runtime ends that creation with
// E_ABORT inside the DestroyWindow that takes the parent away.
LRESULT CALLBACK watch_parent(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                              DWORD_PTR data) {
  if (message == WM_DESTROY) {
    // The window still gets its WM_DESTROY, through DefSubclassProc below, after the app's handler
    // has run.
    RemoveWindowSubclass(window, &watch_parent, id);
    reinterpret_cast<Environment*>(data)->parent_destroyed(window);
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

Environment::Environment(UiQueue* queue, std::shared_ptr<HelperLink> link,
                         std::shared_ptr<EventRoute> route, Faults faults, int newest_interface)
    : UiBound(queue),
      link_(std::move(link)),
      route_(std::move(route)),
      faults_(faults),
      newest_interface_(newest_interface) {
  // The route holds the environment only through this raw pointer: the app's references keep
  // it, and the process ends with it.
  route_->to = [this](const nlohmann::json& event) { handle(event); };
}

HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) {
  STAND_IN_GUARD();
  if (done == nullptr) {
    return E_POINTER;
  }
  if (!IsWindow(parent)) {
    return HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
  }
  if (creating_) {
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);  // one web view at a time in the stand-in
  }
  // The exchange clears the fault, so the next call takes the normal path. creating_ stays empty
  // here, so that call is not refused as a second creation.
  if (std::exchange(faults_.first_controller, false)) {
    auto held = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::retain(done);
    queue()->post([held] { held->Invoke(E_FAIL, nullptr); });
    return S_OK;
  }
  // Both fields are set before the request goes out; a non-null creating_ is what marks a creation
  // as under way.
  creating_for_ = parent;
  creating_ = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::retain(done);
  SetWindowSubclass(parent, &watch_parent, kWatchId, reinterpret_cast<DWORD_PTR>(this));
  const UINT dpi = GetDpiForWindow(parent);
  nlohmann::json open{{"op", "open"}, {"scale", dpi > 0 ? dpi / 96.0 : 1.0}};
  // Wine keeps the X window of each top-level window here; the helper puts Chromium inside it.
  if (const auto xid =
          reinterpret_cast<std::uintptr_t>(GetPropW(parent, L"__wine_x11_whole_window"))) {
    // Left out of the message when the window has no such property.
    open["xid"] = xid;
  }
  if (faults_.slow_controller) {
    // The thread owns copies of the link and the message and never touches the environment, while
    // the UI thread stays free for those four seconds.
    std::thread([link = link_, open] {
      Sleep(4000);
      link->send(open);
    }).detach();
  } else {
    link_->send(open);
  }
  return S_OK;
}

void Environment::parent_destroyed(HWND parent) {
  if (creating_ && parent == creating_for_) {
    finish_creation(E_ABORT, nullptr);
  }
}

void Environment::finish_creation(HRESULT result, ICoreWebView2Controller* controller) {
  if (creating_for_ != nullptr) {
    RemoveWindowSubclass(creating_for_, &watch_parent, kWatchId);
  }
  // The fields are cleared before the handler runs, because it may ask for another web view at
  // once: with creating_ still set that call would be refused, and clearing afterwards would wipe
  // the new request.
  const auto done = std::move(creating_);
  creating_ = nullptr;
  creating_for_ = nullptr;
  if (done) {
    done->Invoke(result, controller);
  }
}

void Environment::handle(const nlohmann::json& event) {
  // Without a pending creation, for instance after the parent was destroyed, this event falls
  // through to the existing view.
  if (text_of(event, "ev") == "opened" && creating_) {
    if (has(event, "error")) {
      std::fprintf(stderr, "stand-in runtime: the helper could not open a page: %s\n",
                   text_of(event, "error").c_str());
      finish_creation(HRESULT_FROM_WIN32(ERROR_INVALID_STATE), nullptr);
      return;
    }
    // Stored before the app's handler runs, so later events already have a view to go to. The
    // exchanges hand each one-time fault to this view alone.
    view_ = ComPtr<WebView>::adopt(
        new WebView(queue(), std::make_shared<Lifetime>(), link_,
                    {.browser_before_scripts = std::exchange(faults_.browser_before_scripts, false),
                     .browser_after_load = std::exchange(faults_.browser_after_load, false)},
                    newest_interface_));
    // Must come before finish_creation, which resets creating_for_. The local reference lasts
    // until the handler returns; an app that keeps the controller takes its own.
    const auto controller =
        ComPtr<Controller>::adopt(new Controller(queue(), creating_for_, view_, link_));
    finish_creation(S_OK, controller.get());
    return;
  }
  if (view_) {
    view_->handle(event);
  }
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                               LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
  STAND_IN_GUARD();
  STAND_IN_OUT(response);
  // A response without a body is still made under this fault.
  if (faults_.responses && content != nullptr) {
    *response = nullptr;
    return E_OUTOFMEMORY;
  }
  *response = new Response(queue(), content, status, reason == nullptr ? "" : narrow(reason),
                           parse_header_lines(headers == nullptr ? "" : narrow(headers)));
  return S_OK;
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* version) {
  STAND_IN_GUARD();
  return co_task_copy(std::string_view("131.0.2903.40"), version);
}

}  // namespace vexo::stand_in
