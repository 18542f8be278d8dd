// Threads as the system makes them: a name debuggers and process monitors show, and a thread
// with a stack of a given size.
#pragma once

#include <cstddef>
#include <functional>

namespace vexo::platform {

// Names the calling thread (at most 15 characters are kept on Linux).
void name_this_thread(const char* name);

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it to end; false when
// no such thread could be made (the work has then not run).
bool run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace vexo::platform
