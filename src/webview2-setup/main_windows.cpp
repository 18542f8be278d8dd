// webview2-setup: brings the WebView2 runtime that Kelvaro needs, for its installers. When the
// runtime is missing it takes Microsoft's bootstrapper (downloaded, or carried by the installer)
// or the offline installer, proves that the file is Microsoft's, runs it silently and waits
// until the runtime is registered. One line per step on standard output; one exit code per
// outcome (exit_code.hpp).
#include <windows.h>

#include "download_windows.hpp"
#include "exit_code_windows.hpp"
#include "held_file_windows.hpp"
#include "installer_identity_windows.hpp"
#include "installer_run_windows.hpp"
#include "limits_windows.hpp"
#include "options_windows.hpp"
#include "report_windows.hpp"
#include "runtime_registration_windows.hpp"
#include "signature_check_windows.hpp"

namespace vexo::webview2_setup {
namespace {

ExitCode verify_only(const wchar_t* path) {
  HANDLE file = open_given_file(path, L"the file to check");
  if (file == INVALID_HANDLE_VALUE) {
    return ExitCode::kCarriedFileUnusable;
  }
  // Both checks run, so that IT sees the description of a file whatever its signature.
  const bool signed_by_microsoft = is_microsofts(file, path);
  const bool accepted = is_an_installer_of_microsofts(file, path) && signed_by_microsoft;
  CloseHandle(file);
  return accepted ? ExitCode::kReady : ExitCode::kNotMicrosoft;
}

ExitCode bring_runtime(const Options& options) {
  HeldFile installer;
  const bool download_it = options.mode == Options::Mode::kDownload;
  const ExitCode no_file = download_it ? ExitCode::kDownloadFailed : ExitCode::kCarriedFileUnusable;
  const std::uint64_t cap = options.offline ? kOfflineInstallerSizeCap : kBootstrapperSizeCap;
  if (!installer.create(options.offline ? L"MicrosoftEdgeWebView2RuntimeInstallerX64.exe"
                                        : L"MicrosoftEdgeWebview2Setup.exe")) {
    return no_file;
  }
  if (download_it) {
    say(L"downloading %ls", options.source);
  } else {
    say(L"using the carried file %ls", options.source);
  }
  const bool got = download_it ? download(options.source, installer.writer(), cap)
                               : copy_file_into(options.source, installer.writer(), cap);
  if (!got || !installer.hold()) {
    return no_file;
  }
  if (!is_microsofts(installer.held(), installer.path()) ||
      !is_an_installer_of_microsofts(installer.held(), installer.path())) {
    return ExitCode::kNotMicrosoft;
  }
  return run_installer(installer.path(), installer.folder(), options.machine_only);
}

ExitCode run(int argc, wchar_t** argv) {
  Options options;
  if (!read_options(argc, argv, options)) {
    return ExitCode::kUsage;
  }
  if (options.mode == Options::Mode::kVerify) {
    return verify_only(options.source);
  }
  const Registration found = find_runtime(options.machine_only);
  if (found.present) {
    say(L"WebView2 runtime %ls is installed (%ls)", found.version, found.where);
    return ExitCode::kReady;
  }
  say(options.machine_only ? L"no WebView2 runtime is installed for the machine (HKLM)"
                           : L"no WebView2 runtime is installed (HKLM, HKCU)");
  if (options.mode == Options::Mode::kCheck) {
    return ExitCode::kNotRegistered;
  }
  return bring_runtime(options);
}

// The DLLs that are not KnownDLLs, loaded from System32 at once (the calls into them are
// delay-loaded, see CMakeLists.txt): a later load by name, ours or a system DLL's own, then
// finds the module already loaded instead of searching for it.
bool load_system_dlls() {
  static constexpr const wchar_t* kNames[] = {L"winhttp.dll", L"wintrust.dll", L"crypt32.dll",
                                              L"version.dll", L"bcrypt.dll"};
  for (const wchar_t* name : kNames) {
    if (LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32) == nullptr) {
      say(L"cannot load %ls from System32 (error %lu)", name, GetLastError());
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace vexo::webview2_setup

int wmain(int argc, wchar_t** argv) {
  // Before anything can load a DLL: only from System32, never from the program's own folder
  // (the MSI runs it as SYSTEM from wherever Windows Installer put it) nor the current one.
  if (!SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    vexo::webview2_setup::say(L"cannot limit the DLL search to System32 (error %lu)",
                              GetLastError());
    return static_cast<int>(vexo::webview2_setup::ExitCode::kInstallerFailed);
  }
  if (!vexo::webview2_setup::load_system_dlls()) {
    return static_cast<int>(vexo::webview2_setup::ExitCode::kInstallerFailed);
  }
  // A file or drive that cannot be read is a line and an exit code, never a dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  return static_cast<int>(vexo::webview2_setup::run(argc, argv));
}
