#include "shell/bridge_script.hpp"

namespace vexo::shell {
namespace {

// Everything the bridge relies on is captured before any page script runs, so that the page
// cannot wrap postMessage, JSON or the handler lookup to read the key.
constexpr std::string_view kScriptHead = R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[HANDLER];
  if (!handler || Object.prototype.hasOwnProperty.call(window, '__VEXO__')) return;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
  const isView = ArrayBuffer.isView;
  const Bytes = Uint8Array;
  const from = Array.from;
  const Buffer = ArrayBuffer;
  const reject = Promise.reject.bind(Promise);
  const key = KEY;
  const unwrap = (reply) => {
    const envelope = parse(reply);
    if (hasOwn(envelope, 'ok')) return envelope.ok;
    throw envelope.err;
  };
  const invoke = (command, args = {}) => {
    const message = { key, command: String(command) };
    if (args instanceof Buffer || isView(args)) {
      const view = args instanceof Buffer ? new Bytes(args)
          : new Bytes(args.buffer, args.byteOffset, args.byteLength);
      message.bytes = from(view);
    } else {
      let text;
      try {
        text = stringify(args);
      } catch (error) {
        return reject(String(error));
      }
      message.args = text === undefined ? 'null' : text;
    }
    return post(message).then(unwrap);
  };
  Object.defineProperty(window, '__VEXO__', {
    value: Object.freeze({ invoke }),
    writable: false, configurable: false, enumerable: false,
  });
})();
)JS";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

}  // namespace

std::string bridge_script(std::string_view key) {
  std::string script = replace_all(std::string(kScriptHead), "HANDLER", quoted(kBridgeHandlerName));
  return replace_all(std::move(script), "KEY", quoted(key));
}

}  // namespace vexo::shell
