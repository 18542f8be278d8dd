// The bridge script run in a real JavaScriptCore context with a stand-in message handler: what it
// posts, and what it refuses before posting anything.
#include <jsc/jsc.h>

#include <gtest/gtest.h>

#include <string>

#include "shell/bridge/script.hpp"
#include "shell/gtk/bridge_channel.hpp"
#include "shell/gtk/handles.hpp"

namespace vexo::shell::gtk {
namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";

class BridgeScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler records each message and answers every call with {"ok":"done"}.
    evaluate(R"(
      var window = globalThis;
      var posted = [];
      window.webkit = {messageHandlers: {vexo: {postMessage(message) {
        posted.push(message);
        return Promise.resolve('{"ok":"done"}');
      }}}};)");
    evaluate(bridge_script(kKey, kWebKitTransport));
  }

  std::string evaluate(const std::string& script) {
    auto value =
        GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context_.get(), script.c_str(), -1));
    const GCharsPtr text(jsc_value_to_string(value.get()));
    return text ? text.get() : "";
  }

  // Starts a call and reports how it settled, once the context has run its pending jobs.
  std::string settle(const std::string& call) {
    evaluate("var settled = 'pending'; " + call +
             ".then((v) => { settled = 'ok: ' + v; }, (e) => { settled = 'err: ' + e; });");
    return evaluate("settled");
  }

  GObjectPtr<JSCContext> context_ = GObjectPtr<JSCContext>::adopt(jsc_context_new());
};

TEST_F(BridgeScriptRun, PostsTheCallWithTheKey) {
  EXPECT_EQ(settle("window.__VEXO__.invoke('fetch_version', {a: 1})"), "ok: done");
  EXPECT_EQ(evaluate("posted.length"), "1");
  EXPECT_EQ(evaluate("JSON.stringify(posted[0])"),
            R"({"key":")" + kKey + R"(","command":"fetch_version","args":"{\"a\":1}"})");
}

TEST_F(BridgeScriptRun, RefusesOversizedCallsWithoutPostingThem) {
  const struct {
    const char* call;
    const char* settled;
  } cases[] = {
      {"window.__VEXO__.invoke('x'.repeat(5e7))",
       "err: call refused: the command name is longer than 4096 bytes"},
      {"window.__VEXO__.invoke('x'.repeat(4097))",
       "err: call refused: the command name is longer than 4096 bytes"},
      {"window.__VEXO__.invoke('generate_plan', {payload: {site_constraint: 'x'.repeat(1 << 18)}})",
       "err: call refused: the argument text is longer than 262144 bytes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(settle(c.call), c.settled) << c.call;
  }
  EXPECT_EQ(evaluate("posted.length"), "0");
  // At the bounds the calls go through; the native side judges the bytes.
  EXPECT_EQ(settle("window.__VEXO__.invoke('x'.repeat(4096))"), "ok: done");
  EXPECT_EQ(settle("window.__VEXO__.invoke('x', 'y'.repeat((1 << 18) - 2))"), "ok: done");
  EXPECT_EQ(evaluate("posted.length"), "2");
}

}  // namespace
}  // namespace vexo::shell::gtk
