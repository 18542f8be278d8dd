// The one hand-off to the thread that runs the event loop: work that must touch GTK or WebKit
// (answering the page, finishing a page-file request) comes back through here.
#pragma once

#include <functional>
#include <string>

namespace vexo::shell::gtk {

// Runs `work` on the main context: at once when the calling thread owns it, else queued for the
// loop's next turn. Before the loop runs (or after it ended) work from another thread waits in
// the queue; it never runs on the calling thread, as g_main_context_invoke would then do. Safe
// from any thread; never waits.
void post_to_main(std::function<void()> work);

// What to do on the main context once work done elsewhere has its result.
using MainThreadStep = std::function<void()>;

// Runs `work` on the shared worker pool and then the step it returns on the main context. When
// no task can be started or `work` throws, the step that `on_failure` makes from the reason runs
// there instead, so exactly one step always runs. Never waits.
void run_off_main(std::function<MainThreadStep()> work,
                  std::function<MainThreadStep(const std::string&)> on_failure);

}  // namespace vexo::shell::gtk
