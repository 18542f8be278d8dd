// The allocator's settings where the system's allocator has any.
#pragma once

namespace vexo::platform {

// Keeps every thread's allocations in one arena, so that memory freed by one thread is not held
// apart from the others (glibc gives each thread an arena of its own). Before any thread starts.
void use_one_allocator_arena();

// Hands memory that the allocator holds freed back to the system (after a burst of calls).
void return_free_memory();

}  // namespace vexo::platform
