/*
 * Implements the request and response objects the app sees, chooses which requests reach it, and
 * sends its answer back. The getters run the guard first and give the caller a reference or a
 * copied string of its own. A request's type and source are mapped to WebView2 values, then tested
 * against the filters with a wildcard match. An answer starts on the UI thread, where the status,
 * reason and headers are read, and moves to a detached thread that drains the body stream and
 * sends one "decide" op.
 */
#include "web_resource.hpp"

#include <thread>

namespace vexo::stand_in {
namespace {

// Header names are equal regardless of case, so "content-type" finds "Content-Type".
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
    // be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// A body larger than this is the app's fault, not a page's: the request fails instead.
constexpr std::size_t kLargestBody = 256u << 20;

}  // namespace

// A null name is looked up as an empty one. With duplicate names the first wins, and the pointer
// stays good as long as this object and its list do.
const std::pair<std::string, std::string>* RequestHeaders::find(LPCWSTR name) const {
  const std::string wanted = name == nullptr ? std::string() : narrow(name);
  for (const auto& header : headers_) {
    if (same_name(header.first, wanted)) {
      return &header;
    }
  }
  return nullptr;
}

HRESULT RequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
  STAND_IN_GUARD();
  STAND_IN_OUT(value);
  const auto* header = find(name);
  if (header == nullptr) {
    *value = nullptr;
    // A missing header is an error with a null value, unlike a header that is present but empty.
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  }
  return co_task_copy(header->second, value);
}

HRESULT RequestHeaders::Contains(LPCWSTR name, BOOL* value) {
  STAND_IN_GUARD();
  STAND_IN_OUT(value);
  *value = find(name) != nullptr;
  return S_OK;
}

// Makes a new object with its own copy of the headers, so it does not depend on the request
// staying alive.
HRESULT Request::get_Headers(ICoreWebView2HttpRequestHeaders** headers) {
  STAND_IN_GUARD();
  STAND_IN_OUT(headers);
  *headers = new RequestHeaders(queue(), headers_);
  return S_OK;
}

HRESULT Response::get_Content(IStream** content) {
  STAND_IN_GUARD();
  STAND_IN_OUT(content);
  *content = content_.get();
  // A response without a body is a success with a null stream, so the caller must test the
  // pointer.
  if (*content != nullptr) {
    (*content)->AddRef();
  }
  return S_OK;
}

HRESULT ResourceRequestedArgs::get_Request(ICoreWebView2WebResourceRequest** request) {
  STAND_IN_GUARD();
  STAND_IN_OUT(request);
  read();
  *request = request_.get();
  (*request)->AddRef();
  return S_OK;
}

HRESULT ResourceRequestedArgs::get_Response(ICoreWebView2WebResourceResponse** response) {
  STAND_IN_GUARD();
  STAND_IN_OUT(response);
  *response = response_.get();
  // Null until a handler has set a response, or after one has set null.
  if (*response != nullptr) {
    (*response)->AddRef();
  }
  return S_OK;
}

// "A: 1\r\nbad\nB:2" gives A=1 and B=2. Order and repeated names are kept.
Headers parse_header_lines(std::string_view text) {
  Headers headers;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a line feed: substr(0, npos) has taken the rest, and emptying the
    // text ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const auto colon = line.find(':');
    // A line without a colon, or with nothing before it, is skipped without failing the others.
    if (colon == std::string_view::npos || colon == 0) {
      continue;
    }
    std::string_view value = line.substr(colon + 1);
    // Blanks after the colon are dropped; those at the end of the value stay.
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
      value.remove_prefix(1);
    }
    headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return headers;
}

// The type is compared with case, and one that is not in the table becomes OTHER.
COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_of(std::string_view type) {
  static constexpr std::pair<std::string_view, COREWEBVIEW2_WEB_RESOURCE_CONTEXT> kContexts[] = {
      {"Document", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT},
      {"Stylesheet", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET},
      {"Image", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE},
      {"Media", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA},
      {"Font", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT},
      {"Script", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT},
      {"XHR", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST},
      {"Fetch", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH},
      {"TextTrack", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_TEXT_TRACK},
      {"EventSource", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_EVENT_SOURCE},
      {"WebSocket", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_WEBSOCKET},
      {"Manifest", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MANIFEST},
      {"SignedExchange", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SIGNED_EXCHANGE},
      {"Ping", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_PING},
      {"CSPViolationReport", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_CSP_VIOLATION_REPORT},
  };
  for (const auto& [name, context] : kContexts) {
    if (name == type) {
      return context;
    }
  }
  return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER;
}

// Matches greedily and goes back to the latest star on a mismatch. With "a*c" on "abcc", the star
// first takes nothing, then "b", then "bc", and the last "c" ends the match. The comparison is
// case-sensitive.
bool wildcard_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // The latest star takes one more character and the pattern after it is tried again. Earlier
      // stars need no second try, since the latest can absorb whatever they would.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  // Stars left at the end match the empty rest; other leftover pattern characters make the match
  // fail.
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source_kind_of(std::string_view source) {
  if (source == "sharedWorker") {
    return COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER;
  }
  if (source == "serviceWorker") {
    return COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER;
  }
  return COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
}

// One matching filter is enough, and an empty list passes nothing.
bool any_filter_passes(const std::vector<ResourceFilter>& filters, std::string_view uri,
                       COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                       COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source) {
  for (const auto& filter : filters) {
    const bool context_matches =
        filter.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.context == context;
    // The filter's sources are a bit mask, so one filter can cover several kinds.
    const bool source_matches = (filter.sources & source) != 0;
    if (context_matches && source_matches && wildcard_matches(narrow(filter.pattern), uri)) {
      return true;
    }
  }
  return false;
}

void answer_with_response(nlohmann::json id, ICoreWebView2WebResourceResponse* response,
                          std::function<void(nlohmann::json)> send) {
  // Everything but the stream is read here, on the UI thread, where the app's object lives.
  int status = 200;
  // The status stays 200 if the getter fails without writing one.
  response->get_StatusCode(&status);
  LPWSTR reason_text = nullptr;
  std::string reason;
  // The getter's string belongs to the caller, hence the free once it is copied.
  if (SUCCEEDED(response->get_ReasonPhrase(&reason_text)) && reason_text != nullptr) {
    reason = narrow(reason_text);
    CoTaskMemFree(reason_text);
  }
  Headers headers;
  // The app's own object may come from another implementation; the stand-in's keeps its lines.
  if (auto* ours = dynamic_cast<Response*>(response)) {
    headers = ours->headers();
  }
  ComPtr<IStream> content;
  response->get_Content(content.put());
  // The thread outlives this call, so it owns what it uses, including a reference to the stream.
  // `send` runs on that thread and must allow it.
  std::thread([id = std::move(id), status, reason = std::move(reason), headers = std::move(headers),
               content = std::move(content), send = std::move(send)]() mutable {
    std::string body;
    bool whole = true;
    if (content) {
      char buffer[65536];
      for (;;) {
        ULONG read = 0;
        const HRESULT result = content->Read(buffer, sizeof buffer, &read);
        // Appended before the result is looked at, because the last read may return S_FALSE
        // together with bytes.
        body.append(buffer, read);
        // Checked after the append, so the body can pass the limit by at most one buffer before
        // the loop stops.
        if (FAILED(result) || body.size() > kLargestBody) {
          whole = false;
          break;
        }
        if (result == S_FALSE || read == 0) {
          break;
        }
      }
    }
    // A body cut short is not sent as if it were complete; the request fails.
    if (!whole) {
      send({{"op", "decide"}, {"request", id}, {"action", "fail"}});
      return;
    }
    // Starting from an array makes an empty list "[]" and not null. Entries are [name, value]
    // pairs, which keep order and duplicates.
    nlohmann::json header_list = nlohmann::json::array();
    for (const auto& [name, value] : headers) {
      header_list.push_back({name, value});
    }
    // The body goes as base64 because a JSON string cannot carry arbitrary bytes.
    send({{"op", "decide"},
          {"request", id},
          {"action", "fulfil"},
          {"status", status},
          {"reason", reason},
          {"headers", header_list},
          {"body", base64(body)}});
  }).detach();
}

}  // namespace vexo::stand_in
