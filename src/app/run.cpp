#include "app/run.hpp"

#include <malloc.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>

#include "commands/command_table.hpp"
#include "service/service_endpoint.hpp"
#include "shell/desktop_app.hpp"
#include "shell/embedded_context.hpp"
#include "shell/start_up_failure.hpp"

namespace vexo {
namespace {

constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

void* build_context(void* out) {
  *static_cast<shell::EmbeddedContext*>(out) = shell::build_embedded_context();
  return nullptr;
}

// Builds the embedded context on a thread of its own with an 8 MiB stack and waits for it.
shell::EmbeddedContext build_context_on_large_stack() {
  shell::EmbeddedContext context;
  pthread_attr_t attributes;
  pthread_t thread;
  const bool created = pthread_attr_init(&attributes) == 0 &&
                       pthread_attr_setstacksize(&attributes, kContextThreadStack) == 0 &&
                       pthread_create(&thread, &attributes, build_context, &context) == 0;
  if (!created) {
    shell::fail_start_up("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
  return context;
}

// The window's process allocates little and seldom from several threads at once, yet the
// allocator would give each thread (ours, GLib's, the web view's) an arena of its own, each
// holding freed memory apart: one arena saves about 2 MiB of resident memory.
void use_one_allocator_arena() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace

void run() {
  use_one_allocator_arena();
  shell::AppBuilder builder;
  builder.add_url_opener();
  // One endpoint for the whole run, shared read-only by every call's task; a task still running
  // at exit keeps it alive.
  builder.invoke_handler(
      command_dispatcher(std::make_shared<const ServiceEndpoint>(builtin_endpoint())));

  const shell::EmbeddedContext context = build_context_on_large_stack();

  auto built = shell::build_desktop_app(builder, context);
  if (const auto* failure = std::get_if<Failure>(&built)) {
    shell::fail_start_up("error while running Kelvaro application: " + failure->text);
  }
  const int status = std::get<std::unique_ptr<shell::DesktopApp>>(built)->run();

  // Calls still running are abandoned: end now, before static destructors could tear down what a
  // worker or the network thread is still using.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace vexo
