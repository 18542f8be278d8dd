// The proxy for an address, and whether it may be given this account's logon.
//   - As LocalSystem (the MSI's runtime step) no user's settings count: WinHTTP's machine
//     configuration (as `netsh winhttp set proxy` sets it) is in force, as the session opens it.
//   - Otherwise the user's own settings: a configuration script given by address, else
//     automatic detection (WPAD) where they ask for it, else a named proxy, else the machine's.
// A proxy named in configuration (a named proxy, or one a script given by address names) is
// the firm's; one found by WPAD may be any host of the network that answers the lookup, so it
// never gets the account's logon (LocalSystem's is the machine account's).
#pragma once

#include <windows.h>
#include <winhttp.h>

namespace vexo::webview2_setup {

enum class ProxySource {
  kNone,        // direct
  kConfigured,  // named in configuration: a 407 from it is answered with this account's logon
  kDiscovered,  // found by automatic detection: a 407 from it is not answered
};

ProxySource apply_proxy(HINTERNET session, HINTERNET request, const wchar_t* url);

}  // namespace vexo::webview2_setup
