#include "shell/win/web_view/web_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "refusal_text.hpp"
#include "shell/win/web_view/bridge_channel.hpp"

namespace vexo::shell::win {
namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::wstring kWideKey(kKey.begin(), kKey.end());
constexpr std::string_view kOrigin = "http://vexo.localhost";

// The frame as the bridge script lays it out.
std::wstring frame(std::wstring_view id, wchar_t kind, std::wstring_view name,
                   std::wstring_view rest) {
  return kWideKey + std::wstring(id) + L" " + kind + std::to_wstring(name.size()) + L" " +
         std::wstring(name) + std::wstring(rest);
}

struct Expected {
  std::string id;
  std::string command;
  std::string arguments;
};

struct ReadCase {
  const char* what;
  std::wstring text;
  Expected expected;
};

class ReadsCalls : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadsCalls, TakesIdNameAndArgumentsWhole) {
  const WebMessage message = read_web_message(GetParam().text, kKey);
  ASSERT_TRUE(message.from_bridge);
  EXPECT_EQ(message.id, GetParam().expected.id);
  EXPECT_EQ(message.call.key, kKey);
  EXPECT_TRUE(succeeded(message.call.readable));
  ASSERT_TRUE(message.call.command);
  EXPECT_EQ(*message.call.command, GetParam().expected.command);
  ASSERT_TRUE(message.call.arguments);
  ASSERT_TRUE(std::holds_alternative<std::string>(*message.call.arguments));
  EXPECT_EQ(std::get<std::string>(*message.call.arguments), GetParam().expected.arguments);
  EXPECT_TRUE(succeeded(admit_call(message.call, kKey)));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ReadsCalls,
    ::testing::Values(
        ReadCase{"plain", frame(L"7", L'j', L"fetch_version", L"{}"), {"7", "fetch_version", "{}"}},
        // The name's length says where the arguments begin, whatever the name holds.
        ReadCase{"blanks and digits in the name",
                 frame(L"12", L'j', L"a 3 b", L"{\"x\":\" 1 \"}"),
                 {"12", "a 3 b", "{\"x\":\" 1 \"}"}},
        ReadCase{"empty name", frame(L"1", L'j', L"", L"null"), {"1", "", "null"}},
        ReadCase{"non-ASCII, astral included",
                 frame(L"3", L'j', L"生成", L"{\"p\":\"厂房 \U0001F3D7\"}"),
                 {"3", "生成", "{\"p\":\"厂房 \xF0\x9F\x8F\x97\"}"}},
        ReadCase{
            "name and arguments at their bounds",
            frame(L"9999999999999999", L'j', std::wstring(4096, L'n'), std::wstring(262144, L'a')),
            {"9999999999999999", std::string(4096, 'n'), std::string(262144, 'a')}}),
    [](const auto& test) { return std::to_string(test.index); });

TEST(ReadWebMessage, TakesAByteMarkerWithoutContent) {
  const WebMessage message = read_web_message(frame(L"4", L'b', L"generate_plan", L""), kKey);
  ASSERT_TRUE(message.from_bridge);
  EXPECT_EQ(message.id, "4");
  ASSERT_TRUE(message.call.arguments);
  EXPECT_TRUE(std::holds_alternative<RawBytes>(*message.call.arguments));
}

struct RefusedCase {
  std::wstring text;
  std::string refusal;
};

class RefusesUnreadableParts : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusesUnreadableParts, AnswersWithTheReason) {
  const WebMessage message = read_web_message(GetParam().text, kKey);
  ASSERT_TRUE(message.from_bridge);
  EXPECT_EQ(message.id, "5");
  const auto refusal = testing::refusal_text(message.call, kKey);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, RefusesUnreadableParts,
    ::testing::Values(RefusedCase{frame(L"5", L'j', std::wstring(4097, L'n'), L"{}"),
                                  "call refused: the command name is longer than 4096 bytes"},
                      // 1366 units, but 4098 bytes of UTF-8.
                      RefusedCase{frame(L"5", L'j', std::wstring(1366, L'中'), L"{}"),
                                  "call refused: the command name is longer than 4096 bytes"},
                      RefusedCase{frame(L"5", L'j', std::wstring(L"fetch\0version", 13), L"{}"),
                                  "call refused: the command name contains a NUL character"},
                      RefusedCase{frame(L"5", L'j', std::wstring(1, wchar_t(0xD800)) + L"x", L"{}"),
                                  "call refused: the command name contains an unpaired surrogate"},
                      RefusedCase{frame(L"5", L'j', std::wstring(1, wchar_t(0xDC00)), L"{}"),
                                  "call refused: the command name contains an unpaired surrogate"},
                      RefusedCase{frame(L"5", L'j', L"fetch_version", std::wstring(262145, L'a')),
                                  "call refused: the argument text is longer than 262144 bytes"},
                      RefusedCase{frame(L"5", L'j', L"fetch_version", std::wstring(87382, L'中')),
                                  "call refused: the argument text is longer than 262144 bytes"},
                      RefusedCase{frame(L"5", L'j', L"fetch_version",
                                        L"{\"a\":\"" + std::wstring(1, wchar_t(0xDBFF)) + L"\"}"),
                                  "call refused: the argument text contains an unpaired surrogate"},
                      RefusedCase{frame(L"5", L'j', L"fetch_version", std::wstring(L"{}\0", 3)),
                                  "call refused: the argument text contains a NUL character"}),
    [](const auto& test) { return std::to_string(test.index); });

std::wstring with_key(std::wstring key, std::wstring_view rest) {
  return key + std::wstring(rest);
}

// Each lacks the key or is not laid out as the script lays it out: nothing waits for an answer.
class IgnoresForeignMessages : public ::testing::TestWithParam<std::wstring> {};

TEST_P(IgnoresForeignMessages, ReadsNothingAfterAFailedCheck) {
  const WebMessage message = read_web_message(GetParam(), kKey);
  EXPECT_FALSE(message.from_bridge);
  EXPECT_TRUE(message.id.empty());
  EXPECT_FALSE(message.call.key);
  EXPECT_FALSE(message.call.command);
  EXPECT_FALSE(message.call.arguments);
}

std::wstring key_with(std::size_t at, wchar_t unit) {
  std::wstring key = kWideKey;
  key[at] = unit;
  return key;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, IgnoresForeignMessages,
    ::testing::Values(L"", L"{\"key\":\"0123\"}", kWideKey.substr(0, 63),
                      with_key(key_with(63, L'0'), L"1 j1 x{}"),
                      with_key(key_with(0, L'1'), L"1 j1 x{}"),
                      // A non-ASCII unit that narrows to the right byte must not pass.
                      with_key(key_with(10, wchar_t(0x0100 + L'a')), L"1 j1 x{}"),
                      with_key(key_with(10, L'A'), L"1 j1 x{}"),  // the key is lower case
                      kWideKey, kWideKey + L"1", kWideKey + L"1 ", kWideKey + L"x j1 x{}",
                      kWideKey + L" j1 x{}", kWideKey + L"12345678901234567 j1 x{}",
                      kWideKey + L"1 x1 x{}", kWideKey + L"1 j x{}", kWideKey + L"1 j1x{}",
                      kWideKey + L"1 j9 x{}", kWideKey + L"1 j-1 x{}",
                      kWideKey + L"1 j999999999999999999999 x{}", kWideKey + L"1 b1 x{}"),
    [](const auto& test) { return std::to_string(test.index); });

TEST(ReplyMessage, CarriesTheIdAndTheEnvelope) {
  EXPECT_EQ(reply_message("12", failed_outcome("Command x not found")),
            L"12 {\"err\":\"Command x not found\"}");
  EXPECT_EQ(reply_message("3", succeeded_outcome("{\"latest\":\"1.0.0\"}")),
            L"3 {\"ok\":{\"latest\":\"1.0.0\"}}");
  EXPECT_EQ(reply_message("4", failed_outcome("网络错误")), L"4 {\"err\":\"网络错误\"}");
}

struct RouteCase {
  const char* what;
  std::string source;
  bool is_text;
  std::wstring text;
  MessageRoute::Kind kind;
};

class RoutesMessages : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RoutesMessages, ChecksTheSenderBeforeTheMessage) {
  const RouteCase& c = GetParam();
  const MessageRoute route =
      route_web_message(c.source, c.is_text ? &c.text : nullptr, kKey, kOrigin);
  EXPECT_EQ(route.kind, c.kind);
}

const std::wstring kCall = frame(L"8", L'j', L"fetch_version", L"{}");

INSTANTIATE_TEST_SUITE_P(
    Senders, RoutesMessages,
    ::testing::Values(
        RouteCase{"document", "http://vexo.localhost/index.html", true, kCall,
                  MessageRoute::Kind::kTake},
        RouteCase{"origin with a query", "http://vexo.localhost/?x=1", true, kCall,
                  MessageRoute::Kind::kTake},
        RouteCase{"no string", "http://vexo.localhost/index.html", false, L"",
                  MessageRoute::Kind::kIgnore},
        RouteCase{"longer host", "http://vexo.localhost.example/index.html", true, kCall,
                  MessageRoute::Kind::kIgnore},
        RouteCase{"https", "https://vexo.localhost/index.html", true, kCall,
                  MessageRoute::Kind::kIgnore},
        RouteCase{"port", "http://vexo.localhost:8080/", true, kCall, MessageRoute::Kind::kIgnore},
        RouteCase{"custom scheme", "vexo://localhost/index.html", true, kCall,
                  MessageRoute::Kind::kIgnore},
        RouteCase{"blank", "about:blank", true, kCall, MessageRoute::Kind::kIgnore},
        RouteCase{"without the key", "http://vexo.localhost/", true, L"8 j13 fetch_version{}",
                  MessageRoute::Kind::kIgnore},
        RouteCase{"refused", "http://vexo.localhost/", true,
                  frame(L"8", L'j', std::wstring(4097, L'x'), L"{}"), MessageRoute::Kind::kTake}),
    [](const auto& test) { return std::to_string(test.index); });

TEST(RouteWebMessage, HandsOverTheCallAsSent) {
  const std::wstring text = frame(L"21", L'j', L"generate_plan", L"{\"payload\":{}}");
  MessageRoute route = route_web_message("http://vexo.localhost/index.html", &text, kKey, kOrigin);
  ASSERT_EQ(route.kind, MessageRoute::Kind::kTake);
  EXPECT_EQ(route.id, "21");
  EXPECT_EQ(route.call.command, "generate_plan");
  ASSERT_TRUE(route.call.arguments);
  EXPECT_EQ(std::get<std::string>(*route.call.arguments), "{\"payload\":{}}");
}

TEST(RouteWebMessage, KeepsTheIdOfACallToBeRefused) {
  const std::wstring text = frame(L"22", L'j', std::wstring(L"a\0b", 3), L"{}");
  const MessageRoute route = route_web_message("http://vexo.localhost/", &text, kKey, kOrigin);
  ASSERT_EQ(route.kind, MessageRoute::Kind::kTake);
  EXPECT_EQ(route.id, "22");
  const auto admitted = admit_call(route.call, kKey);
  ASSERT_TRUE(std::holds_alternative<Failure>(admitted));
  EXPECT_EQ(std::get<Failure>(admitted).text,
            "call refused: the command name contains a NUL character");
}

}  // namespace
}  // namespace vexo::shell::win
