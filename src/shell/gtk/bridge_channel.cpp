#include "shell/gtk/bridge_channel.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#include "shell/bridge_protocol.hpp"
#include "shell/bridge_script.hpp"
#include "shell/call_router.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/link_interceptor.hpp"
#include "shell/gtk/main_thread.hpp"

namespace vexo::shell::gtk {
namespace {

using ReplyPtr = BoxedPtr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

// What settling one page promise needs; used and released on the main context only.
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

// Shared by the copies of a call's completion. The first completion takes the reply to the main
// context and answers; later ones find nothing left. A reply never answered is released on the
// main context too.
class PendingReply {
 public:
  explicit PendingReply(Reply* reply) : reply_(reply) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    if (Reply* left = reply_.exchange(nullptr)) {
      invoke_on_main([left] { delete left; });
    }
  }

  void complete(CallOutcome outcome) {
    Reply* taken = reply_.exchange(nullptr);
    if (taken == nullptr) {
      return;
    }
    invoke_on_main([taken, outcome = std::move(outcome)] {
      const std::unique_ptr<Reply> owned(taken);
      send(*owned, outcome);
    });
  }

 private:
  std::atomic<Reply*> reply_;
};

std::optional<std::string> string_member(JSCValue* object, const char* name) {
  auto member = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!member || !jsc_value_is_string(member.get())) {
    return std::nullopt;
  }
  const GCharsPtr text(jsc_value_to_string(member.get()));
  return std::string(text.get());
}

std::optional<RawBytes> bytes_member(JSCValue* object, const char* name) {
  auto member = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!member || !jsc_value_is_array(member.get())) {
    return std::nullopt;
  }
  auto length = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(member.get(), "length"));
  const auto count = static_cast<guint>(jsc_value_to_int32(length.get()));
  RawBytes bytes;
  bytes.reserve(count);
  for (guint i = 0; i < count; ++i) {
    auto item =
        GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(member.get(), i));
    bytes.push_back(static_cast<std::uint8_t>(jsc_value_to_int32(item.get()) & 0xff));
  }
  return bytes;
}

// Reads only what the bridge script posts: {key, command, args: JSON text} or {.., bytes: [..]}.
// The arguments stay text here; commands decode them on their own task.
PostedCall read_posted_call(JSCValue* message) {
  PostedCall call;
  if (!jsc_value_is_object(message)) {
    return call;
  }
  call.key = string_member(message, "key");
  call.command = string_member(message, "command");
  if (auto text = string_member(message, "args")) {
    call.arguments = CallArguments(std::move(*text));
  } else if (auto bytes = bytes_member(message, "bytes")) {
    call.arguments = CallArguments(std::move(*bytes));
  }
  return call;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                    WebKitScriptMessageReply* script_reply, gpointer data) {
  const auto& channel = *static_cast<const BridgeChannel*>(data);
  auto* reply = new Reply{ReplyPtr(webkit_script_message_reply_ref(script_reply)),
                          GObjectPtr<JSCContext>::retain(jsc_value_get_context(message))};
  auto pending = std::make_shared<PendingReply>(reply);
  Completion complete = [pending](CallOutcome outcome) { pending->complete(std::move(outcome)); };

  PostedCall posted = read_posted_call(message);
  if (auto refusal = refusal_reason(posted, channel.key)) {
    complete(failure_text(*refusal));
    return TRUE;
  }
  if (channel.host == nullptr) {
    complete(failure_text("call refused: the window is not ready"));
    return TRUE;
  }
  // The one place calls leave the bridge.
  channel.router(RoutedCall{.command = std::move(*posted.command),
                            .arguments = std::move(*posted.arguments),
                            .origin = channel.origin,
                            .window_label = channel.window_label,
                            .complete = std::move(complete)},
                 *channel.host, *channel.endpoint);
  return TRUE;  // answered now or later, always exactly once
}

}  // namespace

void install_bridge(WebKitUserContentManager* manager, const BridgeChannel& channel) {
  const std::string handler_name(kBridgeHandlerName);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, handler_name.c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + handler_name;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message),
                   const_cast<BridgeChannel*>(&channel));

  // Top frame only, at document start, and only for pages of the private origin.
  const std::string allowed_pages = channel.origin + "/*";
  const char* const allow_list[] = {allowed_pages.c_str(), nullptr};
  const std::string source = bridge_script(channel.key);
  BoxedPtr<WebKitUserScript, webkit_user_script_unref> script(
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

void install_link_interceptor(WebKitUserContentManager* manager, const std::string& origin) {
  const std::string allowed_pages = origin + "/*";
  const char* const allow_list[] = {allowed_pages.c_str(), nullptr};
  const std::string source(kLinkInterceptorScript);
  BoxedPtr<WebKitUserScript, webkit_user_script_unref> script(
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

}  // namespace vexo::shell::gtk
