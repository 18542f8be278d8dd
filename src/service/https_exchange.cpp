#include "service/https_exchange.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

#include "service/redirections.hpp"

namespace vexo {
namespace {

using Clock = std::chrono::steady_clock;
using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// libcurl's global set-up is not safe to race with the first easy handles of other threads,
// so it runs once, before the first one.
bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// Follows the heads of one hop's answers as they arrive, to tell whether the final answer's head
// was complete when something failed: before it, the request was not answered (sending); after
// it, the body could not be read.
struct HeadWatch {
  long status = 0;
  bool has_location = false;
  bool final_head_arrived = false;
};

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// libcurl ignores a Location whose value is only white space; so does the watch.
bool has_value(std::string_view field_value) {
  return field_value.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto* watch = static_cast<HeadWatch*>(user);
  const std::string_view line(data, size * count);
  constexpr std::string_view kLocation = "location:";
  if (starts_with_ignoring_case(line, "HTTP/")) {
    const std::size_t blank = line.find(' ');
    watch->status = 0;
    if (blank != std::string_view::npos) {
      for (std::size_t i = blank + 1;
           i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) != 0; ++i) {
        watch->status = watch->status * 10 + (line[i] - '0');
      }
    }
    watch->has_location = false;
    watch->final_head_arrived = false;
  } else if (starts_with_ignoring_case(line, kLocation)) {
    watch->has_location = watch->has_location || has_value(line.substr(kLocation.size()));
  } else if (line == "\r\n" || line == "\n") {
    // 1xx answers are interim; a redirection that is followed is not the final answer either.
    const bool interim = watch->status >= 100 && watch->status < 200;
    const bool followed = is_followed_redirection(watch->status, watch->has_location);
    watch->final_head_arrived = !interim && !followed;
  }
  return size * count;
}

std::size_t on_body_bytes(char* data, std::size_t size, std::size_t count, void* user) {
  try {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
  } catch (const std::bad_alloc&) {
    return 0;  // stops the transfer: the body cannot be held
  }
}

ExchangeFailure client_failure() {
  return {ExchangeStage::kClient, std::string(kBuilderErrorCause)};
}

// The failures possible once the request is under way, made before it starts so that reporting
// them needs no memory.
struct LateFailures {
  ExchangeFailure sending;
  ExchangeFailure body;
};

// "Expect:" stops the 100-continue round trip on larger bodies.
HeaderList post_headers() {
  HeaderList headers(curl_slist_append(nullptr, "Expect:"), &curl_slist_free_all);
  if (headers && curl_slist_append(headers.get(), "Content-Type: application/json") == nullptr) {
    headers.reset();
  }
  return headers;
}

// Sets every option of the first hop; false if libcurl refuses one, which means the client
// cannot be built.
bool configure(CURL* curl, const HttpsRequest& request, curl_slist* headers, HeadWatch& watch,
               std::string& body) {
  curl_blob roots{};
  roots.data = const_cast<char*>(request.root_certificates_pem.data());
  roots.len = request.root_certificates_pem.size();
  roots.flags = CURL_BLOB_COPY;

  bool ok = true;
  const auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(curl, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_NOSIGNAL, 1L);  // many calls run on threads at once
  // The service's certificate is always checked: never a plain http request. (A proxy's own
  // scheme is not a request protocol; an http CONNECT proxy still works.)
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // Only the given roots: never the system's bundle or certificate folder.
  set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  set(CURLOPT_CAINFO_BLOB, &roots);
  set(CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr));
  set(CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
  set(CURLOPT_PROXY_CAINFO_BLOB, &roots);
  // A proxy's own "connection established" head is not the service's answer.
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Redirections are followed here, hop by hop: libcurl would carry the POST's content-type
  // into the GET that follows a 303.
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  set(CURLOPT_HTTPHEADER, headers);
  set(CURLOPT_HEADERFUNCTION, &on_header_line);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&watch));
  set(CURLOPT_WRITEFUNCTION, &on_body_bytes);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&body));
  if (request.method == HttpMethod::kPost) {
    const std::string& payload = request.json_body ? *request.json_body : std::string();
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    set(CURLOPT_COPYPOSTFIELDS, payload.c_str());
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }
  return ok;
}

// Points the handle at the next hop; false if libcurl refuses.
bool prepare_next_hop(CURL* curl, const std::string& url, HttpMethod from, HttpMethod to) {
  bool ok = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK;
  if (from == HttpMethod::kPost && to == HttpMethod::kGet) {
    // Without the body go its headers: no content-type on the GET.
    ok = ok && curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr)) == CURLE_OK;
  }
  return ok;
}

// Runs the hops until the final answer, within one deadline for all of them.
ExchangeResult follow_hops(CURL* curl, const HttpsRequest& request, Clock::time_point deadline,
                           HeadWatch& watch, HttpsAnswer& answer, LateFailures& failures) {
  std::string current_url = request.url;
  HttpMethod method = request.method;
  for (int redirections = 0;; ++redirections) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 ||
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count())) != CURLE_OK) {
      return std::move(failures.sending);
    }
    watch = HeadWatch{};
    answer.body.clear();  // a redirection's own body is not the answer
    if (curl_easy_perform(curl) != CURLE_OK) {
      return watch.final_head_arrived ? std::move(failures.body) : std::move(failures.sending);
    }
    long status = 0;
    const char* next_url = nullptr;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next_url);
    if (!is_followed_redirection(status, next_url != nullptr)) {
      answer.status = status;
      return std::move(answer);
    }
    if (redirections == kMaxRedirections) {
      return ExchangeFailure{ExchangeStage::kSending, redirect_error_cause(current_url)};
    }
    // A refused target is reported like any other hop that could not be sent.
    if (!is_https_address(next_url)) {
      return std::move(failures.sending);
    }
    current_url = next_url;
    const HttpMethod next_method = method_after_redirection(method, status);
    if (!prepare_next_hop(curl, current_url, method, next_method)) {
      return std::move(failures.sending);
    }
    method = next_method;
  }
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

ExchangeResult perform_exchange(const HttpsRequest& request) {
  const Clock::time_point deadline = Clock::now() + request.time_limit;
  EasyHandle curl(nullptr, &curl_easy_cleanup);
  HeaderList headers(nullptr, &curl_slist_free_all);
  HeadWatch watch;
  HttpsAnswer answer;
  LateFailures failures;
  try {
    failures =
        LateFailures{ExchangeFailure{ExchangeStage::kSending, sending_error_cause(request.url)},
                     ExchangeFailure{ExchangeStage::kBody, std::string(kBodyErrorCause)}};
    if (!curl_ready()) {
      return client_failure();
    }
    curl.reset(curl_easy_init());
    if (!curl) {
      return client_failure();
    }
    if (request.method == HttpMethod::kPost) {
      headers = post_headers();
      if (!headers) {
        return client_failure();
      }
    }
    if (!configure(curl.get(), request, headers.get(), watch, answer.body)) {
      return client_failure();
    }
  } catch (const std::bad_alloc&) {
    return client_failure();
  }
  try {
    return follow_hops(curl.get(), request, deadline, watch, answer, failures);
  } catch (const std::bad_alloc&) {
    // Out of memory once the request was under way: reported by how far the exchange got.
    return watch.final_head_arrived ? std::move(failures.body) : std::move(failures.sending);
  }
}

}  // namespace vexo
