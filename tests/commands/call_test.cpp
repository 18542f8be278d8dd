// The shapes every layer shares: how a call ends and how the bridge wraps that for the page.
#include "commands/call.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "json/json_writer.hpp"

namespace vexo {
namespace {

TEST(ReplyEnvelope, WrapsTheOutcomeJsonUnchanged) {
  const std::pair<CallOutcome, std::string> cases[] = {
      {{true, R"({"latest":"1.2.0"})"}, R"({"ok":{"latest":"1.2.0"}})"},
      {{true, "[1,2.5,null]"}, R"({"ok":[1,2.5,null]})"},
      {{true, "null"}, R"({"ok":null})"},
      {{true, ""}, R"({"ok":null})"},
      {{false, R"("Command nope not found")"}, R"({"err":"Command nope not found"})"},
      {{false, R"("网络错误：超时")"}, R"({"err":"网络错误：超时"})"},
  };
  for (const auto& [outcome, envelope] : cases) {
    EXPECT_EQ(reply_envelope(outcome), envelope);
  }
}

TEST(FailedOutcome, IsAlwaysValidJsonAndNeverThrows) {
  EXPECT_EQ(to_json_string_lossy("Command nope not found"), R"("Command nope not found")");
  EXPECT_EQ(to_json_string_lossy("a\"b\\c\nd"), R"("a\"b\\c\nd")");
  EXPECT_EQ(to_json_string_lossy("生成方案"), "\"生成方案\"");
  EXPECT_EQ(to_json_string_lossy(std::string("bad \xff byte")), "\"bad \xEF\xBF\xBD byte\"");
  const CallOutcome failed = failed_outcome("Command x not found");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.json, R"("Command x not found")");
}

}  // namespace
}  // namespace vexo
