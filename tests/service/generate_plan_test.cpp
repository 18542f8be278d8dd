#include "service/generate_plan.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <future>

#include "peer_test.hpp"
#include "sample_payload.hpp"

namespace vexo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

constexpr const char* kPlanAnswer =
    R"({"pdf_url":"/files/p1.pdf","picked":{"model":"QY25K","manufacturer":"徐工","max_lift_t":25},)"
    R"("alternatives":[],"request_id":"r1"})";
constexpr const char* kPlanEncoded =
    R"({"pdf_url":"/files/p1.pdf","picked":{"manufacturer":"徐工","max_lift_t":25,"model":"QY25K"},)"
    R"("alternatives":[]})";

PlanPayload sample_payload() {
  PlanPayload payload = vexo::testing::sample_payload();
  payload.rope_type = "6×37+FC";
  return payload;
}

class GeneratePlan : public testing::PeerTest {
 protected:
  Outcome<PlanResponse> call(std::chrono::milliseconds limit = 2s) const {
    return generate_plan(sample_payload(), endpoint_, limit);
  }

  std::string plan_url() const { return endpoint_.base + "/plan"; }
};

std::string message_of(const Outcome<PlanResponse>& outcome) {
  if (const auto* failure = std::get_if<Failure>(&outcome)) {
    return failure->text;
  }
  return "(success: " + encode_plan_response(std::get<PlanResponse>(outcome)) + ")";
}

TEST_F(GeneratePlan, PostsThePayloadAndReturnsThePlan) {
  peer_->set_answer("POST", "/api/plan", ScriptedAnswer::json(200, kPlanAnswer));
  const auto outcome = call();
  ASSERT_TRUE(succeeded(outcome)) << message_of(outcome);
  EXPECT_EQ(encode_plan_response(std::get<PlanResponse>(outcome)), kPlanEncoded);
  const auto sent = peer_->requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/api/plan");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  EXPECT_EQ(sent.body, encode_plan_payload(sample_payload()));
}

TEST_F(GeneratePlan, Accepts201AndTheFirstRedirectedAnswerAsThePlan) {
  peer_->set_answer("POST", "/api/plan", ScriptedAnswer::redirect(302, "/api/plan/result"));
  peer_->set_answer("GET", "/api/plan/result", ScriptedAnswer::json(201, kPlanAnswer));
  const auto outcome = call();
  ASSERT_TRUE(succeeded(outcome)) << message_of(outcome);
  EXPECT_EQ(encode_plan_response(std::get<PlanResponse>(outcome)), kPlanEncoded);
  const auto requests = peer_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].body, "");
}

TEST_F(GeneratePlan, A307RepeatsThePostWithItsBody) {
  peer_->set_answer("POST", "/api/plan", ScriptedAnswer::redirect(307, "/api/v2/plan"));
  peer_->set_answer("POST", "/api/v2/plan", ScriptedAnswer::json(200, kPlanAnswer));
  const auto outcome = call();
  ASSERT_TRUE(succeeded(outcome)) << message_of(outcome);
  EXPECT_EQ(peer_->requests().at(1).body, encode_plan_payload(sample_payload()));
}

struct AnswerCase {
  const char* name;
  ScriptedAnswer answer;
  std::string message;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class PlanFailures : public GeneratePlan, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PlanFailures, BecomeOneMessage) {
  peer_->set_answer("POST", "/api/plan", GetParam().answer);
  EXPECT_EQ(message_of(call()), GetParam().message);
}

constexpr const char* kDetailArray = R"({"detail":[{"loc":["body","load_t"],"msg":"bad"}]})";

INSTANTIATE_TEST_SUITE_P(
    Statuses, PlanFailures,
    ::testing::Values(
        AnswerCase{"DetailText", ScriptedAnswer::json(400, R"({"detail":"吊重超出范围 \"X\""})"),
                   "吊重超出范围 \"X\""},
        AnswerCase{"DetailEmpty", ScriptedAnswer::json(400, R"({"detail":""})"), ""},
        AnswerCase{"DetailWithOtherMembersAndBlanks",
                   ScriptedAnswer::json(503, " {\"code\":7,\"detail\":\"维护中\"}\n"), "维护中"},
        AnswerCase{"DetailArray", ScriptedAnswer::json(422, kDetailArray),
                   std::string("生成失败 (HTTP 422): ") + kDetailArray},
        AnswerCase{"DetailNumber", ScriptedAnswer::json(400, R"({"detail":5})"),
                   R"(生成失败 (HTTP 400): {"detail":5})"},
        AnswerCase{"DetailNotOnTop", ScriptedAnswer::json(400, R"([{"detail":"x"}])"),
                   R"(生成失败 (HTTP 400): [{"detail":"x"}])"},
        AnswerCase{"Html", ScriptedAnswer::text(500, "text/html", "<h1>Internal Error</h1>\n"),
                   "生成失败 (HTTP 500): <h1>Internal Error</h1>\n"},
        AnswerCase{"EmptyBody", ScriptedAnswer::text(502, "text/plain", ""),
                   "生成失败 (HTTP 502): "},
        AnswerCase{"IllFormedUtf8",
                   ScriptedAnswer::text(500, "text/plain; charset=latin1", "caf\xE9!"),
                   "生成失败 (HTTP 500): caf\xEF\xBF\xBD!"},
        AnswerCase{"RedirectWithoutLocation", ScriptedAnswer::text(304, "text/plain", ""),
                   "生成失败 (HTTP 304): "},
        AnswerCase{"EmptySuccess", ScriptedAnswer::json(200, ""),
                   "解析失败: syntax error while parsing value - unexpected end of input; "
                   "expected '[', '{', or a literal at line 1 column 0"},
        AnswerCase{"NoContent", ScriptedAnswer::text(204, "text/plain", ""),
                   "解析失败: syntax error while parsing value - unexpected end of input; "
                   "expected '[', '{', or a literal at line 1 column 0"},
        AnswerCase{"PickedMissing", ScriptedAnswer::json(200, R"({"pdf_url":"u"})"),
                   "解析失败: missing field `picked` at line 1 column 15"},
        AnswerCase{"PdfUrlNumber", ScriptedAnswer::json(200, R"({"pdf_url":1,"picked":{}})"),
                   "解析失败: invalid type: integer `1`, expected a string at line 1 column 12"},
        AnswerCase{"Duplicate", ScriptedAnswer::json(200, R"({"picked":1,"picked":2})"),
                   "解析失败: duplicate field `picked` at line 1 column 20"},
        // The body becomes text before it is read, so a bad byte is only a replaced character.
        AnswerCase{"IllFormedUtf8InSuccess",
                   ScriptedAnswer::json(200, "{\"pdf_url\":\"\xFF\",\"picked\":1}"),
                   "(success: {\"pdf_url\":\"\xEF\xBF\xBD\",\"picked\":1,\"alternatives\":null})"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(GeneratePlan, AnUnreachableServiceFailsWithTheNetworkHint) {
  endpoint_.base = testing::unreachable_base();
  EXPECT_EQ(message_of(call()), "网络异常 / 请检查网络后重试: error sending request for url (" +
                                    endpoint_.base + "/plan)");
}

TEST_F(GeneratePlan, SilenceUntilTheTimeLimitFailsSending) {
  peer_->set_answer("POST", "/api/plan", ScriptedAnswer::no_answer());
  EXPECT_EQ(message_of(call(1s)),
            "网络异常 / 请检查网络后重试: error sending request for url (" + plan_url() + ")");
}

TEST_F(GeneratePlan, AHeadFollowedByAStallIsABodyFailure) {
  ScriptedAnswer answer = ScriptedAnswer::stalled_body(200, kPlanAnswer, 10);
  answer.head_delay = 500ms;
  peer_->set_answer("POST", "/api/plan", answer);
  EXPECT_EQ(message_of(call(1500ms)), "服务响应异常: error decoding response body");
}

TEST_F(GeneratePlan, TooManyRedirectionsFailSendingWithTheLastAddress) {
  peer_->set_redirect_chain("/api/plan", 11, 302, "/api/done");
  EXPECT_EQ(message_of(call()), "网络异常 / 请检查网络后重试: error following redirect for url (" +
                                    peer_->origin() + "/hop/10)");
}

TEST_F(GeneratePlan, TwoCallsAtOnceRunOnTheirOwnConnections) {
  ScriptedAnswer slow = ScriptedAnswer::json(200, kPlanAnswer);
  slow.head_delay = 400ms;
  peer_->set_answer("POST", "/api/plan", slow);
  auto first = std::async(std::launch::async, [this] { return call(); });
  auto second = std::async(std::launch::async, [this] { return call(); });
  EXPECT_EQ(message_of(first.get()), "(success: " + std::string(kPlanEncoded) + ")");
  EXPECT_EQ(message_of(second.get()), "(success: " + std::string(kPlanEncoded) + ")");
  EXPECT_EQ(peer_->connections_accepted(), 2u);
}

}  // namespace
}  // namespace vexo
