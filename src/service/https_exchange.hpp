// One request-and-answer exchange with the plan service over HTTPS: a fresh client per call,
// discarded with its connection when the call ends.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vexo {

enum class HttpMethod { kGet, kPost };

struct HttpsRequest {
  HttpMethod method = HttpMethod::kGet;
  std::string url;
  std::optional<std::string> json_body;  // sent with content-type application/json
  // One deadline for everything: lookup, connect, TLS, redirections, head and body.
  std::chrono::milliseconds time_limit{0};
  // PEM text of the only root authorities trusted.
  std::string_view root_certificates_pem;
};

struct HttpsAnswer {
  long status = 0;
  std::string body;  // bytes as received
};

// Where an exchange failed: the client could not be set up, the final answer's head never
// arrived (including too many redirections), or its body could not be read to the end.
enum class ExchangeStage { kClient, kSending, kBody };

struct ExchangeFailure {
  ExchangeStage stage = ExchangeStage::kSending;
  std::string cause;  // one of the cause texts below
};

using ExchangeResult = std::variant<HttpsAnswer, ExchangeFailure>;

// HTTP/1.1 over TLS 1.2+, the proxy environment variables honoured, `accept: */*` and nothing
// else of the client's own (no user agent, no accept-encoding). At most 10 redirections in a row
// are followed, to https addresses only: a 301, 302 or 303 turns a POST into a GET without body
// and content-type, a 307 or 308 repeats it. An 11th redirection fails with the redirect cause
// naming the address that sent it; a redirection to any other scheme fails as sending.
ExchangeResult perform_exchange(const HttpsRequest& request);

inline constexpr std::string_view kBuilderErrorCause = "builder error";
inline constexpr std::string_view kBodyErrorCause = "error decoding response body";
std::string sending_error_cause(std::string_view url);
std::string redirect_error_cause(std::string_view url);

}  // namespace vexo
