// The contract tests' main loop on Win32: the main thread's message window runs the queue, and
// the loop pumps this thread's messages.
#include <windows.h>

#include "backend_contract/main_loop_for_tests.hpp"
#include "shell/win/main_thread_queue.hpp"

namespace vexo::shell::testing {
namespace {

// Dispatches what the thread's queue holds now; whether there was anything.
bool pump() {
  bool any = false;
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    any = true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return any;
}

}  // namespace

struct MainLoopForTests::Native {
  win::MainThreadWindow window;
};

MainLoopForTests::MainLoopForTests() : native_(std::make_unique<Native>()) {}

MainLoopForTests::~MainLoopForTests() = default;

bool MainLoopForTests::turn_until(const std::function<bool()>& done) {
  for (int turn = 0; turn < 5000 && !done(); ++turn) {
    if (!pump()) {
      Sleep(1);
    }
  }
  return done();
}

void MainLoopForTests::turn_waiting() {
  while (pump()) {
  }
}

}  // namespace vexo::shell::testing
