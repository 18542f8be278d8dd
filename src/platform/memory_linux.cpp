#include "platform/memory.hpp"

#include <malloc.h>

namespace vexo::platform {

void use_one_allocator_arena() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

void return_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace vexo::platform
