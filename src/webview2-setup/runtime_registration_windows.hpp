// Whether the WebView2 runtime is registered, by Microsoft's rule: the value pv of the runtime's
// EdgeUpdate client key, per machine (the 32-bit view, WOW6432Node) or per user, present, not
// empty and not 0.0.0.0.
#pragma once

namespace vexo::webview2_setup {

struct Registration {
  bool present = false;
  wchar_t version[64] = {};
  const wchar_t* where = L"";  // L"HKLM" or L"HKCU"
};

// HKLM first, then HKCU unless machine_only.
Registration find_runtime(bool machine_only);

}  // namespace vexo::webview2_setup
