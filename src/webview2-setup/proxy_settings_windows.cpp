/*
 * Chooses a proxy for one request and reports where it came from, which decides about the logon.
 * LocalSystem goes straight to the machine configuration. Other accounts try a script address,
 * detection and a named proxy in turn; the first that gives an answer is set on the request, and
 * the machine configuration is the last resort.
 */
#include "proxy_settings_windows.hpp"

namespace vexo::webview2_setup {
namespace {

void release(wchar_t* text) {
  if (text != nullptr) {
    GlobalFree(text);
  }
}

// False also when the token cannot be read; the caller then asks for the user's settings.
bool runs_as_local_system() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return false;
  }
  // The SID that TOKEN_USER points to is written behind it in the same buffer, hence more room
  // than the structure needs.
  alignas(TOKEN_USER) BYTE buffer[256];
  DWORD size = 0;
  const bool read = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) != 0;
  CloseHandle(token);
  return read && IsWellKnownSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, WinLocalSystemSid);
}

// The session was opened with WinHTTP's machine configuration: a proxy only if one is named.
ProxySource machine_proxy() {
  // Only reports: nothing is set on the request, because the session already carries this
  // configuration.
  WINHTTP_PROXY_INFO info{};
  if (!WinHttpGetDefaultProxyConfiguration(&info)) {
    return ProxySource::kNone;
  }
  const bool named =
      info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && info.lpszProxy != nullptr;
  release(info.lpszProxy);
  release(info.lpszProxyBypass);
  return named ? ProxySource::kConfigured : ProxySource::kNone;
}

// One way of finding the proxy (a script at an address, or detection); false when it finds
// nothing. `direct` tells whether what it found is to go without a proxy.
bool apply_found_proxy(HINTERNET session, HINTERNET request, const wchar_t* url,
                       const wchar_t* script, bool& direct) {
  WINHTTP_AUTOPROXY_OPTIONS automatic{};
  if (script != nullptr) {
    automatic.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
    automatic.lpszAutoConfigUrl = script;
  } else {
    automatic.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    automatic.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  // Microsoft's WINHTTP_AUTOPROXY_OPTIONS: with TRUE the account's domain credentials go to
  // whoever serves the script.
  automatic.fAutoLogonIfChallenged = FALSE;
  WINHTTP_PROXY_INFO info{};
  if (!WinHttpGetProxyForUrl(session, url, &automatic, &info)) {
    return false;
  }
  // The option is set even for a direct answer, and before the strings it points to are released.
  WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info);
  direct = info.dwAccessType == WINHTTP_ACCESS_TYPE_NO_PROXY || info.lpszProxy == nullptr;
  release(info.lpszProxy);
  release(info.lpszProxyBypass);
  return true;
}

}  // namespace

ProxySource apply_proxy(HINTERNET session, HINTERNET request, const wchar_t* url) {
  if (runs_as_local_system()) {
    return machine_proxy();
  }
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&user)) {
    return machine_proxy();
  }
  ProxySource source = ProxySource::kNone;
  // Kept apart from `source`, because a script may answer "go direct": that is kNone, yet it
  // settles the matter. Judged by `source` alone, the search would go on to detection and the
  // named proxy.
  bool applied = false;
  bool direct = false;
  if (user.lpszAutoConfigUrl != nullptr &&
      apply_found_proxy(session, request, url, user.lpszAutoConfigUrl, direct)) {
    applied = true;
    source = direct ? ProxySource::kNone : ProxySource::kConfigured;
  }
  // Reached with a script address too, when that script gave no answer.
  if (!applied && user.fAutoDetect && apply_found_proxy(session, request, url, nullptr, direct)) {
    applied = true;
    source = direct ? ProxySource::kNone : ProxySource::kDiscovered;
  }
  if (!applied && user.lpszProxy != nullptr) {
    WINHTTP_PROXY_INFO info{};
    info.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    // Borrowed from `user`, which is released once below; releasing `info` as well would free the
    // strings twice.
    info.lpszProxy = user.lpszProxy;
    info.lpszProxyBypass = user.lpszProxyBypass;
    WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info);
    applied = true;
    source = ProxySource::kConfigured;
  }
  release(user.lpszAutoConfigUrl);
  release(user.lpszProxy);
  release(user.lpszProxyBypass);
  return applied ? source : machine_proxy();
}

}  // namespace vexo::webview2_setup
