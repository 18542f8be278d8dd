// What each backend's test program provides so that the contract tests of this folder, one source
// for every backend, can drive its main loop: webview/webview's functional tests run against
// whichever backend is built in the same way.
#pragma once

#include <functional>
#include <memory>

namespace vexo::shell::testing {

// While it lives, this thread is the main thread: the one that runs what post_to_main queues.
class MainLoopForTests {
 public:
  MainLoopForTests();
  MainLoopForTests(const MainLoopForTests&) = delete;
  MainLoopForTests& operator=(const MainLoopForTests&) = delete;
  ~MainLoopForTests();

  // Turns the loop until `done` holds or some seconds have passed; returns whether it holds.
  bool turn_until(const std::function<bool()>& done);

  // Runs what waits now, and whatever that queues in turn, without waiting for more.
  void turn_waiting();

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace vexo::shell::testing
