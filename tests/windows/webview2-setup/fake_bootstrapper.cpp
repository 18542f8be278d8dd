// fake-webview2-bootstrapper.exe: stands in for Microsoft's WebView2 bootstrapper in the tests of
// the runtime-setup program and the installers. Signed at test time, it does what the real one
// is seen to do, as its environment asks:
//   VEXO_FAKE_BOOTSTRAPPER_RECORD    a file to which it appends one line: its own path, a tab,
//                                    and its arguments
//   VEXO_FAKE_BOOTSTRAPPER_REGISTER  where it registers the runtime's pv: hklm (the default,
//                                    the 32-bit view as the real one writes it), hkcu, or none
//   VEXO_FAKE_BOOTSTRAPPER_VERSION   the pv it writes (default 120.0.2210.91)
//   VEXO_FAKE_BOOTSTRAPPER_EXIT      its exit code, decimal or 0x… (default 0)
//   VEXO_FAKE_BOOTSTRAPPER_PROBE     a file into which it writes whether its own file could be
//                                    opened for writing and renamed while it runs: two lines,
//                                    "write: refused" or "write: allowed", "rename: …" alike
//   VEXO_FAKE_BOOTSTRAPPER_FOLDERS   a file into which it writes two lines: its current folder
//                                    and the folder it was started from
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace {

constexpr const wchar_t* kClientKey =
    L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

bool read_variable(const wchar_t* name, wchar_t (&value)[1024]) {
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024;
}

void record(int argc, wchar_t** argv) {
  wchar_t file[1024];
  if (!read_variable(L"VEXO_FAKE_BOOTSTRAPPER_RECORD", file)) {
    return;
  }
  wchar_t line[4096];
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  int used = swprintf(line, 4096, L"%ls\t", self);
  for (int i = 1; i < argc && used > 0 && used < 4000; ++i) {
    used += swprintf(line + used, 4096 - used, i > 1 ? L" %ls" : L"%ls", argv[i]);
  }
  char bytes[8192];
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, line, -1, bytes, sizeof bytes - 1, nullptr, nullptr);
  HANDLE out = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE || length <= 0) {
    return;
  }
  bytes[length - 1] = '\n';
  DWORD written = 0;
  WriteFile(out, bytes, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(out);
}

// Whether anyone could change or replace the program while it runs: the one who ran it holds
// it against both.
void probe_own_file() {
  wchar_t file[1024];
  if (!read_variable(L"VEXO_FAKE_BOOTSTRAPPER_PROBE", file)) {
    return;
  }
  wchar_t self[MAX_PATH] = {};
  wchar_t moved[MAX_PATH + 8] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  swprintf(moved, MAX_PATH + 8, L"%ls.moved", self);
  HANDLE writer = CreateFileW(self, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool wrote = writer != INVALID_HANDLE_VALUE;
  if (wrote) {
    CloseHandle(writer);
  }
  const bool renamed = MoveFileW(self, moved) != 0;
  if (renamed) {
    MoveFileW(moved, self);
  }
  char text[64];
  const int length = std::snprintf(text, sizeof text, "write: %s\nrename: %s\n",
                                   wrote ? "allowed" : "refused", renamed ? "allowed" : "refused");
  HANDLE out =
      CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(out, text, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(out);
  }
}

// Where it was started: the one who ran it chooses the current folder.
void record_folders() {
  wchar_t file[1024];
  if (!read_variable(L"VEXO_FAKE_BOOTSTRAPPER_FOLDERS", file)) {
    return;
  }
  wchar_t current[MAX_PATH] = {};
  wchar_t self[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  wchar_t* name = wcsrchr(self, L'\\');
  if (name != nullptr) {
    *name = L'\0';
  }
  wchar_t text[2 * MAX_PATH + 4];
  swprintf(text, 2 * MAX_PATH + 4, L"%ls\n%ls\n", current, self);
  char bytes[4 * MAX_PATH + 8];
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
  HANDLE out =
      CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out != INVALID_HANDLE_VALUE && length > 1) {
    DWORD written = 0;
    WriteFile(out, bytes, static_cast<DWORD>(length - 1), &written, nullptr);
  }
  if (out != INVALID_HANDLE_VALUE) {
    CloseHandle(out);
  }
}

bool register_runtime() {
  wchar_t where[1024] = L"hklm";
  read_variable(L"VEXO_FAKE_BOOTSTRAPPER_REGISTER", where);
  if (wcscmp(where, L"none") == 0) {
    return true;
  }
  wchar_t version[1024] = L"120.0.2210.91";
  read_variable(L"VEXO_FAKE_BOOTSTRAPPER_VERSION", version);
  const bool machine = wcscmp(where, L"hkcu") != 0;
  wchar_t subkey[256];
  swprintf(subkey, 256, L"%ls\\%ls", machine ? L"SOFTWARE\\WOW6432Node" : L"Software", kClientKey);
  HKEY key = nullptr;
  if (RegCreateKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, subkey, 0, nullptr, 0,
                      KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const auto size = static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t));
  const bool set = RegSetValueExW(key, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                                  size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  record(argc, argv);
  probe_own_file();
  record_folders();
  if (!register_runtime()) {
    return 1;
  }
  wchar_t code[1024] = L"0";
  read_variable(L"VEXO_FAKE_BOOTSTRAPPER_EXIT", code);
  return static_cast<int>(wcstoul(code, nullptr, 0));
}
