// How long and how much the setup program allows; fixed at build time. The test variant (built
// with a pinned test root) has shorter time limits for the download and the registration, so
// that its cases of a server that stalls and of a runtime that never appears end quickly;
// nothing changes them at run time.
#pragma once

#include <cstdint>

namespace vexo::webview2_setup {

inline constexpr std::uint64_t kBootstrapperSizeCap = 16ull << 20;
inline constexpr std::uint64_t kOfflineInstallerSizeCap = 300ull << 20;
inline constexpr unsigned long kConnectTimeLimitMs = 30ul * 1000;
// How much longer than its limit the download is given to end by itself.
inline constexpr unsigned long kDownloadGraceMs = 3ul * 1000;
inline constexpr int kMaxRedirections = 10;
// The bootstrapper downloads the runtime itself (well over 100 MB) on the site's line.
inline constexpr unsigned long kInstallerTimeLimitMs = 30ul * 60 * 1000;
#ifdef VEXO_WEBVIEW2_TEST_ROOT_SHA256
inline constexpr unsigned long kDownloadTimeLimitMs = 6ul * 1000;
inline constexpr unsigned long kRegistrationWaitMs = 4ul * 1000;
#else
inline constexpr unsigned long kDownloadTimeLimitMs = 5ul * 60 * 1000;
inline constexpr unsigned long kRegistrationWaitMs = 60ul * 1000;
#endif
inline constexpr unsigned long kRegistrationPollMs = 250;
// A start that fails for a moment: tried 5 times, 0.5 s longer apart each time (5 s in all).
inline constexpr int kStartAttempts = 5;
inline constexpr unsigned long kStartRetryMs = 500;

}  // namespace vexo::webview2_setup
