/*
 * Turns the helper's JSON events into calls of the app's handlers, and the app's calls into JSON
 * ops for the helper. handle() picks the method for an event, which builds the arguments, raises
 * the handlers and, where the helper waits for an answer, sends one. Requests, permissions and
 * downloads answer through a Decision: its finish step is set before the handlers run, and
 * handlers_returned() follows the raise. top_navigation_ gives the events of one top-level
 * navigation the same id. Once the shared lifetime is closed, handle() drops events and guarded
 * calls fail.
 */
#include "web_view.hpp"

#include <utility>

#include "json_fields.hpp"

namespace vexo::stand_in {
namespace {

using nlohmann::json;

// The pointer takes over the new object's first reference. Handlers get a borrowed pointer, so the
// arguments go away after the raise unless someone has kept a reference.
template <class Args, class... Parameters>
ComPtr<Args> make_args(Parameters&&... parameters) {
  return ComPtr<Args>::adopt(new Args(std::forward<Parameters>(parameters)...));
}

// Takes [name, value] pairs of strings and skips entries of another shape. A missing or non-array
// field gives an empty list.
Headers headers_of(const json& event) {
  Headers headers;
  const auto found = event.find("headers");
  if (found == event.end() || !found->is_array()) {
    return headers;
  }
  for (const auto& pair : *found) {
    if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
      headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
  return headers;
}

// Looks for the code inside the text, so a prefix does no harm: "net::ERR_ABORTED" gives
// OPERATION_CANCELED. The first match wins, and an empty text gives UNKNOWN.
COREWEBVIEW2_WEB_ERROR_STATUS error_status_of(const std::string& error) {
  if (error.find("ERR_ABORTED") != std::string::npos) {
    return COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
  }
  if (error.find("ERR_NAME_NOT_RESOLVED") != std::string::npos) {
    return COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED;
  }
  if (error.find("ERR_CONNECTION_REFUSED") != std::string::npos) {
    return COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT;
  }
  return COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
}

COREWEBVIEW2_PERMISSION_KIND permission_kind_of(const std::string& kind) {
  if (kind == "geolocation")
    return COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION;
  if (kind == "notifications")
    return COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS;
  if (kind == "camera")
    return COREWEBVIEW2_PERMISSION_KIND_CAMERA;
  if (kind == "microphone")
    return COREWEBVIEW2_PERMISSION_KIND_MICROPHONE;
  if (kind == "clipboardRead")
    return COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ;
  // A kind without a mapping still reaches the app's handlers, as an unknown permission.
  return COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
}

// The words the helper's "permission" op carries; a state other than allow or deny goes out as
// "default".
const char* permission_state_name(COREWEBVIEW2_PERMISSION_STATE state) {
  switch (state) {
    case COREWEBVIEW2_PERMISSION_STATE_ALLOW:
      return "allow";
    case COREWEBVIEW2_PERMISSION_STATE_DENY:
      return "deny";
    default:
      return "default";
  }
}

// The kind the helper saw Chromium start the navigation as.
COREWEBVIEW2_NAVIGATION_KIND navigation_kind_of(const std::string& kind) {
  if (kind == "backOrForward") {
    return COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD;
  }
  if (kind == "reload") {
    return COREWEBVIEW2_NAVIGATION_KIND_RELOAD;
  }
  // A missing or unfamiliar kind counts as a new document too.
  return COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT;
}

// For the record file.
const char* kind_name(COREWEBVIEW2_NAVIGATION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD:
      return "back or forward";
    case COREWEBVIEW2_NAVIGATION_KIND_RELOAD:
      return "reload";
    default:
      return "new document";
  }
}

// An address the runtime can navigate to: a scheme, then something.
bool is_absolute_uri(std::wstring_view uri) {
  // Checks the shape only. "about:blank" passes, "example.com" has no colon, and "http:" has
  // nothing after it. "localhost:80" passes as well, with "localhost" taken for the scheme, while
  // "/a:b" fails at the slash.
  const auto colon = uri.find(L':');
  if (colon == std::wstring_view::npos || colon == 0 || colon + 1 == uri.size()) {
    return false;
  }
  for (const wchar_t c : uri.substr(0, colon)) {
    if (!(iswalnum(c) || c == L'+' || c == L'-' || c == L'.')) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The parameters are moved from, so settings_ is built from the members lifetime_ and link_.
// Members are initialised in the order of their declaration, which must keep those two ahead of
// settings_. The callbacks hold the link and not the view, so settings that outlive the view still
// have a valid link.
WebView::WebView(UiQueue* queue, std::shared_ptr<Lifetime> lifetime,
                 std::shared_ptr<HelperLink> link, Faults faults, int newest_interface)
    : UiBound(queue, lifetime),
      lifetime_(std::move(lifetime)),
      link_(std::move(link)),
      settings_(ComPtr<Settings>::adopt(new Settings(
          queue, lifetime_,
          [link = link_](bool on) {
            // The helper's shim stops the browser's keys in the page.
            link->send({{"op", "browserKeys"}, {"enabled", on}});
          },
          [link = link_](bool on) {
            // And the user's zoom by keys and wheel.
            link->send({{"op", "zoomControl"}, {"enabled", on}});
          }))),
      faults_(faults),
      newest_interface_(newest_interface) {}

// Entry point for the helper's events, on the UI thread since it raises handlers directly. An
// event name not listed here is ignored.
void WebView::handle(const json& event) {
  if (lifetime_->closed) {
    return;  // a closed web view raises nothing
  }
  const std::string kind = text_of(event, "ev");
  if (kind == "scriptAdded") {
    on_script_added(event);
  } else if (kind == "request") {
    on_request(event);
  } else if (kind == "contentLoading") {
    on_content_loading(event);
  } else if (kind == "domContentLoaded") {
    // The arguments need a navigation id, so without a current top-level navigation the event is
    // dropped.
    if (top_navigation_) {
      dom_content_loaded_.raise(self(),
                                make_args<DomContentLoadedArgs>(queue(), *top_navigation_).get());
    }
  } else if (kind == "navigationCompleted") {
    on_navigation_completed(event);
  } else if (kind == "message") {
    on_message(event);
  } else if (kind == "newWindow") {
    on_new_window(event);
  } else if (kind == "permission") {
    on_permission(event);
  } else if (kind == "download") {
    on_download(event);
  } else if (kind == "processFailed") {
    // Whatever is not "renderExited" counts as the browser's exit, which also closes this view.
    on_process_failed(text_of(event, "kind") == "renderExited"
                          ? COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED
                          : COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  } else if (kind == "linkLost") {
    // Without its link to the helper the view can do nothing more, so the app hears the same as
    // when the browser exits.
    on_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  }
}

// Can be called again without effect. The flag is set first, and since the settings share it,
// their guarded calls fail from then on as well.
void WebView::close() {
  if (lifetime_->closed) {
    return;
  }
  lifetime_->closed = true;
  send({{"op", "close"}});
  // The runtime lets go of the app's handlers with the web view.
  navigation_starting_.clear();
  frame_navigation_starting_.clear();
  content_loading_.clear();
  dom_content_loaded_.clear();
  navigation_completed_.clear();
  web_message_received_.clear();
  web_resource_requested_.clear();
  new_window_requested_.clear();
  permission_requested_.clear();
  process_failed_.clear();
  download_starting_.clear();
  // Scripts still waiting are dropped without a call to their completion handlers. scripts_held_
  // is left alone on purpose: on_process_failed() still delivers it after closing.
  scripts_waiting_.clear();
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
  STAND_IN_GUARD();
  STAND_IN_OUT(settings);
  *settings = settings_.get();
  (*settings)->AddRef();
  return S_OK;
}

// The address of the last content that began to load, not of the last Navigate call;
// on_content_loading() sets it.
HRESULT WebView::get_Source(LPWSTR* uri) {
  STAND_IN_GUARD();
  return co_task_copy(source_, uri);
}

// Success means that the op was sent; how the navigation went comes later as events. Scripts that
// are in place but whose completion is being held count as pending too, since the app has not been
// told of them.
HRESULT WebView::Navigate(LPCWSTR uri) {
  STAND_IN_GUARD();
  if (uri == nullptr || !is_absolute_uri(uri)) {
    return E_INVALIDARG;
  }
  // Whether the app waited for its scripts, as it must for them to be in the page it loads.
  const bool scripts_pending = !scripts_waiting_.empty() || !scripts_held_.empty();
  record_line("navigate " + narrow(uri) +
              (scripts_pending ? " before its document-created scripts were in place" : ""));
  send({{"op", "navigate"}, {"url", narrow(uri)}});
  return S_OK;
}

HRESULT WebView::Reload() {
  STAND_IN_GUARD();
  send({{"op", "reload"}});
  return S_OK;
}

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) {
  STAND_IN_GUARD();
  if (script == nullptr) {
    return E_INVALIDARG;
  }
  // This number ties the helper's "scriptAdded" to its handler and stays internal. The app is
  // given the helper's own scriptId.
  const std::int64_t id = ++last_script_;
  // Stored before the op goes out, so the reply finds its entry. A null handler is stored too, and
  // on_script_added() then just removes the entry.
  scripts_waiting_[id] =
      ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::retain(done);
  send({{"op", "addScript"}, {"id", id}, {"source", narrow(script)}});
  return S_OK;
}

// Takes the id that the completion handler received. An id the helper does not know is not
// reported here.
HRESULT WebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
  STAND_IN_GUARD();
  if (id == nullptr) {
    return E_INVALIDARG;
  }
  send({{"op", "removeScript"}, {"scriptId", narrow(id)}});
  return S_OK;
}

HRESULT WebView::PostWebMessageAsJson(LPCWSTR text) {
  STAND_IN_GUARD();
  if (text == nullptr) {
    return E_INVALIDARG;
  }
  const std::string utf8 = narrow(text);
  // With exceptions turned off the parser returns a discarded value for bad JSON, which becomes
  // E_INVALIDARG. The parsed value is thrown away and the app's own text is sent.
  if (json::parse(utf8, nullptr, false).is_discarded()) {
    return E_INVALIDARG;
  }
  send({{"op", "post"}, {"json", utf8}});
  return S_OK;
}

HRESULT WebView::PostWebMessageAsString(LPCWSTR text) {
  STAND_IN_GUARD();
  if (text == nullptr) {
    return E_INVALIDARG;
  }
  // Encodes the text as a JSON string, so hi becomes "hi" with its quotes, and both post methods
  // can share one op.
  send({{"op", "post"}, {"json", json(narrow(text)).dump()}});
  return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri,
                                               COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  STAND_IN_GUARD();
  if (uri == nullptr) {
    return E_INVALIDARG;
  }
  // The sources keep their default, the document's own requests. Adding the same filter twice
  // stores it twice.
  filters_.push_back({uri, context});
  record_line("filter " + narrow(uri) + " (AddWebResourceRequestedFilter)");
  return S_OK;
}

HRESULT WebView::RemoveWebResourceRequestedFilter(LPCWSTR uri,
                                                  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  STAND_IN_GUARD();
  if (uri == nullptr) {
    return E_INVALIDARG;
  }
  return remove_filter({uri, context});
}

HRESULT WebView::AddWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS sources) {
  STAND_IN_GUARD();
  // "API returns E_INVALIDARG if requestSourceKinds equals to zero"; a null uri matches nothing.
  if (sources == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE) {
    return E_INVALIDARG;
  }
  filters_.push_back({uri == nullptr ? L"" : uri, context, sources});
  record_line("filter " + (uri == nullptr ? std::string() : narrow(uri)) +
              " (AddWebResourceRequestedFilterWithRequestSourceKinds " +
              std::to_string(static_cast<unsigned>(sources)) + ")");
  return S_OK;
}

HRESULT WebView::RemoveWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS sources) {
  STAND_IN_GUARD();
  // Null becomes an empty pattern just as when adding, so a filter added with null can be removed
  // with null.
  return remove_filter({uri == nullptr ? L"" : uri, context, sources});
}

// Removes every equal entry at once, so one call undoes repeated adds. The sources are compared
// too: a filter added for document sources by the newer method can be removed by the older one,
// but one for other sources cannot.
HRESULT WebView::remove_filter(const ResourceFilter& removed) {
  const auto before = filters_.size();
  std::erase_if(filters_, [&](const ResourceFilter& filter) {
    return filter.pattern == removed.pattern && filter.context == removed.context &&
           filter.sources == removed.sources;
  });
  return filters_.size() == before ? HRESULT_FROM_WIN32(ERROR_NOT_FOUND) : S_OK;
}

void WebView::on_script_added(const json& event) {
  const auto waiting = scripts_waiting_.find(number_of(event, "id"));
  if (waiting == scripts_waiting_.end()) {
    return;
  }
  // Moved out and erased before the call, because the handler may add another script or close the
  // view, and both change this map.
  const auto done = std::move(waiting->second);
  scripts_waiting_.erase(waiting);
  if (!done) {
    return;
  }
  // With this fault on, successful completions are put aside. When the last awaited script is in,
  // the browser is told to crash, and on_process_failed() delivers the completions after the
  // failure. Errors are still reported at once.
  if (faults_.browser_before_scripts && !has(event, "error")) {
    scripts_held_.emplace_back(done, text_of(event, "scriptId"));
    if (scripts_waiting_.empty()) {
      send({{"op", "crashBrowser"}});
    }
    return;
  }
  if (has(event, "error")) {
    done->Invoke(E_FAIL, nullptr);
  } else {
    // The widened id is a temporary that lives until Invoke returns; a handler that needs it
    // longer must copy it.
    done->Invoke(S_OK, widen(text_of(event, "scriptId")).c_str());
  }
}

// Works in two stages. A navigation first raises NavigationStarting, for the top level or for a
// frame, and can be cancelled there. What remains is then offered as a web resource request if a
// handler and a filter ask for it. Each path tells the helper what to do with the request, which
// waits for that answer.
void WebView::on_request(const json& event) {
  const json id = id_of(event, "request");
  const std::string uri = text_of(event, "url");
  const bool top = text_of(event, "frame") == "top";
  auto link = link_;
  if (flag_of(event, "navigation")) {
    // Frame navigations take numbers from the same counter, so the ids of top-level navigations
    // can have gaps.
    const std::uint64_t navigation = ++last_navigation_;
    const auto kind = navigation_kind_of(text_of(event, "kind"));
    const auto args = make_args<NavigationStartingArgs>(queue(), uri, navigation, false, kind,
                                                        newest_interface_ >= 22);
    (top ? navigation_starting_ : frame_navigation_starting_).raise(self(), args.get());
    // A cancelled navigation fails its request and does not reach WebResourceRequested.
    // top_navigation_ is left as it was, so a navigation already under way keeps its id for its
    // later events.
    if (args->cancelled()) {
      if (top) {
        record_line("navigation cancelled " + uri + " (" + kind_name(kind) + ")");
      }
      send({{"op", "decide"}, {"request", id}, {"action", "fail"}});
      if (top) {
        // Its end is an event of its own, on a later turn.
        ComPtr<WebView> self_held = ComPtr<WebView>::retain(this);
        // Posted so that the completion comes after the NavigationStarting handlers have returned.
        // The step holds a reference, because the app may release the view before it runs.
        queue()->post([self_held, navigation] {
          self_held->complete_navigation(navigation, false,
                                         COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
        });
      }
      return;
    }
    if (top) {
      // Later content, DOM and completion events carry no id of their own here and take this one.
      top_navigation_ = navigation;
    }
  }
  const auto context = context_of(text_of(event, "resourceType"));
  const auto source = source_kind_of(text_of(event, "source"));
  // Filters do nothing without a handler, and a handler hears nothing without a matching filter;
  // either way the request goes on unchanged.
  if (web_resource_requested_.empty() || !any_filter_passes(filters_, uri, context, source)) {
    send({{"op", "decide"}, {"request", id}, {"action", "continue"}});
    return;
  }
  const auto request = ComPtr<Request>::adopt(
      new Request(queue(), uri, text_of(event, "method"), headers_of(event)));
  auto decision = std::make_shared<Decision>();
  const auto args = make_args<ResourceRequestedArgs>(queue(), request, context, source, decision,
                                                     newest_interface_ >= 22);
  // Runs when the decision is settled, which a deferral can put off until after this method has
  // returned. It therefore holds the arguments, the request id and the link by value, and reads
  // the response only then.
  decision->set_finish([args, id, link, uri] {
    if (const auto& response = args->response()) {
      int status = 0;
      response->get_StatusCode(&status);
      record_line("answered " + uri + " " + std::to_string(status));
      // The answer is sent from the thread that reads the body, so the callback holds the link and
      // does not touch the view.
      answer_with_response(id, response.get(), [link](json op) { link->send(op); });
    } else {
      // Without a response the request goes on as normal: to the network.
      record_line("to the network " + uri);
      link->send({{"op", "decide"}, {"request", id}, {"action", "continue"}});
    }
  });
  web_resource_requested_.raise(self(), args.get());
  // Comes after the raise, so that a handler has had its chance to take a deferral before the
  // decision can settle.
  decision->handlers_returned();
}

void WebView::on_content_loading(const json& event) {
  // Updated before the raise, so a handler that calls get_Source sees the new address.
  source_ = text_of(event, "url");
  if (!top_navigation_) {
    top_navigation_ = ++last_navigation_;  // a navigation the page made without a request
  }
  content_loading_.raise(self(), make_args<ContentLoadingArgs>(queue(), *top_navigation_).get());
}

void WebView::on_navigation_completed(const json& event) {
  // Nothing to complete: the navigation has already ended, or a process failure cleared it.
  if (!top_navigation_) {
    return;
  }
  const bool success = flag_of(event, "success");
  // The exchange makes this fault fire once, and a failed load does not use it up. after_end_
  // tells on_process_failed() to raise the late events when the browser is gone.
  if (success && std::exchange(faults_.browser_after_load, false)) {
    after_end_ = true;
    send({{"op", "crashBrowser"}});
  }
  // A successful end carries UNKNOWN as its status, so handlers must look at the success flag
  // first.
  complete_navigation(
      *top_navigation_, success,
      success ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : error_status_of(text_of(event, "error")));
  // Cleared after the raise; DOM and completion events that still follow are dropped until another
  // navigation or content load sets an id.
  top_navigation_.reset();
}

void WebView::complete_navigation(std::uint64_t id, bool success,
                                  COREWEBVIEW2_WEB_ERROR_STATUS status) {
  // Needed for the posted call after a cancelled navigation: the view may have been closed before
  // that step ran.
  if (lifetime_->closed) {
    return;
  }
  navigation_completed_.raise(
      self(), make_args<NavigationCompletedArgs>(queue(), id, success, status).get());
}

void WebView::on_message(const json& event) {
  // With web messages turned off in the settings, the page's message is dropped without a trace to
  // the app.
  if (!settings_->web_messages()) {
    return;
  }
  // Stays empty for a message that is not a string, which keeps such a message apart from an empty
  // string.
  std::optional<std::string> text;
  if (const auto found = event.find("string"); found != event.end() && found->is_string()) {
    text = found->get<std::string>();
  }
  web_message_received_.raise(
      self(), make_args<WebMessageArgs>(queue(), text_of(event, "source"), text_of(event, "json"),
                                        std::move(text))
                  .get());
}

void WebView::on_new_window(const json& event) {
  const auto args =
      make_args<NewWindowArgs>(queue(), text_of(event, "url"), flag_of(event, "userInitiated"));
  new_window_requested_.raise(self(), args.get());
  // Answered as soon as the handlers return, with no decision in between, so `handled` must be set
  // during the event.
  send({{"op", "newWindow"}, {"request", id_of(event, "request")}, {"handled", args->handled()}});
}

void WebView::on_permission(const json& event) {
  auto decision = std::make_shared<Decision>();
  const auto args = make_args<PermissionArgs>(queue(), text_of(event, "url"),
                                              permission_kind_of(text_of(event, "kind")),
                                              flag_of(event, "userInitiated"), decision);
  auto link = link_;
  // The state is read when the decision settles, so one set under a deferral counts. The request
  // id is copied because the event is only borrowed for this call.
  decision->set_finish([args, link, id = id_of(event, "request")] {
    link->send(
        {{"op", "permission"}, {"request", id}, {"state", permission_state_name(args->state())}});
  });
  permission_requested_.raise(self(), args.get());
  decision->handlers_returned();
}

void WebView::on_download(const json& event) {
  auto decision = std::make_shared<Decision>();
  const auto args = make_args<DownloadArgs>(queue(), text_of(event, "suggestedName"), decision);
  auto link = link_;
  // As with permissions, the cancel flag is read at the end, and the link is held in place of the
  // view.
  decision->set_finish([args, link, id = id_of(event, "request")] {
    link->send({{"op", "download"}, {"request", id}, {"cancel", args->cancelled()}});
  });
  download_starting_.raise(self(), args.get());
  decision->handlers_returned();
}

// Raises handlers on a view that has already ended, which handle() would refuse. It copies the
// handler lists and the address now and calls the lists directly in the posted step. The
// navigation id 0 does not come from the view's counter.
void WebView::raise_after_end() {
  // Taken before close() lets go of the handlers; raised on a later turn, after ProcessFailed.
  queue()->post([self_held = ComPtr<WebView>::retain(this), messages = web_message_received_,
                 loading = content_loading_, navigations = navigation_starting_,
                 requests = web_resource_requested_, address = source_] {
    UiQueue* queue = self_held->queue();
    ICoreWebView2* sender = self_held->self();
    const auto message = make_args<WebMessageArgs>(queue, address, "\"late\"", "late");
    message->mark_ended("WebMessageReceived");
    messages.raise(sender, message.get());
    loading.raise(sender, make_args<ContentLoadingArgs>(queue, std::uint64_t{0}).get());
    const auto navigation = make_args<NavigationStartingArgs>(
        queue, address, std::uint64_t{0}, false, COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT, true);
    navigation->mark_ended("NavigationStarting");
    navigations.raise(sender, navigation.get());
    auto decision = std::make_shared<Decision>();
    // The decision still needs a finish step, and an empty one means that a response set by the
    // app is not sent.
    decision->set_finish([] {});  // the ended view's request goes nowhere
    const auto request = make_args<ResourceRequestedArgs>(
        queue, ComPtr<Request>::adopt(new Request(queue, address, "GET", {})),
        COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT,
        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT, decision, true);
    request->mark_ended("WebResourceRequested");
    requests.raise(sender, request.get());
    decision->handlers_returned();
    record_line(
        "raised to an ended web view: WebMessageReceived, ContentLoading, NavigationStarting, "
        "WebResourceRequested");
  });
}

// The order matters here: copy the handlers, queue the late events, close the view, raise
// ProcessFailed, then queue the held script completions. A renderer's exit skips the closing, and
// the view stays open.
void WebView::on_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  const auto args = make_args<ProcessFailedArgs>(queue(), kind);
  // A copy, because close() empties process_failed_ and the app would not hear of the browser's
  // exit.
  auto handlers = process_failed_;
  // The kind is tested first, so a renderer's exit does not use up after_end_.
  if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED &&
      std::exchange(after_end_, false)) {
    // Must come before close(), which would leave it empty handler lists to copy.
    raise_after_end();
  }
  if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
    // The web view is closed with its browser; the app must make a new one.
    close();
  }
  // The navigation that was under way gets no completion event; one arriving later finds no id and
  // is ignored.
  top_navigation_.reset();
  handlers.raise(self(), args.get());
  if (!scripts_held_.empty()) {
    // Posted, so these run after the ProcessFailed handlers. They are called directly and not
    // through the view, which may be closed by now, and the exchange empties the list so that they
    // are delivered once.
    queue()->post([held = std::exchange(scripts_held_, {})] {
      for (const auto& [done, id] : held) {
        done->Invoke(S_OK, widen(id).c_str());
      }
    });
  }
}

}  // namespace vexo::stand_in
