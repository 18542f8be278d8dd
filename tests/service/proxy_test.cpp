// The proxy environment variables, end to end: real libcurl, a real CONNECT tunnel on loopback
// and real TLS through it to the fake service. Nothing in this executable starts exchanges in the
// background, so the variables can be changed for the length of a test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "connect_proxy.hpp"
#include "peer_test.hpp"
#include "scoped_environment.hpp"
#include "service/https_exchange.hpp"
#include "service/messages.hpp"
#include "service/service_queries.hpp"

namespace vexo {
namespace {

using namespace std::chrono_literals;
using testing::ConnectProxy;
using testing::ScriptedAnswer;

// Every variable libcurl could take a proxy or an exception from, so that the machine's own
// settings cannot leak into a test.
constexpr const char* kProxyVariables[] = {"HTTPS_PROXY", "https_proxy", "ALL_PROXY",
                                           "all_proxy",   "NO_PROXY",    "no_proxy",
                                           "HTTP_PROXY",  "http_proxy"};

constexpr const char* kVersionBody = R"({"latest":"1.1.0"})";

class ProxyEnvironment : public testing::PeerTest {
 protected:
  void SetUp() override {
    // Every variable is remembered here, so that the cases' own settings are undone too.
    for (const char* name : kProxyVariables) {
      ASSERT_TRUE(environment_.unset(name)) << name;
    }
    PeerTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    std::string error;
    peer_->set_answer("GET", "/api/version", ScriptedAnswer::json(200, kVersionBody));
    proxy_ = ConnectProxy::start(error);
    ASSERT_NE(proxy_, nullptr) << error;
  }

  // The CONNECT target naming the fake service.
  std::string peer_target() const { return "127.0.0.1:" + std::to_string(peer_->port()); }

  HttpsRequest version_request() const {
    HttpsRequest request;
    request.url = endpoint_.base + "/version";
    request.time_limit = 2s;
    request.roots = endpoint_.roots;
    return request;
  }

  // An http address on which nothing listens: a proxy that was started and stopped.
  static std::string closed_proxy_address() {
    std::string error;
    auto gone = ConnectProxy::start(error);
    return gone != nullptr ? gone->address() : "http://127.0.0.1:1";
  }

  testing::ScopedEnvironment environment_;
  std::unique_ptr<ConnectProxy> proxy_;
};

std::string describe(const Outcome<nlohmann::json>& outcome) {
  if (const auto* failure = std::get_if<Failure>(&outcome)) {
    return "failure: " + failure->text;
  }
  return "answer: " + std::get<nlohmann::json>(outcome).dump();
}

std::string describe(const ExchangeResult& result) {
  if (const auto* failure = std::get_if<Failure>(&result)) {
    return "failure: " + failure->text;
  }
  return "answer: " + std::to_string(std::get<HttpsAnswer>(result).status);
}

// What a variable is set to in a case.
enum class Setting { kProxy, kProxyWithoutScheme, kClosedPort, kLoopback, kOtherHost, kAnyHost };

struct RoutingCase {
  const char* name;
  std::vector<std::pair<const char*, Setting>> variables;
  bool through_proxy;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const RoutingCase& c, std::ostream* os) {
  *os << c.name;
}

class ProxyRouting : public ProxyEnvironment, public ::testing::WithParamInterface<RoutingCase> {
 protected:
  std::string value_of(Setting setting) const {
    switch (setting) {
      case Setting::kProxy:
        return proxy_->address();
      case Setting::kProxyWithoutScheme:
        return "127.0.0.1:" + std::to_string(proxy_->port());
      case Setting::kClosedPort:
        return closed_proxy_address();
      case Setting::kLoopback:
        return "127.0.0.1";
      case Setting::kOtherHost:
        return "example.invalid";
      case Setting::kAnyHost:
        return "*";
    }
    return {};
  }
};

TEST_P(ProxyRouting, TheVersionQueryTakesTheRouteTheVariablesChoose) {
  for (const auto& [name, setting] : GetParam().variables) {
    ASSERT_TRUE(environment_.set(name, value_of(setting))) << name;
  }
  const Outcome<nlohmann::json> version = fetch_version(endpoint_, 2s);
  ASSERT_TRUE(succeeded(version)) << describe(version);
  EXPECT_EQ(std::get<nlohmann::json>(version), nlohmann::json::parse(kVersionBody));
  ASSERT_EQ(peer_->requests().size(), 1u);
  EXPECT_EQ(peer_->requests()[0].target, "/api/version");
  EXPECT_EQ(proxy_->connect_targets(), GetParam().through_proxy
                                           ? std::vector<std::string>{peer_target()}
                                           : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Variables, ProxyRouting,
    ::testing::Values(
        RoutingCase{"UpperHttpsProxy", {{"HTTPS_PROXY", Setting::kProxy}}, true},
        RoutingCase{"LowerHttpsProxy", {{"https_proxy", Setting::kProxy}}, true},
        RoutingCase{
            "HttpsProxyWithoutScheme", {{"HTTPS_PROXY", Setting::kProxyWithoutScheme}}, true},
        RoutingCase{"UpperAllProxy", {{"ALL_PROXY", Setting::kProxy}}, true},
        RoutingCase{"LowerAllProxy", {{"all_proxy", Setting::kProxy}}, true},
        RoutingCase{"HttpsProxyBeforeAllProxy",
                    {{"HTTPS_PROXY", Setting::kProxy}, {"ALL_PROXY", Setting::kClosedPort}},
                    true},
        // The http variables are for http addresses; the service is https.
        RoutingCase{"HttpProxyIsNotForHttps",
                    {{"HTTP_PROXY", Setting::kProxy}, {"http_proxy", Setting::kProxy}},
                    false},
        RoutingCase{"UpperNoProxyExempts",
                    {{"HTTPS_PROXY", Setting::kProxy}, {"NO_PROXY", Setting::kLoopback}},
                    false},
        RoutingCase{"LowerNoProxyExempts",
                    {{"https_proxy", Setting::kProxy}, {"no_proxy", Setting::kLoopback}},
                    false},
        RoutingCase{"NoProxyExemptsFromAllProxy",
                    {{"ALL_PROXY", Setting::kProxy}, {"NO_PROXY", Setting::kLoopback}},
                    false},
        RoutingCase{"NoProxyStarExemptsEverything",
                    {{"HTTPS_PROXY", Setting::kProxy}, {"NO_PROXY", Setting::kAnyHost}},
                    false},
        RoutingCase{"NoProxyForAnotherHost",
                    {{"HTTPS_PROXY", Setting::kProxy}, {"NO_PROXY", Setting::kOtherHost}},
                    true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ProxyEnvironment, AProxyThatCannotBeReachedFailsSendingNamingTheService) {
  const std::string closed = closed_proxy_address();
  ASSERT_TRUE(environment_.set("HTTPS_PROXY", closed));
  const HttpsRequest request = version_request();
  const ExchangeResult result = perform_exchange(request);
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kSending);
  EXPECT_EQ(std::get<Failure>(result).text, "error sending request for url (" + request.url + ")");
  EXPECT_TRUE(peer_->requests().empty());

  const Outcome<nlohmann::json> version = fetch_version(endpoint_, 2s);
  ASSERT_FALSE(succeeded(version)) << describe(version);
  EXPECT_EQ(std::get<Failure>(version).text, std::string(messages::kQuerySendPrefix) +
                                                 "error sending request for url (" + request.url +
                                                 ")");
}

class RefusingProxy : public ProxyEnvironment, public ::testing::WithParamInterface<int> {};

// The proxy's own answer to CONNECT is not the service's answer: no body stage, no status.
TEST_P(RefusingProxy, ARefusedTunnelFailsSendingNamingTheService) {
  std::string error;
  testing::ConnectProxyOptions refusing;
  refusing.refuse_with = GetParam();
  proxy_ = ConnectProxy::start(error, refusing);
  ASSERT_NE(proxy_, nullptr) << error;
  ASSERT_TRUE(environment_.set("HTTPS_PROXY", proxy_->address()));
  const HttpsRequest request = version_request();
  const ExchangeResult result = perform_exchange(request);
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kSending);
  EXPECT_EQ(std::get<Failure>(result).text, "error sending request for url (" + request.url + ")");
  EXPECT_EQ(proxy_->connect_targets(), std::vector<std::string>{peer_target()});
  EXPECT_TRUE(peer_->requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Statuses, RefusingProxy, ::testing::Values(403, 407, 502),
                         ::testing::PrintToStringParamName());

// A proxy that asks for a login and refuses every answer: the call ends at once with the send
// message, after at most one answer per challenge, and what is sent is what the variable allows.
struct ChallengeCase {
  const char* name;
  const char* challenge;
  const char* user_info;  // put before the proxy's host in the variable, "" for none
  // The Proxy-Authorization of each CONNECT the proxy gets, in order ("" for none).
  std::vector<std::string> authorizations;
};

[[maybe_unused]] void PrintTo(const ChallengeCase& c, std::ostream* os) {
  *os << c.name;
}

class ChallengingProxy : public ProxyEnvironment,
                         public ::testing::WithParamInterface<ChallengeCase> {};

TEST_P(ChallengingProxy, ARefusedLoginEndsTheCallAtOnceAsSending) {
  std::string error;
  testing::ConnectProxyOptions asking;
  asking.refuse_with = 407;
  asking.challenge = GetParam().challenge;
  proxy_ = ConnectProxy::start(error, asking);
  ASSERT_NE(proxy_, nullptr) << error;
  ASSERT_TRUE(environment_.set("HTTPS_PROXY", "http://" + std::string(GetParam().user_info) +
                                                  "127.0.0.1:" + std::to_string(proxy_->port())));
  const HttpsRequest request = version_request();
  const ExchangeResult result = perform_exchange(request);
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kSending);
  EXPECT_EQ(std::get<Failure>(result).text, "error sending request for url (" + request.url + ")");
  EXPECT_EQ(proxy_->proxy_authorizations(), GetParam().authorizations);
  EXPECT_TRUE(peer_->requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ChallengingProxy,
    ::testing::Values(
        // No password to send: Basic is never tried.
        ChallengeCase{"BasicWithoutLogin", "Basic realm=\"test\"", "", {""}},
        // The login as the variable has it, percent-decoded: "user:p@ss".
        ChallengeCase{
            "BasicWithLogin", "Basic realm=\"test\"", "user:p%40ss@", {"", "Basic dXNlcjpwQHNz"}},
        ChallengeCase{"UnknownScheme", "Bearer realm=\"test\"", "user:secret@", {""}}),
    [](const auto& test) { return std::string(test.param.name); });

// A body that runs to the connection's end, the service's connection then closed with or without
// the service's close-notify, reached through an https proxy. The proxy ends its own TLS stream
// with a close-notify either way; only the service's own says that the body is whole.
class HttpsProxyCloseDelimitedBody : public ProxyEnvironment,
                                     public ::testing::WithParamInterface<bool> {};

TEST_P(HttpsProxyCloseDelimitedBody, IsWholeOnlyWithTheServicesCloseNotify) {
  const bool service_close_notify = GetParam();
  std::string error;
  testing::ConnectProxyOptions over_tls;
  over_tls.tls_certificate_file = testing::dev_ca_file("server.pem");
  over_tls.tls_private_key_file = testing::dev_ca_file("server.key");
  proxy_ = ConnectProxy::start(error, over_tls);
  ASSERT_NE(proxy_, nullptr) << error;
  ASSERT_EQ(proxy_->address().rfind("https://", 0), 0u);
  ASSERT_TRUE(environment_.set("HTTPS_PROXY", proxy_->address()));
  ScriptedAnswer answer = ScriptedAnswer::json(200, kVersionBody);
  answer.omit_length = true;
  answer.close_after = true;
  answer.close_notify = service_close_notify;
  peer_->set_answer("GET", "/api/version", answer);

  const ExchangeResult result = perform_exchange(version_request());
  EXPECT_EQ(proxy_->connect_targets(), std::vector<std::string>{peer_target()});
  if (service_close_notify) {
    ASSERT_TRUE(std::holds_alternative<HttpsAnswer>(result)) << describe(result);
    EXPECT_EQ(std::get<HttpsAnswer>(result).body, kVersionBody);
    return;
  }
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kBody);
  EXPECT_EQ(std::get<Failure>(result).text, kBodyErrorCause);
}

INSTANTIATE_TEST_SUITE_P(ServiceEnds, HttpsProxyCloseDelimitedBody, ::testing::Bool(),
                         [](const auto& test) {
                           return std::string(test.param ? "WithCloseNotify" : "BareClose");
                         });

}  // namespace
}  // namespace vexo
