#include "shell/access/facility_call.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "recording_host.hpp"
#include "shell/bridge/limits.hpp"

namespace vexo::shell {
namespace {

using nlohmann::json;
using testing::RecordingHost;

// Runs one operation against a host that answers at once; the call must complete exactly once,
// before run_facility_op returns.
CallOutcome run(const char* name, const CallArguments& arguments, FacilityHost& host) {
  const auto op = find_facility_op(name);
  EXPECT_TRUE(op.has_value()) << name;
  std::vector<CallOutcome> outcomes;
  run_facility_op(*op, arguments, host,
                  [&outcomes](CallOutcome outcome) { outcomes.push_back(std::move(outcome)); });
  EXPECT_EQ(outcomes.size(), 1u) << name;
  return outcomes.empty() ? CallOutcome{} : outcomes.front();
}

struct ReadingCase {
  const char* operation;
  json expected;
};

TEST(FacilityCallTest, ReadingsReportTheHostsWindowAndTheBuildsIdentity) {
  const ReadingCase cases[] = {
      {"window.title", "Kelvaro"},
      {"window.inner_size", {{"width", 1180}, {"height", 780}}},
      {"window.outer_size", {{"width", 1190}, {"height", 820}}},
      {"window.position", {{"x", 50}, {"y", 60}}},
      {"window.scale_factor", 2.0},
      {"window.is_maximized", true},
      {"window.is_focused", false},
      {"window.theme", "dark"},
      {"app.name", "Kelvaro"},
      {"app.version", "1.0.0"},
      {"app.identifier", "com.traskel.vexo"},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    const auto outcome = run(c.operation, std::string("{}"), host);
    EXPECT_TRUE(outcome.ok) << c.operation;
    EXPECT_EQ(json::parse(outcome.json), c.expected) << c.operation;
  }
}

TEST(FacilityCallTest, ReadingsIgnoreWhateverArgumentsCame) {
  RecordingHost host;
  EXPECT_TRUE(run("window.title", RawBytes{1, 2, 3}, host).ok);
  EXPECT_TRUE(run("window.title", std::string("not json"), host).ok);
}

TEST(FacilityCallTest, AnAddressInScopeReachesTheHostAsParsedAndWrittenOutAgain) {
  RecordingHost host;
  const auto outcome =
      run("opener.open_url", std::string(R"({"url":"https://example.com/p.pdf"})"), host);
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.json, "null");
  EXPECT_EQ(host.opened_urls, std::vector<std::string>{"https://example.com/p.pdf"});

  RecordingHost rewritten;
  EXPECT_TRUE(run("opener.open_url",
                  std::string(json{{"url", "https://b\u00fccher.example/a/../p.pdf"}}.dump()),
                  rewritten)
                  .ok);
  EXPECT_EQ(rewritten.opened_urls, std::vector<std::string>{"https://xn--bcher-kva.example/p.pdf"});
}

TEST(FacilityCallTest, ALaunchFailureFailsTheCallWithItsText) {
  RecordingHost host;
  host.open_url_error = "No application is registered as handling this file";
  const auto outcome = run("opener.open_url", std::string(R"({"url":"mailto:a@b.c"})"), host);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(json::parse(outcome.json), "No application is registered as handling this file");
}

TEST(FacilityCallTest, AnAddressOutOfScopeNeverReachesTheHost) {
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "data:text/plain,x",
                          "ftp://example.com/", "HTTP://example.com", "https:/", "https://",
                          "https://example.invalid@file:///etc/passwd", "https://example.com/\r\nx",
                          "https://example.com/\u202e", "mailto:x@y?attach=file:///etc/passwd"}) {
    RecordingHost host;
    const auto outcome = run("opener.open_url", std::string(json{{"url", url}}.dump()), host);
    EXPECT_FALSE(outcome.ok) << url;
    EXPECT_EQ(json::parse(outcome.json), std::string("Not allowed to open url ") + url);
    EXPECT_TRUE(host.untouched()) << url;
  }
}

TEST(FacilityCallTest, BadArgumentsFailClearlyWithoutReachingTheHost) {
  const std::string prefix = "invalid args `url` for command `opener.open_url`: ";
  const struct {
    CallArguments arguments;
    std::string expected;
  } cases[] = {
      {std::string("{}"), prefix + "command opener.open_url missing required key url"},
      {std::string("[]"), prefix + "command opener.open_url missing required key url"},
      {std::string(R"({"URL":"https://x"})"),
       prefix + "command opener.open_url missing required key url"},
      {std::string(""), prefix + "command opener.open_url missing required key url"},
      {std::string("{\"url\":"), prefix + "command opener.open_url missing required key url"},
      {std::string(R"({"url":42})"), prefix + "expected a string for key url, found number"},
      {std::string(R"({"url":null})"), prefix + "expected a string for key url, found null"},
      {std::string(R"({"url":["https://x"]})"),
       prefix + "expected a string for key url, found array"},
      {RawBytes{'h', 't'}, prefix + "command opener.open_url expected a value for key url but "
                                    "the IPC call used a bytes payload"},
      // Decoded on the main thread, so refused unread beyond the bound, whatever it holds.
      {std::string(R"({"url":")") + std::string(kMaxFacilityArgumentBytes, 'x') + "\"}",
       prefix + "the arguments are longer than 65536 bytes"},
      {std::string(50'000'000, '['), prefix + "the arguments are longer than 65536 bytes"},
      // The desktop reads a C string: what follows a NUL would not be the address checked.
      {std::string(R"({"url":"https://example.com/\u0000file:///etc/passwd"})"),
       std::string("Not allowed to open url https://example.com/\0file:///etc/passwd", 63)},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    const auto outcome = run("opener.open_url", c.arguments, host);
    EXPECT_FALSE(outcome.ok) << c.expected;
    EXPECT_EQ(json::parse(outcome.json), c.expected);
    EXPECT_TRUE(host.untouched()) << c.expected;
  }
}

TEST(FacilityCallTest, RevealingAnItemReachesTheHost) {
  RecordingHost host;
  EXPECT_TRUE(run("opener.reveal_item", std::string(R"({"path":"/tmp/a b.pdf"})"), host).ok);
  EXPECT_EQ(host.revealed_paths, std::vector<std::string>{"/tmp/a b.pdf"});

  // Whatever the host's reason, the page learns only that the item was not shown.
  for (const char* reason :
       {"no such file or directory: /x", "permission denied", "no file manager"}) {
    RecordingHost failing;
    failing.reveal_item_error = reason;
    const auto outcome = run("opener.reveal_item", std::string(R"({"path":"/x"})"), failing);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(json::parse(outcome.json), kRevealFailedText) << reason;
  }

  // A NUL would cut the C string the desktop reads: refused before the host, as every failure.
  RecordingHost never_asked;
  const auto cut =
      run("opener.reveal_item", std::string(R"({"path":"/tmp/a\u0000b.pdf"})"), never_asked);
  EXPECT_EQ(json::parse(cut.json), kRevealFailedText);
  EXPECT_TRUE(never_asked.untouched());

  RecordingHost untouched;
  const auto missing = run("opener.reveal_item", std::string("{}"), untouched);
  EXPECT_EQ(json::parse(missing.json),
            "invalid args `path` for command `opener.reveal_item`: command opener.reveal_item "
            "missing required key path");
  EXPECT_TRUE(untouched.untouched());
}

TEST(FacilityCallTest, DesktopRequestsCompleteWhenTheHostAnswersAndOnlyOnce) {
  const struct {
    const char* operation;
    const char* arguments;
    const char* host_error;  // empty: the desktop reports success
    CallOutcome expected;
  } cases[] = {
      {"opener.open_url", R"({"url":"https://example.com/p.pdf"})", "", {true, "null"}},
      {"opener.open_url",
       R"({"url":"https://example.com/p.pdf"})",
       "no browser",
       {false, "\"no browser\""}},
      {"opener.reveal_item", R"({"path":"/tmp/p.pdf"})", "", {true, "null"}},
      {"opener.reveal_item",
       R"({"path":"/tmp/p.pdf"})",
       "no file manager",
       {false, "\"the item cannot be revealed\""}},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    host.hold_requests = true;
    std::vector<CallOutcome> outcomes;
    run_facility_op(*find_facility_op(c.operation), std::string(c.arguments), host,
                    [&outcomes](CallOutcome outcome) { outcomes.push_back(std::move(outcome)); });
    // The request is under way; nothing has answered the page yet.
    EXPECT_TRUE(outcomes.empty()) << c.operation;
    ASSERT_EQ(host.held.size(), 1u) << c.operation;

    const std::string error = c.host_error;
    const HostCompletion done = host.held.front();
    done(RecordingHost::failure(error));
    // A host that wrongly reports a second time, through any copy, does not answer again.
    done(Done{});
    host.held.front()(Failure{"late"});
    ASSERT_EQ(outcomes.size(), 1u) << c.operation;
    EXPECT_EQ(outcomes[0].ok, c.expected.ok) << c.operation;
    EXPECT_EQ(outcomes[0].json, c.expected.json) << c.operation;
  }
}

TEST(FacilityCallTest, UngrantedOperationsNeverRunEvenWhenCalledDirectly) {
  for (const char* name : {"window.set_title", "window.set_size", "window.set_position",
                           "window.close", "webview.create", "opener.open_path"}) {
    RecordingHost host;
    const auto outcome = run(name, std::string(R"({"path":"/etc/passwd","title":"x"})"), host);
    EXPECT_FALSE(outcome.ok) << name;
    EXPECT_EQ(json::parse(outcome.json), std::string("Command ") + name + " not allowed by ACL");
    EXPECT_TRUE(host.untouched()) << name;
  }
}

TEST(FacilityCallTest, TextsThatAreNotUtf8StillEncode) {
  RecordingHost host;
  host.snapshot.title = "bad \xff title";
  const auto outcome = run("window.title", std::string("{}"), host);
  EXPECT_TRUE(outcome.ok);
  EXPECT_TRUE(json::accept(outcome.json)) << outcome.json;
}

}  // namespace
}  // namespace vexo::shell
