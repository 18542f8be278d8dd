/*
 * Reads the arguments in one pass into an Options, then tests the combinations that can only be
 * judged once the whole line is known. Every refusal prints its reason and the usage line and
 * gives false, and `out` may by then be partly filled. The source is kept as a pointer into argv,
 * so argv must outlive the Options.
 */
#include "options_windows.hpp"

#include <cwchar>

#include "download_address_windows.hpp"
#include "report_windows.hpp"

namespace vexo::webview2_setup {
namespace {

constexpr const wchar_t* kUsage =
    L"usage: webview2-setup (--download URL | --file PATH) [--offline] [--machine] | --check "
    L"[--machine] | --verify PATH";

bool refuse(const wchar_t* what, const wchar_t* argument) {
  say(L"%ls: %ls", what, argument);
  say(L"%ls", kUsage);
  return false;
}

}  // namespace

bool read_options(int argc, wchar_t** argv, Options& out) {
  bool have_mode = false;
  for (int i = 1; i < argc; ++i) {
    const wchar_t* option = argv[i];
    Options::Mode mode = Options::Mode::kCheck;
    bool takes_value = true;
    if (wcscmp(option, L"--download") == 0) {
      mode = Options::Mode::kDownload;
    } else if (wcscmp(option, L"--file") == 0) {
      mode = Options::Mode::kFile;
    } else if (wcscmp(option, L"--verify") == 0) {
      mode = Options::Mode::kVerify;
    } else if (wcscmp(option, L"--check") == 0) {
      takes_value = false;
    } else if (wcscmp(option, L"--offline") == 0 && !out.offline) {
      // A repeat fails the test above and ends as a refused option, so `out` must arrive with both
      // flags false.
      out.offline = true;
      continue;
    } else if (wcscmp(option, L"--machine") == 0 && !out.machine_only) {
      out.machine_only = true;
      continue;
    } else {
      return refuse(L"unknown or repeated option", option);
    }
    if (have_mode) {
      return refuse(L"only one of --download, --file, --check and --verify", option);
    }
    have_mode = true;
    out.mode = mode;
    if (takes_value) {
      if (i + 1 >= argc || argv[i + 1][0] == L'\0') {
        return refuse(L"missing value of", option);
      }
      // Moving i past the value keeps it from being read as an option: with --file a.exe
      // --offline, i goes from 1 to 2 here and the loop goes on at 3.
      out.source = argv[++i];
    }
  }
  if (!have_mode) {
    return refuse(L"nothing to do", L"give --download, --file, --check or --verify");
  }
  // Options may come in either order, so --offline --check passes the loop and is refused only
  // here.
  const bool fetches = out.mode == Options::Mode::kDownload || out.mode == Options::Mode::kFile;
  if (out.offline && !fetches) {
    return refuse(L"--offline goes with --download or --file", L"--offline");
  }
  if (out.machine_only && out.mode == Options::Mode::kVerify) {
    return refuse(L"--machine does not go with --verify", L"--machine");
  }
  if (out.mode == Options::Mode::kDownload) {
    // Parsed only to see whether it can be; the result is dropped and out.source stays the text.
    DownloadAddress address;
    if (!read_download_address(out.source, address)) {
      return refuse(L"not an https:// address", out.source);
    }
  }
  return true;
}

}  // namespace vexo::webview2_setup
