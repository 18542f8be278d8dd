#include "shell/win/web_view/asset_handler.hpp"

#include <shlwapi.h>

#include <limits>
#include <memory>
#include <utility>

#include "shell/access/navigation_rules.hpp"
#include "shell/held_on_main.hpp"
#include "shell/main_thread.hpp"
#include "shell/win/com/handler.hpp"
#include "shell/win/com/wide_text.hpp"
#include "shell/win/web_view/private_origin.hpp"
#include "shell/win/web_view/resource_answer.hpp"

namespace vexo::shell::win {
namespace {

// What every request of the private origin gets when its own answer cannot be made: made once,
// when the handler is installed, so that answering needs no allocation. A request left without
// a response would go on to the network, where anything listening on loopback could answer it
// under the private origin.
using FallbackResponse = ComPtr<ICoreWebView2WebResourceResponse>;

FallbackResponse make_fallback(ICoreWebView2Environment* environment) {
  FallbackResponse response;
  if (FAILED(environment->CreateWebResourceResponse(nullptr, 500, L"Internal Server Error",
                                                    L"Content-Type: text/plain", response.put()))) {
    return nullptr;
  }
  return response;
}

// One request on its way: touched on the main thread only.
struct PendingRequest {
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
  ComPtr<ICoreWebView2Deferral> deferral;
  ComPtr<ICoreWebView2Environment> environment;
  FallbackResponse fallback;
};

void finish(const PendingRequest& pending, const ResourceAnswer& answer) {
  const auto size = answer.body.size() > std::numeric_limits<UINT>::max()
                        ? std::numeric_limits<UINT>::max()
                        : static_cast<UINT>(answer.body.size());
  // The stream holds its own copy of the body.
  const auto body = ComPtr<IStream>::adopt(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()), size));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (!body || FAILED(pending.environment->CreateWebResourceResponse(
                   body.get(), answer.status, answer.reason.c_str(), answer.headers.c_str(),
                   response.put()))) {
    response = pending.fallback;
  }
  pending.args->put_Response(response.get());
  pending.deferral->Complete();
}

ResourceAnswer failure_answer(const std::string& reason) {
  AssetResponse response;
  response.status = 500;
  response.content_type = "text/plain";
  response.headers = {{"Content-Type", "text/plain"}};
  response.body = "the page asset could not be loaded: " + reason;
  return to_resource_answer(std::move(response));
}

HRESULT on_request(const ComPtr<ICoreWebView2Environment>& environment,
                   const FallbackResponse& fallback, AssetTable assets,
                   const std::string& http_origin,
                   ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  CoTaskText uri;
  if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(put(uri)))) {
    return args->put_Response(fallback.get());  // the filter passed it: it is ours
  }
  std::string address = narrow_lossy(view_of(uri));
  // The filter passes nothing else; anything that still came would go on to the network.
  if (!is_within_origin(address, http_origin)) {
    return S_OK;
  }
  PendingRequest pending{.args = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::retain(args),
                         .deferral = {},
                         .environment = environment,
                         .fallback = fallback};
  if (FAILED(args->GetDeferral(pending.deferral.put()))) {
    // Answered now, as the request cannot wait for its asset.
    return args->put_Response(fallback.get());
  }
  auto held = held_on_main(std::move(pending));
  run_off_main(
      [held, assets, address = std::move(address), http_origin]() -> MainThreadStep {
        auto answer =
            std::make_shared<ResourceAnswer>(answer_resource_request(assets, address, http_origin));
        return [held, answer] { finish(*held, *answer); };
      },
      [held](const std::string& reason) -> MainThreadStep {
        return [held, reason] { finish(*held, failure_answer(reason)); };
      });
  return S_OK;
}

// The old filter covers only the main frame and its same-origin frames; the one with request
// source kinds (ICoreWebView2_22, SDK and runtime 1.0.2365.46 and later) covers workers and
// frames of any origin too, so no request of the private origin can pass by unanswered. An
// older runtime gets the old one.
HRESULT add_origin_filter(ICoreWebView2* view, const std::wstring& pattern) {
  if (const auto newer = query<ICoreWebView2_22>(ComPtr<ICoreWebView2>::retain(view))) {
    return newer->AddWebResourceRequestedFilterWithRequestSourceKinds(
        pattern.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
  }
  return view->AddWebResourceRequestedFilter(pattern.c_str(),
                                             COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
}

}  // namespace

HRESULT install_asset_handler(ICoreWebView2* view,
                              const ComPtr<ICoreWebView2Environment>& environment,
                              AssetTable assets, const std::string& http_origin,
                              SetUpTicket set_up) {
  const FallbackResponse fallback = make_fallback(environment.get());
  if (!fallback) {
    return E_OUTOFMEMORY;  // no request of the origin could be answered safely
  }
  const std::wstring pattern = widen(resource_filter_pattern(http_origin));
  HRESULT result = add_origin_filter(view, pattern);
  if (FAILED(result)) {
    return result;
  }
  const auto handler = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      [environment, fallback, assets, http_origin, set_up](
          ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        if (set_up.over()) {
          return args->put_Response(fallback.get());  // never to the network
        }
        return on_request(environment, fallback, assets, http_origin, args);
      });
  EventRegistrationToken token{};
  return view->add_WebResourceRequested(handler.get(), &token);
}

}  // namespace vexo::shell::win
