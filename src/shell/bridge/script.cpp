#include "shell/bridge/script.hpp"

#include "shell/bridge/limits.hpp"

namespace vexo::shell {
namespace {

// Everything the bridge relies on is captured before any page script runs, so that the page
// cannot wrap postMessage, JSON, String or Promise.then to read the key. The message is built as
// one object literal: a literal defines its members without consulting Object.prototype, whereas
// assigning a member later would run a setter the page defined there, with the message (and so
// the key) as `this`. The key is never stored in any other object.
constexpr std::string_view kScriptHead = R"JS((() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__VEXO__')) return;
TRANSPORT
  const call = Function.prototype.call.bind(Function.prototype.call);
  const then = Promise.prototype.then;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
  const isView = ArrayBuffer.isView;
  const Buffer = ArrayBuffer;
  const Text = String;
  const reject = Promise.reject.bind(Promise);
  const key = KEY;
  const unwrap = (reply) => {
    const envelope = parse(reply);
    if (hasOwn(envelope, 'ok')) return envelope.ok;
    throw envelope.err;
  };
  const invoke = (command, args = {}) => {
    const name = Text(command);
    // The native side refuses these too; refusing here spares the copy to the window's process.
    // A UTF-16 unit takes at least one byte, so only what is over the byte bound is refused.
    if (name.length > NAME_LIMIT) return reject(NAME_REFUSAL);
    let message;
    if (args instanceof Buffer || isView(args)) {
      // No command takes a byte payload, so only its presence travels; the content is never
      // read, and a large buffer costs nothing to refuse.
      message = { key, command: name, bytes: [] };
    } else {
      let text;
      try {
        text = stringify(args);
      } catch (error) {
        return reject(Text(error));
      }
      if (text !== undefined && text.length > ARGS_LIMIT) return reject(ARGS_REFUSAL);
      message = { key, command: name, args: text === undefined ? 'null' : text };
    }
    return call(then, post(message), unwrap);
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

std::string bridge_script(std::string_view key, std::string_view transport) {
  std::string script = replace_all(std::string(kScriptHead), "TRANSPORT", transport);
  script = replace_all(std::move(script), "HANDLER", quoted(kBridgeHandlerName));
  script = replace_all(std::move(script), "NAME_LIMIT", std::to_string(kMaxCommandNameBytes));
  script = replace_all(std::move(script), "ARGS_LIMIT", std::to_string(kMaxArgumentBytes));
  script = replace_all(
      std::move(script), "NAME_REFUSAL",
      quoted(page_text_refusal("command name", PageTextFault::kTooLong, kMaxCommandNameBytes)));
  script = replace_all(
      std::move(script), "ARGS_REFUSAL",
      quoted(page_text_refusal("argument text", PageTextFault::kTooLong, kMaxArgumentBytes)));
  return replace_all(std::move(script), "KEY", quoted(key));
}

}  // namespace vexo::shell
