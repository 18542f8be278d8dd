/*
 * Decides whether a file carries Microsoft's signature. WinVerifyTrust runs first and leaves its
 * findings in a state handle; the signer's chain and then its names are read from that same state,
 * so they describe the signature just verified. The first check that fails prints its reason and
 * ends the matter. The state is closed on each path, after the last use of anything read from it.
 */
#include "signature_check_windows.hpp"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cwchar>

#include "report_windows.hpp"

namespace vexo::webview2_setup {
namespace {

constexpr const wchar_t* kMicrosoft = L"Microsoft Corporation";

// Only words the refusal; the file is already turned down. The first three codes all mean that no
// usable signature was found, and the code is printed for the cases the text does not tell apart.
void say_refused(LONG status) {
  const auto code = static_cast<unsigned long>(status);
  switch (code) {
    case static_cast<unsigned long>(TRUST_E_NOSIGNATURE):
    case static_cast<unsigned long>(TRUST_E_SUBJECT_FORM_UNKNOWN):
    case static_cast<unsigned long>(TRUST_E_PROVIDER_UNKNOWN):
      say(L"not Microsoft's: the file is not signed (0x%08lx)", code);
      break;
    case static_cast<unsigned long>(TRUST_E_BAD_DIGEST):
      say(L"not Microsoft's: the file was changed after signing (0x%08lx)", code);
      break;
    default:
      say(L"not Microsoft's: the signature is not accepted (0x%08lx)", code);
      break;
  }
}

#ifdef VEXO_WEBVIEW2_TEST_ROOT_SHA256
// The test build: the chain must end in the root whose SHA-256 was pinned when it was built.
bool chain_has_trusted_root(const CERT_CHAIN_CONTEXT* chain) {
  static constexpr BYTE kPinned[32] = {VEXO_WEBVIEW2_TEST_ROOT_SHA256};
  if (chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) {
    return false;
  }
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  // Elements run from the signer's certificate at index 0 to the root end, so a chain of three has
  // its last at index 2. The count was tested above, because 0 - 1 would wrap.
  const CERT_CONTEXT* root = simple->rgpElement[simple->cElement - 1]->pCertContext;
  BYTE hash[32] = {};
  DWORD size = sizeof hash;
  return CryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr, root->pbCertEncoded,
                               root->cbCertEncoded, hash, &size) &&
         size == sizeof hash && memcmp(hash, kPinned, sizeof hash) == 0;
}
constexpr const wchar_t* kRootName = L"the pinned test root";
#else
bool chain_has_trusted_root(const CERT_CHAIN_CONTEXT* chain) {
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  // Asks for Microsoft's application root instead of the product root that the policy checks by
  // default.
  policy.dwFlags = MICROSOFT_ROOT_CERT_CHAIN_POLICY_CHECK_APPLICATION_ROOT_FLAG;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  // The return value only says that the policy could be evaluated; the verdict is in
  // status.dwError, so both are needed.
  return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_MICROSOFT_ROOT, chain, &policy,
                                          &status) &&
         status.dwError == 0;
}
constexpr const wchar_t* kRootName = L"Microsoft's root";
#endif

bool names_microsoft(const CERT_CONTEXT* certificate) {
  // An attribute the certificate lacks gives an empty string, which cannot match.
  wchar_t common_name[128] = {};
  wchar_t organisation[128] = {};
  CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(szOID_COMMON_NAME),
                     common_name, 128);
  CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0,
                     const_cast<char*>(szOID_ORGANIZATION_NAME), organisation, 128);
  // Whole names, case included: "Microsoft Corporation" with anything added is refused.
  if (wcscmp(common_name, kMicrosoft) == 0 && wcscmp(organisation, kMicrosoft) == 0) {
    return true;
  }
  say(L"not Microsoft's: the signer is CN=%ls, O=%ls", common_name, organisation);
  return false;
}

// Checks 2 and 3 on the signer that WinVerifyTrust found.
bool signer_is_microsoft(HANDLE state) {
  // These pointers belong to the verification state and must not be freed here or used after it is
  // closed.
  CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
  CRYPT_PROVIDER_SGNR* signer =
      provider == nullptr ? nullptr : WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  CRYPT_PROVIDER_CERT* leaf = signer == nullptr ? nullptr : WTHelperGetProvCertFromChain(signer, 0);
  // A leaf is only looked up from a signer, so a leaf that is not null also proves `signer` can be
  // dereferenced.
  if (leaf == nullptr || leaf->pCert == nullptr || signer->pChainContext == nullptr) {
    say(L"not Microsoft's: the signer's certificate chain cannot be read");
    return false;
  }
  if (!chain_has_trusted_root(signer->pChainContext)) {
    say(L"not Microsoft's: the signer's chain does not end in %ls", kRootName);
    return false;
  }
  return names_microsoft(leaf->pCert);
}

}  // namespace

bool is_microsofts(HANDLE file, const wchar_t* path) {
  WINTRUST_FILE_INFO file_info{};
  file_info.cbStruct = sizeof file_info;
  file_info.pcwszFilePath = path;
  file_info.hFile = file;
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file_info;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  // Certificates or lists named by URL come from the local cache only, so the check does not wait
  // on a network.
  data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  // With this value in place of a window, WinVerifyTrust takes it that no user is there to ask.
  const HWND no_window = static_cast<HWND>(INVALID_HANDLE_VALUE);
  const LONG status = WinVerifyTrust(no_window, &action, &data);
  // Zero is success here, unlike the BOOL calls above.
  bool accepted = status == 0;
  if (!accepted) {
    say_refused(status);
  } else {
    accepted = signer_is_microsoft(data.hWVTStateData);
  }
  // The verify call allocated the state, and a refused file has one too, so the close runs
  // whatever the outcome. Moving it above signer_is_microsoft would leave that function reading
  // freed data.
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(no_window, &action, &data);
  if (accepted) {
    say(L"signature checked: %ls", kMicrosoft);
  }
  return accepted;
}

}  // namespace vexo::webview2_setup
