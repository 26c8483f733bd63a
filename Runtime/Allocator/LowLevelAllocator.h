// LowLevelAllocator: the raw layer under the engine's own allocators,
// platform memory with a 16-byte header that holds the size (the memory
// manager's LowLevelAllocate, LowLevelReallocate and LowLevelFree).
#pragma once

#include <cstddef>

struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* p, size_t size);
    static void Free(void* p);
};
