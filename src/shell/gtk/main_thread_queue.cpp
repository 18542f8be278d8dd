#include "shell/main_thread.hpp"

#include <glib.h>

#include <utility>

#include "platform/owned.hpp"

namespace vexo::shell {
namespace {

gboolean run_once(gpointer data) {
  run_posted_work(*static_cast<std::function<void()>*>(data));
  return G_SOURCE_REMOVE;
}

void destroy_work(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void post_to_main(std::function<void()> work) {
  const Owned<GSource, g_source_unref> source(g_idle_source_new());
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  g_source_set_callback(source.get(), run_once, new std::function<void()>(std::move(work)),
                        destroy_work);
  g_source_attach(source.get(), g_main_context_default());
}

}  // namespace vexo::shell
