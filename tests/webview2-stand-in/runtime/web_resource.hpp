// Web resource requests as the runtime hands them to the app: the request (address, method,
// headers), the response the app makes with CreateWebResourceResponse, the event's arguments, and
// the filters that choose which requests raise the event.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "event_args.hpp"

namespace vexo::stand_in {

using Headers = std::vector<std::pair<std::string, std::string>>;

class RequestHeaders final : public ComObject<StubICoreWebView2HttpRequestHeaders>,
                             private UiBound {
 public:
  RequestHeaders(UiQueue* queue, Headers headers) : UiBound(queue), headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override;

 private:
  ~RequestHeaders() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2HttpRequestHeaders>(this, iid,
                                                       {&IID_ICoreWebView2HttpRequestHeaders});
  }
  const std::pair<std::string, std::string>* find(LPCWSTR name) const;
  Headers headers_;
};

class Request final : public ComObject<StubICoreWebView2WebResourceRequest>, private UiBound {
 public:
  Request(UiQueue* queue, std::string uri, std::string method, Headers headers)
      : UiBound(queue),
        uri_(std::move(uri)),
        method_(std::move(method)),
        headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    STAND_IN_GUARD();
    return co_task_copy(uri_, uri);
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    STAND_IN_GUARD();
    return co_task_copy(method_, method);
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override;

 private:
  ~Request() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2WebResourceRequest>(this, iid,
                                                       {&IID_ICoreWebView2WebResourceRequest});
  }
  std::string uri_;
  std::string method_;
  Headers headers_;
};

class Response final : public ComObject<StubICoreWebView2WebResourceResponse>, private UiBound {
 public:
  Response(UiQueue* queue, IStream* content, int status, std::string reason, Headers headers)
      : UiBound(queue),
        content_(ComPtr<IStream>::retain(content)),
        status_(status),
        reason_(std::move(reason)),
        headers_(std::move(headers)) {}
  // What the helper needs to answer the request; the stream is read later, off the UI thread.
  const ComPtr<IStream>& content() const { return content_; }
  int status() const { return status_; }
  const std::string& reason() const { return reason_; }
  const Headers& headers() const { return headers_; }

  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override {
    STAND_IN_GUARD();
    content_ = ComPtr<IStream>::retain(content);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(status);
    *status = status_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override {
    STAND_IN_GUARD();
    status_ = status;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override {
    STAND_IN_GUARD();
    return co_task_copy(reason_, reason);
  }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override {
    STAND_IN_GUARD();
    reason_ = reason == nullptr ? std::string() : narrow(reason);
    return S_OK;
  }

 private:
  ~Response() override = default;
  void* interface_for(REFIID iid) override {
    return answer_for<ICoreWebView2WebResourceResponse>(this, iid,
                                                        {&IID_ICoreWebView2WebResourceResponse});
  }
  ComPtr<IStream> content_;
  int status_;
  std::string reason_;
  Headers headers_;
};

class ResourceRequestedArgs final
    : public ComObject<StubICoreWebView2WebResourceRequestedEventArgs2>,
      public EndedWatch,
      private UiBound {
 public:
  // `newer`: the second version of the arguments is answered, as by a runtime with
  // ICoreWebView2_22.
  ResourceRequestedArgs(UiQueue* queue, ComPtr<Request> request,
                        COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source,
                        std::shared_ptr<Decision> decision, bool newer)
      : UiBound(queue),
        request_(std::move(request)),
        context_(context),
        source_(source),
        decision_(std::move(decision)),
        newer_(newer) {}
  // The response the handlers set, if any (they may set any object of the interface).
  const ComPtr<ICoreWebView2WebResourceResponse>& response() const { return response_; }

  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override;
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    STAND_IN_GUARD();
    response_ = ComPtr<ICoreWebView2WebResourceResponse>::retain(response);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    STAND_IN_GUARD();
    return decision_->take_deferral(queue(), deferral);
  }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = context_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_RequestedSourceKind(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS* value) override {
    STAND_IN_GUARD();
    STAND_IN_OUT(value);
    *value = source_;
    return S_OK;
  }

 private:
  ~ResourceRequestedArgs() override = default;
  void* interface_for(REFIID iid) override {
    if (!newer_ && IsEqualIID(iid, IID_ICoreWebView2WebResourceRequestedEventArgs2)) {
      return nullptr;
    }
    return answer_for<ICoreWebView2WebResourceRequestedEventArgs2>(
        this, iid,
        {&IID_ICoreWebView2WebResourceRequestedEventArgs,
         &IID_ICoreWebView2WebResourceRequestedEventArgs2});
  }
  ComPtr<Request> request_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source_;
  std::shared_ptr<Decision> decision_;
  bool newer_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
};

// "Name: value" lines as CreateWebResourceResponse takes them, split at CRLF or LF.
Headers parse_header_lines(std::string_view text);

// The context of a request from the DevTools protocol's resource type.
COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_of(std::string_view resource_type);

// The filter's wildcard: * matches any run of characters, ? exactly one.
bool wildcard_matches(std::string_view pattern, std::string_view text);

// The source kind of a request from the helper's "source" ("document", "sharedWorker",
// "serviceWorker").
COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source_kind_of(std::string_view source);

// A filter of AddWebResourceRequestedFilter covers the document's own requests only, one of
// AddWebResourceRequestedFilterWithRequestSourceKinds the sources it names.
struct ResourceFilter {
  std::wstring pattern;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS sources =
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
};
bool any_filter_passes(const std::vector<ResourceFilter>& filters, std::string_view uri,
                       COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                       COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source);

// Answers request `id` with the response the app made: its stream is read on a thread of its
// own, as the real runtime reads it off the UI thread; then `send` gets the helper's op.
void answer_with_response(nlohmann::json id, ICoreWebView2WebResourceResponse* response,
                          std::function<void(nlohmann::json)> send);

}  // namespace vexo::stand_in
