/*
 * Reads the registered version from the machine key and, if allowed, from the user key; the first
 * usable one wins.
 */
#include "runtime_registration_windows.hpp"

#include <windows.h>

#include <cwchar>

namespace vexo::webview2_setup {
namespace {

constexpr const wchar_t* kMachineKey =
    L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\"
    L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* kUserKey =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// `version` is written only on success, so a failed machine lookup leaves it untouched for the
// user lookup.
bool read_version(HKEY root, const wchar_t* subkey, wchar_t (&version)[64]) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return false;
  }
  wchar_t value[64] = {};
  DWORD type = 0;
  // 128 bytes less 2 gives 126, so a longer value fails with ERROR_MORE_DATA and the index below
  // is at most 63.
  DWORD size = sizeof value - sizeof value[0];  // room for a terminator the value may lack
  const LONG status =
      RegQueryValueExW(key, L"pv", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  // A version is short; anything longer is not one.
  if (status != ERROR_SUCCESS || type != REG_SZ) {
    return false;
  }
  // `size` is in bytes: "1.2" stored without a terminator is 6 bytes, so the zero goes to index 3.
  value[size / sizeof value[0]] = L'\0';
  if (value[0] == L'\0' || wcscmp(value, L"0.0.0.0") == 0) {
    return false;
  }
  wcscpy(version, value);
  return true;
}

}  // namespace

Registration find_runtime(bool machine_only) {
  Registration found;
  if (read_version(HKEY_LOCAL_MACHINE, kMachineKey, found.version)) {
    found.present = true;
    found.where = L"HKLM";
  } else if (!machine_only && read_version(HKEY_CURRENT_USER, kUserKey, found.version)) {
    found.present = true;
    found.where = L"HKCU";
  }
  return found;
}

}  // namespace vexo::webview2_setup
