#include "shell/win/web_view/bridge_transport.hpp"

#include "shell/access/link_interceptor.hpp"

namespace vexo::shell::win {
namespace {

constexpr std::string_view kTopDocumentOnly =
    R"JS(  if (window !== window.top || window.location.origin !== ORIGIN) return;
)JS";

constexpr std::string_view kTransport =
    R"JS(  const webview = window.chrome && window.chrome.webview;
  if (!webview) return;
  const send = webview.postMessage.bind(webview);
  const Pending = Promise;
  const own = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
  const find = Function.prototype.call.bind(String.prototype.indexOf);
  const cut = Function.prototype.call.bind(String.prototype.slice);
  const waiting = Object.create(null);
  let lastId = 0;
  webview.addEventListener('message', (event) => {
    const data = event.data;
    if (typeof data !== 'string') return;
    const blank = find(data, ' ');
    if (blank < 1) return;
    const id = cut(data, 0, blank);
    const settle = waiting[id];
    if (settle === undefined) return;
    delete waiting[id];
    settle(cut(data, blank + 1));
  });
  const post = (message) => new Pending((resolve) => {
    lastId += 1;
    const id = '' + lastId;
    waiting[id] = resolve;
    const name = message.command;
    const bytes = own(message, 'bytes');
    send(message.key + id + ' ' + (bytes ? 'b' : 'j') + name.length + ' ' + name +
         (bytes ? '' : message.args));
  });)JS";

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

std::string with_origin(std::string_view text, std::string_view http_origin) {
  std::string out(text);
  const auto at = out.find("ORIGIN");
  out.replace(at, 6, quoted(http_origin));
  return out;
}

}  // namespace

std::string webview2_transport(std::string_view http_origin) {
  return with_origin(kTopDocumentOnly, http_origin) + std::string(kTransport);
}

std::string webview2_link_interceptor(std::string_view http_origin) {
  return "(() => {\n" + with_origin(kTopDocumentOnly, http_origin) +
         std::string(kLinkInterceptorScript) + "})();\n";
}

}  // namespace vexo::shell::win
