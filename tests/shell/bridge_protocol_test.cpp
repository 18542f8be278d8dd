#include "shell/bridge/protocol.hpp"

#include <gtest/gtest.h>

#include <set>

#include "refusal_text.hpp"
#include "shell/bridge/key.hpp"

namespace vexo::shell {
namespace {

const std::string kKey(64, 'a');

PostedCall call_with(std::optional<std::string> key) {
  return PostedCall{.key = std::move(key),
                    .command = "fetch_version",
                    .arguments = CallArguments(std::string("{}")),
                    .readable = Done{}};
}

TEST(BridgeKeyCheck, OnlyTheExactKeyIsAdmitted) {
  EXPECT_EQ(testing::refusal_text(call_with(kKey), kKey), std::nullopt);
  const std::optional<std::string> wrong_keys[] = {
      std::nullopt,
      std::string(),
      std::string(63, 'a'),
      std::string(65, 'a'),
      std::string(63, 'a') + "b",
      "A" + std::string(63, 'a'),
  };
  for (const auto& key : wrong_keys) {
    const auto reason = testing::refusal_text(call_with(key), kKey);
    ASSERT_TRUE(reason.has_value()) << key.value_or("<none>");
    EXPECT_EQ(*reason, "call refused: it does not carry the bridge key");
  }
  // An empty expected key admits nothing, not even an empty one.
  EXPECT_TRUE(testing::refusal_text(call_with(std::string()), "").has_value());
}

TEST(BridgeKeyCheck, MessageMustNameCommandAndArguments) {
  PostedCall no_command = call_with(kKey);
  no_command.command.reset();
  PostedCall no_arguments = call_with(kKey);
  no_arguments.arguments.reset();
  for (const PostedCall& call : {no_command, no_arguments}) {
    EXPECT_EQ(testing::refusal_text(call, kKey),
              "call refused: the message names no command or carries no arguments");
  }
  // A member that was there but could not be taken is refused with its own reason, after the key.
  PostedCall unreadable = call_with(kKey);
  unreadable.command.reset();
  unreadable.readable = Failure{"call refused: the command name contains a NUL character"};
  EXPECT_EQ(testing::refusal_text(unreadable, kKey),
            "call refused: the command name contains a NUL character");
  EXPECT_EQ(testing::refusal_text(unreadable, std::string(64, 'b')),
            "call refused: it does not carry the bridge key");

  PostedCall bytes = call_with(kKey);
  bytes.arguments = CallArguments(RawBytes{1, 2, 3});
  EXPECT_EQ(testing::refusal_text(bytes, kKey), std::nullopt);
}

TEST(BridgeKey, IsFreshRandomHex) {
  std::set<std::string> keys;
  for (int i = 0; i < 8; ++i) {
    const auto key = make_bridge_key();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), 64u);
    EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos) << *key;
    keys.insert(*key);
  }
  EXPECT_EQ(keys.size(), 8u);
}

}  // namespace
}  // namespace vexo::shell
