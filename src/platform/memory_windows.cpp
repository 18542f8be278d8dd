#include "platform/memory.hpp"

#include <malloc.h>

namespace vexo::platform {

// The C runtime's heap is one heap for every thread already.
void use_one_allocator_arena() {}

void return_free_memory() {
  _heapmin();
}

}  // namespace vexo::platform
