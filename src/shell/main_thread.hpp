// The one hand-off to the thread that runs the event loop: work that must touch the window or the
// web view (answering the page, finishing a page-file request) comes back through here.
#pragma once

#include <functional>
#include <string>

namespace vexo::shell {

// Queues `work` for the event loop's next turn, behind whatever already waits, even when called
// on the main thread itself: a completion never runs inside the code that caused it. Before the
// loop runs (or after it ended) the work waits in the queue. Safe from any thread; never waits.
// Defined by the backend (the main context's idle queue, the window's message queue).
void post_to_main(std::function<void()> work);

// How a backend's loop runs each piece of posted work: nothing it throws unwinds into the
// toolkit's loop (the work reports its own failures to whoever waits for them).
void run_posted_work(const std::function<void()>& work) noexcept;

// What to do on the main thread once work done elsewhere has its result.
using MainThreadStep = std::function<void()>;

// Runs `work` on the shared worker pool and then the step it returns on the main thread. When
// no task can be started or `work` throws, the step that `on_failure` makes from the reason runs
// there instead, so exactly one step always runs. Never waits.
void run_off_main(std::function<MainThreadStep()> work,
                  std::function<MainThreadStep(const std::string&)> on_failure);

}  // namespace vexo::shell
