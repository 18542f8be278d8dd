// The main window: a top-level window sized in logical pixels at its display's DPI, centred on its
// monitor, never smaller than the configured minimum at any scale, its frame following the
// system's light or dark setting. Its client area is left to the web view.
#pragma once

#include <windows.h>

#include <memory>

#include "app_config.hpp"
#include "shell/win/window/icons.hpp"
#include "shell/win/window/metrics.hpp"

namespace vexo::shell::win {

// What the web view must follow. Called on the main thread from the window procedure.
// The page's background colour (--color-page in ui/src/styles.css), which the window shows
// wherever the web view has not drawn yet.
inline constexpr COLORREF kPageBackground = RGB(0xf4, 0xf6, 0xfb);

class MainWindowEvents {
 public:
  virtual ~MainWindowEvents() = default;
  // `minimized`: the window went to the taskbar; `client` is then empty.
  virtual void client_resized(RECT client, bool minimized) = 0;
  virtual void moved() = 0;
  virtual void focused() = 0;
  // The window is gone; the loop is told to end.
  virtual void destroyed() = 0;
};

// The physical size of the window's client area at creation and its least, at `dpi`.
Size initial_client_size(const config::WindowConfig& config, unsigned dpi);
Size minimum_client_size(const config::WindowConfig& config, unsigned dpi);

class MainWindow {
 public:
  // A hidden window of the configured size, centred; null when the system refused it. `config`
  // and `events` must outlive the window.
  static std::unique_ptr<MainWindow> create(const config::WindowConfig& config,
                                            MainWindowEvents& events);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow();

  HWND handle() const { return window_; }
  unsigned dpi() const;
  void show();

 private:
  MainWindow(const config::WindowConfig& config, MainWindowEvents& events)
      : config_(config), events_(events) {}
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void place_centred();
  DWORD style() const;

  const config::WindowConfig& config_;
  MainWindowEvents& events_;
  HWND window_ = nullptr;
  WindowIcons icons_;
};

}  // namespace vexo::shell::win
