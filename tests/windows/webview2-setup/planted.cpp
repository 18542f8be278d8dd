// planted.dll: what an attacker would put beside the runtime-setup program under the name of a
// DLL it loads. It exports nothing; when a process loads it, it appends a line to the file
// VEXO_PLANTED_RECORD names: that process's path, a tab, and the name it was loaded under.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, void*) {
  if (reason != DLL_PROCESS_ATTACH) {
    return TRUE;
  }
  wchar_t file[1024];
  const DWORD length = GetEnvironmentVariableW(L"VEXO_PLANTED_RECORD", file, 1024);
  if (length == 0 || length >= 1024) {
    return TRUE;
  }
  char line[2 * MAX_PATH + 2] = {};
  DWORD size = GetModuleFileNameA(nullptr, line, MAX_PATH);
  line[size++] = '\t';
  size += GetModuleFileNameA(self, line + size, MAX_PATH);
  line[size] = '\n';
  HANDLE out = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(out, line, size + 1, &written, nullptr);
    CloseHandle(out);
  }
  return TRUE;
}
