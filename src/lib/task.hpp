// Starts work off the calling thread. Each task is its own detached thread: calls are not
// queued or limited, and a task still running when the window closes is abandoned with the
// process.
#pragma once

#include <functional>
#include <thread>
#include <utility>

namespace vexo {

inline void spawn_task(std::function<void()> work) {
  std::thread(std::move(work)).detach();
}

}  // namespace vexo
