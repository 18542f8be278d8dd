// trust-root.exe CERT.pem…: adds each certificate to the machine's Root store of the wine prefix
// it runs in, as an administrator deploys a root: the test roots of the runtime-setup program's
// signatures and of the loopback server.
#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <vector>

namespace {

bool add_root(HCERTSTORE store, const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  std::vector<char> pem(64 * 1024);
  DWORD got = 0;
  const bool read = ReadFile(file, pem.data(), static_cast<DWORD>(pem.size()), &got, nullptr);
  CloseHandle(file);
  std::vector<BYTE> der(pem.size());
  auto size = static_cast<DWORD>(der.size());
  return read && got < pem.size() &&
         CryptStringToBinaryA(pem.data(), got, CRYPT_STRING_BASE64HEADER, der.data(), &size,
                              nullptr, nullptr) &&
         CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HCERTSTORE store =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (store == nullptr) {
    std::fprintf(stderr, "trust-root: cannot open the machine's Root store\n");
    return 1;
  }
  int status = argc > 1 ? 0 : 2;
  for (int i = 1; i < argc; ++i) {
    if (!add_root(store, argv[i])) {
      std::fprintf(stderr, "trust-root: cannot add %ls (error %lu)\n", argv[i], GetLastError());
      status = 1;
    }
  }
  CertCloseStore(store, 0);
  return status;
}
