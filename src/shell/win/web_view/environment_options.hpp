// The options the WebView2 environment is created with. Written out by hand: the SDK's own
// implementation needs WRL, which MinGW lacks.
#pragma once

#include <string>
#include <string_view>

#include "shell/win/com/handles.hpp"
#include "shell/win/com/webview2.hpp"

namespace vexo::shell::win {

// The runtime's default arguments for embedded views: no pop-up UI of the browser's own (the
// download bubble, the PDF viewer's) and no SmartScreen lookups of the page's addresses.
inline constexpr std::wstring_view kBrowserArguments =
    L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

struct EnvironmentSettings {
  std::wstring browser_arguments;
  // The oldest runtime the SDK's interfaces need (the SDK's own target version).
  std::wstring target_browser_version;
  bool browser_extensions = false;
};

// The settings the main window's environment is created with.
EnvironmentSettings environment_settings();

// An options object that reports `settings`; it answers for ICoreWebView2EnvironmentOptions and
// ICoreWebView2EnvironmentOptions6 (browser extensions), so every other option keeps the
// runtime's default.
ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentSettings settings);

}  // namespace vexo::shell::win
