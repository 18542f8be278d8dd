// A name lookup slower than the call's time limit. The process's getaddrinfo is replaced (this
// executable alone): one name's lookup hangs until the test lets it go, every other name is looked
// up as usual. The call must end at its own deadline, and other calls must go on, while that
// lookup still hangs.

#include <dlfcn.h>
#include <netdb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <iostream>
#include <mutex>
#include <string>

#include "peer_test.hpp"
#include "service/https_exchange.hpp"

namespace {

constexpr const char* kHangingName = "hanging-lookup.test";

// The hanging lookup's gate: closed until the test opens it (or 60 s pass, so that nothing is
// left hanging whatever the test does).
struct LookupGate {
  std::mutex mutex;
  std::condition_variable changed;
  int waiting = 0;
  bool open = false;
};

LookupGate& gate() {
  static LookupGate the_gate;
  return the_gate;
}

void hang_until_open() {
  LookupGate& g = gate();
  std::unique_lock lock(g.mutex);
  ++g.waiting;
  g.changed.notify_all();
  g.changed.wait_for(lock, std::chrono::seconds(60), [&g] { return g.open; });
}

}  // namespace

// Found before the C library's by libcurl's resolver thread.
extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char* node,
                                                                  const char* service,
                                                                  const addrinfo* hints,
                                                                  addrinfo** result) {
  if (node != nullptr && std::strcmp(node, kHangingName) == 0) {
    hang_until_open();
    return EAI_NONAME;
  }
  using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto system_lookup = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
  return system_lookup(node, service, hints, result);
}

namespace vexo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

std::string describe(const ExchangeResult& result) {
  if (const auto* failure = std::get_if<Failure>(&result)) {
    return "failure: " + failure->text;
  }
  return "answer: " + std::to_string(std::get<HttpsAnswer>(result).status);
}

std::future<ExchangeResult> start(HttpsRequest request) {
  auto ended = std::make_shared<std::promise<ExchangeResult>>();
  std::future<ExchangeResult> result = ended->get_future();
  start_exchange(std::move(request),
                 [ended](ExchangeResult outcome) { ended->set_value(std::move(outcome)); });
  return result;
}

class SlowNameLookup : public testing::PeerTest {
 protected:
  void TearDown() override {
    {
      std::lock_guard lock(gate().mutex);
      gate().open = true;
    }
    gate().changed.notify_all();
  }
};

TEST_F(SlowNameLookup, TheCallEndsAtItsDeadlineAndOtherCallsGoOn) {
  HttpsRequest hanging;
  hanging.url = std::string("https://") + kHangingName + "/api/version";
  hanging.time_limit = 500ms;
  hanging.roots = endpoint_.roots;
  const auto started = std::chrono::steady_clock::now();
  std::future<ExchangeResult> hanging_result = start(hanging);
  {
    std::unique_lock lock(gate().mutex);
    ASSERT_TRUE(gate().changed.wait_for(lock, 10s, [] { return gate().waiting > 0; }))
        << "the lookup never began";
  }

  // Ends while its lookup still hangs (the gate stays closed until the test ends).
  ASSERT_EQ(hanging_result.wait_for(10s), std::future_status::ready)
      << "the call waited for its name lookup";
  const ExchangeResult ended = hanging_result.get();
  ASSERT_TRUE(std::holds_alternative<Failure>(ended)) << describe(ended);
  EXPECT_EQ(std::get<Failure>(ended).kind, FailureKind::kSending);
  EXPECT_EQ(std::get<Failure>(ended).text, "error sending request for url (" + hanging.url + ")");
  const auto hanging_ended = std::chrono::steady_clock::now() - started;

  // A call to the loopback peer started behind it is answered while the lookup still hangs.
  peer_->set_answer("GET", "/api/version", ScriptedAnswer::json(200, "{}"));
  HttpsRequest other = hanging;
  other.url = endpoint_.base + "/version";
  other.time_limit = 5s;
  std::future<ExchangeResult> other_result = start(other);
  ASSERT_EQ(other_result.wait_for(10s), std::future_status::ready)
      << "another call waited for the hanging lookup";
  const ExchangeResult answered = other_result.get();
  EXPECT_TRUE(std::holds_alternative<HttpsAnswer>(answered)) << describe(answered);
  std::cout << "[ figures  ] hanging lookup: its call ended after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(hanging_ended).count()
            << " ms (limit 500 ms); the loopback call after it after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - started)
                   .count()
            << " ms\n";
}

}  // namespace
}  // namespace vexo
