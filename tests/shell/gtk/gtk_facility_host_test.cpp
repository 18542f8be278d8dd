// The GTK host against a real window (under Xvfb), the desktop's real URL launcher with a
// recording handler in place of the browser, and a file manager stand-in on the session bus.
#include "shell/gtk/gtk_facility_host.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "desktop_recorder.hpp"
#include "file_manager_stand_in.hpp"

namespace vexo::shell::gtk {
namespace {

using shell::testing::DesktopRecorder;
using shell::testing::FileManagerStandIn;

DesktopRecorder* recorder = nullptr;
std::string* scratch = nullptr;

// Runs the main loop until `done` holds, for at most two seconds.
template <typename Done>
void settle(Done done) {
  for (int round = 0; round < 200 && !done(); ++round) {
    while (gtk_events_pending()) {
      gtk_main_iteration();
    }
    g_usleep(10 * 1000);
  }
}

// Starts one desktop request and runs the main loop until it completes (at most ten seconds).
// Returns the failure text, or nothing on success. The request must not complete before it has
// returned (that would mean the main thread waited for the desktop), and must complete exactly
// once.
template <typename Start>
std::optional<std::string> request(Start start, bool refused_at_once = false) {
  int calls = 0;
  std::optional<std::string> result;
  start([&calls, &result](Outcome<Done> outcome) {
    ++calls;
    if (auto* failure = std::get_if<Failure>(&outcome)) {
      result = std::move(failure->text);
    }
  });
  if (!refused_at_once) {
    EXPECT_EQ(calls, 0) << "completed before the request returned";
  }
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (calls == 0 && g_get_monotonic_time() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) {
      g_usleep(5 * 1000);
    }
  }
  // A second completion would be among the events already queued.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(calls, 1);
  return result;
}

class GtkFacilityHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    content_ = gtk_drawing_area_new();
    gtk_container_add(GTK_CONTAINER(window_), content_);
    gtk_window_set_title(window_, "Kelvaro");
    gtk_window_set_default_size(window_, 1180, 780);
    gtk_window_move(window_, 40, 30);
    gtk_widget_show_all(GTK_WIDGET(window_));
    settle([this] { return gtk_widget_get_allocated_width(content_) == 1180; });
  }
  void TearDown() override {
    gtk_widget_destroy(GTK_WIDGET(window_));
    settle([] { return !gtk_events_pending(); });
  }

  GtkWindow* window_ = nullptr;
  GtkWidget* content_ = nullptr;
};

TEST_F(GtkFacilityHostTest, ReportsTheWindowAsShown) {
  GtkFacilityHost host(window_, content_);
  const auto window = host.window_snapshot();
  EXPECT_EQ(window.title, "Kelvaro");
  EXPECT_EQ(window.inner_width, 1180);
  EXPECT_EQ(window.inner_height, 780);
  EXPECT_GE(window.outer_width, window.inner_width);
  EXPECT_GE(window.outer_height, window.inner_height);
  EXPECT_EQ(window.x, 40);
  EXPECT_EQ(window.y, 30);
  EXPECT_GE(window.scale_factor, 1.0);
  EXPECT_FALSE(window.maximized);
}

TEST_F(GtkFacilityHostTest, FollowsTheThemeSettings) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window_));
  const struct {
    gboolean prefer_dark;
    const char* theme_name;
    const char* expected;
  } cases[] = {{FALSE, "Adwaita", "light"},
               {TRUE, "Adwaita", "dark"},
               {FALSE, "Adwaita-dark", "dark"},
               {FALSE, "Adwaita:dark", "dark"},
               {FALSE, "Darkish", "light"}};
  GtkFacilityHost host(window_, content_);
  for (const auto& c : cases) {
    g_object_set(settings, "gtk-application-prefer-dark-theme", c.prefer_dark, "gtk-theme-name",
                 c.theme_name, nullptr);
    EXPECT_EQ(host.window_snapshot().theme, c.expected) << c.theme_name;
  }
  g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, "gtk-theme-name", "Adwaita",
               nullptr);
}

TEST_F(GtkFacilityHostTest, OpensAddressesWithTheDefaultHandlerAndReportsFailures) {
  GtkFacilityHost host(window_, content_);
  const auto open = [&host](const std::string& url, bool refused_at_once = false) {
    return request([&](HostCompletion done) { host.open_url(url, std::move(done)); },
                   refused_at_once);
  };
  EXPECT_EQ(open("https://example.com/plans/p-1.pdf"), std::nullopt);
  EXPECT_EQ(open("http://127.0.0.1:9/a b.pdf"), std::nullopt);
  const auto opened = recorder->opened(2);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "https://example.com/plans/p-1.pdf");
  EXPECT_EQ(opened[1], "http://127.0.0.1:9/a b.pdf");

  // No handler for the scheme: a failure with the launcher's text, not a success.
  const auto unhandled = open("vexo-unhandled://x");
  ASSERT_TRUE(unhandled.has_value());
  EXPECT_FALSE(unhandled->empty());
  // An address with a NUL never gets here: the opener's scope refuses it (facility_call_test).
}

TEST_F(GtkFacilityHostTest, RevealsItemsThroughTheFileManagerOrOpensTheirFolder) {
  const std::string item = *scratch + "/plan 1.pdf";
  std::ofstream(item) << "%PDF-1.4\n";
  GtkFacilityHost host(window_, content_);
  const auto reveal = [&host](const std::string& path, bool refused_at_once = false) {
    return request([&](HostCompletion done) { host.reveal_item(path, std::move(done)); },
                   refused_at_once);
  };
  const auto before = recorder->opened(0).size();
  {
    FileManagerStandIn file_manager;
    ASSERT_TRUE(file_manager.serving()) << "needs a session bus (run under dbus-run-session)";
    EXPECT_EQ(reveal(item), std::nullopt);
    ASSERT_EQ(file_manager.shown().size(), 1u);
    char* uri = g_filename_to_uri(item.c_str(), nullptr, nullptr);
    EXPECT_EQ(file_manager.shown()[0], uri);
    g_free(uri);
  }
  // With no file manager on the bus, the folder opens with its default handler instead (GIO
  // hands a local folder to the handler as a path).
  EXPECT_EQ(reveal(item), std::nullopt);
  const auto opened = recorder->opened(before + 1);
  ASSERT_EQ(opened.size(), before + 1);
  EXPECT_EQ(opened.back(), *scratch);
}

TEST_F(GtkFacilityHostTest, RefusesToRevealWhatIsNotThere) {
  GtkFacilityHost host(window_, content_);
  const auto reveal = [&host](const std::string& path) {
    return request([&](HostCompletion done) { host.reveal_item(path, std::move(done)); }, true);
  };
  EXPECT_EQ(reveal(*scratch + "/missing.pdf"),
            "no such file or directory: " + *scratch + "/missing.pdf");
  const auto relative = reveal(".");
  ASSERT_TRUE(relative.has_value());
  EXPECT_NE(relative->find("absolute"), std::string::npos) << *relative;
}

}  // namespace
}  // namespace vexo::shell::gtk

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char* folder = g_dir_make_tmp("vexo-access-XXXXXX", nullptr);
  if (folder == nullptr) {
    return 1;
  }
  std::string scratch = folder;
  g_free(folder);
  // Before GTK starts: GIO reads the handler folders once.
  vexo::shell::testing::DesktopRecorder recorder(scratch);
  vexo::shell::gtk::recorder = &recorder;
  vexo::shell::gtk::scratch = &scratch;
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return status;
}
