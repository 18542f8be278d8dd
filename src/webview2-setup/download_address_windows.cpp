#include "download_address_windows.hpp"

#include <windows.h>
#include <winhttp.h>

#include <cwchar>

namespace vexo::webview2_setup {

bool read_download_address(const wchar_t* url, DownloadAddress& out) {
  const size_t length = wcslen(url);
  if (length == 0 || length >= 2048) {
    return false;
  }
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = out.host;
  parts.dwHostNameLength = sizeof out.host / sizeof out.host[0];
  wchar_t path[2048] = {};
  wchar_t extra[2048] = {};
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof path / sizeof path[0];
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = sizeof extra / sizeof extra[0];
  wchar_t user[8] = {};
  parts.lpszUserName = user;
  parts.dwUserNameLength = sizeof user / sizeof user[0];
  if (!WinHttpCrackUrl(url, static_cast<DWORD>(length), 0, &parts)) {
    return false;
  }
  // Credentials in the address would be sent to whoever answers; none is needed.
  if (parts.nScheme != INTERNET_SCHEME_HTTPS || out.host[0] == L'\0' || user[0] != L'\0') {
    return false;
  }
  for (const wchar_t* c = url; *c != L'\0'; ++c) {
    if (*c <= L' ' || *c == 0x7f) {
      return false;  // no blanks or control characters: an address, not a command line
    }
  }
  if (wcslen(path) + wcslen(extra) + 2 > sizeof out.path / sizeof out.path[0]) {
    return false;
  }
  swprintf(out.path, sizeof out.path / sizeof out.path[0], L"%ls%ls", path[0] ? path : L"/", extra);
  // The fragment belongs to the page, not the request: WinHTTP would send it escaped.
  wchar_t* fragment = wcschr(out.path, L'#');
  if (fragment != nullptr) {
    *fragment = L'\0';
  }
  out.port = parts.nPort;
  return true;
}

}  // namespace vexo::webview2_setup
