#include "proxy_settings_windows.hpp"

namespace vexo::webview2_setup {
namespace {

void release(wchar_t* text) {
  if (text != nullptr) {
    GlobalFree(text);
  }
}

}  // namespace

void apply_user_proxy(HINTERNET session, HINTERNET request, const wchar_t* url) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&user)) {
    return;
  }
  bool found = false;
  if (user.fAutoDetect || user.lpszAutoConfigUrl != nullptr) {
    WINHTTP_AUTOPROXY_OPTIONS automatic{};
    if (user.lpszAutoConfigUrl != nullptr) {
      automatic.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
      automatic.lpszAutoConfigUrl = user.lpszAutoConfigUrl;
    }
    if (user.fAutoDetect) {
      automatic.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
      automatic.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    automatic.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (WinHttpGetProxyForUrl(session, url, &automatic, &info)) {
      found = true;
      WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info);
      release(info.lpszProxy);
      release(info.lpszProxyBypass);
    }
  }
  if (!found && user.lpszProxy != nullptr) {
    WINHTTP_PROXY_INFO info{};
    info.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    info.lpszProxy = user.lpszProxy;
    info.lpszProxyBypass = user.lpszProxyBypass;
    WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info);
  }
  release(user.lpszAutoConfigUrl);
  release(user.lpszProxy);
  release(user.lpszProxyBypass);
}

}  // namespace vexo::webview2_setup
