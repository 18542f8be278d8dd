// ICoreWebView2 (to _22, or to _4 as an older runtime) of the stand-in: the members the backend
// calls, forwarded to the helper as ops, and the helper's events raised as WebView2 raises them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "event_args.hpp"
#include "event_source.hpp"
#include "helper_link.hpp"
#include "settings.hpp"
#include "web_resource.hpp"

namespace vexo::stand_in {

class WebView final : public ComObject<StubICoreWebView2_22>, private UiBound {
 public:
  // What fails on purpose, for the tests.
  struct Faults {
    // Once every document-created script asked for is in place, the browser process is made to
    // end (the helper kills it) before their completions are handed out; those are handed out
    // after the ProcessFailed event all the same, as completions already queued would be.
    bool browser_before_scripts = false;
    // Once the first page has loaded, the browser process is made to end; after the
    // ProcessFailed event, a web message, a document's loading, a navigation and a request of
    // the page are raised to the handlers the ended web view had, as events already queued
    // would be. Their arguments record any read (EndedWatch).
    bool browser_after_load = false;
  };
  // `newest_interface`: 22, or 4 as a runtime older than 1.0.2365.46, which lacks the filter with
  // request source kinds.
  WebView(UiQueue* queue, std::shared_ptr<Lifetime> lifetime, std::shared_ptr<HelperLink> link,
          Faults faults, int newest_interface);

  // One event of the helper, on the UI thread.
  void handle(const nlohmann::json& event);
  // From the controller.
  void close();
  const std::shared_ptr<Lifetime>& lifetime() const { return lifetime_; }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override;
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE
  RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS sources) override;
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS sources) override;

#define STAND_IN_EVENT(Name, Handler, source)                                                      \
  HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override { \
    STAND_IN_GUARD();                                                                              \
    return source.add(handler, token);                                                             \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE remove_##Name(EventRegistrationToken token) override {                 \
    STAND_IN_GUARD();                                                                              \
    return source.remove(token);                                                                   \
  }
  STAND_IN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler,
                 navigation_starting_)
  STAND_IN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler,
                 frame_navigation_starting_)
  STAND_IN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler, content_loading_)
  STAND_IN_EVENT(DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler, dom_content_loaded_)
  STAND_IN_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler,
                 navigation_completed_)
  STAND_IN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler,
                 web_message_received_)
  STAND_IN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler,
                 web_resource_requested_)
  STAND_IN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler,
                 new_window_requested_)
  STAND_IN_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler,
                 permission_requested_)
  STAND_IN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler, process_failed_)
  STAND_IN_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler, download_starting_)
#undef STAND_IN_EVENT

 private:
  ~WebView() override = default;
  void* interface_for(REFIID iid) override {
    if (newest_interface_ < 22) {
      return answer_for<ICoreWebView2_4>(
          this, iid,
          {&IID_ICoreWebView2, &IID_ICoreWebView2_2, &IID_ICoreWebView2_3, &IID_ICoreWebView2_4});
    }
    return answer_for<ICoreWebView2_22>(
        this, iid,
        {&IID_ICoreWebView2,    &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,  &IID_ICoreWebView2_4,
         &IID_ICoreWebView2_5,  &IID_ICoreWebView2_6,  &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,
         &IID_ICoreWebView2_9,  &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12,
         &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15, &IID_ICoreWebView2_16,
         &IID_ICoreWebView2_17, &IID_ICoreWebView2_18, &IID_ICoreWebView2_19, &IID_ICoreWebView2_20,
         &IID_ICoreWebView2_21, &IID_ICoreWebView2_22});
  }
  HRESULT remove_filter(const ResourceFilter& removed);
  ICoreWebView2* self() {
    return this;
  }
  void send(nlohmann::json op) const {
    link_->send(op);
  }

  void on_script_added(const nlohmann::json& event);
  void on_request(const nlohmann::json& event);
  void on_content_loading(const nlohmann::json& event);
  void on_navigation_completed(const nlohmann::json& event);
  void on_message(const nlohmann::json& event);
  void on_new_window(const nlohmann::json& event);
  void on_permission(const nlohmann::json& event);
  void on_download(const nlohmann::json& event);
  void on_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  // With browser_after_load: the events on their way, raised to the handlers it had.
  void raise_after_end();
  void complete_navigation(std::uint64_t id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status);

  std::shared_ptr<Lifetime> lifetime_;
  std::shared_ptr<HelperLink> link_;
  ComPtr<Settings> settings_;
  std::string source_ = "about:blank";
  std::uint64_t last_navigation_ = 0;
  std::optional<std::uint64_t> top_navigation_;
  std::int64_t last_script_ = 0;
  std::map<std::int64_t, ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>>
      scripts_waiting_;
  Faults faults_;
  const int newest_interface_;
  // With browser_before_scripts: the completions held back, with the ids they carry.
  std::vector<std::pair<ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>,
                        std::string>>
      scripts_held_;
  std::vector<ResourceFilter> filters_;
  bool after_end_ = false;  // browser_after_load ended the browser: its events are still due

  EventSource<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
  EventSource<ICoreWebView2NavigationStartingEventHandler> frame_navigation_starting_;
  EventSource<ICoreWebView2ContentLoadingEventHandler> content_loading_;
  EventSource<ICoreWebView2DOMContentLoadedEventHandler> dom_content_loaded_;
  EventSource<ICoreWebView2NavigationCompletedEventHandler> navigation_completed_;
  EventSource<ICoreWebView2WebMessageReceivedEventHandler> web_message_received_;
  EventSource<ICoreWebView2WebResourceRequestedEventHandler> web_resource_requested_;
  EventSource<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested_;
  EventSource<ICoreWebView2PermissionRequestedEventHandler> permission_requested_;
  EventSource<ICoreWebView2ProcessFailedEventHandler> process_failed_;
  EventSource<ICoreWebView2DownloadStartingEventHandler> download_starting_;
};

}  // namespace vexo::stand_in
