#include "app/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>

#include "commands/command_table.hpp"
#include "platform/memory.hpp"
#include "platform/threads.hpp"
#include "service/network_loop.hpp"
#include "service/service_endpoint.hpp"
#include "shell/backend.hpp"
#include "shell/embedded_context.hpp"
#include "shell/start_up_failure.hpp"

namespace vexo {
namespace {

constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Builds the embedded context on a thread of its own with an 8 MiB stack and waits for it.
shell::EmbeddedContext build_context_on_large_stack() {
  shell::EmbeddedContext context;
  if (!platform::run_on_thread_with_stack(
          kContextThreadStack, [&context] { context = shell::build_embedded_context(); })) {
    shell::fail_start_up("unable to create thread with 8MiB stack");
  }
  return context;
}

}  // namespace

void run() {
  // The window's process allocates little and seldom from several threads at once, yet glibc
  // would give each thread (ours, GLib's, the web view's) an arena of its own, each holding freed
  // memory apart: one arena saves about 2 MiB of resident memory.
  platform::use_one_allocator_arena();
  shell::AppBuilder builder;
  builder.add_url_opener();
  // One endpoint for the whole run, shared read-only by every call's task; a task still running
  // at exit keeps it alive.
  builder.invoke_handler(
      command_dispatcher(std::make_shared<const ServiceEndpoint>(builtin_endpoint())));
  // The network thread loads libcurl while the page loads, which takes far longer: its
  // dependency tree stays off the way to the window, and the first call finds it ready.
  builder.on_window_shown(network::start_soon);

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
