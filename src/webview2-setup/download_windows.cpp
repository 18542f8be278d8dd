#include "download_windows.hpp"

#include <winhttp.h>

#include <cwchar>

#include "download_address_windows.hpp"
#include "limits_windows.hpp"
#include "proxy_settings_windows.hpp"
#include "report_windows.hpp"

namespace vexo::webview2_setup {
namespace {

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) {
      WinHttpCloseHandle(handle_);
    }
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

const wchar_t* cause_of(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return L"no network or name not found";
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case WSAECONNREFUSED:
      return L"cannot connect (no network, or nothing answers there)";
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case WSAECONNRESET:
      return L"the connection broke off";
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:  // what wine's WinHTTP passes on
      return L"time limit";
    case ERROR_WINHTTP_REDIRECT_FAILED:
      return L"too many redirections, or one to http";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
      return L"the secure connection failed (certificate not trusted, or a proxy in between)";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return L"not an HTTP answer";
    case ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR:
    case ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT:
    case ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT:
      return L"proxy: the automatic configuration failed";
    default:
      return L"network error";
  }
}

DWORD remaining(unsigned long long deadline) {
  const unsigned long long now = GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

bool fail(DWORD error) {
  say(L"download failed: %ls (error %lu)", cause_of(error), error);
  return false;
}

// Whatever a call reports once the time is up, the time limit is what ended it.
bool fail_by(unsigned long long deadline) {
  return fail(remaining(deadline) == 0 ? ERROR_WINHTTP_TIMEOUT : GetLastError());
}

DWORD status_of(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  return status;
}

// The Content-Length the answer gives, or -1 when it gives none (or one that is not a number).
long long announced_length(HINTERNET request) {
  wchar_t text[32] = {};
  DWORD size = sizeof text - sizeof text[0];
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                           text, &size, WINHTTP_NO_HEADER_INDEX)) {
    return -1;
  }
  long long value = 0;
  int digits = 0;
  for (const wchar_t* c = text; *c != L'\0'; ++c, ++digits) {
    if (*c < L'0' || *c > L'9' || digits >= 15) {
      return -1;
    }
    value = value * 10 + (*c - L'0');
  }
  return digits > 0 ? value : -1;
}

// Sends the request; after a 407 of a proxy named in configuration once more with this
// account's own credentials (Negotiate or NTLM, as a browser of the domain would). A head that
// does not come is waited for until the time limit at most.
bool exchange(HINTERNET request, ProxySource proxy, unsigned long long deadline) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD head_limit = remaining(deadline);
    if (head_limit == 0) {
      SetLastError(ERROR_WINHTTP_TIMEOUT);
      return false;
    }
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &head_limit,
                     sizeof head_limit);
    if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0,
                            0, 0) ||
        !WinHttpReceiveResponse(request, nullptr)) {
      return false;
    }
    DWORD schemes = 0;
    DWORD first = 0;
    DWORD target = 0;
    if (attempt > 0 || proxy != ProxySource::kConfigured ||
        status_of(request) != HTTP_STATUS_PROXY_AUTH_REQ ||
        !WinHttpQueryAuthSchemes(request, &schemes, &first, &target)) {
      return true;
    }
    const DWORD scheme = (schemes & WINHTTP_AUTH_SCHEME_NEGOTIATE) ? WINHTTP_AUTH_SCHEME_NEGOTIATE
                         : (schemes & WINHTTP_AUTH_SCHEME_NTLM)    ? WINHTTP_AUTH_SCHEME_NTLM
                                                                   : 0;
    if (scheme == 0 || !WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, scheme, nullptr,
                                              nullptr, nullptr)) {
      return true;
    }
  }
  return true;
}

// `length` is the announced Content-Length, or -1: a body that ends short of it is cut off.
bool read_body(HINTERNET request, HANDLE sink, std::uint64_t cap, long long length,
               unsigned long long deadline) {
  BYTE buffer[1 << 16];
  std::uint64_t total = 0;
  for (;;) {
    const DWORD left = remaining(deadline);
    if (left == 0) {
      return fail(ERROR_WINHTTP_TIMEOUT);
    }
    DWORD receive_limit = left;
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &receive_limit, sizeof receive_limit);
    DWORD got = 0;
    if (!WinHttpReadData(request, buffer, sizeof buffer, &got)) {
      return fail_by(deadline);
    }
    if (got == 0) {
      if (length >= 0 && total != static_cast<std::uint64_t>(length)) {
        say(L"download failed: the connection closed after %llu of %lld bytes", total, length);
        return false;
      }
      say(L"downloaded %llu bytes", total);
      return true;
    }
    total += got;
    if (total > cap) {
      say(L"download failed: size cap (more than %llu MiB)", cap >> 20);
      return false;
    }
    DWORD put = 0;
    if (!WriteFile(sink, buffer, got, &put, nullptr) || put != got) {
      say(L"download failed: cannot write the file (error %lu)", GetLastError());
      return false;
    }
  }
}

bool download_now(const wchar_t* url, HANDLE sink, std::uint64_t cap) {
  DownloadAddress address;
  if (!read_download_address(url, address)) {
    say(L"download failed: not an https:// address");
    return false;
  }
  const unsigned long long deadline = GetTickCount64() + kDownloadTimeLimitMs;
  InternetHandle session(WinHttpOpen(L"Kelvaro-webview2-setup/1.0",
                                     WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, 0));
  if (session.get() == nullptr) {
    return fail(GetLastError());
  }
  const int step = static_cast<int>(kConnectTimeLimitMs);
  WinHttpSetTimeouts(session.get(), step, step, step, step);
  InternetHandle connection(WinHttpConnect(session.get(), address.host, address.port, 0));
  InternetHandle request(connection.get() == nullptr
                             ? nullptr
                             : WinHttpOpenRequest(connection.get(), L"GET", address.path, nullptr,
                                                  WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                  WINHTTP_FLAG_SECURE));
  if (request.get() == nullptr) {
    return fail(GetLastError());
  }
  const ProxySource proxy = apply_proxy(session.get(), request.get(), url);
  if (proxy == ProxySource::kDiscovered) {
    // Nor does WinHTTP answer such a proxy by itself with this account's logon.
    DWORD no_logon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_AUTOLOGON_POLICY, &no_logon, sizeof no_logon);
  }
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
  WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
  DWORD redirections = kMaxRedirections;
  WinHttpSetOption(request.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirections,
                   sizeof redirections);
  if (!exchange(request.get(), proxy, deadline)) {
    return fail_by(deadline);
  }
  const DWORD status = status_of(request.get());
  if (status >= 300 && status < 400) {
    say(L"download failed: too many redirections (the last answered HTTP status %lu)", status);
    return false;
  }
  if (status == HTTP_STATUS_PROXY_AUTH_REQ) {
    say(proxy == ProxySource::kDiscovered
            ? L"download failed: proxy: HTTP status 407 (a proxy found by automatic detection "
              L"wants a login, which it is not given; name the proxy in the settings)"
            : L"download failed: proxy: HTTP status 407 (the proxy wants a login)");
    return false;
  }
  if (status != HTTP_STATUS_OK) {
    say(L"download failed: HTTP status %lu", status);
    return false;
  }
  const long long length = announced_length(request.get());
  if (length > static_cast<long long>(cap)) {
    say(L"download failed: size cap (%lld bytes announced, at most %llu MiB)", length, cap >> 20);
    return false;
  }
  return read_body(request.get(), sink, cap, length, deadline);
}

struct DownloadJob {
  const wchar_t* url;
  HANDLE sink;
  std::uint64_t cap;
  bool done;
};

DWORD WINAPI run_download(void* argument) {
  auto* job = static_cast<DownloadJob*>(argument);
  job->done = download_now(job->url, job->sink, job->cap);
  return 0;
}

}  // namespace

bool download(const wchar_t* url, HANDLE sink, std::uint64_t cap) {
  // WinHTTP keeps its own time limits per step; this one holds for the whole, even where a
  // WinHTTP does not (wine's reads a head without end for ever). A download still running
  // then is left to the end of the process, and so is its job, which it may still write.
  auto* job = static_cast<DownloadJob*>(HeapAlloc(GetProcessHeap(), 0, sizeof(DownloadJob)));
  if (job == nullptr) {
    return download_now(url, sink, cap);
  }
  *job = DownloadJob{url, sink, cap, false};
  HANDLE worker = CreateThread(nullptr, 0, run_download, job, 0, nullptr);
  if (worker == nullptr) {
    HeapFree(GetProcessHeap(), 0, job);
    return download_now(url, sink, cap);
  }
  if (WaitForSingleObject(worker, kDownloadTimeLimitMs + kDownloadGraceMs) != WAIT_OBJECT_0) {
    say(L"download failed: time limit (%lu s)", kDownloadTimeLimitMs / 1000);
    return false;
  }
  CloseHandle(worker);
  const bool done = job->done;
  HeapFree(GetProcessHeap(), 0, job);
  return done;
}

}  // namespace vexo::webview2_setup
