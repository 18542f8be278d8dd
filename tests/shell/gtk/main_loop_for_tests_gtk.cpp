// The contract tests' main loop on GLib: this thread owns the default main context.
#include <glib.h>

#include "backend_contract/main_loop_for_tests.hpp"

namespace vexo::shell::testing {

struct MainLoopForTests::Native {};

MainLoopForTests::MainLoopForTests() : native_(std::make_unique<Native>()) {
  g_main_context_acquire(g_main_context_default());
}

MainLoopForTests::~MainLoopForTests() {
  g_main_context_release(g_main_context_default());
}

bool MainLoopForTests::turn_until(const std::function<bool()>& done) {
  for (int turn = 0; turn < 5000 && !done(); ++turn) {
    if (!g_main_context_iteration(nullptr, FALSE)) {
      g_usleep(1000);
    }
  }
  return done();
}

void MainLoopForTests::turn_waiting() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace vexo::shell::testing
