#include "shell/win/win_facility_host.hpp"

#include "platform/owned.hpp"

#include <shellapi.h>
#include <shlobj.h>

#include <utility>

#include "shell/win/com/wide_text.hpp"
#include "shell/win/reveal_path.hpp"
#include "shell/win/window/metrics.hpp"
#include "shell/win/window/system_theme.hpp"

namespace vexo::shell::win {
namespace {

// An item list from the shell.
using OwnedItemList = Owned<ITEMIDLIST, CoTaskMemFree>;

std::string window_title(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) {
    return {};
  }
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, title.data(), length + 1);
  title.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return narrow_lossy(title);
}

Size size_of(const RECT& rect) {
  return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

WindowSnapshot WinFacilityHost::window_snapshot() {
  WindowSnapshot snapshot;
  const UINT dpi_now = GetDpiForWindow(window_);
  const unsigned dpi = dpi_now == 0 ? kDefaultDpi : dpi_now;
  snapshot.title = window_title(window_);
  RECT client{};
  GetClientRect(window_, &client);
  const Size inner = to_logical(size_of(client), dpi);
  snapshot.inner_width = inner.width;
  snapshot.inner_height = inner.height;
  RECT outer_rect{};
  GetWindowRect(window_, &outer_rect);
  const Size outer = to_logical(size_of(outer_rect), dpi);
  snapshot.outer_width = outer.width;
  snapshot.outer_height = outer.height;
  snapshot.x = to_logical(outer_rect.left, dpi);
  snapshot.y = to_logical(outer_rect.top, dpi);
  snapshot.scale_factor = static_cast<double>(dpi) / kDefaultDpi;
  snapshot.maximized = IsZoomed(window_) != FALSE;
  snapshot.focused = GetForegroundWindow() == window_;
  snapshot.theme = system_prefers_dark() ? "dark" : "light";
  return snapshot;
}

void WinFacilityHost::open_url(const std::string& url, HostCompletion done) {
  const std::wstring address = widen(url);
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof(request);
  // No error dialogs of the shell's own: the page hears of the failure.
  request.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  request.hwnd = window_;
  request.lpVerb = L"open";
  request.lpFile = address.c_str();
  request.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&request) == FALSE) {
    done(Failure{"the address could not be opened (error " + std::to_string(GetLastError()) + ")"});
    return;
  }
  done(Done{});
}

void WinFacilityHost::reveal_item(const std::string& path, HostCompletion done) {
  // Every failure reads the same to the page (see permission_gate); the texts here are for
  // whoever debugs.
  const std::wstring item = widen(path);
  if (!is_local_drive_path(item)) {
    done(Failure{"only paths on a local drive are revealed"});
    return;
  }
  if (GetFileAttributesW(item.c_str()) == INVALID_FILE_ATTRIBUTES) {
    done(Failure{"no such file or directory"});
    return;
  }
  OwnedItemList list;
  // The list is taken over once the call's statement has ended.
  const HRESULT parsed = SHParseDisplayName(item.c_str(), nullptr, put(list), 0, nullptr);
  if (FAILED(parsed) || FAILED(SHOpenFolderAndSelectItems(list.get(), 0, nullptr, 0))) {
    done(Failure{"Explorer could not show the item"});
    return;
  }
  done(Done{});
}

}  // namespace vexo::shell::win
