// The download address taken apart as WinHTTP wants it. Only https: the file is checked anyway,
// but a proxy or a captive portal then cannot hand over something else under the same name.
#pragma once

namespace vexo::webview2_setup {

struct DownloadAddress {
  wchar_t host[256] = {};
  wchar_t path[2048] = {};  // path and query
  unsigned short port = 443;
};

bool read_download_address(const wchar_t* url, DownloadAddress& out);

}  // namespace vexo::webview2_setup
