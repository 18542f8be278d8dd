#include "shell/gtk/page_crash.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "shell/gtk/handles.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_recovery.hpp"

namespace vexo::shell::gtk {
namespace {

struct PageWatch {
  GtkWindow* window;  // outlives the view, which it contains
  std::string document;
  std::shared_ptr<CallIntake> intake;
  PageRecovery recovery;
};

void tell_page_lost(GtkWindow* window, std::string_view lost) {
  const std::string text(lost);
  GtkWidget* dialog = gtk_message_dialog_new(window, GTK_DIALOG_DESTROY_WITH_PARENT,
                                             GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
  const std::string title(kPageLostTitle);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // Not run modally: a nested loop here would hold every other event of the window.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(dialog);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  // Ended on purpose by the program itself (it never does so): nothing to recover.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    return;
  }
  auto& watch = *static_cast<PageWatch*>(data);
  const AfterCrash step = page_process_ended(watch.recovery, *watch.intake,
                                             reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                                 ? "web process (over its memory limit)"
                                                 : "web process (crashed)");
  // On a later turn, outside WebKit's own handling of the ended process. The view lives as long
  // as the window, which the loop's end outlives.
  auto held = GObjectPtr<WebKitWebView>::retain(view);
  GtkWindow* window = watch.window;
  post_to_main([held, window, step, document = watch.document,
                lost = page_lost_text(watch.recovery.losses_in_a_row())] {
    if (step == AfterCrash::kReload) {
      // A fresh load starts a new web process; the lost page's replies went with it.
      webkit_web_view_load_uri(held.get(), document.c_str());
    } else {
      tell_page_lost(window, lost);
    }
  });
}

}  // namespace

void recover_page_after_crashes(WebKitWebView* view, GtkWindow* window, std::string document,
                                std::shared_ptr<CallIntake> intake) {
  g_signal_connect_data(
      view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
      new PageWatch{.window = window,
                    .document = std::move(document),
                    .intake = std::move(intake),
                    .recovery = {}},
      [](gpointer owned, GClosure*) { delete static_cast<PageWatch*>(owned); }, GConnectFlags{});
}

}  // namespace vexo::shell::gtk
