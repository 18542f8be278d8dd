// The bridge channel's reading of posted messages, on real JavaScriptCore values: the key is
// checked before anything else is read, and a byte payload is never walked.
#include "shell/gtk/bridge_channel.hpp"

#include <gtest/gtest.h>

#include <string>

#include "shell/gtk/gobject_ptr.hpp"

namespace vexo::shell::gtk {
namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";

class PostedCallTest : public ::testing::Test {
 protected:
  // The message as the handler receives it, built by a script.
  GObjectPtr<JSCValue> message(const std::string& script) {
    return GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context_.get(), script.c_str(), -1));
  }

  GObjectPtr<JSCContext> context_ = GObjectPtr<JSCContext>::adopt(jsc_context_new());
};

// A sparse array claiming the largest length: walking it would never end.
constexpr const char* kHugeBytes = "Object.assign([], {length: 2 ** 32 - 1})";

TEST_F(PostedCallTest, WithoutTheKeyNothingElseIsRead) {
  for (const std::string key_member : {"", "key: 'guess', ", "key: 42, "}) {
    const auto posted = read_posted_call(
        message("({" + key_member + "command: 'fetch_version', bytes: " + kHugeBytes + "})").get(),
        kKey);
    EXPECT_FALSE(posted.command.has_value()) << key_member;
    EXPECT_FALSE(posted.arguments.has_value()) << key_member;
    EXPECT_EQ(refusal_reason(posted, kKey), "call refused: it does not carry the bridge key");
  }
  EXPECT_FALSE(read_posted_call(message("'fetch_version'").get(), kKey).key.has_value());
}

TEST_F(PostedCallTest, ABytePayloadPassesAsAnEmptyMarkerWithoutBeingWalked) {
  const auto posted = read_posted_call(
      message("({key: '" + kKey + "', command: 'generate_plan', bytes: " + kHugeBytes + "})").get(),
      kKey);
  EXPECT_EQ(refusal_reason(posted, kKey), std::nullopt);
  EXPECT_EQ(posted.command, "generate_plan");
  ASSERT_TRUE(posted.arguments.has_value());
  const auto* bytes = std::get_if<RawBytes>(&*posted.arguments);
  ASSERT_NE(bytes, nullptr);
  EXPECT_TRUE(bytes->empty());
}

TEST_F(PostedCallTest, ArgumentsStayText) {
  const auto posted = read_posted_call(
      message("({key: '" + kKey + "', command: 'fetch_options', args: '{\"a\":1}'})").get(), kKey);
  EXPECT_EQ(posted.command, "fetch_options");
  EXPECT_EQ(posted.arguments, CallArguments(std::string(R"({"a":1})")));

  const auto no_arguments =
      read_posted_call(message("({key: '" + kKey + "', command: 'x', bytes: 'no'})").get(), kKey);
  EXPECT_FALSE(no_arguments.arguments.has_value());
}

}  // namespace
}  // namespace vexo::shell::gtk
