// The pool heap's size rounding, its arena lock and the dealing of arenas
// to threads.
#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include <sched.h>

#include <cstdlib>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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

namespace
{
void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// The holder leaves within a few dozen instructions unless it was
// preempted: spin on a read for a while, then let it run.
void TakeContended(std::atomic<bool>& taken)
{
    for (;;)
    {
        for (int spin = 0; spin < 128; ++spin)
        {
            if (!taken.load(std::memory_order_relaxed) && !taken.exchange(true, std::memory_order_acquire))
                return;
            Pause();
        }
        sched_yield();
    }
}

// 0 not yet checked, 1 available, 2 not available.
std::atomic<int> gBarrierState{0};
}

void ArenaLock::LockContended()
{
    TakeContended(m_Taken);
}

bool AsymmetricBarrierAvailable()
{
    int state = gBarrierState.load(std::memory_order_acquire);
    if (__builtin_expect(state == 0, 0))
    {
        bool available = false;
#if defined(__linux__) && defined(SYS_membarrier)
        const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        available = commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
                    syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#endif
        state = available ? 1 : 2;
        gBarrierState.store(state, std::memory_order_release);
    }
    return state == 1;
}

void AsymmetricBarrier()
{
#if defined(__linux__) && defined(SYS_membarrier)
    // Only called once AsymmetricBarrierAvailable registered the process,
    // after which the call cannot fail; an owner left unrevoked would
    // share its arena, so a failure ends the program.
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
        return;
#endif
    std::abort();
}

void OwnedArenaLock::LockContended()
{
    TakeContended(m_Taken);
}

void OwnedArenaLock::Revoke()
{
    m_Owner.store(0, std::memory_order_relaxed);
    AsymmetricBarrier();
    // The owner is either out, or in and seen busy: it leaves within a
    // call, or sees the mark withdrawn and turns to the lock.
    while (m_OwnerBusy.load(std::memory_order_acquire))
        Pause();
    m_LockedRun = m_NextRun;
    m_NextRun = std::min(m_NextRun * 2, kLongestRun);
}

void OwnedArenaLock::CountTowardsOwnership()
{
    const uint64_t self = tThreadSerial;
    if (m_Owner.load(std::memory_order_relaxed) != 0 || self == 0)
        return;
    // A thread new to the arena starts over: the revocations counted were
    // of its predecessor (often one that had ended).
    if (self != m_LastOwner)
    {
        m_LastOwner = self;
        m_LockedRun = kFirstRun;
        m_NextRun = kFirstRun;
    }
    if (m_LockedRun != 0)
    {
        m_LockedRun -= 1;
        return;
    }
    if (AsymmetricBarrierAvailable())
        m_Owner.store(self, std::memory_order_relaxed);
}

void ScopedArenaEntry::EnterLocked(OwnedArenaLock& lock, bool own)
{
    lock.Lock();
    m_Locked = &lock;
    if (own && ArenaThreads(tThreadArena) == 1)
        lock.CountTowardsOwnership();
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
// The last thread serial given.
std::atomic<uint64_t> gLastSerial{0};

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
    if (tThreadSerial == 0)
        tThreadSerial = gLastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    tThreadArena = arena;
    tArenaReturn.arena = arena;
    return arena;
}

int ArenaThreads(int arena)
{
    return arena >= 0 && arena < kArenaCount ? gArenaThreads[arena].load(std::memory_order_relaxed) : 0;
}
}
