#include "shell/gtk/main_thread.hpp"

#include <glib.h>

#include <memory>
#include <utility>

#include "commands/task.hpp"

namespace vexo::shell::gtk {
namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy_work(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void post_to_main(std::function<void()> work) {
  GMainContext* main_context = g_main_context_default();
  if (g_main_context_is_owner(main_context)) {
    work();
    return;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_once, new std::function<void()>(std::move(work)), destroy_work);
  g_source_attach(source, main_context);
  g_source_unref(source);
}

void run_off_main(std::function<MainThreadStep()> work,
                  std::function<MainThreadStep(const std::string&)> on_failure) {
  auto failure =
      std::make_shared<std::function<MainThreadStep(const std::string&)>>(std::move(on_failure));
  const auto not_started =
      start_task([work = std::move(work)] { post_to_main(work()); },
                 [failure](const std::string& reason) { post_to_main((*failure)(reason)); });
  if (not_started) {
    post_to_main((*failure)(*not_started));
  }
}

}  // namespace vexo::shell::gtk
