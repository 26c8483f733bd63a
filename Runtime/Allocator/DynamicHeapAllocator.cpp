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
// The live threads of each arena. Dealt in turn, arenas were never taken
// back from threads that ended: a program that starts threads again and
// again (a pool made for each task) soon dealt a new thread the arena of a
// live one, and both then waited on one lock.
std::atomic<int> gArenaThreads[kArenaCount];
// Dealing is once a thread: a plain spin lock, which needs no constructor
// (the heap may be used before any runs).
std::atomic<bool> gDealing{false};

// Gives the thread's arena back when the thread ends; made by the deal.
struct ArenaReturn
{
    int arena = -1;
    ~ArenaReturn()
    {
        if (arena >= 0)
            gArenaThreads[arena].fetch_sub(1, std::memory_order_relaxed);
    }
};
thread_local ArenaReturn tArenaReturn;
}

int DealThreadArena()
{
    while (gDealing.exchange(true, std::memory_order_acquire))
        sched_yield();
    int arena = 0;
    for (int i = 1; i < kArenaCount; ++i)
        if (gArenaThreads[i].load(std::memory_order_relaxed) < gArenaThreads[arena].load(std::memory_order_relaxed))
            arena = i;
    gArenaThreads[arena].fetch_add(1, std::memory_order_relaxed);
    gDealing.store(false, std::memory_order_release);
    tThreadArena = arena;
    tArenaReturn.arena = arena;
    return arena;
}

int ArenaThreads(int arena)
{
    return arena >= 0 && arena < kArenaCount ? gArenaThreads[arena].load(std::memory_order_relaxed) : 0;
}
}
