#include "shell/gtk/asset_handler.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <utility>

#include "shell/gtk/handles.hpp"
#include "shell/held_on_main.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_files/asset_request.hpp"

namespace vexo::shell::gtk {
namespace {

void delete_body(gpointer body) {
  delete static_cast<std::string*>(body);
}

void finish(WebKitURISchemeRequest* request, AssetResponse answer) {
  auto* body = new std::string(std::move(answer.body));
  const auto length = static_cast<gint64>(body->size());
  Owned<GBytes, g_bytes_unref> bytes(
      g_bytes_new_with_free_func(body->data(), body->size(), delete_body, body));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  // Script fetches only see the type when it is also among the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_with_error(WebKitURISchemeRequest* request, const std::string& reason) {
  const std::string text = "the page asset could not be loaded: " + reason;
  const GErrorPtr failure(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, text.c_str()));
  webkit_uri_scheme_request_finish_error(request, failure.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& handler = *static_cast<const AssetHandler*>(data);
  // The request is touched, and released, only on the main context, whichever copy goes last.
  const auto held = held_on_main(GObjectPtr<WebKitURISchemeRequest>::retain(request));
  std::string address = webkit_uri_scheme_request_get_uri(request);
  run_off_main(
      [&handler, held, address = std::move(address)]() -> MainThreadStep {
        auto answer = std::make_shared<AssetResponse>(
            answer_asset_request(handler.assets, address, handler.origin));
        return [held, answer] { finish(held->get(), std::move(*answer)); };
      },
      [held](const std::string& reason) -> MainThreadStep {
        return [held, reason] { finish_with_error(held->get(), reason); };
      });
}

}  // namespace

void install_asset_handler(WebKitWebContext* context, const char* scheme, AssetHandler handler) {
  webkit_web_context_register_uri_scheme(
      context, scheme, on_request, new AssetHandler(std::move(handler)),
      [](gpointer owned) { delete static_cast<AssetHandler*>(owned); });
}

}  // namespace vexo::shell::gtk
