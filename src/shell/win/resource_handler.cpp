#include "shell/win/resource_handler.hpp"

#include <shlwapi.h>

#include <limits>
#include <memory>
#include <utility>

#include "shell/main_thread.hpp"
#include "shell/navigation_rules.hpp"
#include "shell/win/com_handler.hpp"
#include "shell/win/main_thread_held.hpp"
#include "shell/win/private_origin.hpp"
#include "shell/win/resource_answer.hpp"
#include "shell/win/wide_text.hpp"

namespace vexo::shell::win {
namespace {

// One request on its way: touched on the main thread only.
struct PendingRequest {
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
  ComPtr<ICoreWebView2Deferral> deferral;
  ComPtr<ICoreWebView2Environment> environment;
};

void finish(const PendingRequest& pending, const ResourceAnswer& answer) {
  const auto size = answer.body.size() > std::numeric_limits<UINT>::max()
                        ? std::numeric_limits<UINT>::max()
                        : static_cast<UINT>(answer.body.size());
  // The stream holds its own copy of the body.
  const auto body = ComPtr<IStream>::adopt(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()), size));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (body && SUCCEEDED(pending.environment->CreateWebResourceResponse(
                  body.get(), answer.status, answer.reason.c_str(), answer.headers.c_str(),
                  response.put()))) {
    pending.args->put_Response(response.get());
  }
  // Without a response the web view shows its own error page for the request.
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

HRESULT on_request(const ComPtr<ICoreWebView2Environment>& environment, AssetTable assets,
                   const std::string& http_origin,
                   ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  CoTaskText uri;
  if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(uri.put()))) {
    return S_OK;
  }
  std::string address = narrow_lossy(uri.view());
  // The filter passes nothing else; anything that still came would go on to the network.
  if (!is_within_origin(address, http_origin)) {
    return S_OK;
  }
  PendingRequest pending{.args = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::retain(args),
                         .deferral = {},
                         .environment = environment};
  if (FAILED(args->GetDeferral(pending.deferral.put()))) {
    return S_OK;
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

}  // namespace

HRESULT install_resource_handler(ICoreWebView2* view,
                                 const ComPtr<ICoreWebView2Environment>& environment,
                                 AssetTable assets, const std::string& http_origin) {
  const std::wstring pattern = widen(resource_filter_pattern(http_origin));
  HRESULT result =
      view->AddWebResourceRequestedFilter(pattern.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  if (FAILED(result)) {
    return result;
  }
  const auto handler = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [environment, assets, http_origin](ICoreWebView2*,
                                         ICoreWebView2WebResourceRequestedEventArgs* args) {
        return on_request(environment, assets, http_origin, args);
      });
  EventRegistrationToken token{};
  return view->add_WebResourceRequested(handler.get(), &token);
}

}  // namespace vexo::shell::win
