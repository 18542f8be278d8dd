// Runs work off the calling thread, on a small pool of worker threads shared by every call (a
// few, by the processor count). Tasks wait in line when every worker is busy: a burst of calls
// is queued, never refused, and a task is only ever processor work (decoding, encoding, page
// files), never a wait for the network, so the line keeps moving. A task still waiting or
// running when the process ends is abandoned with it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "json/outcome.hpp"

namespace vexo {

// Most workers the pool runs: processor work gains nothing from more threads than processors,
// and the window's own thread must keep one.
inline constexpr std::size_t kMaxWorkers = 4;

// Runs `work` on a worker. Nothing escapes the task: an exception thrown by `work` is caught
// there and handed to `on_escape` (on the worker), which must itself not throw. Fails when the
// task could not be put in line (no worker thread could be created, or no memory for the line);
// the work has then not run.
Outcome<Done> start_task(std::function<void()> work, std::function<void(std::string)> on_escape);

// How many workers the pool runs (starting them if it had not yet).
std::size_t worker_count();

}  // namespace vexo
