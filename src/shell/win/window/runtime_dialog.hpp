// The dialog shown when the WebView2 Runtime (or its loader) is missing, before start-up fails.
#pragma once

#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <functional>
#include <string>
#include <string_view>

namespace vexo::shell::win {

inline constexpr std::wstring_view kRuntimeDialogTitle = L"Error";
inline constexpr std::wstring_view kRuntimeDownloadLink =
    L"https://developer.microsoft.com/microsoft-edge/webview2/#download-section";
// With the link as task-dialog markup.
extern const std::wstring kRuntimeDialogContent;

// Opens an address with the system's default handler for it.
using LinkOpener = std::function<void(std::wstring_view)>;

// The task dialog: title, error icon, one OK button, the text with its link; closing it by Escape
// or the close button is allowed. A click on the download link hands it to `open_link` (whose
// object must outlive the dialog) and leaves the dialog open; no other address is ever opened.
TASKDIALOGCONFIG runtime_dialog_config(const LinkOpener& open_link);

// The dialog's text without markup, with the address written out, for where only a message box
// can be shown.
std::wstring runtime_dialog_plain_text();

// Shows the dialog modally and returns when the user closed it. Without task dialogs (a common
// controls library older than version 6) a message box says the same.
void show_runtime_missing_dialog();

}  // namespace vexo::shell::win
