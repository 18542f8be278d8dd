// The MSI's runtime step: a deferred custom action (running as the system) whose
// CustomActionData is the command line of the installed runtime-setup program. It runs the
// program, hands each line it prints to the installation's log (MsiProcessMessage, as an
// information message), and fails the action when the program fails; on an upgrade the package
// marks the action to go on regardless.
#include <windows.h>
// msi.h needs windows.h first.
#include <msi.h>
#include <msiquery.h>

#include <cwchar>

#include "log_lines_windows.hpp"

namespace vexo::msi_runtime_step {
namespace {

void log_text(MSIHANDLE install, const wchar_t* text) {
  const MSIHANDLE record = MsiCreateRecord(1);
  if (record == 0)
    return;
  // The text goes as a field, not as the template, so that brackets in it are not formatted.
  MsiRecordSetStringW(record, 0, L"[1]");
  MsiRecordSetStringW(record, 1, text);
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  MsiCloseHandle(record);
}

void log_utf8(MSIHANDLE install, const char* line) {
  wchar_t text[4100];
  from_utf8(line, text, sizeof text / sizeof text[0]);
  log_text(install, text);
}

void log_error(MSIHANDLE install, const wchar_t* what, DWORD error) {
  wchar_t text[256];
  swprintf(text, sizeof text / sizeof text[0], L"msi-runtime-step: %ls (error %lu)", what,
           static_cast<unsigned long>(error));
  log_text(install, text);
}

// Reads what is in the pipe now, without waiting for more.
void drain(HANDLE pipe, LogLines& lines, MSIHANDLE install) {
  char buffer[4096];
  DWORD available = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    DWORD read = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) || read == 0)
      return;
    lines.add(buffer, read, [install](const char* line) { log_utf8(install, line); });
  }
}

UINT run(MSIHANDLE install) {
  // The command line: the installed program's path, quoted, and its arguments.
  wchar_t command[2048] = L"";
  DWORD length = sizeof command / sizeof command[0];
  if (MsiGetPropertyW(install, L"CustomActionData", command, &length) != ERROR_SUCCESS ||
      length == 0) {
    log_text(install, L"msi-runtime-step: no command line (CustomActionData is empty or too long)");
    return ERROR_INSTALL_FAILURE;
  }
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) {
    log_error(install, L"no pipe for the runtime-setup program's output", GetLastError());
    return ERROR_INSTALL_FAILURE;
  }
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &process);
  const DWORD start_error = GetLastError();
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    log_error(install, L"the runtime-setup program could not be started", start_error);
    log_text(install, command);
    return ERROR_INSTALL_FAILURE;
  }
  CloseHandle(process.hThread);
  // The program's own time limits bound the wait. Its output is read while it runs; what a
  // program it started may still hold open is not waited for once it has ended.
  LogLines lines;
  for (;;) {
    drain(read_end, lines, install);
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
      break;
  }
  drain(read_end, lines, install);
  lines.finish([install](const char* line) { log_utf8(install, line); });
  CloseHandle(read_end);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  wchar_t ended[128];
  swprintf(ended, sizeof ended / sizeof ended[0],
           L"msi-runtime-step: the runtime-setup program ended with exit code %lu",
           static_cast<unsigned long>(code));
  log_text(install, ended);
  return code == 0 ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
}

}  // namespace
}  // namespace vexo::msi_runtime_step

extern "C" __declspec(dllexport) UINT __stdcall RunWebView2Setup(MSIHANDLE install) {
  return vexo::msi_runtime_step::run(install);
}
