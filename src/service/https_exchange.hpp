// One request-and-answer exchange with the plan service over HTTPS: a fresh client per call,
// discarded with its connection when the call ends. Exchanges run on the network thread
// (network_loop.hpp); starting one never waits.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "json/outcome.hpp"
#include "service/limits.hpp"
#include "service/trust_store.hpp"

namespace vexo {

enum class HttpMethod { kGet, kPost };

struct HttpsRequest {
  HttpMethod method = HttpMethod::kGet;
  std::string url;
  std::optional<std::string> json_body;  // sent with content-type application/json
  // One deadline for everything: lookup, connect, TLS, redirections, head and body.
  std::chrono::milliseconds time_limit{0};
  // The most body bytes read; one more fails the exchange as an unreadable body.
  std::size_t body_limit = kMaxBodyBytes;
  // The only root authorities trusted; null trusts none.
  std::shared_ptr<const TrustStore> roots;
};

struct HttpsAnswer {
  long status = 0;
  std::string body;  // bytes as received
};

// The answer, or a Failure whose text is one of the cause texts below and whose kind says where
// the exchange failed: kPlain when the client could not be set up, kSending when the final
// answer's head never arrived (including too many redirections), kBody when its body could not
// be read to the end.
using ExchangeResult = Outcome<HttpsAnswer>;

// Receives the end of an exchange, exactly once: on the network thread, or on the thread that
// started the exchange when no client could be built. It must return soon (it holds up every
// other exchange): hand processor work on to another thread.
using ExchangeDone = std::function<void(ExchangeResult)>;

// HTTP/1.1 over TLS 1.2+, the proxy environment variables honoured (a proxy that asks for a login
// is answered as proxy_login.hpp says), `accept: */*` and nothing else of the client's own (no
// user agent, no accept-encoding). Its own handle, its own connection (never reused, never
// shared), its own name lookup. At most 10 redirections in a row are followed, to https addresses
// only, user info in a Location dropped: a 301, 302 or 303 turns a POST into a GET without body
// and content-type, a 307 or 308 repeats it. An 11th redirection fails with the redirect cause
// naming the address that sent it; a redirection to any other scheme fails as sending. A head
// above kMaxHeadBytes fails as sending, a body above `body_limit` as an unreadable body, as soon
// as the limit is passed.
void start_exchange(HttpsRequest request, ExchangeDone done);

// start_exchange, waiting for its end (tools and tests; never on the main thread).
ExchangeResult perform_exchange(HttpsRequest request);

inline constexpr std::string_view kBuilderErrorCause = "builder error";
inline constexpr std::string_view kBodyErrorCause = "error decoding response body";
std::string sending_error_cause(std::string_view url);
std::string redirect_error_cause(std::string_view url);

}  // namespace vexo
