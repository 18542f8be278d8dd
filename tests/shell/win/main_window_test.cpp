// The real window on the test's display: its size at the display's DPI, its place, and the least
// size the window system lets it take.
#include "shell/win/window/main_window.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "app_config.hpp"

namespace vexo::shell::win {

void PrintTo(const Size& size, std::ostream* out) {
  *out << size.width << " x " << size.height;
}
void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "(" << rect.left << ", " << rect.top << ") - (" << rect.right << ", " << rect.bottom
       << ")";
}

namespace {

class RecordingEvents final : public MainWindowEvents {
 public:
  void client_resized(RECT client, bool) override { sizes.push_back(client); }
  void moved() override {}
  void focused() override {}
  void destroyed() override { ++destroyed_count; }

  std::vector<RECT> sizes;
  int destroyed_count = 0;
};

Size client_size(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

Rect window_rect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

// The window's outer size at its least client size. The test's display may be no larger than
// 1024 x 768 (wine's desktop when it started without a display), and the system keeps a window
// within about the screen's size, so sizes the tests ask for are taken from here rather than
// from a display they hope for.
Size least_outer_size(HWND window, unsigned dpi) {
  const Rect outer = window_rect(window);
  const Size client = client_size(window);
  const Size least = minimum_client_size(config::kAppConfig.main_window, dpi);
  return {least.width + (outer.right - outer.left) - client.width,
          least.height + (outer.bottom - outer.top) - client.height};
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As start-up does, before any window exists.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    window = MainWindow::create(config::kAppConfig.main_window, events);
    ASSERT_TRUE(window);
  }

  RecordingEvents events;
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, OpensHiddenAtTheConfiguredSizeCentredOnItsMonitor) {
  const HWND handle = window->handle();
  EXPECT_FALSE(IsWindowVisible(handle));
  const unsigned dpi = window->dpi();
  std::printf("display at %u dpi\n", dpi);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &monitor);
  const Rect placed = window_rect(handle);
  const Size outer{placed.right - placed.left, placed.bottom - placed.top};
  const Rect work{monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right,
                  monitor.rcWork.bottom};
  std::printf("work area %d x %d\n", work.right - work.left, work.bottom - work.top);
  // The configured size, unless the work area is too small for it.
  const Size client = client_size(handle);
  const Rect frame{0, 0, outer.width - client.width, outer.height - client.height};
  EXPECT_EQ(client, fitted_client(initial_client_size(config::kAppConfig.main_window, dpi),
                                  minimum_client_size(config::kAppConfig.main_window, dpi),
                                  Size{work.right - work.left, work.bottom - work.top}, frame));
  EXPECT_EQ(placed, centred_in(work, outer));

  wchar_t title[32] = {};
  GetWindowTextW(handle, title, 32);
  EXPECT_STREQ(title, L"Kelvaro");
}

TEST_F(MainWindowTest, IsPaintedInThePageBackgroundBeforeTheWebViewDraws) {
  const auto brush =
      reinterpret_cast<HBRUSH>(GetClassLongPtrW(window->handle(), GCLP_HBRBACKGROUND));
  ASSERT_NE(brush, nullptr);
  LOGBRUSH described{};
  ASSERT_EQ(GetObjectW(brush, sizeof(described), &described), static_cast<int>(sizeof(described)));
  EXPECT_EQ(described.lbStyle, static_cast<UINT>(BS_SOLID));
  EXPECT_EQ(described.lbColor, RGB(0xf4, 0xf6, 0xfb));
}

TEST_F(MainWindowTest, NeverGetsSmallerThanTheMinimum) {
  const HWND handle = window->handle();
  const Size least = minimum_client_size(config::kAppConfig.main_window, window->dpi());
  SetWindowPos(handle, nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  EXPECT_EQ(client_size(handle), least);
  // Larger stays free.
  SetWindowPos(handle, nullptr, 0, 0, least.width + 300, least.height + 200,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  EXPECT_GT(client_size(handle).width, least.width);
  EXPECT_GT(client_size(handle).height, least.height);
}

TEST_F(MainWindowTest, TellsTheWebViewItsClientArea) {
  const HWND handle = window->handle();
  // A size it has not got yet and that fits on any display that holds its least size.
  const Size target = least_outer_size(handle, window->dpi());
  events.sizes.clear();
  SetWindowPos(handle, nullptr, 0, 0, target.width + 60, target.height + 40,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  ASSERT_FALSE(events.sizes.empty());
  const RECT last = events.sizes.back();
  EXPECT_EQ((Size{last.right - last.left, last.bottom - last.top}), client_size(handle));
}

TEST_F(MainWindowTest, FollowsTheSuggestionOfADpiChange) {
  const HWND handle = window->handle();
  // Somewhere else and of another size: a little above the least size whatever the display's
  // DPI, and no larger than the display, which the system would not allow.
  const Size least = least_outer_size(handle, window->dpi());
  RECT suggested{10, 20, 10 + least.width + 40, 20 + least.height + 30};
  SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(window_rect(handle),
            (Rect{suggested.left, suggested.top, suggested.right, suggested.bottom}));
}

TEST_F(MainWindowTest, ClosingEndsTheLoop) {
  const HWND handle = window->handle();
  SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(events.destroyed_count, 1);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u);
}

}  // namespace
}  // namespace vexo::shell::win
