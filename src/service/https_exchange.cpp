#include "service/https_exchange.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

namespace vexo {
namespace {

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// libcurl's global set-up is not safe to race with the first easy handles of other threads,
// so it runs once, before the first one.
bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// Follows the heads of the answers as they arrive, to tell whether the final answer's head was
// complete when something failed: before it, the request was not answered (sending); after it,
// the body could not be read.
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

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto* watch = static_cast<HeadWatch*>(user);
  const std::string_view line(data, size * count);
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
  } else if (starts_with_ignoring_case(line, "location:")) {
    watch->has_location = true;
  } else if (line == "\r\n" || line == "\n") {
    // libcurl follows every 3xx answer that names a Location; 1xx answers are interim.
    const bool interim = watch->status >= 100 && watch->status < 200;
    const bool followed = watch->status >= 300 && watch->status < 400 && watch->has_location;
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

// Sets every option; false if libcurl refuses one, which means the client cannot be built.
bool configure(CURL* curl, const HttpsRequest& request, curl_slist* headers, HeadWatch& watch,
               std::string& body) {
  curl_blob roots{};
  roots.data = const_cast<char*>(request.root_certificates_pem.data());
  roots.len = request.root_certificates_pem.size();
  roots.flags = CURL_BLOB_COPY;
  const long time_limit_ms = std::max<long>(1, static_cast<long>(request.time_limit.count()));

  bool ok = true;
  const auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(curl, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_NOSIGNAL, 1L);  // many calls run on threads at once
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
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
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, 10L);
  set(CURLOPT_TIMEOUT_MS, time_limit_ms);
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
  try {
    if (!curl_ready()) {
      return client_failure();
    }
    EasyHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
      return client_failure();
    }
    // "Expect:" stops the 100-continue round trip on larger bodies.
    HeaderList headers(curl_slist_append(nullptr, "Expect:"), &curl_slist_free_all);
    if (!headers) {
      return client_failure();
    }
    if (request.method == HttpMethod::kPost &&
        curl_slist_append(headers.get(), "Content-Type: application/json") == nullptr) {
      return client_failure();
    }
    HeadWatch watch;
    HttpsAnswer answer;
    if (!configure(curl.get(), request, headers.get(), watch, answer.body)) {
      return client_failure();
    }

    const CURLcode result = curl_easy_perform(curl.get());
    if (result == CURLE_OK) {
      curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
      return answer;
    }
    if (result == CURLE_TOO_MANY_REDIRECTS) {
      const char* last_url = nullptr;
      curl_easy_getinfo(curl.get(), CURLINFO_EFFECTIVE_URL, &last_url);
      return ExchangeFailure{ExchangeStage::kSending,
                             redirect_error_cause(last_url != nullptr ? last_url : request.url)};
    }
    if (watch.final_head_arrived) {
      return ExchangeFailure{ExchangeStage::kBody, std::string(kBodyErrorCause)};
    }
    return ExchangeFailure{ExchangeStage::kSending, sending_error_cause(request.url)};
  } catch (const std::bad_alloc&) {
    return client_failure();
  }
}

}  // namespace vexo
