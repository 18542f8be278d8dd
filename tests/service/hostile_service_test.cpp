// A hostile or broken plan service, over real TLS on loopback: every case ends in exactly one of
// the client's failure messages (or in the answer, where the service did nothing wrong), within
// a bounded time and with the process's peak memory bounded, and the next call still works.
// gtest_discover_tests runs every case in a process of its own, so the peak resident size the
// kernel reports (VmHWM) is that case's.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>

#include "json/json_writer.hpp"
#include "peer_test.hpp"
#include "sample_payload.hpp"
#include "service/generate_plan.hpp"
#include "service/limits.hpp"
#include "service/service_queries.hpp"

namespace vexo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;
using Clock = std::chrono::steady_clock;
using Behaviour = ScriptedAnswer::Behaviour;

constexpr std::size_t kMiB = std::size_t{1} << 20;
// How much the process's peak resident size may grow during one case: the fake peer in the same
// process holds a few copies of what it sends, the client at most about the cap of one answer a
// few times over while it is decoded and encoded. Without the cap an endless body grows by
// hundreds of megabytes a second on loopback.
constexpr std::size_t kPeakGrowthBound = 8 * kMaxBodyBytes + 16 * kMiB;

// A sanitizer's own bookkeeping (AddressSanitizer keeps freed memory in quarantine) says nothing
// about the client's memory, so the bound is checked in plain builds only; and an instrumented
// build reads a body at the cap several times slower, so its time bounds are wider.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kInstrumented = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kInstrumented = true;
#else
constexpr bool kInstrumented = false;
#endif
#else
constexpr bool kInstrumented = false;
#endif
constexpr bool kPeakIsTheClients = !kInstrumented;
constexpr int kSlowdown = kInstrumented ? 5 : 1;

constexpr const char* kVersionBody = R"({"latest":"1.1.0"})";

// A field of /proc/self/status, in bytes.
std::size_t status_bytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) {
      return std::stoull(line.substr(field.size())) * 1024;
    }
  }
  return 0;
}

// Starts a new peak: the kernel sets the peak resident size back to the current one.
std::size_t reset_peak_resident() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return status_bytes("VmRSS:");
}

using vexo::testing::sample_payload;

std::string plan_text(const Outcome<PlanResponse>& outcome) {
  if (const auto* failure = std::get_if<Failure>(&outcome)) {
    return failure->text;
  }
  return "ok: " + encode_plan_response(std::get<PlanResponse>(outcome)).substr(0, 200);
}

std::string query_text(const Outcome<nlohmann::json>& outcome) {
  if (const auto* failure = std::get_if<Failure>(&outcome)) {
    return failure->text;
  }
  return "ok: " + to_json_text(std::get<nlohmann::json>(outcome)).substr(0, 200);
}

// A JSON string whose text is exactly `size` bytes.
std::string json_string_of_size(std::size_t size) {
  return "\"" + std::string(size - 2, 'a') + "\"";
}

// A PlanResponse whose text is exactly `size` bytes (its `picked` a long string).
std::string plan_answer_of_size(std::size_t size) {
  const std::string head = R"({"pdf_url":"/files/p.pdf","picked":)";
  return head + json_string_of_size(size - head.size() - 1) + "}";
}

// How a case ends.
enum class Ends {
  kAnswered,  // the service's answer is the call's result
  kSending,   // the request could not be sent or no answer came
  kBody,      // the body cannot be read
  kParse,     // a body that is no plan (the plan) or no JSON value (the queries)
};

struct HostileCase {
  const char* name;
  // Made when the case runs: the answers near the cap are megabytes each.
  ScriptedAnswer (*answer)();
  Ends ends;
  std::chrono::milliseconds limit = 3s;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class HostilePeer : public testing::PeerTest {
 protected:
  std::string plan_message(Ends ends) const {
    switch (ends) {
      case Ends::kSending:
        return "网络异常 / 请检查网络后重试: error sending request for url (" + endpoint_.base +
               "/plan)";
      case Ends::kBody:
        return "服务响应异常: error decoding response body";
      default:
        return "";
    }
  }

  std::string query_message(Ends ends) const {
    switch (ends) {
      case Ends::kSending:
        return "网络异常: error sending request for url (" + endpoint_.base + "/version)";
      case Ends::kBody:
      case Ends::kParse:
        return "解析失败: error decoding response body";
      default:
        return "";
    }
  }

  // The time a case may take: its limit when it runs into it, and a little more.
  static std::chrono::milliseconds limit(const HostileCase& c) { return kSlowdown * c.limit; }
  static std::chrono::milliseconds time_bound(const HostileCase& c) {
    return limit(c) + kSlowdown * 1500ms;
  }

  void expect_next_call_works() {
    peer_->set_answer("GET", "/api/version", ScriptedAnswer::json(200, kVersionBody));
    EXPECT_EQ(query_text(fetch_version(endpoint_, 3s)), R"(ok: {"latest":"1.1.0"})");
  }

  void SetUp() override {
    PeerTest::SetUp();
    resident_at_start_ = reset_peak_resident();
  }

  void expect_memory_bounded() const {
    if (!kPeakIsTheClients) {
      return;
    }
    const std::size_t peak = status_bytes("VmHWM:");
    EXPECT_LT(peak, resident_at_start_ + kPeakGrowthBound)
        << "peak resident size " << peak / kMiB << " MiB, " << resident_at_start_ / kMiB
        << " MiB at the start";
  }

  std::size_t resident_at_start_ = 0;
};

class HostileService : public HostilePeer, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileService, ThePlanEndsInOneMessageInBoundedTimeAndMemory) {
  const HostileCase& c = GetParam();
  peer_->set_answer("POST", "/api/plan", c.answer());
  const auto started = Clock::now();
  const Outcome<PlanResponse> outcome = generate_plan(sample_payload(), endpoint_, limit(c));
  const auto took = Clock::now() - started;
  const std::string text = plan_text(outcome);
  switch (c.ends) {
    case Ends::kAnswered:
      EXPECT_TRUE(succeeded(outcome)) << text.substr(0, 300);
      break;
    case Ends::kParse:
      EXPECT_TRUE(text.starts_with("解析失败: ")) << text.substr(0, 300);
      EXPECT_LT(text.size(), 300u);
      break;
    default:
      EXPECT_EQ(text, plan_message(c.ends));
  }
  EXPECT_LT(took, time_bound(c));
  expect_memory_bounded();
  expect_next_call_works();
}

TEST_P(HostileService, AQueryEndsInOneMessageInBoundedTimeAndMemory) {
  const HostileCase& c = GetParam();
  peer_->set_answer("GET", "/api/version", c.answer());
  const auto started = Clock::now();
  const Outcome<nlohmann::json> outcome = fetch_version(endpoint_, limit(c));
  const auto took = Clock::now() - started;
  const std::string text = query_text(outcome);
  if (c.ends == Ends::kAnswered) {
    EXPECT_TRUE(succeeded(outcome)) << text.substr(0, 300);
  } else {
    EXPECT_EQ(text, query_message(c.ends));
  }
  EXPECT_LT(took, time_bound(c));
  expect_memory_bounded();
  expect_next_call_works();
}

ScriptedAnswer dripped(std::string body) {
  ScriptedAnswer answer = ScriptedAnswer::json(200, std::move(body));
  answer.behaviour = Behaviour::kDrip;
  answer.drip_interval = 1000ms;
  return answer;
}

ScriptedAnswer reset_mid_body() {
  ScriptedAnswer answer = ScriptedAnswer::json(200, plan_answer_of_size(1000));
  answer.behaviour = Behaviour::kResetMidBody;
  answer.stall_after = 300;
  return answer;
}

ScriptedAnswer closed_after(std::string body, bool with_length, bool close_notify) {
  ScriptedAnswer answer = ScriptedAnswer::json(200, std::move(body));
  answer.omit_length = !with_length;
  answer.close_after = true;
  answer.close_notify = close_notify;
  return answer;
}

ScriptedAnswer chunked(std::string raw_chunks) {
  ScriptedAnswer answer = ScriptedAnswer::json(200, std::move(raw_chunks));
  answer.headers.emplace_back("Transfer-Encoding", "chunked");
  return answer;
}

ScriptedAnswer after_interim_answers(std::string body) {
  ScriptedAnswer answer = ScriptedAnswer::json(200, std::move(body));
  answer.interim =
      "HTTP/1.1 100 Continue\r\n\r\n"
      "HTTP/1.1 102 Processing\r\n\r\n"
      "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n";
  return answer;
}

ScriptedAnswer endless_interim_answers() {
  ScriptedAnswer answer = ScriptedAnswer::endless_head();
  answer.body.clear();
  answer.filler = "HTTP/1.1 100 Continue\r\n\r\n";
  return answer;
}

std::string nested(std::size_t depth) {
  return R"({"pdf_url":"x","picked":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

const std::string kPlan = R"({"pdf_url":"/files/p.pdf","picked":{"model":"QY25K"}})";

// The well-formed chunked form of kPlan, in two chunks.
std::string chunked_plan() {
  const auto hex = [](std::size_t n) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    do {
      out.insert(out.begin(), kHex[n % 16]);
      n /= 16;
    } while (n != 0);
    return out;
  };
  return hex(10) + "\r\n" + kPlan.substr(0, 10) + "\r\n" + hex(kPlan.size() - 10) + "\r\n" +
         kPlan.substr(10) + "\r\n0\r\n\r\n";
}

ScriptedAnswer over_the_cap_without_length() {
  ScriptedAnswer answer = ScriptedAnswer::json(200, plan_answer_of_size(kMaxBodyBytes + 1));
  answer.omit_length = true;
  answer.close_after = true;
  return answer;
}

ScriptedAnswer endless_chunked_body() {
  ScriptedAnswer answer =
      ScriptedAnswer::endless_body(200, "", "1000\r\n" + std::string(4096, 'a') + "\r\n");
  answer.headers.emplace_back("Transfer-Encoding", "chunked");
  return answer;
}

ScriptedAnswer one_endless_header_line() {
  ScriptedAnswer answer = ScriptedAnswer::endless_head();
  answer.body = "HTTP/1.1 200 OK\r\nX-Long: ";
  answer.filler = std::string(1000, 'l');
  return answer;
}

INSTANTIATE_TEST_SUITE_P(
    Peers, HostileService,
    ::testing::Values(
        HostileCase{"EndlessBody",
                    [] { return ScriptedAnswer::endless_body(200, R"({"pdf_url":")", "a"); },
                    Ends::kBody},
        HostileCase{"EndlessChunkedBody", &endless_chunked_body, Ends::kBody},
        HostileCase{"EndlessErrorBody",
                    [] { return ScriptedAnswer::endless_body(500, "<html>", "<p>x</p>"); },
                    Ends::kBody},
        HostileCase{"BodyAtTheCap",
                    [] { return ScriptedAnswer::json(200, plan_answer_of_size(kMaxBodyBytes)); },
                    Ends::kAnswered},
        HostileCase{
            "BodyOneByteOverTheCap",
            [] { return ScriptedAnswer::json(200, plan_answer_of_size(kMaxBodyBytes + 1)); },
            Ends::kBody},
        HostileCase{"BodyOverTheCapWithoutLength", &over_the_cap_without_length, Ends::kBody},
        HostileCase{"OneHugeString",
                    [] {
                      return ScriptedAnswer::endless_body(200, R"({"pdf_url":"x","picked":")",
                                                          std::string(1000, 'z'));
                    },
                    Ends::kBody},
        HostileCase{"EndlessHeaderLines", &ScriptedAnswer::endless_head, Ends::kSending},
        HostileCase{"OneEndlessHeaderLine", &one_endless_header_line, Ends::kSending},
        HostileCase{"BodyDrippedAByteASecond", [] { return dripped(kPlan); }, Ends::kBody, 2500ms},
        HostileCase{"NestingFarPast128", [] { return ScriptedAnswer::json(200, nested(100000)); },
                    Ends::kParse},
        HostileCase{"ResetMidBody", &reset_mid_body, Ends::kBody},
        HostileCase{"LengthThenCloseWithoutCloseNotify",
                    [] { return closed_after(kPlan, true, false); }, Ends::kAnswered},
        HostileCase{"NoLengthThenCloseWithoutCloseNotify",
                    [] { return closed_after(kPlan, false, false); }, Ends::kBody},
        HostileCase{"NoLengthEndsAtClose", [] { return closed_after(kPlan, false, true); },
                    Ends::kAnswered},
        HostileCase{"ChunkSizeNotHex", [] { return chunked("zz\r\nabc\r\n0\r\n\r\n"); },
                    Ends::kBody},
        HostileCase{"ChunkSizeOverflows",
                    [] { return chunked("FFFFFFFFFFFFFFFFFFFF\r\nabc\r\n0\r\n\r\n"); },
                    Ends::kBody},
        HostileCase{"ChunkShorterThanItsSize", [] { return chunked("10\r\nabc\r\n0\r\n\r\n"); },
                    Ends::kBody},
        HostileCase{"ChunkedWellFormed", [] { return chunked(chunked_plan()); }, Ends::kAnswered},
        HostileCase{"InterimAnswersBeforeTheFinalOne", [] { return after_interim_answers(kPlan); },
                    Ends::kAnswered},
        HostileCase{"EndlessInterimAnswers", &endless_interim_answers, Ends::kSending}),
    [](const auto& test) { return std::string(test.param.name); });

// The query's side of a few cases whose plan side ends otherwise.
TEST_F(HostilePeer, AQueryOfNestingFarPast128IsNoJsonValue) {
  peer_->set_answer("GET", "/api/version",
                    ScriptedAnswer::json(200, std::string(100000, '[') + std::string(100000, ']')));
  EXPECT_EQ(query_text(fetch_version(endpoint_, 3s)), "解析失败: error decoding response body");
  expect_next_call_works();
}

TEST_F(HostilePeer, AnErrorBodyUnderTheCapIsShownWhole) {
  const std::string body = std::string(kMaxBodyBytes - 1, 'e');
  peer_->set_answer("POST", "/api/plan", ScriptedAnswer::text(500, "text/html", body));
  const std::string text = plan_text(generate_plan(sample_payload(), endpoint_, 5s));
  EXPECT_EQ(text.size(), std::string("生成失败 (HTTP 500): ").size() + body.size());
  EXPECT_TRUE(text == "生成失败 (HTTP 500): " + body);
  expect_memory_bounded();
}

TEST_F(HostilePeer, AnErrorBodyOverTheCapCannotBeRead) {
  peer_->set_answer("POST", "/api/plan",
                    ScriptedAnswer::text(500, "text/html", std::string(kMaxBodyBytes + 1, 'e')));
  EXPECT_EQ(plan_text(generate_plan(sample_payload(), endpoint_, 5s)),
            "服务响应异常: error decoding response body");
  expect_memory_bounded();
}

// The reading stops at the cap and the connection is dropped: the peer sees the client go long
// before it could have written what it offered.
TEST_F(HostilePeer, ReadingStopsAtTheCapAndDropsTheConnection) {
  peer_->set_answer("GET", "/api/version",
                    ScriptedAnswer::endless_body(200, "\"", std::string(1000, 'q')));
  const auto started = Clock::now();
  EXPECT_EQ(query_text(fetch_version(endpoint_, 10s)), "解析失败: error decoding response body");
  EXPECT_LT(Clock::now() - started, 5s);
  expect_next_call_works();
  EXPECT_EQ(peer_->connections_accepted(), 2u);
}

// Each hop's Location fits the head's bound, and the chain is still ended by the redirection
// limit, naming the address that sent the eleventh, however long it is.
TEST_F(HostilePeer, ARedirectChainOfLongLocationsEndsAtTheEleventh) {
  const std::string padding(30000, 'p');
  for (int hop = 0; hop <= 11; ++hop) {
    const std::string target = hop == 0 ? "/api/version" : "/hop/" + std::to_string(hop) + padding;
    const std::string next = "/hop/" + std::to_string(hop + 1) + padding;
    peer_->set_answer("*", target, ScriptedAnswer::redirect(302, peer_->origin() + next));
  }
  const auto started = Clock::now();
  EXPECT_EQ(
      query_text(fetch_version(endpoint_, 5s)),
      "网络异常: error following redirect for url (" + peer_->origin() + "/hop/10" + padding + ")");
  EXPECT_LT(Clock::now() - started, 5s);
  EXPECT_EQ(peer_->requests().size(), 11u);
  expect_memory_bounded();
  expect_next_call_works();
}

TEST_F(HostilePeer, ALocationLongerThanTheHeadBoundFailsAsSending) {
  peer_->set_answer(
      "GET", "/api/version",
      ScriptedAnswer::redirect(302, peer_->origin() + "/" + std::string(4 * kMaxHeadBytes, 'l')));
  EXPECT_EQ(query_text(fetch_version(endpoint_, 5s)),
            "网络异常: error sending request for url (" + endpoint_.base + "/version)");
  EXPECT_EQ(peer_->requests().size(), 1u);
  expect_next_call_works();
}

// User info in a Location is dropped: the next hop goes to the same address without it, and no
// credentials are sent.
TEST_F(HostilePeer, UserInfoInALocationIsNeverSent) {
  const std::string with_user_info =
      "https://user:secret@127.0.0.1:" + std::to_string(peer_->port()) + "/moved?x=1";
  peer_->set_answer("GET", "/api/version", ScriptedAnswer::redirect(302, with_user_info));
  peer_->set_answer("GET", "/moved?x=1", ScriptedAnswer::json(200, kVersionBody));
  EXPECT_EQ(query_text(fetch_version(endpoint_, 3s)), R"(ok: {"latest":"1.1.0"})");
  const auto requests = peer_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/moved?x=1");
  EXPECT_FALSE(requests[1].has_header("authorization"));
  EXPECT_EQ(requests[1].header("host"), "127.0.0.1:" + std::to_string(peer_->port()));
}

}  // namespace
}  // namespace vexo
