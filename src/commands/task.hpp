// Starts work off the calling thread. Each task is its own detached thread: calls are not
// queued or limited, and a task still running when the window closes is abandoned with the
// process.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vexo {

// Runs `work` on a new task. Nothing escapes the task: an exception thrown by `work` is caught
// there and handed to `on_escape` (on the task's thread), which must itself not throw. Returns
// nothing when the task started, else why it could not (no thread could be created); the work
// has then not run.
std::optional<std::string> start_task(std::function<void()> work,
                                      std::function<void(std::string)> on_escape);

}  // namespace vexo
