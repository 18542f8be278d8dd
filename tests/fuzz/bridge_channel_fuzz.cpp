// The bridge channel's reading of posted messages, on real JavaScriptCore values built from any
// JSON text (headless: a bare script context, no web view). Nothing past the key is read without
// the right key, and where nlohmann-json reads the same text, every member the channel takes is
// the one that text holds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "fuzz_checks.hpp"
#include "shell/gtk/bridge_channel.hpp"
#include "shell/gtk/handles.hpp"

namespace {

using vexo::shell::gtk::GObjectPtr;

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

std::optional<std::string> string_member(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// What the channel takes, it takes whole and unchanged; what the text lacks, it never invents. (A
// member it may not take, such as an over-long text, is left out and the call refused.)
void compare_with_plain_reading(const vexo::shell::PostedCall& posted, const nlohmann::json& tree) {
  using vexo::fuzz::require;
  if (!tree.is_object()) {
    require(!posted.key && !posted.command && !posted.arguments, "a non-object carries nothing");
    return;
  }
  if (posted.key) {
    require(posted.key == string_member(tree, "key"), "the key is the text's key");
  }
  if (posted.command) {
    require(posted.command == string_member(tree, "command"), "the command is the text's command");
  }
  if (!posted.arguments) {
    return;
  }
  if (const auto args = string_member(tree, "args")) {
    require(posted.arguments == vexo::CallArguments{*args}, "the arguments stay the text's text");
  } else {
    require(tree.contains("bytes") && tree.at("bytes").is_array(),
            "arguments come from args or bytes only");
    require(posted.arguments == vexo::CallArguments{vexo::RawBytes{}},
            "a byte payload is an empty marker");
  }
}

// One script context for the whole run. Creating it, and the first value in it, sets up the
// engine's per-thread state, which lives as long as the process; doing that before the first
// input keeps it out of libFuzzer's per-input leak check.
JSCContext* script_context() {
  static const GObjectPtr<JSCContext> context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
  return context.get();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  const auto warm_up = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(script_context(), "{}"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vexo::fuzz::require;
  JSCContext* const context = script_context();
  // The script context takes a C string; what follows a NUL never reaches it.
  const std::string text(vexo::fuzz::split_at_nul(vexo::fuzz::as_text(data, size)).first);
  const auto message = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(context, text.c_str()));
  jsc_context_clear_exception(context);
  if (!message) {
    return 0;
  }
  const auto posted = vexo::shell::gtk::read_posted_call(message.get(), kKey);
  if (posted.key != kKey) {
    require(!posted.command && !posted.arguments, "nothing past a wrong key is read");
  }
  const auto tree = nlohmann::json::parse(text, nullptr, false);
  if (!tree.is_discarded()) {
    compare_with_plain_reading(posted, tree);
  }
  return 0;
}
