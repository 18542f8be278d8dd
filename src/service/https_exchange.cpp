#include "service/https_exchange.hpp"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <memory>
#include <new>
#include <utility>

#include "platform/owned.hpp"
#include "service/curl_library.hpp"
#include "service/network_loop.hpp"
#include "service/proxy_login.hpp"
#include "service/redirections.hpp"

namespace vexo {
namespace {

using Clock = std::chrono::steady_clock;

// "builder error" fits the string's own buffer, so making it takes no memory.
Failure builder_failure() {
  return Failure{std::string(kBuilderErrorCause)};
}

// The certificate at the end of the chain must carry the host in a subject alternative name.
// Without one, libcurl would compare the host with the subject's common name, a fallback that
// public authorities and browsers have left behind (RFC 6125): such a certificate is refused.
int verify_with_alt_names(int preverified, X509_STORE_CTX* chain) {
  if (X509_STORE_CTX_get_error_depth(chain) != 0) {
    return preverified;
  }
  X509* leaf = X509_STORE_CTX_get_current_cert(chain);
  GENERAL_NAMES* names = leaf == nullptr ? nullptr
                                         : static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(
                                               leaf, NID_subject_alt_name, nullptr, nullptr));
  bool named = false;
  for (int i = 0; names != nullptr && i < sk_GENERAL_NAME_num(names); ++i) {
    const int type = sk_GENERAL_NAME_value(names, i)->type;
    named = named || type == GEN_DNS || type == GEN_IPADD;
  }
  GENERAL_NAMES_free(names);
  if (!named) {
    X509_STORE_CTX_set_error(chain, X509_V_ERR_HOSTNAME_MISMATCH);
    return 0;
  }
  return preverified;
}

// libcurl reads the verification's result after the handshake, so the mode it chose is kept and
// only the check of each certificate is widened.
void require_subject_alt_name(SSL_CTX* context) {
  SSL_CTX_set_verify(context, SSL_CTX_get_verify_mode(context), &verify_with_alt_names);
}
using EasyHandle = Owned<CURL, release_easy>;
using HeaderList = Owned<curl_slist, release_header_list>;

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Every call's fresh TLS context takes a reference to the one shared store (the
// SSL_CTX_FUNCTION runs for the service's connection and for an https proxy's alike), requires
// the server's certificate to name its host in a subject alternative name, and lets the exchange
// learn whether the service ended its TLS stream with a close-notify alert.
CURLcode install_roots(CURL* curl, void* ssl_context, void* store);

// "Expect:" stops the 100-continue round trip on larger bodies.
HeaderList post_headers() {
  HeaderList headers(libcurl().curl_slist_append(nullptr, "Expect:"));
  if (headers &&
      libcurl().curl_slist_append(headers.get(), "Content-Type: application/json") == nullptr) {
    headers.reset();
  }
  return headers;
}

// Follows the heads of one hop as they arrive: how much of them came, whether the final answer's
// head was complete (before it, a failure is sending; after it, the body could not be read), and
// where a redirection points.
struct HeadWatch {
  std::size_t head_bytes = 0;
  long status = 0;
  std::string location;     // the first non-empty Location of the current head
  bool has_length = false;  // a Content-Length field
  bool chunked = false;     // a Transfer-Encoding that ends in chunked
  bool final_head_arrived = false;
  // The head was a redirection that is followed to `next_url`; the hop was ended there.
  bool redirected = false;
  std::string next_url;
};

class Exchange final : public network::Transfer {
 public:
  // Takes no receiver: it is handed over by take_receiver() once nothing left can fail, so that
  // an allocation failing here leaves it with the caller, who can still answer.
  explicit Exchange(HttpsRequest request)
      : request_(std::move(request)),
        deadline_(Clock::now() + request_.time_limit),
        current_url_(request_.url),
        method_(request_.method),
        sending_{sending_error_cause(request_.url), FailureKind::kSending},
        body_failure_{std::string(kBodyErrorCause), FailureKind::kBody} {
    if (!request_.roots) {
      request_.roots = TrustStore::none();
    }
    if (method_ == HttpMethod::kPost && !request_.json_body) {
      request_.json_body.emplace();  // libcurl reads the body from here, without a copy
    }
  }

  // Sets every option of the first hop; false when the client cannot be built.
  bool build() {
    X509_STORE* store = request_.roots->native();
    curl_.reset(libcurl().curl_easy_init());
    if (store == nullptr || !curl_) {
      return false;
    }
    if (method_ == HttpMethod::kPost) {
      headers_ = post_headers();
      if (!headers_) {
        return false;
      }
    }
    CURL* curl = curl_.get();
    bool ok = true;
    const auto set = [&](CURLoption option, auto value) {
      ok = ok && libcurl().curl_easy_setopt(curl, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, request_.url.c_str());
    set(CURLOPT_PRIVATE, static_cast<void*>(this));
    set(CURLOPT_NOSIGNAL, 1L);
    // A name lookup still running when the transfer ends (its time ran out) is left to finish on
    // its own: libcurl would otherwise wait for it on the network thread, holding up every call.
    set(CURLOPT_QUICK_EXIT, 1L);
    // The service's certificate is always checked: never a plain http request. (A proxy's own
    // scheme is not a request protocol; an http CONNECT proxy still works.)
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Only the given roots, already parsed: never the system's bundle or certificate folder, and
    // no store of libcurl's own kept between connections.
    set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    set(CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
    set(CURLOPT_CA_CACHE_TIMEOUT, 0L);
    set(CURLOPT_SSL_CTX_FUNCTION, &install_roots);
    set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(store));
    // Its own connection and its own name lookup: nothing is kept for, or taken from, another
    // call on the same network thread.
    set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    // A proxy's own "connection established" head is not the service's answer.
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (const std::optional<std::string> proxy = https_proxy_variable()) {
      ok = ok && allow_proxy_login(curl, *proxy);
    }
    // Redirections are followed here, hop by hop: libcurl would carry the POST's content-type
    // into the GET that follows a 303, and user info into an Authorization header.
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
    set(CURLOPT_HTTPHEADER, headers_.get());
    set(CURLOPT_HEADERFUNCTION, &Exchange::on_header_line);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_WRITEFUNCTION, &Exchange::on_body_bytes);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    if (method_ == HttpMethod::kPost) {
      const std::string& payload = *request_.json_body;
      set(CURLOPT_POST, 1L);
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
      set(CURLOPT_POSTFIELDS, payload.c_str());
    } else {
      set(CURLOPT_HTTPGET, 1L);
    }
    return ok;
  }

  void take_receiver(ExchangeDone& done) noexcept { done_.swap(done); }

  void fail_to_build() { report(builder_failure()); }

  Clock::time_point deadline() const override { return deadline_; }

  CURL* begin() override {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
    if (left.count() <= 0 ||
        libcurl().curl_easy_setopt(curl_.get(), CURLOPT_TIMEOUT_MS,
                                   static_cast<long>(left.count())) != CURLE_OK) {
      report(std::move(sending_));
      return nullptr;
    }
    watch_ = HeadWatch{};
    body_.clear();
    close_notify_seen_ = false;
    service_tls_ = nullptr;
    return curl_.get();
  }

  // A TLS context of this hop was set up. Behind an https proxy there are two, the proxy's and
  // then, inside its tunnel, the service's: the last one made is the service's.
  void made_tls_context(const SSL_CTX* context) { service_tls_ = context; }

  // An alert of close-notify was read on `context` (from OpenSSL's info callback). Only the
  // service's own counts: a proxy ending its TLS says nothing about the service's body.
  void saw_close_notify(const SSL_CTX* context) {
    if (context == service_tls_) {
      close_notify_seen_ = true;
    }
  }

  bool finished(int result) override {
    try {
      return next_step(static_cast<CURLcode>(result));
    } catch (const std::bad_alloc&) {
      // Out of memory once the request was under way: reported by how far the exchange got.
      report(watch_.final_head_arrived ? std::move(body_failure_) : std::move(sending_));
      return false;
    }
  }

 private:
  bool next_step(CURLcode result) {
    if (watch_.redirected) {
      return follow();
    }
    if (result != CURLE_OK) {
      report(watch_.final_head_arrived ? std::move(body_failure_) : std::move(sending_));
      return false;
    }
    long status = 0;
    libcurl().curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &status);
    // A body that runs to the connection's end is complete only if the service said so with
    // close-notify; a plain close may be anyone on the path cutting it short.
    const bool runs_to_close =
        !watch_.has_length && !watch_.chunked && status >= 200 && status != 204 && status != 304;
    if (runs_to_close && !close_notify_seen_) {
      report(std::move(body_failure_));
      return false;
    }
    report(HttpsAnswer{status, std::move(body_)});
    return false;
  }

  // Points the handle at the redirection's target; false once the exchange has ended.
  bool follow() {
    if (redirections_ == kMaxRedirections) {
      report(Failure{redirect_error_cause(current_url_), FailureKind::kSending});
      return false;
    }
    // A refused target is reported like any other hop that could not be sent.
    if (!is_https_address(watch_.next_url)) {
      report(std::move(sending_));
      return false;
    }
    ++redirections_;
    current_url_ = std::move(watch_.next_url);
    const HttpMethod next_method = method_after_redirection(method_, watch_.status);
    bool ok =
        libcurl().curl_easy_setopt(curl_.get(), CURLOPT_URL, current_url_.c_str()) == CURLE_OK;
    if (method_ == HttpMethod::kPost && next_method == HttpMethod::kGet) {
      // Without the body go its headers: no content-type on the GET.
      ok = ok && libcurl().curl_easy_setopt(curl_.get(), CURLOPT_HTTPGET, 1L) == CURLE_OK &&
           libcurl().curl_easy_setopt(curl_.get(), CURLOPT_HTTPHEADER,
                                      static_cast<curl_slist*>(nullptr)) == CURLE_OK;
    }
    method_ = next_method;
    if (!ok) {
      report(std::move(sending_));
      return false;
    }
    return true;
  }

  void report(ExchangeResult result) {
    if (!done_) {
      return;
    }
    ExchangeDone done = std::move(done_);
    done_ = nullptr;
    try {
      done(std::move(result));
    } catch (...) {
      // Nothing may unwind through libcurl and the network thread; the receiver's own guards
      // answer its call.
    }
  }

  // Nothing may unwind through libcurl: a head line that cannot be taken in (no memory for a
  // Location) ends the hop, which then fails by how far it got.
  static std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* self) {
    auto& exchange = *static_cast<Exchange*>(self);
    try {
      return exchange.watch_head_line(std::string_view(data, size * count));
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }

  std::size_t watch_head_line(std::string_view line) {
    HeadWatch& watch = watch_;
    watch.head_bytes += line.size();
    if (watch.head_bytes > kMaxHeadBytes) {
      return 0;  // a head without end: stop reading it
    }
    if (watch.final_head_arrived) {
      return line.size();  // trailers of a chunked body: nothing to look at
    }
    constexpr std::string_view kLocation = "location:";
    if (starts_with_ignoring_case(line, "HTTP/")) {
      const std::size_t blank = line.find(' ');
      watch.status = 0;
      if (blank != std::string_view::npos) {
        for (std::size_t i = blank + 1; i < line.size() && i < blank + 4 &&
                                        std::isdigit(static_cast<unsigned char>(line[i])) != 0;
             ++i) {
          watch.status = watch.status * 10 + (line[i] - '0');
        }
      }
      watch.location.clear();
      watch.has_length = false;
      watch.chunked = false;
    } else if (starts_with_ignoring_case(line, "content-length:")) {
      watch.has_length = true;
    } else if (starts_with_ignoring_case(line, "transfer-encoding:")) {
      const std::string_view codings = trimmed(line.substr(18));
      watch.chunked = codings.size() >= 7 &&
                      starts_with_ignoring_case(codings.substr(codings.size() - 7), "chunked");
    } else if (starts_with_ignoring_case(line, kLocation)) {
      // libcurl ignores a Location whose value is only white space; so does the watch.
      if (watch.location.empty()) {
        watch.location = trimmed(line.substr(kLocation.size()));
      }
    } else if (line == "\r\n" || line == "\n") {
      // 1xx answers are interim; a redirection that is followed is not the final answer either.
      if (watch.status >= 100 && watch.status < 200) {
        return line.size();
      }
      if (is_followed_redirection(watch.status, !watch.location.empty())) {
        // A Location that is no address makes the redirection the answer, as libcurl has it.
        if (auto next = redirection_target(current_url_, watch.location)) {
          watch.next_url = std::move(*next);
          watch.redirected = true;
          return 0;  // its body is not wanted: end the hop here
        }
      }
      watch.final_head_arrived = true;
    }
    return line.size();
  }

  // Keeps the body up to the limit; the first byte past it stops the transfer. The buffer grows
  // by doubling but never beyond the limit, so a call never holds more than the limit.
  static std::size_t on_body_bytes(char* data, std::size_t size, std::size_t count, void* self) {
    auto& exchange = *static_cast<Exchange*>(self);
    std::string& body = exchange.body_;
    const std::size_t length = size * count;
    const std::size_t limit = exchange.request_.body_limit;
    if (length > limit - body.size()) {
      return 0;
    }
    try {
      const std::size_t needed = body.size() + length;
      if (needed > body.capacity()) {
        body.reserve(std::min(limit, std::max(needed, 2 * body.capacity())));
      }
      body.append(data, length);
      return length;
    } catch (const std::bad_alloc&) {
      return 0;  // the body cannot be held
    }
  }

  HttpsRequest request_;
  ExchangeDone done_;
  Clock::time_point deadline_;
  std::string current_url_;
  HttpMethod method_;
  int redirections_ = 0;
  // The header list outlives the handle that points at it (members go in reverse order).
  HeaderList headers_;
  EasyHandle curl_;
  HeadWatch watch_;
  std::string body_;
  bool close_notify_seen_ = false;
  const SSL_CTX* service_tls_ = nullptr;
  // The failures possible once the request is under way, made before it starts so that
  // reporting them needs no memory.
  Failure sending_;
  Failure body_failure_;
};

void on_tls_info(const SSL* ssl, int where, int value) {
  // An alert read: `value` holds its level and description.
  if ((where & SSL_CB_READ_ALERT) == SSL_CB_READ_ALERT && (value & 0xff) == SSL_AD_CLOSE_NOTIFY) {
    const SSL_CTX* context = SSL_get_SSL_CTX(ssl);
    if (auto* exchange = static_cast<Exchange*>(SSL_CTX_get_app_data(context))) {
      exchange->saw_close_notify(context);
    }
  }
}

CURLcode install_roots(CURL* curl, void* ssl_context, void* store) {
  auto* context = static_cast<SSL_CTX*>(ssl_context);
  SSL_CTX_set1_cert_store(context, static_cast<X509_STORE*>(store));
  require_subject_alt_name(context);
  void* exchange = nullptr;
  if (libcurl().curl_easy_getinfo(curl, CURLINFO_PRIVATE, &exchange) == CURLE_OK &&
      exchange != nullptr) {
    // The context belongs to this hop's connection alone and goes with it, before the exchange.
    SSL_CTX_set_app_data(context, exchange);
    SSL_CTX_set_info_callback(context, &on_tls_info);
    static_cast<Exchange*>(exchange)->made_tls_context(context);
  }
  return CURLE_OK;
}

}  // namespace

std::string sending_error_cause(std::string_view url) {
  std::string text = "error sending request for url (";
  text += url;
  text += ")";
  return text;
}

std::string redirect_error_cause(std::string_view url) {
  std::string text = "error following redirect for url (";
  text += url;
  text += ")";
  return text;
}

void start_exchange(HttpsRequest request, ExchangeDone done) {
  std::unique_ptr<Exchange> exchange;
  bool built = false;
  try {
    exchange = std::make_unique<Exchange>(std::move(request));
    // The network thread starts libcurl (curl_global_init) before any handle exists.
    built = network::ensure_started() && exchange->build();
  } catch (const std::bad_alloc&) {
    built = false;
  }
  if (!built) {
    // `done` never left this frame: it is told here.
    try {
      done(builder_failure());
    } catch (...) {
      // The receiver's own guards answer its call.
    }
    return;
  }
  exchange->take_receiver(done);
  Exchange* raw = exchange.get();
  std::unique_ptr<network::Transfer> transfer = std::move(exchange);
  if (!network::start_transfer(transfer)) {
    raw->fail_to_build();
  }
}

ExchangeResult perform_exchange(HttpsRequest request) {
  auto ended = std::make_shared<std::promise<ExchangeResult>>();
  std::future<ExchangeResult> result = ended->get_future();
  start_exchange(std::move(request),
                 [ended](ExchangeResult outcome) { ended->set_value(std::move(outcome)); });
  return result.get();
}

}  // namespace vexo
