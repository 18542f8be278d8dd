// Whether a file is Microsoft's, by three checks that must all hold:
//   1. WinVerifyTrust (Authenticode) accepts its signature: signed, and unchanged since;
//   2. the signer's chain ends in Microsoft's application root (the chain policy
//      CERT_CHAIN_POLICY_MICROSOFT_ROOT); a test build pins its own root here instead, by the
//      SHA-256 of the certificate, and has no Microsoft-root path;
//   3. the signer's certificate names "Microsoft Corporation" as both CN and O.
// The chain need not be valid today: Microsoft's files are timestamped, and outlive their
// certificates. Revocation is not asked online (sites without internet install offline).
#pragma once

#include <windows.h>

namespace vexo::webview2_setup {

// `file` is the held handle of `path`: the check reads what will run. False after a line that
// says which check refused it.
bool is_microsofts(HANDLE file, const wchar_t* path);

}  // namespace vexo::webview2_setup
