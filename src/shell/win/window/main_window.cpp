#include "shell/win/window/main_window.hpp"

#include <string>

#include "shell/win/com/wide_text.hpp"
#include "shell/win/window/system_theme.hpp"

namespace vexo::shell::win {
namespace {

constexpr wchar_t kWindowClass[] = L"vexo.main-window";
constexpr DWORD kExtendedStyle = 0;

Rect to_rect(const RECT& rect) {
  return {rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace

Size initial_client_size(const config::WindowConfig& config, unsigned dpi) {
  return to_physical(Size{config.width, config.height}, dpi);
}

Size minimum_client_size(const config::WindowConfig& config, unsigned dpi) {
  return to_physical(Size{config.min_width, config.min_height}, dpi);
}

std::unique_ptr<MainWindow> MainWindow::create(const config::WindowConfig& config,
                                               MainWindowEvents& events) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  // IDC_ARROW, in its wide form.
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconResource));
  window_class.lpszClassName = kWindowClass;
  // Painted in the page's own background until the web view draws, so the window is never left
  // unpainted. The brush belongs to the class for the life of the process.
  window_class.hbrBackground = CreateSolidBrush(kPageBackground);
  RegisterClassExW(&window_class);

  std::unique_ptr<MainWindow> window(new MainWindow(config, events));
  const std::wstring title = widen(config.title);
  // Hidden until placed: it is shown once the web view's environment is on its way.
  const HWND handle = CreateWindowExW(kExtendedStyle, kWindowClass, title.c_str(), window->style(),
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                      nullptr, nullptr, instance, window.get());
  if (handle == nullptr) {
    return nullptr;
  }
  window->place_centred();
  window->icons_.apply(handle, window->dpi());
  follow_system_theme(handle);
  return window;
}

MainWindow::~MainWindow() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

unsigned MainWindow::dpi() const {
  const UINT dpi = GetDpiForWindow(window_);
  return dpi == 0 ? kDefaultDpi : dpi;
}

void MainWindow::show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
}

DWORD MainWindow::style() const {
  DWORD style = WS_OVERLAPPED | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  if (config_.decorated) {
    style |= WS_CAPTION;
  }
  if (config_.resizable) {
    style |= WS_THICKFRAME;
  }
  if (config_.maximizable) {
    style |= WS_MAXIMIZEBOX;
  }
  return style;
}

void MainWindow::place_centred() {
  const unsigned dpi_now = dpi();
  RECT frame{};
  AdjustWindowRectExForDpi(&frame, style(), FALSE, kExtendedStyle, dpi_now);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
  // On a screen smaller than the configured size the window would reach under the taskbar, and
  // the system cuts any window down to about the screen's size anyway (WM_GETMINMAXINFO's
  // largest size), so it opens as large as the work area holds instead.
  const RECT& work = monitor.rcWork;
  const Size room{work.right - work.left, work.bottom - work.top};
  const Size client = fitted_client(initial_client_size(config_, dpi_now),
                                    minimum_client_size(config_, dpi_now), room, to_rect(frame));
  const Size outer = outer_size(client, to_rect(frame));
  const Rect placed = centred_in(to_rect(monitor.rcWork), outer);
  SetWindowPos(window_, nullptr, placed.left, placed.top, outer.width, outer.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<MainWindow*>(created->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Null for the few messages before WM_NCCREATE and after the owner let go.
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return self->handle(window, message, wparam, lparam);
}

LRESULT MainWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_GETMINMAXINFO: {
      // The least size counts at the window's present DPI, so it is the same in logical pixels
      // on every display.
      const unsigned dpi_now = dpi();
      RECT frame{};
      AdjustWindowRectExForDpi(&frame, style(), FALSE, kExtendedStyle, dpi_now);
      const Size least = outer_size(minimum_client_size(config_, dpi_now), to_rect(frame));
      // The system's own limits first (the largest size), then the least size.
      DefWindowProcW(window, message, wparam, lparam);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize = POINT{least.width, least.height};
      return 0;
    }
    case WM_DPICHANGED: {
      // The system's suggestion keeps the logical size; the icons follow the new DPI.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      icons_.apply(window_, HIWORD(wparam));
      return 0;
    }
    case WM_SIZE: {
      RECT client{};
      GetClientRect(window_, &client);
      events_.client_resized(client, wparam == SIZE_MINIMIZED);
      return 0;
    }
    case WM_MOVE:
      events_.moved();
      return 0;
    case WM_SETFOCUS:
      events_.focused();
      return 0;
    case WM_SETTINGCHANGE:
      if (is_theme_change(lparam)) {
        follow_system_theme(window_);
      }
      break;
    case WM_DESTROY:
      events_.destroyed();
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace vexo::shell::win
