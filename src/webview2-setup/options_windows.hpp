// The command line, read whole before anything is done: a faulty one is refused on every
// machine, not only on those that lack the runtime.
//   webview2-setup --download URL [--offline] [--machine]
//   webview2-setup --file PATH [--offline] [--machine]
//   webview2-setup --check [--machine]
//   webview2-setup --verify PATH
#pragma once

namespace vexo::webview2_setup {

struct Options {
  enum class Mode { kDownload, kFile, kCheck, kVerify };
  Mode mode = Mode::kCheck;
  const wchar_t* source = nullptr;  // the address or the path
  bool offline = false;             // the standalone offline installer: the larger size cap
  bool machine_only = false;        // detection reads HKLM only
};

// The options, or false after one line that says what is wrong.
bool read_options(int argc, wchar_t** argv, Options& out);

}  // namespace vexo::webview2_setup
