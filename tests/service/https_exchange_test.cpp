/*
 * Runs perform_exchange and start_exchange against a scripted HTTPS peer in the same process and
 * checks both the result handed to the caller and what the peer recorded of the traffic. A typical
 * test registers answers on peer_ by method and path, builds a request with request(), performs
 * it, and then tells the two outcomes of ExchangeResult apart: an HttpsAnswer with status and
 * body, or a Failure with kind and text. The answers have to be registered before the exchange
 * starts. Many failures are compared by their exact text, address included, so a change of wording
 * breaks these tests. The certificate cases start a peer of their own, and the last test uses a
 * listener that stays silent.
 */
#include "service/https_exchange.hpp"

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

#include "loopback_listener.hpp"
#include "peer_test.hpp"
#include "platform.hpp"
#include "scoped_environment.hpp"
#include "service/builtin_roots.hpp"
#include "service/network_loop.hpp"

namespace vexo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

// Long enough for a peer that answers at once. Under wine, which the Windows build's tests run in,
// a TLS handshake with the peer in the same process takes several times longer than on Linux.
#if defined(_WIN32)
constexpr std::chrono::milliseconds kAnswerableLimit = 6s;
#else
// A ceiling, not a wait: an exchange that is answered ends as soon as the answer is complete.
// Tests about timing pass their own limit instead.
constexpr std::chrono::milliseconds kAnswerableLimit = 2s;
#endif

// Adds to the base fixture the roots that request() hands to each exchange. A test that wants
// other roots overwrites them in the finished request and leaves roots_ alone.
class HttpsExchange : public testing::PeerTest {
 protected:
  // The base goes first, so that roots_ is copied from endpoint_ after the base's own set-up and
  // not before it.
  void SetUp() override {
    PeerTest::SetUp();
    roots_ = endpoint_.roots;
  }

  // The path is appended to the peer's origin as it stands, so it has to begin with a slash. Tests
  // that aim at another address pass an empty path and overwrite url afterwards. The limit covers
  // the whole exchange, redirections included.
  HttpsRequest request(HttpMethod method, const std::string& path,
                       std::chrono::milliseconds limit = kAnswerableLimit) const {
    HttpsRequest r;
    r.method = method;
    r.url = peer_->origin() + path;
    // A GET leaves json_body unset, which is different from an empty body: the test of the client
    // defaults expects no content-type on a GET.
    if (method == HttpMethod::kPost) {
      r.json_body = R"({"project_name":"x"})";
    }
    r.time_limit = limit;
    r.roots = roots_;
    return r;
  }

  std::shared_ptr<const TrustStore> roots_;
};

// Serves as the message behind failed assertions. It gives the status of an answer but not its
// body, which may hold bytes that are not printable text.
std::string describe(const ExchangeResult& result) {
  if (const auto* failure = std::get_if<Failure>(&result)) {
    return "failure: " + failure->text;
  }
  return "answer: " + std::to_string(std::get<HttpsAnswer>(result).status);
}

TEST_F(HttpsExchange, GetCarriesOnlyTheClientDefaultsOverHttp11) {
  peer_->set_answer("GET", "/api/version", ScriptedAnswer::json(200, "{}"));
  const ExchangeResult result = perform_exchange(request(HttpMethod::kGet, "/api/version"));
  ASSERT_TRUE(std::holds_alternative<HttpsAnswer>(result)) << describe(result);
  const auto requests = peer_->requests();
  // This has to be an ASSERT: after a failed EXPECT the test would go on and index an empty
  // vector.
  ASSERT_EQ(requests.size(), 1u);
  const auto& sent = requests[0];
  EXPECT_EQ(sent.version, "HTTP/1.1");
  EXPECT_EQ(sent.header("accept"), "*/*");
  EXPECT_EQ(sent.header("host"), "127.0.0.1:" + std::to_string(peer_->port()));
  // Headers that HTTP clients commonly add unasked. A new default on the client's side shows up
  // here by name.
  for (const char* absent :
       {"user-agent", "accept-encoding", "content-type", "expect", "cookie", "authorization"}) {
    EXPECT_FALSE(sent.has_header(absent)) << absent;
  }
  // These are the protocols offered during the TLS handshake, so the check also catches a client
  // that offers HTTP/2 and merely ends up speaking HTTP/1.1.
  EXPECT_EQ(peer_->offered_protocols(), std::vector<std::string>{"http/1.1"});
}

TEST_F(HttpsExchange, PostSendsTheJsonBodyWithContentTypeAndNoExpect) {
#if defined(_WIN32)
  // Under wine this 2 MiB upload to the peer in the same process sometimes stalls until the time
  // limit when it follows another test (alone it takes half a second): not yet understood, so it
  // runs on Linux only for now.
  GTEST_SKIP() << "the 2 MiB upload stalls under wine at times";
#endif
  peer_->set_answer("POST", "/api/plan", ScriptedAnswer::json(200, "{}"));
  HttpsRequest big = request(HttpMethod::kPost, "/api/plan");
  // Large enough that the client would otherwise ask for 100-continue.
  big.json_body = "{\"site_constraint\":\"" + std::string(2 << 20, 'x') + "\"}";
  const ExchangeResult result = perform_exchange(big);
  ASSERT_TRUE(std::holds_alternative<HttpsAnswer>(result)) << describe(result);
  const auto sent = peer_->requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  // The filler is 2 << 20 = 2097152 bytes, and the JSON around it adds 20 in front and 2 behind,
  // so the header must read 2097174. Its presence also shows that the length is announced ahead of
  // the body.
  EXPECT_EQ(sent.header("content-length"), std::to_string(big.json_body->size()));
  EXPECT_EQ(sent.header("accept"), "*/*");
  EXPECT_FALSE(sent.has_header("expect"));
  EXPECT_FALSE(sent.has_header("user-agent"));
  EXPECT_FALSE(sent.has_header("accept-encoding"));
  EXPECT_EQ(sent.body, *big.json_body);
}

// A 500 still counts as an answer, not as a Failure; judging the status is left to the caller. The
// byte FF is not valid UTF-8 and the body is not really gzip, so a client that converted or
// unpacked it would fail or change the bytes compared below.
TEST_F(HttpsExchange, HandsOverStatusAndBodyBytesUnjudged) {
  ScriptedAnswer answer = ScriptedAnswer::text(500, "text/html; charset=latin1", "<p>\xFF</p>");
  answer.headers.emplace_back("Content-Encoding", "gzip");  // not decompressed
  peer_->set_answer("GET", "/x", answer);
  const ExchangeResult result = perform_exchange(request(HttpMethod::kGet, "/x"));
  ASSERT_TRUE(std::holds_alternative<HttpsAnswer>(result)) << describe(result);
  EXPECT_EQ(std::get<HttpsAnswer>(result).status, 500);
  EXPECT_EQ(std::get<HttpsAnswer>(result).body, "<p>\xFF</p>");
}

// Ten redirections make eleven requests: /start and nine hops each send one redirection, and /done
// gives the answer. This is the largest chain that succeeds.
TEST_F(HttpsExchange, FollowsTenRedirectionsToTheEnd) {
  peer_->set_redirect_chain("/start", 10, 302, "/done");
  peer_->set_answer("GET", "/done", ScriptedAnswer::json(200, "\"end\""));
  const ExchangeResult result = perform_exchange(request(HttpMethod::kGet, "/start"));
  ASSERT_TRUE(std::holds_alternative<HttpsAnswer>(result)) << describe(result);
  EXPECT_EQ(std::get<HttpsAnswer>(result).body, "\"end\"");
  EXPECT_EQ(peer_->requests().size(), 11u);
}

// With /start sending the first redirection, /hop/10 sends the eleventh. That one is not followed,
// so the peer sees eleven requests and /done is not among them. Unlike the other sending failures
// here, the text names the address reached last, not the one the caller asked for.
TEST_F(HttpsExchange, TheEleventhRedirectionFailsNamingTheAddressThatSentIt) {
  peer_->set_redirect_chain("/start", 11, 302, "/done");
  peer_->set_answer("GET", "/done", ScriptedAnswer::json(200, "\"end\""));
  const ExchangeResult result = perform_exchange(request(HttpMethod::kGet, "/start"));
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  const auto& failure = std::get<Failure>(result);
  EXPECT_EQ(failure.kind, FailureKind::kSending);
  EXPECT_EQ(failure.text, "error following redirect for url (" + peer_->origin() + "/hop/10)");
  EXPECT_EQ(peer_->requests().size(), 11u);
}

// Describes the second request expected after a POST is redirected with this status. body_kept
// stands for the body and for the two headers that describe it, which have to come and go
// together.
struct PostRedirectCase {
  int status;
  const char* method_after;
  bool body_kept;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const PostRedirectCase& c, std::ostream* os) {
  *os << c.status;
}

class PostRedirect : public HttpsExchange,
                     public ::testing::WithParamInterface<PostRedirectCase> {};

TEST_P(PostRedirect, ChangesToABodilessGetOnlyFor301To303) {
  peer_->set_answer("POST", "/api/plan",
                    ScriptedAnswer::redirect(GetParam().status, peer_->origin() + "/moved"));
  // Any method is answered here, so a wrong method after the redirection shows up in the recorded
  // request and not as a missing answer.
  peer_->set_answer("*", "/moved", ScriptedAnswer::json(200, "{}"));
  const HttpsRequest post = request(HttpMethod::kPost, "/api/plan");
  const ExchangeResult result = perform_exchange(post);
  ASSERT_TRUE(std::holds_alternative<HttpsAnswer>(result)) << describe(result);
  const auto requests = peer_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/moved");
  EXPECT_EQ(requests[1].method, GetParam().method_after);
  EXPECT_EQ(requests[1].body, GetParam().body_kept ? *post.json_body : "");
  // Without a body the header has to be absent altogether; a content-length of 0 would fail this
  // check too.
  EXPECT_EQ(requests[1].has_header("content-length"), GetParam().body_kept);
  EXPECT_EQ(requests[1].has_header("content-type"), GetParam().body_kept);
  if (GetParam().body_kept) {
    EXPECT_EQ(requests[1].header("content-type"), "application/json");
  }
}

INSTANTIATE_TEST_SUITE_P(Statuses, PostRedirect,
                         ::testing::Values(PostRedirectCase{301, "GET", false},
                                           PostRedirectCase{302, "GET", false},
                                           PostRedirectCase{303, "GET", false},
                                           PostRedirectCase{307, "POST", true},
                                           PostRedirectCase{308, "POST", true}));

// The last segment of the current path is replaced: /api/start with next?page=2 becomes
// /api/next?page=2. Resolving against the origin alone would ask for /next, and dropping the query
// would ask for /api/next.
TEST_F(HttpsExchange, ARelativeLocationIsResolvedAgainstTheCurrentAddress) {
  peer_->set_answer("GET", "/api/start", ScriptedAnswer::redirect(302, "next?page=2"));
  peer_->set_answer("GET", "/api/next?page=2", ScriptedAnswer::json(200, "\"end\""));
  const ExchangeResult result = perform_exchange(request(HttpMethod::kGet, "/api/start"));
  ASSERT_TRUE(std::holds_alternative<HttpsAnswer>(result)) << describe(result);
  EXPECT_EQ(std::get<HttpsAnswer>(result).body, "\"end\"");
  const auto requests = peer_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/api/next?page=2");
}

// The answer is both what the peer sends and what the caller must get back, so one field sets up
// the case and states its expectation.
struct FinalRedirectionCase {
  const char* name;
  ScriptedAnswer answer;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const FinalRedirectionCase& c, std::ostream* os) {
  *os << c.name;
}

class FinalRedirection : public HttpsExchange,
                         public ::testing::WithParamInterface<FinalRedirectionCase> {};

// /moved would answer 200 if it were asked. A client that followed the redirection would therefore
// return the wrong status and leave a second request behind.
TEST_P(FinalRedirection, IsHandedOverAsTheAnswer) {
  peer_->set_answer("GET", "/api/version", GetParam().answer);
  peer_->set_answer("*", "/moved", ScriptedAnswer::json(200, "{}"));
  const ExchangeResult result = perform_exchange(request(HttpMethod::kGet, "/api/version"));
  ASSERT_TRUE(std::holds_alternative<HttpsAnswer>(result)) << describe(result);
  EXPECT_EQ(std::get<HttpsAnswer>(result).status, GetParam().answer.status);
  EXPECT_EQ(std::get<HttpsAnswer>(result).body, GetParam().answer.body);
  EXPECT_EQ(peer_->requests().size(), 1u);
}

// An empty location still adds the header, with an empty value. That is a different case from an
// answer that has no Location at all, and both are tested.
ScriptedAnswer with_location(int status, std::string location, std::string body) {
  ScriptedAnswer answer = ScriptedAnswer::text(status, "text/plain", std::move(body));
  answer.headers.emplace_back("Location", std::move(location));
  return answer;
}

// The first two cases have a status that is normally followed but no usable target; the last two
// have a target but a status that is not followed. The 304 has an empty text because HTTP allows
// no body with that status.
INSTANTIATE_TEST_SUITE_P(
    Answers, FinalRedirection,
    ::testing::Values(
        FinalRedirectionCase{"FoundWithoutLocation",
                             ScriptedAnswer::text(302, "text/plain", "nowhere")},
        FinalRedirectionCase{"FoundWithEmptyLocation", with_location(302, "", "nowhere")},
        FinalRedirectionCase{"MultipleChoices", with_location(300, "/moved", "pick one")},
        FinalRedirectionCase{"NotModified", with_location(304, "/moved", "")}),
    [](const auto& test) { return std::string(test.param.name); });

// A plain http hop would repeat the plan unencrypted, to a peer whose certificate nobody checks.
TEST_F(HttpsExchange, ARedirectionToPlainHttpFailsAsSendingWithoutLeavingTls) {
  // After a 302 the next hop would be a GET without the body, after a 307 the POST with it.
  // Neither may go out, even though the first would not carry the plan.
  for (const int status : {302, 307}) {
    SCOPED_TRACE(status);
    const std::string plain = "http://127.0.0.1:" + std::to_string(peer_->port()) + "/moved";
    peer_->set_answer("POST", "/api/plan", ScriptedAnswer::redirect(status, plain));
    peer_->set_answer("*", "/moved", ScriptedAnswer::json(200, "{}"));
    // The peer's counters run on through both rounds, so each round compares with its own starting
    // point. Connections are counted as well, because a plain attempt that broke off before a full
    // request would be missing from requests(). The checks expect one new connection per round, so
    // one kept open from the first round would fail them.
    const std::size_t connections_before = peer_->connections_accepted();
    const std::size_t requests_before = peer_->requests().size();
    const HttpsRequest post = request(HttpMethod::kPost, "/api/plan");
    const ExchangeResult result = perform_exchange(post);
    ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
    EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kSending);
    // The text names the address the caller asked for, not the plain one that was refused.
    EXPECT_EQ(std::get<Failure>(result).text, "error sending request for url (" + post.url + ")");
    EXPECT_EQ(peer_->requests().size(), requests_before + 1);
    EXPECT_EQ(peer_->connections_accepted(), connections_before + 1);
  }
}

TEST_F(HttpsExchange, APlainHttpAddressIsNeverContacted) {
  HttpsRequest r = request(HttpMethod::kGet, "");
  r.url = "http://127.0.0.1:" + std::to_string(peer_->port()) + "/api/version";
  const ExchangeResult result = perform_exchange(r);
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kSending);
  EXPECT_EQ(std::get<Failure>(result).text, "error sending request for url (" + r.url + ")");
  // No connection at all, not merely no request: the scheme is refused before anything is opened.
  EXPECT_EQ(peer_->connections_accepted(), 0u);
}

// Each hop alone would fit the limit; together they do not.
TEST_F(HttpsExchange, OneDeadlineCoversEveryRedirection) {
  // Of the 1 s limit the first hop uses 600 ms, which leaves about 400 ms for a second hop that
  // needs 600 ms. The time runs out there and /done is not reached. If the limit started anew at
  // each hop, both delays would fit and the exchange would be answered.
  ScriptedAnswer first = ScriptedAnswer::redirect(307, peer_->origin() + "/second");
  first.head_delay = 600ms;
  ScriptedAnswer second = ScriptedAnswer::redirect(307, peer_->origin() + "/done");
  second.head_delay = 600ms;
  peer_->set_answer("*", "/api/plan", first);
  peer_->set_answer("*", "/second", second);
  peer_->set_answer("*", "/done", ScriptedAnswer::json(200, "{}"));
  const HttpsRequest post = request(HttpMethod::kPost, "/api/plan", 1s);
  const ExchangeResult result = perform_exchange(post);
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kSending);
  EXPECT_EQ(std::get<Failure>(result).text, "error sending request for url (" + post.url + ")");
  for (const auto& sent : peer_->requests()) {
    EXPECT_NE(sent.target, "/done");
  }
}

// Each case has its own limit, because most of them end only when it runs out; short limits keep
// the suite quick.
struct FailureCase {
  const char* name;
  ScriptedAnswer answer;
  std::chrono::milliseconds limit;
  FailureKind kind;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class ExchangeFailures : public HttpsExchange, public ::testing::WithParamInterface<FailureCase> {};

// The dividing line is the head of the final answer: whatever goes wrong before it has arrived is
// kSending, and a failure after it is kBody. The text follows the kind, and the body failure names
// no address.
TEST_P(ExchangeFailures, AreSortedBySendingOrBody) {
  peer_->set_answer("GET", "/api/version", GetParam().answer);
  const ExchangeResult result =
      perform_exchange(request(HttpMethod::kGet, "/api/version", GetParam().limit));
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  const auto& failure = std::get<Failure>(result);
  EXPECT_EQ(failure.kind, GetParam().kind);
  EXPECT_EQ(failure.text,
            GetParam().kind == FailureKind::kBody
                ? std::string("error decoding response body")
                : "error sending request for url (" + peer_->origin() + "/api/version)");
}

// Shared by a case that must fail and a test that must pass, so the two differ only in how the
// delay compares with the limit.
ScriptedAnswer slow_head(std::chrono::milliseconds delay) {
  ScriptedAnswer answer = ScriptedAnswer::json(200, "{}");
  answer.head_delay = delay;
  return answer;
}

// ClosedBeforeHead ends when the peer closes, so its 2 s is only an upper bound; the others run
// into their 1 s. HeadTooLate needs 1500 ms and overshoots it. The stalled bodies show that a head
// alone is enough for kBody, even with no byte of the body, and that a 500 with an incomplete body
// is a failure and not an answer.
INSTANTIATE_TEST_SUITE_P(
    Peers, ExchangeFailures,
    ::testing::Values(
        FailureCase{"NoAnswer", ScriptedAnswer::no_answer(), 1s, FailureKind::kSending},
        FailureCase{"ClosedBeforeHead", ScriptedAnswer::close_without_answer(), 2s,
                    FailureKind::kSending},
        FailureCase{"HeadTooLate", slow_head(1500ms), 1s, FailureKind::kSending},
        FailureCase{"BodyStalls", ScriptedAnswer::stalled_body(200, R"({"latest":"1.1.0"})", 5), 1s,
                    FailureKind::kBody},
        FailureCase{"BodyStallsWithoutAByte",
                    ScriptedAnswer::stalled_body(200, R"({"latest":"1.1.0"})", 0), 1s,
                    FailureKind::kBody},
        FailureCase{"ErrorStatusBodyStalls", ScriptedAnswer::stalled_body(500, "<html>", 2), 1s,
                    FailureKind::kBody}),
    [](const auto& test) { return std::string(test.param.name); });

// The counterpart of HeadTooLate: a delay of 300 ms under a limit of 2 s is no failure in itself.
TEST_F(HttpsExchange, AHeadThatArrivesInTimeIsAnswered) {
  peer_->set_answer("GET", "/api/version", slow_head(300ms));
  const ExchangeResult result = perform_exchange(request(HttpMethod::kGet, "/api/version", 2s));
  EXPECT_TRUE(std::holds_alternative<HttpsAnswer>(result)) << describe(result);
}

// The head of the redirection did arrive, but it does not count as the head of the answer.
// Otherwise the silence that follows would be sorted as kBody.
TEST_F(HttpsExchange, SilenceAfterARedirectionIsStillSending) {
  peer_->set_answer("GET", "/start", ScriptedAnswer::redirect(302, peer_->origin() + "/silent"));
  peer_->set_answer("GET", "/silent", ScriptedAnswer::no_answer());
  const ExchangeResult result = perform_exchange(request(HttpMethod::kGet, "/start", 1s));
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kSending);
}

TEST_F(HttpsExchange, AnUnreachableHostFailsSending) {
  HttpsRequest r = request(HttpMethod::kGet, "");
  r.url = testing::unreachable_base() + "/version";
  const ExchangeResult result = perform_exchange(r);
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kSending);
  EXPECT_EQ(std::get<Failure>(result).text, "error sending request for url (" + r.url + ")");
}

// A peer presenting one of the development certificates, asked for by host name.
struct CertificateCase {
  const char* certificate;
  // Goes into the address, so it is also the name that the certificate has to match.
  const char* host;
  bool trusted;
};

[[maybe_unused]] void PrintTo(const CertificateCase& c, std::ostream* os) {
  *os << c.certificate << "@" << c.host;
}

// Does not build on HttpsExchange, because each case needs a peer that presents a different
// certificate.
class PeerCertificate : public ::testing::TestWithParam<CertificateCase> {};

TEST_P(PeerCertificate, IsTrustedOrRejectedDuringSending) {
  std::string error;
  auto peer = testing::start_peer(error, GetParam().certificate);
  ASSERT_NE(peer, nullptr) << error;
  peer->set_answer("GET", "/api/version", ScriptedAnswer::json(200, "{}"));
  HttpsRequest r;
  r.url = "https://" + std::string(GetParam().host) + ":" + std::to_string(peer->port()) +
          "/api/version";
  r.time_limit = 2s;
  // The same roots in every case, so the outcome depends only on the certificate and the host.
  r.roots = testing::dev_ca_roots();
  const ExchangeResult result = perform_exchange(r);
  if (GetParam().trusted) {
    EXPECT_TRUE(std::holds_alternative<HttpsAnswer>(result)) << describe(result);
    return;
  }
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kSending);
  EXPECT_EQ(std::get<Failure>(result).text, "error sending request for url (" + r.url + ")");
  // The rejection has to come during the handshake. A client that checked the certificate only
  // afterwards would already have sent its request.
  EXPECT_TRUE(peer->requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, PeerCertificate,
    ::testing::Values(
        // The control: the service's certificate names both forms of the loopback host.
        CertificateCase{"server", "127.0.0.1", true}, CertificateCase{"server", "localhost", true},
        CertificateCase{"otherhost", "127.0.0.1", false},
        CertificateCase{"selfsigned", "127.0.0.1", false},
        // The host stands only in the common name: no subject alternative name vouches for it.
        CertificateCase{"cnonly", "localhost", false}),
    [](const auto& test) {
      // gtest requires unique names made of letters, digits and underscores. The certificate alone
      // would repeat, as would the host alone, so both are joined and the dots replaced:
      // server_127_0_0_1.
      std::string name = std::string(test.param.certificate) + "_" + test.param.host;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

// Sends the same request twice, first with the public roots only and then with all the built-in
// ones. The first must fail although the environment points at a CA that would vouch for the peer.
TEST_F(HttpsExchange, OnlyTheGivenRootsAreTrusted) {
  // The system's store, pointed at the development CA by every variable that could name it, is
  // not consulted.
  testing::ScopedEnvironment environment;
  const std::string ca_file = testing::dev_ca_file("ca.pem");
  ASSERT_TRUE(environment.set("SSL_CERT_FILE", ca_file));
  ASSERT_TRUE(environment.set("SSL_CERT_DIR", testing::dev_ca_file("")));
  ASSERT_TRUE(environment.set("CURL_CA_BUNDLE", ca_file));
  // The public roots alone (the built-in ones before the extra root) do not vouch for the
  // development CA's certificate.
  const CompressedRoots builtin = builtin_roots();
  // There must be at least one root beyond the public ones. Otherwise both stores would hold the
  // same roots and the two requests could not end differently.
  ASSERT_LT(builtin.mozilla_count, builtin.count);
  const std::optional<std::string> der = builtin_roots_der();
  ASSERT_TRUE(der.has_value());
  // Relies on the order of the built-in list: the public roots come first, so cutting after
  // mozilla_count certificates leaves out just the extra ones.
  const std::string mozilla_only = testing::first_der_certificates(*der, builtin.mozilla_count);
  auto store = TrustStore::from_der(mozilla_only);
  ASSERT_TRUE(succeeded(store));
  // Confirms that the cut lost no certificate. A store that came out too small could reject the
  // peer for the wrong reason.
  ASSERT_EQ(std::get<0>(store)->size(), builtin.mozilla_count);
  peer_->set_answer("GET", "/api/version", ScriptedAnswer::json(200, "{}"));
  HttpsRequest r = request(HttpMethod::kGet, "/api/version");
  r.roots = std::get<0>(store);
  const ExchangeResult result = perform_exchange(r);
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kSending);
  // The same request with every built-in root, the extra one included, is answered.
  r.roots = TrustStore::builtin();
  // Only the roots have changed since the failed request, so a success here also rules out the
  // peer or the address as the cause of that failure.
  const ExchangeResult trusted = perform_exchange(r);
  EXPECT_TRUE(std::holds_alternative<HttpsAnswer>(trusted)) << describe(trusted);
  // Of the built-in roots, only those a chain named were ever decoded.
  EXPECT_LT(sk_X509_OBJECT_num(X509_STORE_get0_objects(TrustStore::builtin()->native())),
            static_cast<int>(builtin.mozilla_count));
}

// Every connection slot is held by a call to a peer that never answers; one more call waits in
// line, and its shorter time runs out there: it ends then, not when a slot frees up.
TEST_F(HttpsExchange, ACallWaitingInLineEndsWhenItsOwnTimeRunsOut) {
  std::string error;
  // Connections are taken into the listen queue and never accepted: nothing is ever answered.
  const testing::LoopbackListener silent = testing::listen_on_loopback(0, error);
  ASSERT_NE(silent.fd, testing::kNoSocket) << error;
  HttpsRequest held = request(HttpMethod::kGet, "");
  held.url = "https://127.0.0.1:" + std::to_string(silent.port) + "/api/version";
  // Far longer than the 300 ms of the late call, so the two possible ends are easy to tell apart:
  // at about 0.3 s by its own limit, or only at about 4 s when a slot becomes free.
  held.time_limit = 4s;
  // Each callback holds a share of the counter, because a failed ASSERT can end the test while the
  // held calls are still running. It is atomic because callbacks may add to it on another thread
  // while the test reads it.
  auto held_ended = std::make_shared<std::atomic<std::size_t>>(0);
  // These calls do not block, so the loop takes up every slot at once. It has to finish before the
  // late call starts, or that call would find a free slot and never wait in line.
  for (std::size_t i = 0; i < network::kMaxTransfersInFlight; ++i) {
    start_exchange(held, [held_ended](ExchangeResult) { ++*held_ended; });
  }
  HttpsRequest late = held;
  late.time_limit = 300ms;
  const ExchangeResult result = perform_exchange(late);
  // Read as soon as the late call returns. If even one held call had ended by then, the late one
  // might have got its slot, and the failure below would prove nothing about waiting in line.
  EXPECT_EQ(held_ended->load(), 0u) << "the late call waited for a free slot";
  ASSERT_TRUE(std::holds_alternative<Failure>(result)) << describe(result);
  EXPECT_EQ(std::get<Failure>(result).kind, FailureKind::kSending);
  EXPECT_EQ(std::get<Failure>(result).text, "error sending request for url (" + late.url + ")");
  // The held calls end by their own time limit, before the listener goes.
  for (int waited = 0; held_ended->load() < network::kMaxTransfersInFlight && waited < 200;
       ++waited) {
    // At most 200 rounds of 50 ms, 10 s in all against the 4 s limit of the held calls. If a
    // callback never came, the test would fail at the count below and not hang.
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(held_ended->load(), network::kMaxTransfersInFlight);
  testing::close_socket(silent.fd);
}

}  // namespace
}  // namespace vexo
