/*
 * Thin wrappers over glibc's mallopt and malloc_trim allocator calls.
 */
#include "runtime/memory/HeapMemory.h"

#include <malloc.h>

namespace Runtime {

void HeapMemory::LimitArenas(int arenas)
{
    mallopt(M_ARENA_MAX, arenas);
}

void HeapMemory::ReleaseFreed()
{
    malloc_trim(0);
}

} // namespace Runtime
