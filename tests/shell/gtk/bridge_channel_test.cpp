// The bridge channel's reading of posted messages, on real JavaScriptCore values: the key is
// checked before anything else is read, a byte payload is never walked, and every text is taken
// whole and within its bound or refused.
#include "shell/gtk/bridge_channel.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "refusal_text.hpp"
#include "shell/gtk/handles.hpp"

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
    EXPECT_EQ(testing::refusal_text(posted, kKey),
              "call refused: it does not carry the bridge key");
  }
  EXPECT_FALSE(read_posted_call(message("'fetch_version'").get(), kKey).key.has_value());
}

TEST_F(PostedCallTest, ABytePayloadPassesAsAnEmptyMarkerWithoutBeingWalked) {
  const auto posted = read_posted_call(
      message("({key: '" + kKey + "', command: 'generate_plan', bytes: " + kHugeBytes + "})").get(),
      kKey);
  EXPECT_EQ(testing::refusal_text(posted, kKey), std::nullopt);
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

// One member of a message as a script writes it, and how the call comes out: the text read, or
// the refusal.
struct MemberCase {
  std::string script;
  std::optional<std::string> read;
  std::optional<std::string> refusal;
};

const std::string kNameNul = "call refused: the command name contains a NUL character";
const std::string kNameSurrogate = "call refused: the command name contains an unpaired surrogate";
const std::string kNameTooLong = "call refused: the command name is longer than 4096 bytes";

TEST_F(PostedCallTest, NamesAreTakenWholeOrRefused) {
  const MemberCase cases[] = {
      {"'fetch_version'", "fetch_version", std::nullopt},
      {"'generate_Plan '", "generate_Plan ", std::nullopt},
      {"''", "", std::nullopt},
      {"'\\ud83d\\ude00 \\u4e2d'", "\U0001F600 \u4e2d", std::nullopt},
      {"'x'.repeat(4096)", std::string(4096, 'x'), std::nullopt},
      // What is checked must be what was sent: nothing after a NUL may be dropped.
      {"'opener.open_url\\u0000x'", std::nullopt, kNameNul},
      {"'app.name\\u0000junk'", std::nullopt, kNameNul},
      {"'\\u0000'", std::nullopt, kNameNul},
      // Unpaired surrogates: high, low, and a pair in the wrong order.
      {"'fetch_version\\ud800'", std::nullopt, kNameSurrogate},
      {"'a\\ud800b'", std::nullopt, kNameSurrogate},
      {"'\\udc00'", std::nullopt, kNameSurrogate},
      {"'\\ude00\\ud83d'", std::nullopt, kNameSurrogate},
      {"'x'.repeat(4097)", std::nullopt, kNameTooLong},
      {"'\\u4e2d'.repeat(1366)", std::nullopt, kNameTooLong},  // 1366 units, 4098 bytes
      {"'x'.repeat(5e7)", std::nullopt, kNameTooLong},
  };
  for (const auto& c : cases) {
    const auto posted = read_posted_call(
        message("({key: '" + kKey + "', command: " + c.script + ", args: '{}'})").get(), kKey);
    EXPECT_EQ(posted.command, c.read) << c.script;
    EXPECT_EQ(testing::refusal_text(posted, kKey), c.refusal) << c.script;
  }
}

TEST_F(PostedCallTest, ArgumentsAreTakenWholeOrRefused) {
  const std::string too_long = "call refused: the argument text is longer than 262144 bytes";
  const MemberCase cases[] = {
      {"'{}'", "{}", std::nullopt},
      // An escaped NUL is JSON text like any other; the reader of the value judges it.
      {"JSON.stringify({url: 'a\\u0000b'})", R"({"url":"a\u0000b"})", std::nullopt},
      {"JSON.stringify({s: 'x'.repeat(262144 - 8)})",
       R"({"s":")" + std::string(262144 - 8, 'x') + R"("})", std::nullopt},
      {"'{\"url\":\"a\\u0000b\"}'", std::nullopt,
       "call refused: the argument text contains a NUL character"},
      {"'{\"url\":\"a\\ud800\"}'", std::nullopt,
       "call refused: the argument text contains an unpaired surrogate"},
      {"JSON.stringify({s: 'x'.repeat(262144 - 7)})", std::nullopt, too_long},
      {"'x'.repeat(5e7)", std::nullopt, too_long},
  };
  for (const auto& c : cases) {
    const auto posted = read_posted_call(
        message("({key: '" + kKey + "', command: 'generate_plan', args: " + c.script + "})").get(),
        kKey);
    const auto* text = posted.arguments ? std::get_if<std::string>(&*posted.arguments) : nullptr;
    EXPECT_EQ(text != nullptr ? std::optional<std::string>(*text) : std::nullopt, c.read)
        << c.script;
    EXPECT_EQ(testing::refusal_text(posted, kKey), c.refusal) << c.script;
  }
}

TEST_F(PostedCallTest, AKeyIsOnlyTheKeyWhole) {
  const std::string wrong_key = "call refused: it does not carry the bridge key";
  const std::string key_scripts[] = {
      "'" + kKey + "\\u0000'",           "'" + kKey + "\\ud800'",
      "'" + kKey.substr(1) + "\\ud800'", "'" + kKey.substr(1) + "\\u0000'",
      "'" + kKey + "'.repeat(1e6)",      "'\\u0000'"};
  for (const std::string& key_script : key_scripts) {
    const auto posted = read_posted_call(
        message("({key: " + key_script + ", command: 'fetch_version', args: '{}'})").get(), kKey);
    EXPECT_FALSE(posted.command.has_value()) << key_script;
    EXPECT_EQ(testing::refusal_text(posted, kKey), wrong_key) << key_script;
  }
}

}  // namespace
}  // namespace vexo::shell::gtk
