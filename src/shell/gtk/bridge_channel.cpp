#include "shell/gtk/bridge_channel.hpp"

#include <memory>
#include <utility>
#include <variant>

#include "shell/access/link_interceptor.hpp"
#include "shell/bridge/key.hpp"
#include "shell/bridge/limits.hpp"
#include "shell/bridge/protocol.hpp"
#include "shell/bridge/script.hpp"
#include "shell/gtk/handles.hpp"
#include "shell/gtk/page_text.hpp"
#include "shell/main_thread.hpp"

namespace vexo::shell::gtk {
namespace {

using ReplyPtr = Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

// What settling one page promise needs; used and released on the main context only (the
// intake runs and releases a reply there).
struct Reply {
  ReplyPtr reply;
  GObjectPtr<JSCContext> context;
};

void send(const Reply& to, const CallOutcome& outcome) {
  const std::string envelope = reply_envelope(outcome);
  auto value =
      GObjectPtr<JSCValue>::adopt(jsc_value_new_string(to.context.get(), envelope.c_str()));
  webkit_script_message_reply_return_value(to.reply.get(), value.get());
}

bool has_array_member(JSCValue* object, const char* name) {
  auto member = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  return member && jsc_value_is_array(member.get());
}

}  // namespace

// The key is read and checked before anything else, so a message without it costs nothing more.
// Every text is taken only within its bound and whole: an oversized one is refused before it is
// copied, and one with a NUL or an unpaired surrogate is refused rather than read cut. A byte
// payload is never walked here: no command or facility takes one, so only its presence is passed
// on, as an empty marker that the receiver refuses with its own text.
PostedCall read_posted_call(JSCValue* message, std::string_view key) {
  PostedCall call;
  if (!jsc_value_is_object(message)) {
    return call;
  }
  // Any text of another length is no key, so nothing longer is ever read.
  auto given_key = read_string_member(message, "key", key.size());
  if (auto* text = std::get_if<std::string>(&given_key)) {
    call.key = std::move(*text);
  }
  if (!call.key || !bridge_key_matches(key, *call.key)) {
    return call;
  }
  auto command = read_string_member(message, "command", kMaxCommandNameBytes);
  if (auto* fault = std::get_if<PageTextFault>(&command)) {
    call.readable = Failure{page_text_refusal("command name", *fault, kMaxCommandNameBytes)};
    return call;
  }
  if (auto* text = std::get_if<std::string>(&command)) {
    call.command = std::move(*text);
  }
  auto arguments = read_string_member(message, "args", kMaxArgumentBytes);
  if (auto* fault = std::get_if<PageTextFault>(&arguments)) {
    call.readable = Failure{page_text_refusal("argument text", *fault, kMaxArgumentBytes)};
  } else if (auto* text = std::get_if<std::string>(&arguments)) {
    call.arguments = CallArguments(std::move(*text));
  } else if (has_array_member(message, "bytes")) {
    call.arguments = CallArguments(RawBytes{});
  }
  return call;
}

namespace {

gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                    WebKitScriptMessageReply* script_reply, gpointer data) {
  const auto& channel = *static_cast<const BridgeChannel*>(data);
  auto reply = std::make_shared<const Reply>(
      Reply{ReplyPtr(webkit_script_message_reply_ref(script_reply)),
            GObjectPtr<JSCContext>::retain(jsc_value_get_context(message))});
  // Read inside the intake's exception rule: nothing may unwind through GLib.
  channel.intake->take([&] { return read_posted_call(message, channel.intake->key()); },
                       [reply](const CallOutcome& outcome) { send(*reply, outcome); });
  return TRUE;  // answered now or later, always exactly once
}

// Top frame only, at document start, and only for pages of the private origin.
void add_page_script(WebKitUserContentManager* manager, const std::string& source,
                     const std::string& origin) {
  const std::string allowed_pages = origin + "/*";
  const char* const allow_list[] = {allowed_pages.c_str(), nullptr};
  Owned<WebKitUserScript, webkit_user_script_unref> script(
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

}  // namespace

void install_bridge(WebKitUserContentManager* manager, BridgeChannel channel) {
  const std::string handler_name(kBridgeHandlerName);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, handler_name.c_str(), nullptr);
  add_page_script(manager, bridge_script(channel.intake->key(), kWebKitTransport), channel.origin);
  const std::string signal = "script-message-with-reply-received::" + handler_name;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(on_message), new BridgeChannel(std::move(channel)),
      [](gpointer owned, GClosure*) { delete static_cast<BridgeChannel*>(owned); },
      GConnectFlags{});
}

void install_link_interceptor(WebKitUserContentManager* manager, const std::string& origin) {
  add_page_script(manager, std::string(kLinkInterceptorScript), origin);
}

}  // namespace vexo::shell::gtk
