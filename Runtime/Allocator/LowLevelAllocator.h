// LowLevelAllocator: the raw layer under the engine's own allocators,
// platform memory with a 16-byte header that holds the size (the memory
// manager's LowLevelAllocate, LowLevelReallocate and LowLevelFree).
#pragma once

#include <cstddef>

class LoadHeapRegions;

namespace LoadHeap
{
// The heap region a thread's low-level blocks come from while it reads a
// level (LoadHeapRegions.h); constant-initialised, usable while the thread
// ends.
struct ThreadState
{
    LoadHeapRegions* owner = nullptr;
    int region = -1;
    int depth = 0;
};
inline thread_local ThreadState tState;

// Keeps the calling thread's low-level blocks out of its region for a
// scope: for the bookkeeping of heaps, which outlives the level read.
class ScopedBypass
{
public:
    ScopedBypass() : m_Saved(tState) { tState = ThreadState(); }
    ~ScopedBypass() { tState = m_Saved; }
    ScopedBypass(const ScopedBypass&) = delete;
    ScopedBypass& operator=(const ScopedBypass&) = delete;

private:
    ThreadState m_Saved;
};
}

struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* p, size_t size);
    static void Free(void* p);
};
