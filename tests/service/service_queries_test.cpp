/*
 * Runs fetch_version and fetch_options against a scripted peer and compares each result, flattened
 * to one line by outcome_text, with an exact expected string. The parameterised cases vary status
 * and body for the version query; the other tests cover key order, time limits, network failures
 * and simultaneous calls. A test scripts its answers on peer_ by method and path first, then calls
 * through endpoint_, because an answer set later would miss the request.
 */
#include "service/service_queries.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <future>

#include "json/json_writer.hpp"
#include "peer_test.hpp"

namespace vexo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

// Adds nothing to PeerTest; it gives the suite its name and passes peer_ and endpoint_ on to
// VersionAnswers.
class ServiceQueries : public testing::PeerTest {};

// "ok: JSON" or "err: MESSAGE"
std::string outcome_text(const Outcome<nlohmann::json>& outcome) {
  // get_if yields null when the outcome holds JSON, so the std::get further down cannot throw for
  // a two-way outcome.
  if (const auto* failure = std::get_if<Failure>(&outcome)) {
    return "err: " + failure->text;
  }
  return "ok: " + to_json_text(std::get<nlohmann::json>(outcome));
}

// One text covers syntax errors, bad UTF-8, excess depth and a body that stalls, so these cases
// show that reading failed but not which cause it had.
const std::string kUnreadable = "err: 解析失败: error decoding response body";

// The name becomes part of the googletest test name, so it must be unique and made of letters,
// digits or underscores.
struct AnswerCase {
  const char* name;
  ScriptedAnswer answer;
  std::string outcome;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one PeerTest has.
class VersionAnswers : public ServiceQueries, public ::testing::WithParamInterface<AnswerCase> {};

// The status does not decide the outcome: a 404 with a JSON body is "ok", and the 500 case fails
// with the text for an undecodable body.
TEST_P(VersionAnswers, AreAnyJsonValueWhateverTheStatus) {
  peer_->set_answer("GET", "/api/version", GetParam().answer);
  EXPECT_EQ(outcome_text(fetch_version(endpoint_, 2s)), GetParam().outcome);
  // at(0) throws when no request was recorded, which fails the test instead of reading past the
  // end.
  EXPECT_EQ(peer_->requests().at(0).method, "GET");
}

// Blanks around a value are accepted (" 42 " gives 42), but a second value after the first is not
// ("{} {}"). In the ill-formed case \xC3 opens a two-byte sequence and \x28 cannot continue it.
// 129 nested arrays are already refused; 100000 must end in the same error and not exhaust the
// stack.
INSTANTIATE_TEST_SUITE_P(
    Bodies, VersionAnswers,
    ::testing::Values(
        AnswerCase{"KeysSorted", ScriptedAnswer::json(200, R"({"notes":"修复","latest":"1.1.0"})"),
                   R"(ok: {"latest":"1.1.0","notes":"修复"})"},
        AnswerCase{"NotFoundWithDetail", ScriptedAnswer::json(404, R"({"detail":"Not Found"})"),
                   R"(ok: {"detail":"Not Found"})"},
        AnswerCase{"Null", ScriptedAnswer::json(200, "null"), "ok: null"},
        AnswerCase{"Number", ScriptedAnswer::json(200, " 42 "), "ok: 42"},
        AnswerCase{"Float", ScriptedAnswer::json(200, "1.50"), "ok: 1.5"},
        AnswerCase{"String", ScriptedAnswer::json(200, R"("1.1.0")"), R"(ok: "1.1.0")"},
        AnswerCase{"DuplicateKeyLastWins", ScriptedAnswer::json(200, R"({"a":1,"a":2})"),
                   R"(ok: {"a":2})"},
        AnswerCase{"Html", ScriptedAnswer::text(500, "text/html", "<html>oops</html>"),
                   kUnreadable},
        AnswerCase{"Empty", ScriptedAnswer::json(200, ""), kUnreadable},
        AnswerCase{"TrailingGarbage", ScriptedAnswer::json(200, "{} {}"), kUnreadable},
        AnswerCase{"IllFormedUtf8", ScriptedAnswer::json(200, "\"\xC3\x28\""), kUnreadable},
        AnswerCase{"TooDeep",
                   ScriptedAnswer::json(200, std::string(129, '[') + std::string(129, ']')),
                   kUnreadable},
        AnswerCase{"ExtremelyDeep",
                   ScriptedAnswer::json(200, std::string(100000, '[') + std::string(100000, ']')),
                   kUnreadable},
        AnswerCase{"BodyStalls", ScriptedAnswer::stalled_body(200, R"({"latest":"1"})", 3),
                   kUnreadable}),
    [](const auto& test) { return std::string(test.param.name); });

// Keys are sorted at both levels, while array elements keep their order and 2.0 keeps its
// fraction.
TEST_F(ServiceQueries, OptionsKeysArriveInAscendingOrder) {
  peer_->set_answer("GET", "/api/options",
                    ScriptedAnswer::json(200, R"({"b":{"y":[2.0,1],"x":null},"a":true})"));
  EXPECT_EQ(outcome_text(fetch_options(endpoint_, 2s)),
            R"(ok: {"a":true,"b":{"x":null,"y":[2.0,1]}})");
}

TEST_F(ServiceQueries, EachQueryHasItsOwnTimeLimit) {
  ScriptedAnswer late = ScriptedAnswer::json(200, R"({"latest":"1.1.0"})");
  // 1200 ms lies between the two limits used here: the 1 s query gives up, and the 2 s query still
  // gets the same answer.
  late.head_delay = 1200ms;
  peer_->set_answer("GET", "/api/version", late);
  peer_->set_answer("GET", "/api/options", late);
  EXPECT_EQ(outcome_text(fetch_version(endpoint_, 1s)),
            "err: 网络异常: error sending request for url (" + endpoint_.base + "/version)");
  EXPECT_EQ(outcome_text(fetch_options(endpoint_, 2s)), R"(ok: {"latest":"1.1.0"})");
}

TEST_F(ServiceQueries, NetworkFailuresCarryTheQueryPrefix) {
  // Eleven redirects are too many: the call fails at /hop/10 instead of reaching /api/final.
  peer_->set_redirect_chain("/api/options", 11, 301, "/api/final");
  EXPECT_EQ(outcome_text(fetch_options(endpoint_, 2s)),
            "err: 网络异常: error following redirect for url (" + peer_->origin() + "/hop/10)");
  endpoint_.base = testing::unreachable_base();
  EXPECT_EQ(outcome_text(fetch_version(endpoint_, 2s)),
            "err: 网络异常: error sending request for url (" + endpoint_.base + "/version)");
}

TEST_F(ServiceQueries, TwoCallsAtOnceMakeTwoRequests) {
  ScriptedAnswer slow = ScriptedAnswer::json(200, R"({"latest":"1.1.0"})");
  // The delay keeps the first call pending while the second starts, so a query that joined one
  // already in flight would leave one request instead of two.
  slow.head_delay = 300ms;
  peer_->set_answer("GET", "/api/version", slow);
  // std::launch::async forces a thread for each call; a deferred call would run only inside get(),
  // one after the other.
  auto first = std::async(std::launch::async, [this] { return fetch_version(endpoint_, 2s); });
  auto second = std::async(std::launch::async, [this] { return fetch_version(endpoint_, 2s); });
  EXPECT_EQ(outcome_text(first.get()), R"(ok: {"latest":"1.1.0"})");
  EXPECT_EQ(outcome_text(second.get()), R"(ok: {"latest":"1.1.0"})");
  EXPECT_EQ(peer_->requests().size(), 2u);
}

}  // namespace
}  // namespace vexo
