// The argument objects of the events the stand-in raises. Each holds what the helper reported
// and what the handlers set; the raiser reads the handlers' answers after they have returned.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "WebView2.h"
#include "decision.hpp"
#include "shell/win/com/handles.hpp"
#include "shell/win/com/object.hpp"
#include "stubs.hpp"
#include "text.hpp"
#include "ui_bound.hpp"

namespace vexo::stand_in {

using shell::win::ComObject;
using shell::win::ComPtr;

// QueryInterface's answer for an object that is `Interface` and `Bases`.
template <class Interface>
void* answer_for(Interface* self, REFIID iid, std::initializer_list<const IID*> iids) {
  // Each caller passes `this`, which the parameter type turns into Interface* before it becomes
  // void*. Returning a plain `this` would give the wrong address in classes with several bases.
  // One pointer serves all the listed ids because each later version of a COM interface extends
  // the earlier one's method table.
  if (IsEqualIID(iid, IID_IUnknown)) {
    return self;
  }
  for (const IID* known : iids) {
    if (IsEqualIID(iid, *known)) {
      return self;
    }
  }
  // Null stands for an interface the object does not offer. No reference is added here in either
  // case.
  return nullptr;
}

// Returns from the enclosing method, so it fits only methods that return HRESULT and has to come
// before the first write through the pointer.
#define STAND_IN_OUT(pointer) \
  if ((pointer) == nullptr) { \
    return E_POINTER;         \
  }

// Arguments of an event raised to the handlers of a web view that has ended (a fault): an app
// that checks which web view is current reads none of them, and a read is written to the record.
class EndedWatch {
 public:
  // `event` becomes part of the recorded sentence. An empty name would leave the arguments
  // unmarked, since emptiness is what read() tests.
  void mark_ended(std::string event) { ended_event_ = std::move(event); }

 protected:
  // Getters that count as a read call this before they answer. It adds a line for each call, not
  // just the first, so with the name "X" two reads record "a handler of an ended web view read its
  // X arguments" twice. The handler still gets its normal answer.
  void read() const {
    if (!ended_event_.empty()) {
      record_line("a handler of an ended web view read its " + ended_event_ + " arguments");
    }
  }

 private:
  // Both flag and text: empty means the web view had not ended when the event was raised.
  std::string ended_event_;
};

// With `newer` (a runtime of 1.0.1901.177 or later) also ICoreWebView2NavigationStartingEventArgs3,
// which names the navigation's kind.
class NavigationStartingArgs final
    : public ComObject<StubICoreWebView2NavigationStartingEventArgs3>,
      public EndedWatch,
      private UiBound {
 public:
  // `newer` does not change what is stored, only which interfaces interface_for() admits to.
  NavigationStartingArgs(UiQueue* queue, std::string uri, std::uint64_t id, bool user_initiated,
                         COREWEBVIEW2_NAVIGATION_KIND kind, bool newer)
      : UiBound(queue),
        uri_(std::move(uri)),
        id_(id),
        user_initiated_(user_initiated),
        kind_(kind),
        newer_(newer) {}
  // For the raiser, after the handlers have run. All handlers share this one object, so the last
  // put_Cancel decides.
  bool cancelled() const { return cancel_; }

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    STAND_IN_GUARD();
    read();
    return co_task_copy(uri_, uri);
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = user_initiated_;
    return S_OK;
  }
  // Redirects are not modelled: the answer is FALSE for every navigation.
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = cancel_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    STAND_IN_GUARD();
    // BOOL is an int, so a value such as 2 also counts as true; the comparison brings it down to a
    // real bool.
    cancel_ = value != FALSE;
    return S_OK;
  }
  // The same id is carried by the content-loading, DOM-content-loaded and completed arguments,
  // which is how a handler matches the later events to this navigation.
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = id_;
    return S_OK;
  }
  // Meant to be reached through version 3 of the interface, which interface_for() hands out only
  // when newer_ is set.
  HRESULT STDMETHODCALLTYPE get_NavigationKind(COREWEBVIEW2_NAVIGATION_KIND* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = kind_;
    return S_OK;
  }

 private:
  // Private, as in the other argument classes, so that no instance can live on the stack or be
  // deleted directly; its end is left to the COM reference count.
  ~NavigationStartingArgs() override = default;
  void* interface_for(REFIID iid) override {
    // An older runtime knows just the first version. With newer_ false, a query for version 2 or 3
    // gets null here, while the first version and IUnknown go on to the lookup below.
    if (!newer_ && !IsEqualIID(iid, IID_ICoreWebView2NavigationStartingEventArgs) &&
        !IsEqualIID(iid, IID_IUnknown)) {
      return nullptr;
    }
    return answer_for<ICoreWebView2NavigationStartingEventArgs3>(
        this, iid,
        {&IID_ICoreWebView2NavigationStartingEventArgs,
         &IID_ICoreWebView2NavigationStartingEventArgs2,
         &IID_ICoreWebView2NavigationStartingEventArgs3});
  }
  std::string uri_;
  std::uint64_t id_;
  bool user_initiated_;
  COREWEBVIEW2_NAVIGATION_KIND kind_;
  bool newer_;
  // A navigation goes ahead unless a handler says otherwise.
  bool cancel_ = false;
};

// Tells handlers that the content of navigation `id_` has begun to load. It has nothing for them
// to set, so the raiser has no answer to read back.
class ContentLoadingArgs final : public ComObject<StubICoreWebView2ContentLoadingEventArgs>,
                                 private UiBound {
 public:
  ContentLoadingArgs(UiQueue* queue, std::uint64_t id) : UiBound(queue), id_(id) {}
  // Answers FALSE for every page, also when the navigation later completes with a failure.
  HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = id_;
    return S_OK;
  }

 private:
  ~ContentLoadingArgs() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2ContentLoadingEventArgs>(
        this, iid, {&IID_ICoreWebView2ContentLoadingEventArgs});
  }
  std::uint64_t id_;
};

// Carries the navigation's id and nothing else.
class DomContentLoadedArgs final : public ComObject<StubICoreWebView2DOMContentLoadedEventArgs>,
                                   private UiBound {
 public:
  DomContentLoadedArgs(UiQueue* queue, std::uint64_t id) : UiBound(queue), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = id_;
    return S_OK;
  }

 private:
  ~DomContentLoadedArgs() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2DOMContentLoadedEventArgs>(
        this, iid, {&IID_ICoreWebView2DOMContentLoadedEventArgs});
  }
  std::uint64_t id_;
};

class NavigationCompletedArgs final
    : public ComObject<StubICoreWebView2NavigationCompletedEventArgs>,
      private UiBound {
 public:
  // `success` and `status` are stored as given and neither is derived from the other, so the
  // raiser has to pass a pair that agrees.
  NavigationCompletedArgs(UiQueue* queue, std::uint64_t id, bool success,
                          COREWEBVIEW2_WEB_ERROR_STATUS status)
      : UiBound(queue), id_(id), success_(success), status_(status) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = success_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = id_;
    return S_OK;
  }

 private:
  ~NavigationCompletedArgs() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2NavigationCompletedEventArgs>(
        this, iid, {&IID_ICoreWebView2NavigationCompletedEventArgs});
  }
  std::uint64_t id_;
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS status_;
};

// One message from the page in two forms: JSON for every message, and plain text just for those
// that were strings.
class WebMessageArgs final : public ComObject<StubICoreWebView2WebMessageReceivedEventArgs>,
                             public EndedWatch,
                             private UiBound {
 public:
  // `text` is nullopt for a message that is not a string. A posted {"a":1} comes as that JSON with
  // no text; a posted "hi" comes as JSON with its quotes and as the text hi without them.
  WebMessageArgs(UiQueue* queue, std::string source, std::string json,
                 std::optional<std::string> text)
      : UiBound(queue),
        source_(std::move(source)),
        json_(std::move(json)),
        text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    STAND_IN_GUARD();
    read();
    return co_task_copy(source_, source);
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
    STAND_IN_GUARD();
    return co_task_copy(json_, json);
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
    STAND_IN_GUARD();
    // Checked here because the branch without text writes through the pointer itself.
    STAND_IN_OUT(text);
    // Placed before the test for text, so an attempt that ends in E_INVALIDARG is recorded as a
    // read too.
    read();
    // The WebView2 API's answer for a message that is not a string. Apps rely on the failure code
    // to tell the two kinds apart, so it must not become an empty string with S_OK.
    if (!text_) {
      *text = nullptr;
      return E_INVALIDARG;
    }
    return co_task_copy(*text_, text);
  }

 private:
  ~WebMessageArgs() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2WebMessageReceivedEventArgs>(
        this, iid, {&IID_ICoreWebView2WebMessageReceivedEventArgs});
  }
  std::string source_;
  std::string json_;
  // Optional rather than plain text, because an empty string is a valid message and has to differ
  // from no string at all.
  std::optional<std::string> text_;
};

class NewWindowArgs final : public ComObject<StubICoreWebView2NewWindowRequestedEventArgs>,
                            private UiBound {
 public:
  NewWindowArgs(UiQueue* queue, std::string uri, bool user_initiated)
      : UiBound(queue), uri_(std::move(uri)), user_initiated_(user_initiated) {}
  // Read by the raiser once the handlers are done; it stays false when none of them took charge of
  // the new window.
  bool handled() const { return handled_; }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    STAND_IN_GUARD();
    return co_task_copy(uri_, uri);
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    STAND_IN_GUARD();
    handled_ = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = user_initiated_;
    return S_OK;
  }

 private:
  ~NewWindowArgs() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2NewWindowRequestedEventArgs>(
        this, iid, {&IID_ICoreWebView2NewWindowRequestedEventArgs});
  }
  std::string uri_;
  bool user_initiated_;
  bool handled_ = false;
};

// Asks the handlers about a permission. The answer is held in state_, while the shared Decision
// tells whether a handler wants to give it later through a deferral.
class PermissionArgs final : public ComObject<StubICoreWebView2PermissionRequestedEventArgs>,
                             private UiBound {
 public:
  // `decision` must not be null: GetDeferral uses it unchecked.
  PermissionArgs(UiQueue* queue, std::string uri, COREWEBVIEW2_PERMISSION_KIND kind,
                 bool user_initiated, std::shared_ptr<Decision> decision)
      : UiBound(queue),
        uri_(std::move(uri)),
        kind_(kind),
        user_initiated_(user_initiated),
        decision_(std::move(decision)) {}
  // Final only when no deferral is outstanding, since a handler that took one may still call
  // put_State after its Invoke has returned.
  COREWEBVIEW2_PERMISSION_STATE state() const { return state_; }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    STAND_IN_GUARD();
    return co_task_copy(uri_, uri);
  }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = user_initiated_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = state_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE value) override {
    STAND_IN_GUARD();
    // Stored as it comes, without a range check.
    state_ = value;
    return S_OK;
  }
  // The deferral is made by the Decision, not by these arguments, and is given the UI queue that
  // this object is bound to.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    STAND_IN_GUARD();
    return decision_->take_deferral(queue(), deferral);
  }

 private:
  ~PermissionArgs() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2PermissionRequestedEventArgs>(
        this, iid, {&IID_ICoreWebView2PermissionRequestedEventArgs});
  }
  std::string uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
  bool user_initiated_;
  // Shared with whoever raised the event, so neither side depends on the other's lifetime.
  std::shared_ptr<Decision> decision_;
  // Stays at DEFAULT when no handler decides, which the raiser can tell apart from both allow and
  // deny.
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

// Offers a download to the handlers, who may cancel it, move it or mark it handled, at once or
// later through a deferral. Apart from cancelled() there are no plain accessors: the path and the
// handled flag come back out through the COM getters.
class DownloadArgs final : public ComObject<StubICoreWebView2DownloadStartingEventArgs>,
                           private UiBound {
 public:
  // `path` is the proposed target, which get_ResultFilePath returns until a handler replaces it.
  // `decision` must not be null, as GetDeferral uses it unchecked.
  DownloadArgs(UiQueue* queue, std::string path, std::shared_ptr<Decision> decision)
      : UiBound(queue), path_(std::move(path)), decision_(std::move(decision)) {}
  bool cancelled() const { return cancel_; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = cancel_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    STAND_IN_GUARD();
    cancel_ = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override {
    STAND_IN_GUARD();
    return co_task_copy(path_, path);
  }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override {
    STAND_IN_GUARD();
    // A null path is turned into an empty one first, because building a string view from a null
    // pointer is undefined. The path is kept as UTF-8 and not checked for being usable.
    path_ = path == nullptr ? std::string() : narrow(path);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    STAND_IN_GUARD();
    handled_ = value != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    STAND_IN_GUARD();
    return decision_->take_deferral(queue(), deferral);
  }

 private:
  ~DownloadArgs() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2DownloadStartingEventArgs>(
        this, iid, {&IID_ICoreWebView2DownloadStartingEventArgs});
  }
  std::string path_;
  std::shared_ptr<Decision> decision_;
  bool cancel_ = false;
  bool handled_ = false;
};

// Reports which kind of process failed. Other members of the interface are left to the stub base.
class ProcessFailedArgs final : public ComObject<StubICoreWebView2ProcessFailedEventArgs>,
                                private UiBound {
 public:
  ProcessFailedArgs(UiQueue* queue, COREWEBVIEW2_PROCESS_FAILED_KIND kind)
      : UiBound(queue), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE
  get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = kind_;
    return S_OK;
  }

 private:
  ~ProcessFailedArgs() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2ProcessFailedEventArgs>(
        this, iid, {&IID_ICoreWebView2ProcessFailedEventArgs});
  }
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

}  // namespace vexo::stand_in
