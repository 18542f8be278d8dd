#include "installer_run_windows.hpp"

#include <windows.h>

#include <cwchar>

#include "limits_windows.hpp"
#include "report_windows.hpp"
#include "runtime_registration_windows.hpp"

namespace vexo::webview2_setup {

namespace {

// Errors that pass: a virus scanner still reading the new file (sharing violation, access
// denied), or a start that the system could not finish this once (error 1359).
bool may_pass(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED || error == ERROR_INTERNAL_ERROR;
}

}  // namespace

ExitCode run_installer(const wchar_t* path, const wchar_t* folder, bool machine_only) {
  constexpr const wchar_t* kArguments = L"/silent /install";
  wchar_t command_line[MAX_PATH + 32];
  swprintf(command_line, MAX_PATH + 32, L"\"%ls\" %ls", path, kArguments);
  say(L"running the installer: %ls", kArguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Started in its own private folder: whatever it loads from its current folder is ours.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(path, command_line, nullptr, nullptr, FALSE, 0, nullptr, folder, &startup,
                       &process)) {
      break;
    }
    const DWORD error = GetLastError();
    if (!may_pass(error) || attempt >= kStartAttempts) {
      say(L"the installer cannot be started (error %lu)", error);
      return ExitCode::kInstallerFailed;
    }
    say(L"the installer cannot be started (error %lu); trying again in %lu ms", error,
        kStartRetryMs * attempt);
    Sleep(kStartRetryMs * attempt);
  }
  CloseHandle(process.hThread);
  const DWORD waited = WaitForSingleObject(process.hProcess, kInstallerTimeLimitMs);
  DWORD code = 0;
  const bool ended = waited == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  if (!ended) {
    // Not ended by force: an installer stopped halfway leaves worse than one left to finish.
    say(L"the installer did not finish within %lu minutes", kInstallerTimeLimitMs / 60000);
    return ExitCode::kInstallerFailed;
  }
  say(L"the installer exited with 0x%08lx", code);
  if (code != 0) {
    return ExitCode::kInstallerFailed;
  }
  const unsigned long long deadline = GetTickCount64() + kRegistrationWaitMs;
  for (;;) {
    const Registration found = find_runtime(machine_only);
    if (found.present) {
      say(L"WebView2 runtime %ls is registered (%ls)", found.version, found.where);
      return ExitCode::kReady;
    }
    if (GetTickCount64() >= deadline) {
      say(L"no WebView2 runtime is registered %lu s after the installer ended",
          kRegistrationWaitMs / 1000);
      return ExitCode::kNotRegistered;
    }
    Sleep(kRegistrationPollMs);
  }
}

}  // namespace vexo::webview2_setup
