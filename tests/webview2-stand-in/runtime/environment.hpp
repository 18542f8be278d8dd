// ICoreWebView2Environment of the stand-in: makes the controller (a page of the helper's
// Chromium) and the responses the app answers resource requests with.
#pragma once

#include <memory>

#include "controller.hpp"

namespace vexo::stand_in {

// Where the helper's events go: the environment until a web view exists, then also the view.
struct EventRoute {
  std::function<void(const nlohmann::json&)> to;
};

class Environment final : public ComObject<StubICoreWebView2Environment>, private UiBound {
 public:
  // What fails on purpose, for the tests.
  struct Faults {
    bool responses = false;         // every response with a body, as under memory pressure
    bool first_controller = false;  // the first web view, as a passing fault of the browser
    bool slow_controller = false;   // the web view takes seconds, as on a busy machine
    // The browser process ends while the web view's document-created scripts are being added,
    // and their completions, already on their way, still come after (WebView::Faults).
    bool browser_before_scripts = false;
    // The browser process ends once the first page has loaded, and the events already on their
    // way are raised to the ended web view's handlers after (WebView::Faults).
    bool browser_after_load = false;
  };
  // `newest_interface`: of its web views (WebView).
  Environment(UiQueue* queue, std::shared_ptr<HelperLink> link, std::shared_ptr<EventRoute> route,
              Faults faults, int newest_interface);

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override;
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override;

  // A parent window destroyed while its controller is being made.
  void parent_destroyed(HWND parent);

 private:
  ~Environment() override { route_->to = nullptr; }
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2Environment>(this, iid, {&IID_ICoreWebView2Environment});
  }
  void handle(const nlohmann::json& event);
  void finish_creation(HRESULT result, ICoreWebView2Controller* controller);

  std::shared_ptr<HelperLink> link_;
  std::shared_ptr<EventRoute> route_;
  Faults faults_;
  const int newest_interface_;
  ComPtr<WebView> view_;
  HWND creating_for_ = nullptr;
  ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> creating_;
};

}  // namespace vexo::stand_in
