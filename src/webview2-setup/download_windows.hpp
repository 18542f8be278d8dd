// The download with WinHTTP: the system's proxy settings (proxy_settings_windows.hpp),
// redirections followed (at most a few, never from https to http), at most `cap` bytes, and a
// time limit for the whole of it.
#pragma once

#include <windows.h>

#include <cstdint>

namespace vexo::webview2_setup {

// Writes the answer's body to `sink`; false after a line that gives the cause.
bool download(const wchar_t* url, HANDLE sink, std::uint64_t cap);

}  // namespace vexo::webview2_setup
