// Hands work back to the thread that runs the event loop.
#pragma once

#include <functional>

namespace vexo::shell::gtk {

// Runs `work` on the main context: at once when called there, else at the loop's next turn.
// Safe from any thread; never waits.
void invoke_on_main(std::function<void()> work);

}  // namespace vexo::shell::gtk
