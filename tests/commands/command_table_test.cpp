#include "commands/command_table.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/task.hpp"
#include "peer_test.hpp"

namespace vexo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

constexpr const char* kPayload =
    R"({"project_name":"厂房吊装","load_t":12,"radius_m":8.5,"lift_height_m":30})";

struct Completed {
  CallOutcome outcome;
  std::thread::id thread;
};

// Starts one call and waits (bounded) for its completion.
class CommandTable : public testing::PeerTest {
 protected:
  std::future<Completed> start(const std::string& command, CallArguments arguments) {
    auto done = std::make_shared<std::promise<Completed>>();
    std::future<Completed> future = done->get_future();
    Call call{command, std::move(arguments), [done](CallOutcome outcome) {
                done->set_value({std::move(outcome), std::this_thread::get_id()});
              }};
    dispatch(std::move(call), std::make_shared<const ServiceEndpoint>(endpoint_));
    return future;
  }

  CallOutcome run(const std::string& command, CallArguments arguments) {
    std::future<Completed> future = start(command, std::move(arguments));
    if (future.wait_for(10s) != std::future_status::ready) {
      ADD_FAILURE() << command << " did not complete";
      return {};
    }
    return future.get().outcome;
  }
};

TEST_F(CommandTable, NamesMatchOnlyByteForByte) {
  const std::vector<std::string> names = {"Generate_plan",
                                          "generate_plan ",
                                          " fetch_version",
                                          "fetch",
                                          "",
                                          "fetch_versionX",
                                          std::string("fetch_version\0", 14)};
  const auto endpoint = std::make_shared<const ServiceEndpoint>(endpoint_);
  for (const std::string& name : names) {
    // An unknown name is answered at once, on the caller's thread, exactly once.
    std::vector<CallOutcome> seen;
    dispatch(Call{name, std::string("{}"),
                  [&seen](CallOutcome outcome) { seen.push_back(std::move(outcome)); }},
             endpoint);
    ASSERT_EQ(seen.size(), 1u) << name;
    EXPECT_FALSE(seen[0].ok);
    EXPECT_EQ(nlohmann::json::parse(seen[0].json), "Command " + name + " not found");
  }
  EXPECT_EQ(not_found_message("Generate_plan"), "Command Generate_plan not found");
  EXPECT_TRUE(peer_->requests().empty());
}

struct ArgumentCase {
  const char* name;
  CallArguments arguments;
  std::string rejection;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const ArgumentCase& c, std::ostream* os) {
  *os << c.name;
}

class GeneratePlanArguments : public CommandTable,
                              public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(GeneratePlanArguments, AreRejectedBeforeAnythingIsSent) {
  const CallOutcome outcome = run("generate_plan", GetParam().arguments);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.json,
            "\"invalid args `payload` for command `generate_plan`: " + GetParam().rejection + "\"");
  EXPECT_TRUE(peer_->requests().empty());
}

const std::string kMissing = "command generate_plan missing required key payload";

INSTANTIATE_TEST_SUITE_P(
    Calls, GeneratePlanArguments,
    ::testing::Values(
        ArgumentCase{"NoArguments", std::string("{}"), kMissing},
        ArgumentCase{"OtherKeysOnly", std::string(R"({"Payload":{},"args":1})"), kMissing},
        ArgumentCase{"ArgumentsNotAnObject", std::string(R"([{"payload":{}}])"), kMissing},
        ArgumentCase{"ArgumentsNotJson", std::string("{payload:"), kMissing},
        ArgumentCase{"ArgumentsEmptyText", std::string(""), kMissing},
        ArgumentCase{"BytePayload", RawBytes{0x7b, 0x7d},
                     "command generate_plan expected a value for key payload but the IPC call "
                     "used a bytes payload"},
        ArgumentCase{
            "PayloadIsAString", std::string(R"({"payload":"x"})"),
            R"(invalid type: string \"x\", expected an object (PlanPayload) at line 1 column 3)"},
        ArgumentCase{"PayloadIsNull", std::string(R"({"payload":null})"),
                     "invalid type: null, expected an object (PlanPayload) at line 1 column 4"},
        ArgumentCase{
            "LoadIsText",
            std::string(
                R"({"payload":{"project_name":"a","load_t":"12","radius_m":1,"lift_height_m":1}})"),
            R"(invalid type: string \"12\", expected a number at line 1 column 32)"},
        ArgumentCase{"MemberMissing", std::string(R"({"payload":{"project_name":"a"}})"),
                     "missing field `load_t` at line 1 column 20"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CommandTable, GeneratePlanAnswersWithTheRecordInDeclaredOrder) {
  peer_->set_answer("POST", "/api/plan",
                    ScriptedAnswer::json(201, R"({"picked":{"model":"A","manufacturer":"M"},)"
                                              R"("alternatives":[],"pdf_url":"/p.pdf","id":1})"));
  const CallOutcome outcome =
      run("generate_plan", std::string(R"({"payload":)") + kPayload + R"(,"other":1})");
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.json,
            R"({"pdf_url":"/p.pdf","picked":{"manufacturer":"M","model":"A"},"alternatives":[]})");
  const auto sent = peer_->requests().at(0);
  EXPECT_EQ(sent.body,
            R"({"project_name":"厂房吊装","load_t":12.0,"radius_m":8.5,"lift_height_m":30.0,)"
            R"("site_constraint":"","scheme":null,"with_wind":false,"eye_type":null,)"
            R"("shackle_standard":null,"rope_type":null})");
}

TEST_F(CommandTable, FailuresReachThePageAsPlainJsonStrings) {
  peer_->set_answer("POST", "/api/plan", ScriptedAnswer::json(400, R"({"detail":"吊重\n超限"})"));
  const CallOutcome outcome = run("generate_plan", std::string(R"({"payload":)") + kPayload + "}");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.json, "\"吊重\\n超限\"");

  endpoint_.base = testing::unreachable_base();
  const CallOutcome unreachable = run("fetch_version", std::string("{}"));
  EXPECT_FALSE(unreachable.ok);
  EXPECT_EQ(unreachable.json,
            "\"网络异常: error sending request for url (" + endpoint_.base + "/version)\"");
}

TEST_F(CommandTable, QueriesIgnoreWhateverArgumentsTheyGet) {
  peer_->set_answer("GET", "/api/version", ScriptedAnswer::json(200, R"({"latest":"1.1.0"})"));
  for (const CallArguments& arguments :
       {CallArguments{std::string("{}")}, CallArguments{std::string(R"({"payload":1,"x":[]})")},
        CallArguments{std::string("not json")}, CallArguments{RawBytes{1, 2, 3}}}) {
    const CallOutcome outcome = run("fetch_version", arguments);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.json, R"({"latest":"1.1.0"})");
  }
  EXPECT_EQ(peer_->requests().size(), 4u);
}

TEST_F(CommandTable, OptionsArriveWithKeysInAscendingOrder) {
  peer_->set_answer("GET", "/api/options", ScriptedAnswer::json(200, R"({"b":2,"a":[1.0]})"));
  const CallOutcome outcome = run("fetch_options", std::string("{}"));
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.json, R"({"a":[1.0],"b":2})");
}

// Both calls are in flight at once, each on its own connection: when the first completes, the
// service has already seen the second.
TEST_F(CommandTable, CallsRunSideBySideOffTheCallingThread) {
  ScriptedAnswer slow = ScriptedAnswer::json(200, R"({"pdf_url":"u","picked":{}})");
  slow.head_delay = 500ms;
  peer_->set_answer("POST", "/api/plan", slow);
  const std::string arguments = std::string(R"({"payload":)") + kPayload + "}";
  auto seen_at_first_completion = std::make_shared<std::promise<std::size_t>>();
  auto first_done = std::make_shared<std::once_flag>();
  std::vector<std::future<Completed>> calls;
  for (int i = 0; i < 2; ++i) {
    auto done = std::make_shared<std::promise<Completed>>();
    calls.push_back(done->get_future());
    dispatch(Call{"generate_plan", arguments,
                  [this, done, first_done, seen_at_first_completion](CallOutcome outcome) {
                    std::call_once(*first_done, [&] {
                      seen_at_first_completion->set_value(peer_->requests().size());
                    });
                    done->set_value({std::move(outcome), std::this_thread::get_id()});
                  }},
             std::make_shared<const ServiceEndpoint>(endpoint_));
  }
  for (auto& call : calls) {
    ASSERT_EQ(call.wait_for(10s), std::future_status::ready);
    const Completed completed = call.get();
    EXPECT_TRUE(completed.outcome.ok) << completed.outcome.json;
    EXPECT_NE(completed.thread, std::this_thread::get_id());
  }
  EXPECT_EQ(seen_at_first_completion->get_future().get(), 2u);
  EXPECT_EQ(peer_->connections_accepted(), 2u);
  EXPECT_EQ(peer_->requests().size(), 2u);
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

// The Windows build's tests run under wine, where the peer in this same process, too, takes
// several times longer per connection.
#if defined(_WIN32)
constexpr bool kUnderWine = true;
#else
constexpr bool kUnderWine = false;
#endif

// Linux shows each thread's name in /proc; Windows keeps it in the thread's description, which no
// file shows (and wine does not pass on to the Linux thread).
#if defined(__linux__)
constexpr bool kThreadNamesReadable = true;
#else
constexpr bool kThreadNamesReadable = false;
#endif

// The threads of this process whose names start with `prefix` (from /proc/self/task/*/comm).
std::size_t threads_named(std::string_view prefix) {
  std::size_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.starts_with(prefix)) {
      ++count;
    }
  }
  return count;
}

// A burst larger than the connections allowed at once: every call is answered (none refused),
// each over its own connection, while the calls wait for the service on one network thread and a
// few workers, not a thread each; dispatching never waits.
TEST_F(CommandTable, ABurstIsQueuedNeverRefusedAndHoldsNoThreadPerCall) {
  ScriptedAnswer slow = ScriptedAnswer::json(200, R"({"latest":"1.1.0"})");
  slow.head_delay = 300ms;
  peer_->set_answer("GET", "/api/version", slow);
  // More calls than may have a connection at once; fewer under ThreadSanitizer and wine, where the
  // peer in this same process takes several times longer per connection, so that the calls still
  // meet their 10 s limit (the line is then not reached, the calls side by side still are).
  constexpr int kCalls = kUnderThreadSanitizer || kUnderWine ? 60 : 300;
  const auto endpoint = std::make_shared<const ServiceEndpoint>(endpoint_);
  std::vector<std::future<Completed>> calls;
  std::chrono::steady_clock::duration longest_dispatch{};
  for (int i = 0; i < kCalls; ++i) {
    auto done = std::make_shared<std::promise<Completed>>();
    calls.push_back(done->get_future());
    const auto before = std::chrono::steady_clock::now();
    dispatch(Call{"fetch_version", std::string("{}"),
                  [done](CallOutcome outcome) {
                    done->set_value({std::move(outcome), std::this_thread::get_id()});
                  }},
             endpoint);
    longest_dispatch = std::max(longest_dispatch, std::chrono::steady_clock::now() - before);
  }
  std::this_thread::sleep_for(100ms);
  if constexpr (kThreadNamesReadable) {
    EXPECT_EQ(threads_named("vexo-network"), 1u);
    EXPECT_GE(threads_named("vexo-worker"), 1u);
    EXPECT_LE(threads_named("vexo-worker"), kMaxWorkers);
  }
  int answered = 0;
  for (auto& call : calls) {
    ASSERT_EQ(call.wait_for(30s), std::future_status::ready);
    const Completed completed = call.get();
    EXPECT_TRUE(completed.outcome.ok) << completed.outcome.json;
    answered += completed.outcome.ok ? 1 : 0;
  }
  EXPECT_EQ(answered, kCalls);
  EXPECT_EQ(peer_->connections_accepted(), static_cast<std::size_t>(kCalls));
  // Bounded, not timed: a dispatch queues the call and returns.
  EXPECT_LT(longest_dispatch, 1s);
}

// An endless body reaches the page as exactly one failure, and a call after it works.
TEST_F(CommandTable, AnEndlessBodyEndsTheCallOnceAndTheNextCallWorks) {
  peer_->set_answer("GET", "/api/version",
                    ScriptedAnswer::endless_body(200, "[", std::string(1000, '1') + ","));
  std::atomic<int> completions{0};
  auto done = std::make_shared<std::promise<CallOutcome>>();
  dispatch(Call{"fetch_version", std::string("{}"),
                [done, &completions](CallOutcome outcome) {
                  if (++completions == 1) {
                    done->set_value(std::move(outcome));
                  }
                }},
           std::make_shared<const ServiceEndpoint>(endpoint_));
  auto finished = done->get_future();
  ASSERT_EQ(finished.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(finished.get().json, "\"解析失败: error decoding response body\"");
  peer_->set_answer("GET", "/api/version", ScriptedAnswer::json(200, R"({"latest":"1.1.0"})"));
  const CallOutcome next = run("fetch_version", std::string("{}"));
  EXPECT_TRUE(next.ok) << next.json;
  EXPECT_EQ(completions.load(), 1);
}

TEST_F(CommandTable, TheTaskHoldsTheSharedEndpointUntilItCompletes) {
  peer_->set_answer("GET", "/api/version", ScriptedAnswer::json(200, R"({"latest":"1.1.0"})"));
  auto endpoint = std::make_shared<const ServiceEndpoint>(endpoint_);
  const std::weak_ptr<const ServiceEndpoint> watched = endpoint;
  auto done = std::make_shared<std::promise<CallOutcome>>();
  std::future<CallOutcome> finished = done->get_future();
  Call call{"fetch_version", std::string("{}"),
            [done](CallOutcome outcome) { done->set_value(std::move(outcome)); }};
  dispatch(std::move(call), endpoint);
  endpoint.reset();
  // The caller keeps nothing: only the task holds the endpoint now.
  ASSERT_EQ(finished.wait_for(10s), std::future_status::ready);
  const CallOutcome outcome = finished.get();
  EXPECT_TRUE(outcome.ok) << outcome.json;
  EXPECT_EQ(outcome.json, R"({"latest":"1.1.0"})");
  // ...and lets go of it once the task is over (bounded wait for the thread to wind down).
  for (int i = 0; i < 1000 && !watched.expired(); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(watched.expired());
}

TEST(CommandDispatcher, AnswersUnknownNamesThatAreNoUtf8WithValidJson) {
  const Dispatcher dispatcher = command_dispatcher(
      std::make_shared<const ServiceEndpoint>(ServiceEndpoint{"https://127.0.0.1:9/api", nullptr}));
  std::vector<CallOutcome> seen;
  dispatcher(Call{std::string("bad \xff name"), std::string("{}"),
                  [&seen](CallOutcome outcome) { seen.push_back(std::move(outcome)); }});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].ok);
  EXPECT_EQ(seen[0].json, "\"Command bad \xEF\xBF\xBD name not found\"");
}

}  // namespace
}  // namespace vexo
