// The pool heap's size rounding, its arena lock and the dealing of arenas
// to threads.
#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include <sched.h>

namespace DynamicHeap
{
const int gHighestBitLut[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};

int HighestBit(size_t value)
{
    int base = 0;
    for (int step = 32; step >= 4; step /= 2)
    {
        if (value >> step)
        {
            value >>= step;
            base += step;
        }
    }
    return gHighestBitLut[value & 15] + (value ? base : 0);
}

void ArenaLock::LockContended()
{
    // The holder leaves within a few dozen instructions unless it was
    // preempted: spin on a read for a while, then let it run.
    for (;;)
    {
        for (int spin = 0; spin < 128; ++spin)
        {
            if (!m_Taken.load(std::memory_order_relaxed) && !m_Taken.exchange(true, std::memory_order_acquire))
                return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        }
        sched_yield();
    }
}

namespace
{
std::atomic<int> gNextArena{0};
}

int DealThreadArena()
{
    const int arena = gNextArena.fetch_add(1, std::memory_order_relaxed) % kArenaCount;
    tThreadArena = arena;
    return arena;
}
}
