#include "shell/win/window/runtime_dialog.hpp"

#include <shellapi.h>

#include "shell/win/com/owned_module.hpp"

namespace vexo::shell::win {
namespace {

// First in Chinese, as everything else the user sees, then in English for the firm's IT. The
// link is the same in both.
std::wstring content(std::wstring_view link) {
  const std::wstring address(link);
  return L"找不到 WebView2 运行时，Kelvaro 无法启动。\n"
         L"请确认已安装该运行时，或从这里下载：\n" +
         address +
         L"\n"
         L"它可能已为其他用户帐户安装，但当前帐户无法使用。\n\n"
         L"Kelvaro cannot start: the WebView2 Runtime could not be found.\n"
         L"Make sure it is installed, or download it from\n" +
         address +
         L".\n"
         L"It may be installed for another user account, but it is not available for this one.";
}

HRESULT CALLBACK on_notification(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR data) {
  if (notification == TDN_HYPERLINK_CLICKED && lparam != 0 && data != 0) {
    const std::wstring_view href(reinterpret_cast<const wchar_t*>(lparam));
    if (href == kRuntimeDownloadLink) {
      (*reinterpret_cast<const LinkOpener*>(data))(href);
    }
  }
  return S_OK;  // the dialog stays open after a link click
}

void open_with_default_handler(std::wstring_view address) {
  const std::wstring text(address);
  ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

constexpr UINT kRuntimeDialogWidth = 340;

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

}  // namespace

const std::wstring kRuntimeDialogContent =
    content(L"<a href=\"" + std::wstring(kRuntimeDownloadLink) + L"\">" +
            std::wstring(kRuntimeDownloadLink) + L"</a>");

TASKDIALOGCONFIG runtime_dialog_config(const LinkOpener& open_link) {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = kRuntimeDialogTitle.data();
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = kRuntimeDialogContent.c_str();
  // Wide enough (in dialog units) for the download address on one line in either language.
  config.cxWidth = kRuntimeDialogWidth;
  config.pfCallback = on_notification;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&open_link);
  return config;
}

std::wstring runtime_dialog_plain_text() {
  return content(kRuntimeDownloadLink);
}

void show_runtime_missing_dialog() {
  // Task dialogs exist only in version 6 of the common controls, which the executable's manifest
  // selects; looked up rather than imported, so that a program without the manifest still starts
  // and says the same in a message box.
  const OwnedModule controls(LoadLibraryW(L"comctl32.dll"));
  const auto task_dialog = find_export<TaskDialogIndirectFunction>(controls, "TaskDialogIndirect");
  if (task_dialog != nullptr) {
    const LinkOpener opener = open_with_default_handler;
    const TASKDIALOGCONFIG config = runtime_dialog_config(opener);
    if (SUCCEEDED(task_dialog(&config, nullptr, nullptr, nullptr))) {
      return;
    }
  }
  const std::wstring text = runtime_dialog_plain_text();
  const std::wstring title(kRuntimeDialogTitle);
  MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace vexo::shell::win
