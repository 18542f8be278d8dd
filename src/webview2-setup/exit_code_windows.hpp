// The setup program's outcomes, one exit code each; the installers and the deployment
// documentation rely on these numbers.
#pragma once

namespace vexo::webview2_setup {

enum class ExitCode : int {
  kReady = 0,            // the runtime is present, or was installed and is registered
  kUsage = 2,            // wrong command line (an address it cannot parse included)
  kDownloadFailed = 3,   // the cause is in the line before
  kNotMicrosoft = 4,     // unsigned, changed after signing, another root, another signer
  kInstallerFailed = 5,  // the installer could not start, exited non-zero or did not finish
  kNotRegistered = 6,    // the installer exited 0 but no runtime is registered (--check: absent)
  kCarriedFileUnusable = 7,  // the carried file is missing, unreadable or over the size cap
};

// A step that did not end the run says so with this instead of an exit code.
struct StepResult {
  bool done = false;
  ExitCode code = ExitCode::kReady;

  static StepResult go_on() { return {}; }
  static StepResult stop(ExitCode exit_code) { return {true, exit_code}; }
};

}  // namespace vexo::webview2_setup
