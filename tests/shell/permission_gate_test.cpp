#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/command_table.hpp"
#include "recording_host.hpp"
#include "service/service_endpoint.hpp"
#include "shell/access/permission_gate.hpp"
#include "shell/access/permission_table.hpp"

namespace vexo::shell {
namespace {

using nlohmann::json;
using testing::RecordingHost;

// Collects every completion of the calls it makes, to see each call completed exactly once.
struct Outcomes {
  std::vector<CallOutcome> seen;
  Completion completion() {
    return [this](CallOutcome outcome) { seen.push_back(std::move(outcome)); };
  }
};

// Stands in for the command table: records the calls it is handed and knows one name.
struct RecordingTable {
  std::vector<std::string> names;
  std::vector<CallArguments> arguments;
  Dispatcher dispatcher() {
    return [this](Call call) {
      names.push_back(call.command);
      arguments.push_back(call.arguments);
      if (call.command != "fetch_version") {
        call.complete(failed_outcome(not_found_message(call.command)));
        return;
      }
      call.complete({true, R"({"latest":"1.0.0"})"});
    };
  }
};

// One call from `origin` in window `window`, through the gate in front of `commands`.
struct SourcedCall {
  Call call;
  CallSource source;
};
SourcedCall call(std::string name, std::string arguments, std::string origin, std::string window,
                 Outcomes& outcomes) {
  return {Call{std::move(name), std::move(arguments), outcomes.completion()},
          CallSource{std::move(origin), std::move(window)}};
}
void route_call_with(SourcedCall sourced, FacilityHost& host, Dispatcher commands) {
  permission_checked(std::move(commands), host, std::move(sourced.source))(std::move(sourced.call));
}

TEST(PermissionGateTest, AnAllowedFacilityCallRunsOnTheHostNotTheTable) {
  RecordingHost host;
  RecordingTable table;
  Outcomes outcomes;
  route_call_with(call("window.inner_size", "{}", std::string(kPrivateOrigin), "main", outcomes),
                  host, table.dispatcher());
  ASSERT_EQ(outcomes.seen.size(), 1u);
  EXPECT_TRUE(outcomes.seen[0].ok);
  EXPECT_EQ(json::parse(outcomes.seen[0].json), (json{{"width", 1180}, {"height", 780}}));
  EXPECT_TRUE(table.names.empty());
}

TEST(PermissionGateTest, RefusedCallsNeverReachTheHostOrTheTable) {
  const struct {
    const char* name;
    const char* arguments;
    std::string origin;
    const char* window;
  } cases[] = {
      {"window.set_title", R"({"title":"x"})", std::string(kPrivateOrigin), "main"},
      {"window.set_size", R"({"width":1,"height":1})", std::string(kPrivateOrigin), "main"},
      {"window.set_position", "{}", std::string(kPrivateOrigin), "main"},
      {"window.close", "{}", std::string(kPrivateOrigin), "main"},
      {"webview.create", "{}", std::string(kPrivateOrigin), "main"},
      {"opener.open_path", R"({"path":"/etc/passwd"})", std::string(kPrivateOrigin), "main"},
      {"opener.open_url", R"({"url":"https://example.com"})", "https://example.com", "main"},
      {"window.title", "{}", std::string(kPrivateOrigin), "settings"},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    RecordingTable table;
    Outcomes outcomes;
    route_call_with(call(c.name, c.arguments, c.origin, c.window, outcomes), host,
                    table.dispatcher());
    ASSERT_EQ(outcomes.seen.size(), 1u) << c.name;
    EXPECT_FALSE(outcomes.seen[0].ok) << c.name;
    EXPECT_EQ(json::parse(outcomes.seen[0].json),
              std::string("Command ") + c.name + " not allowed by ACL");
    EXPECT_TRUE(host.untouched()) << c.name;
    EXPECT_TRUE(table.names.empty()) << c.name;
  }
}

TEST(PermissionGateTest, OpeningAnAddressIsCheckedTwice) {
  RecordingHost host;
  RecordingTable table;
  Outcomes outcomes;
  route_call_with(call("opener.open_url", R"({"url":"file:///etc/passwd"})",
                       std::string(kPrivateOrigin), "main", outcomes),
                  host, table.dispatcher());
  route_call_with(call("opener.open_url", R"({"url":"https://example.com/p.pdf"})",
                       std::string(kPrivateOrigin), "main", outcomes),
                  host, table.dispatcher());
  ASSERT_EQ(outcomes.seen.size(), 2u);
  EXPECT_EQ(json::parse(outcomes.seen[0].json), "Not allowed to open url file:///etc/passwd");
  EXPECT_TRUE(outcomes.seen[1].ok);
  EXPECT_EQ(host.opened_urls, std::vector<std::string>{"https://example.com/p.pdf"});
}

TEST(PermissionGateTest, ProgramCommandsGoUncheckedToTheTableWithTheirArguments) {
  RecordingHost host;
  RecordingTable table;
  Outcomes outcomes;
  route_call_with(
      call("fetch_version", R"({"extra":1})", "https://elsewhere.example", "other", outcomes), host,
      table.dispatcher());
  ASSERT_EQ(table.names, std::vector<std::string>{"fetch_version"});
  EXPECT_EQ(std::get<std::string>(table.arguments[0]), R"({"extra":1})");
  ASSERT_EQ(outcomes.seen.size(), 1u);
  EXPECT_TRUE(outcomes.seen[0].ok);
  EXPECT_TRUE(host.untouched());
}

TEST(PermissionGateTest, NamesTheTableDeclinesCompleteAsNotFound) {
  // Look-alikes of facility operations are not facility operations: the table answers them.
  for (const char* name : {"nope", "Window.Title", "window.title ", "window.minimize", ""}) {
    RecordingHost host;
    RecordingTable table;
    Outcomes outcomes;
    route_call_with(call(name, "{}", std::string(kPrivateOrigin), "main", outcomes), host,
                    table.dispatcher());
    EXPECT_EQ(table.names, std::vector<std::string>{name});
    ASSERT_EQ(outcomes.seen.size(), 1u) << name;
    EXPECT_FALSE(outcomes.seen[0].ok);
    EXPECT_EQ(json::parse(outcomes.seen[0].json), std::string("Command ") + name + " not found");
    EXPECT_TRUE(host.untouched());
  }
}

TEST(PermissionGateTest, TheRealCommandTableAnswersUnknownNamesFromAnyOrigin) {
  RecordingHost host;
  Outcomes outcomes;
  const auto endpoint =
      std::make_shared<const ServiceEndpoint>(ServiceEndpoint{"https://127.0.0.1:9/api", nullptr});
  route_call_with(call("nope", "{}", "https://elsewhere.example", "other", outcomes), host,
                  command_dispatcher(endpoint));
  ASSERT_EQ(outcomes.seen.size(), 1u);
  EXPECT_FALSE(outcomes.seen[0].ok);
  EXPECT_EQ(outcomes.seen[0].json, R"("Command nope not found")");
  EXPECT_TRUE(host.untouched());
}

}  // namespace
}  // namespace vexo::shell
