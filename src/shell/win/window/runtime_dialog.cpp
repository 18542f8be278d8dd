#include "shell/win/window/runtime_dialog.hpp"

#include <shellapi.h>

#include <algorithm>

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

// The dialog's width in dialog units, wide enough for the text's longest line (the address, or
// the longest sentence) in the message font that the task dialog uses, which differs from locale
// to locale: a fixed width cut the text at the edge in some. Dialog units are reckoned from that
// font's average character width, as dialogs do; the icon, the margins and the frame are added,
// and the screen's work area is the limit.
UINT width_for(const std::wstring& text) {
  constexpr UINT kFallbackWidth = 340;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    return kFallbackWidth;
  }
  HDC screen = GetDC(nullptr);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  if (screen == nullptr || font == nullptr) {
    if (font != nullptr)
      DeleteObject(font);
    if (screen != nullptr)
      ReleaseDC(nullptr, screen);
    return kFallbackWidth;
  }
  const HGDIOBJ previous = SelectObject(screen, font);
  constexpr std::wstring_view kAlphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPoint32W(screen, kAlphabet.data(), static_cast<int>(kAlphabet.size()), &extent);
  const LONG base = std::max<LONG>(1, (extent.cx / 26 + 1) / 2);
  LONG longest = 0;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(L'\n', start), text.size());
    if (end > start && GetTextExtentPoint32W(screen, text.data() + start,
                                             static_cast<int>(end - start), &extent)) {
      longest = std::max(longest, extent.cx);
    }
    start = end + 1;
  }
  SelectObject(screen, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const LONG chrome = GetSystemMetrics(SM_CXICON) + 4 * GetSystemMetrics(SM_CXFIXEDFRAME);
  // 5 units of margin left and right of the icon and of the text, and 5 to spare.
  const LONG units = (longest + chrome) * 4 / base + 1 + 4 * 5;
  const LONG limit = (work.right - work.left) * 4 / base;
  return static_cast<UINT>(std::clamp<LONG>(units, 240, std::max<LONG>(240, limit)));
}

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
  config.cxWidth = width_for(runtime_dialog_plain_text());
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
