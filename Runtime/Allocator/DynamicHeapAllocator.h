// DynamicHeapAllocator: a heap over fixed-size pools, each a two-level
// segregated-fit heap, plus platform blocks of their own for requests too
// large for a pool. The memory manager's fallback heap ("ALLOC_FALLBACK").
//
// The heap is divided into arenas, each a complete heap of its own (pool
// lists, large blocks, statistics) under its own lock, and each thread
// allocates from one arena: threads that allocate at once then rarely wait
// for each other, where one lock for the whole heap made four threads
// spend most of their time waiting. A block is freed in the arena whose
// pool (or large-block list) holds it, from any thread. A heap without
// locking has one thread and uses the first arena only.
//
// A thread that holds its arena alone comes to own the arena's lock and
// then enters without taking it (DynamicHeap::OwnedArenaLock): the lock's
// exchange was half the time of a small allocation. Any other thread that
// enters the arena takes the lock and so revokes the ownership; each arena
// publishes where its pools and large blocks lie, so that a thread enters
// only the arenas that may hold the block it frees, resizes or looks for.
//
// Each pool keeps the small blocks freed into it on lists by exact size, a
// few of each size, and hands them out again before asking its heap: most
// small blocks are freed and asked for again at the same size, and a list
// costs a few instructions where the heap's split and merge cost a hundred.
// Those blocks go back to the heap whenever it has to see all its free
// space: when it cannot serve a request, before a resize, before a walk.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/tlsf.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace DynamicHeap
{
// Highest set bit of a nibble, -1 for 0.
extern const int gHighestBitLut[16];

int HighestBit(size_t value);

// size + align + 3, rounded above 32 bytes up to a multiple of
// 1 << (floor(log2) - 5); 0 when the size cannot be served.
inline size_t RealSizeFor(size_t size, int align)
{
    size_t realSize = AllocationHeader::RawSizeFor(size, align);
    if (realSize > 32)
    {
        const size_t granule = size_t(1) << (63 - __builtin_clzll(realSize) - 5);
        realSize = (realSize + granule - 1) & ~(granule - 1);
    }
    return realSize;
}

// The lock of one arena: held for a few dozen instructions, so a waiter
// spins briefly before it yields. Not re-entrant: nothing that may
// allocate (logging) runs under it.
class ArenaLock
{
public:
    void Lock()
    {
        if (!m_Taken.exchange(true, std::memory_order_acquire))
            return;
        LockContended();
    }
    void Unlock() { m_Taken.store(false, std::memory_order_release); }

private:
    void LockContended();
    std::atomic<bool> m_Taken{false};
};

// The calling thread's serial, 0 until the thread is dealt an arena; a
// thread that owns an arena lock (OwnedArenaLock) is known by it.
// Constant-initialised, as tThreadArena below.
inline thread_local uint64_t tThreadSerial = 0;

// Whether the process can make every one of its running threads pass a
// full memory barrier (OwnedArenaLock's revocation); checked and set up
// once.
bool AsymmetricBarrierAvailable();
// Makes every running thread of the process pass a full memory barrier.
void AsymmetricBarrier();

// The lock of an arena that one thread uses almost alone: that thread may
// become its owner and then enters with two plain stores and a load where
// the lock's exchange costs a full barrier every call (half the time of a
// small allocation). Any other thread takes the lock as before and first
// revokes the ownership: it withdraws the owner mark, makes the owner's
// thread pass a barrier (AsymmetricBarrier) and waits until the owner is
// out. The owner marks itself busy before it reads the owner mark again,
// so after the barrier either the revoker sees it busy or it sees the mark
// withdrawn. Ownership is given only under the lock, to the thread the
// arena was dealt to when no other live thread holds it, and only after a
// run of locked calls that grows each time another thread revoked it: a
// thread whose blocks are often freed elsewhere keeps the plain lock.
class OwnedArenaLock
{
public:
    // Enters without the lock when the calling thread owns it; then
    // LeaveAsOwner, else nothing was entered.
    __attribute__((always_inline)) bool TryEnterAsOwner()
    {
        const uint64_t self = tThreadSerial;
        if (m_Owner.load(std::memory_order_relaxed) != self || self == 0)
            return false;
        m_OwnerBusy.store(true, std::memory_order_relaxed);
        // Only the compiler is held here: the revoker's barrier orders the
        // store before the load on this thread's processor.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (__builtin_expect(m_Owner.load(std::memory_order_acquire) == self, 1))
            return true;
        m_OwnerBusy.store(false, std::memory_order_release);
        return false;
    }
    void LeaveAsOwner() { m_OwnerBusy.store(false, std::memory_order_release); }

    // The lock; an owner other than the caller is revoked first.
    void Lock()
    {
        if (m_Taken.exchange(true, std::memory_order_acquire))
            LockContended();
        const uint64_t owner = m_Owner.load(std::memory_order_relaxed);
        if (__builtin_expect(owner != 0, 0) && owner != tThreadSerial)
            Revoke();
    }
    void Unlock() { m_Taken.store(false, std::memory_order_release); }

    // With the lock held, by the thread the arena was dealt to while no
    // other live thread holds it: counts a locked call towards ownership.
    void CountTowardsOwnership();

    // The owner's serial, 0 for none (for tests).
    uint64_t Owner() const { return m_Owner.load(std::memory_order_relaxed); }

private:
    // Locked calls before a first ownership, and the most after revocations.
    static constexpr uint32_t kFirstRun = 256;
    static constexpr uint32_t kLongestRun = 1u << 16;

    void LockContended();
    void Revoke();

    std::atomic<bool> m_Taken{false};
    std::atomic<bool> m_OwnerBusy{false};
    // Changed under the lock only.
    uint32_t m_LockedRun = kFirstRun;
    uint32_t m_NextRun = kFirstRun;
    uint64_t m_LastOwner = 0;
    std::atomic<uint64_t> m_Owner{0};
};

// Takes the lock for a scope when asked to.
template <class Lock>
class ScopedArenaLock
{
public:
    ScopedArenaLock(Lock& lock, bool take) : m_Lock(take ? &lock : nullptr)
    {
        if (m_Lock)
            m_Lock->Lock();
    }
    ~ScopedArenaLock()
    {
        if (m_Lock)
            m_Lock->Unlock();
    }
    ScopedArenaLock(const ScopedArenaLock&) = delete;
    ScopedArenaLock& operator=(const ScopedArenaLock&) = delete;

private:
    Lock* m_Lock;
};

// Enters an arena for a scope when asked to: as its owner when the calling
// thread owns it, else under its lock, counting the call towards ownership
// when the arena is the caller's own (dealt to it alone).
class ScopedArenaEntry
{
public:
    __attribute__((always_inline)) ScopedArenaEntry(OwnedArenaLock& lock, bool take, bool own)
    {
        if (!take)
            return;
        if (lock.TryEnterAsOwner())
        {
            m_Owned = &lock;
            return;
        }
        EnterLocked(lock, own);
    }
    __attribute__((always_inline)) ~ScopedArenaEntry()
    {
        if (m_Owned)
            m_Owned->LeaveAsOwner();
        else if (m_Locked)
            m_Locked->Unlock();
    }
    ScopedArenaEntry(const ScopedArenaEntry&) = delete;
    ScopedArenaEntry& operator=(const ScopedArenaEntry&) = delete;

private:
    void EnterLocked(OwnedArenaLock& lock, bool own);

    OwnedArenaLock* m_Owned = nullptr;
    OwnedArenaLock* m_Locked = nullptr;
};

constexpr int kArenaCount = 8;

// The calling thread's arena, -1 until the thread first allocates;
// constant-initialised, so it is usable before any constructor runs and
// while the thread ends.
inline thread_local int tThreadArena = -1;
int DealThreadArena();
// How many live threads were dealt each arena (for tests).
int ArenaThreads(int arena);

// The calling thread's arena: a thread is dealt the arena fewest live
// threads hold as it first allocates, and gives it back as it ends (it
// may still allocate from it afterwards, as its last destructors run).
inline int ThreadArena()
{
    const int arena = tThreadArena;
    return __builtin_expect(arena >= 0, 1) ? arena : DealThreadArena();
}
}

template <class LLAllocator>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    static constexpr size_t kBlockOverhead = 16 + AllocationHeader::kOverheadBeyondAlignment;

    DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool useLocking, const char* name)
        : BaseAllocator(name), m_SplitSize(splitSize), m_UseLocking(useLocking), m_PoolSize(poolSize)
    {
    }

    ~DynamicHeapAllocator() override
    {
        for (Arena& arena : m_Arenas)
        {
            DynamicHeap::ScopedArenaLock lock(arena.lock, true);
            for (PoolList* list : {&arena.smallPools, &arena.largePools})
            {
                while (PoolElement* pool = list->front)
                {
                    list->Unlink(pool);
                    DestroyPool(pool);
                }
            }
            if (arena.spare != nullptr)
                DestroyPool(arena.spare);
        }
    }

    void* Allocate(size_t size, int align) override
    {
        const size_t realSize = DynamicHeap::RealSizeFor(size, align);
        if (realSize == 0)
            return nullptr;
        // Most requests are served by a kept block of the front pool, most
        // often by the arena's owner: that path needs no call and no lock,
        // the rest goes out of line.
        const bool locking = m_UseLocking;
        Arena& arena = OwnArena();
        if (!locking || arena.lock.TryEnterAsOwner())
        {
            PoolElement* pool = (realSize < m_SplitSize ? arena.smallPools : arena.largePools).front;
            const size_t blockSize = KeptBlockSize(realSize);
            void* raw = pool != nullptr && blockSize != 0 ? pool->TakeKept(blockSize) : nullptr;
            if (__builtin_expect(raw != nullptr, 1))
            {
                pool->liveCount += 1;
                arena.Register(size);
            }
            if (locking)
                arena.lock.LeaveAsOwner();
            if (__builtin_expect(raw != nullptr, 1))
                return AllocationHeader::Write(raw, size, align);
        }
        return AllocateEntered(arena, size, align, realSize);
    }

    void* Reallocate(void* p, size_t size, int align) override
    {
        if (p == nullptr)
            return Allocate(size, align);
        const size_t rawSize = AllocationHeader::RawSizeForResize(p, size, align);
        if (rawSize == 0)
            return nullptr;
        const size_t oldSize = AllocationHeader::GetSize(p);
        const size_t oldPadding = AllocationHeader::GetPadding(p);
        void* oldRaw = AllocationHeader::GetRaw(p);
        for (int step = 0; step < DynamicHeap::kArenaCount; ++step)
        {
            Arena& arena = ArenaAtStep(step);
            if (step != 0 && !arena.ranges.MayHold(oldRaw))
                continue;
            DynamicHeap::ScopedArenaEntry entry(arena.lock, m_UseLocking, false);
            PoolElement* pool = FindPool(arena, oldRaw);
            if (pool == nullptr)
                continue;
            // The block may grow into a neighbour only the heap knows free.
            pool->ReturnKept();
            if (void* raw = tlsf_realloc(pool->tlsf, oldRaw, rawSize))
            {
                arena.Deregister(oldSize);
                arena.Register(size);
                return AllocationHeader::Rewrite(raw, oldPadding, oldSize, size, align);
            }
            break;
        }
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, p, std::min(oldSize, size));
        Deallocate(p);
        return moved;
    }

    void Deallocate(void* p) override
    {
        if (p == nullptr)
            return;
        const size_t size = AllocationHeader::GetSize(p);
        void* raw = AllocationHeader::GetRaw(p);
        // Most blocks are freed by the thread that allocated them, most
        // often the arena's owner, into a front pool that keeps them and
        // stays in use: that path needs no call and no lock.
        const bool locking = m_UseLocking;
        Arena& arena = OwnArena();
        if (!locking || arena.lock.TryEnterAsOwner())
        {
            PoolElement* pool = arena.largePools.front;
            if (pool == nullptr || !pool->Holds(raw))
                pool = arena.smallPools.front;
            const bool kept = pool != nullptr && pool->Holds(raw) && pool->liveCount > 1 && pool->Keep(raw);
            if (__builtin_expect(kept, 1))
            {
                pool->liveCount -= 1;
                arena.Deregister(size);
            }
            if (locking)
                arena.lock.LeaveAsOwner();
            if (__builtin_expect(kept, 1))
                return;
        }
        DeallocateEntered(raw, size);
    }

    bool Contains(const void* p) override
    {
        const bool take = m_UseLocking || !Thread::CurrentThreadIsMainThread();
        for (Arena& arena : m_Arenas)
        {
            if (!arena.ranges.MayHold(p))
                continue;
            DynamicHeap::ScopedArenaLock lock(arena.lock, take);
            for (const PoolList* list : {&arena.smallPools, &arena.largePools})
                for (const PoolElement* pool = list->front; pool != nullptr; pool = pool->next)
                    if (pool->Holds(p))
                        return true;
            for (const LargeAllocation* node = arena.large; node != nullptr; node = node->next)
                if (node->user == p)
                    return true;
        }
        return false;
    }

    // Checks every pool's heap; false when a pool is inconsistent.
    bool CheckIntegrity() override
    {
        bool sound = true;
        ForEachPool([&sound](PoolElement* pool) {
            pool->ReturnKept();
            sound = tlsf_check_heap(pool->tlsf) == 0 && sound;
            tlsf_walk_heap(pool->tlsf, [](void*, size_t, int, void*) {}, nullptr);
        });
        return sound;
    }

    void GetFreeBlockCount(int* counts, int n) override
    {
        std::fill(counts, counts + n, 0);
        CountBlocks(counts, n, false);
    }

    void GetUsedBlockCount(int* counts, int n) override { CountBlocks(counts, n, true); }

    size_t GetPtrSize(const void* p) const override { return AllocationHeader::GetSize(p); }
    void* GetProfilerHeader(const void* p) const override { return const_cast<void*>(p); }

    // The statistics are the sums of the arenas'. The peak is the sum of
    // their peaks: exact while one thread allocates, and never below the
    // heap's true peak when several do.
    size_t GetAllocatedMemorySize() const override { return Sum(&Arena::requested); }
    size_t GetAllocatorSizeTotalUsed() const override
    {
        return Sum(&Arena::requested) + GetBookKeepingMemoryUsage();
    }
    size_t GetReservedSizeTotal() const override { return Sum(&Arena::reserved); }
    size_t GetPeakAllocatedMemorySize() const override { return Sum(&Arena::peak); }
    size_t GetBookKeepingMemoryUsage() const override { return Sum(&Arena::count) * kBlockOverhead; }
    size_t GetNumberOfAllocations() const override { return Sum(&Arena::count); }

    size_t GetPoolSize() const { return m_PoolSize; }
    // The serial (DynamicHeap::tThreadSerial) of the thread that owns the
    // arena's lock, 0 for none (for tests).
    uint64_t GetArenaOwner(int arena) const { return m_Arenas[arena].lock.Owner(); }
    // Pools in use, small and large lists of every arena together.
    size_t GetPoolCount()
    {
        size_t count = 0;
        ForEachPool([&count](PoolElement*) { ++count; });
        return count;
    }

private:
    // Freed blocks kept by exact heap block size, one list per 8 bytes up
    // to 1 KB; a list is capped so that a burst of frees of one size ends
    // up in the heap, where it can merge.
    static constexpr size_t kKeptBlockLimit = 1024;
    static constexpr int kKeptListCount = int(kKeptBlockLimit / TlsfLimits::kAlignSize) + 1;
    static constexpr unsigned char kKeptPerList = 16;

    // The heap block size a request of realSize bytes gets, when small
    // enough to be kept; 0 otherwise.
    static size_t KeptBlockSize(size_t realSize)
    {
        const size_t aligned = (realSize + TlsfLimits::kAlignSize - 1) & ~(TlsfLimits::kAlignSize - 1);
        return aligned <= kKeptBlockLimit ? std::max(aligned, TlsfLimits::kSmallestBlock) : 0;
    }

    struct PoolElement
    {
        PoolElement* prev;
        PoolElement* next;
        tlsf_t tlsf;
        void* memory;
        size_t size;
        size_t liveCount;
        // Blocks freed and kept, by heap block size / 8; each holds the
        // next one's address in its first word.
        size_t keptCount;
        void* kept[kKeptListCount];
        unsigned char keptLength[kKeptListCount];

        bool Holds(const void* p) const
        {
            const char* begin = static_cast<const char*>(memory);
            return p >= begin && p < begin + size;
        }

        // A kept block of exactly blockSize bytes, or null.
        void* TakeKept(size_t blockSize)
        {
            const size_t list = blockSize / TlsfLimits::kAlignSize;
            void* raw = kept[list];
            if (raw == nullptr)
                return nullptr;
            memcpy(&kept[list], raw, sizeof(void*));
            keptLength[list] -= 1;
            keptCount -= 1;
            return raw;
        }

        // Keeps a freed block when its list has room; false otherwise.
        bool Keep(void* raw)
        {
            const size_t blockSize = tlsf_used_block_size(raw);
            if (blockSize > kKeptBlockLimit)
                return false;
            const size_t list = blockSize / TlsfLimits::kAlignSize;
            if (keptLength[list] == kKeptPerList)
                return false;
            memcpy(raw, &kept[list], sizeof(void*));
            kept[list] = raw;
            keptLength[list] += 1;
            keptCount += 1;
            return true;
        }

        // Gives every kept block back to the heap.
        void ReturnKept()
        {
            if (keptCount == 0)
                return;
            for (int list = 0; list < kKeptListCount; ++list)
            {
                while (void* raw = kept[list])
                {
                    memcpy(&kept[list], raw, sizeof(void*));
                    tlsf_free(tlsf, raw);
                }
                keptLength[list] = 0;
            }
            keptCount = 0;
        }

        // A block of realSize bytes from the kept ones or the heap, which
        // first takes the kept ones back when it has no block to give.
        void* Take(size_t realSize)
        {
            if (const size_t blockSize = KeptBlockSize(realSize))
                if (void* raw = TakeKept(blockSize))
                    return raw;
            void* raw = tlsf_malloc(tlsf, realSize);
            if (raw == nullptr && keptCount != 0)
            {
                ReturnKept();
                raw = tlsf_malloc(tlsf, realSize);
            }
            return raw;
        }
    };

    struct PoolList
    {
        PoolElement* front = nullptr;
        PoolElement* back = nullptr;

        void PushFront(PoolElement* pool)
        {
            pool->prev = nullptr;
            pool->next = front;
            (front ? front->prev : back) = pool;
            front = pool;
        }

        void Unlink(PoolElement* pool)
        {
            (pool->prev ? pool->prev->next : front) = pool->next;
            (pool->next ? pool->next->prev : back) = pool->prev;
        }
    };

    struct LargeAllocation
    {
        LargeAllocation* next;
        void* raw;
        void* user;
        size_t size;
    };
    static_assert(sizeof(LargeAllocation) % 16 == 0, "large blocks keep the platform alignment");

    // The address ranges of an arena's pools and large blocks (a large
    // block from its start to its user pointer), written by whoever is in
    // the arena and read by any thread: a thread that frees, resizes or
    // looks for a block of another arena enters only the arenas that may
    // hold it, and so revokes no owner of an arena that does not. A range
    // that finds no slot is counted, and the arena may then hold anything.
    // The range of a live block's pool stays while the block lives; a
    // changing slot can only make another block's arena seem to hold it.
    struct ArenaRanges
    {
        static constexpr int kSlots = 16;
        std::atomic<uintptr_t> begin[kSlots] = {};
        std::atomic<uintptr_t> end[kSlots] = {};
        std::atomic<size_t> untracked{0};

        void Add(const void* p, size_t bytes)
        {
            for (int slot = 0; slot < kSlots; ++slot)
            {
                if (end[slot].load(std::memory_order_relaxed) != 0)
                    continue;
                begin[slot].store(reinterpret_cast<uintptr_t>(p), std::memory_order_relaxed);
                end[slot].store(reinterpret_cast<uintptr_t>(p) + bytes, std::memory_order_release);
                return;
            }
            untracked.store(untracked.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        }
        void Remove(const void* p)
        {
            for (int slot = 0; slot < kSlots; ++slot)
            {
                if (end[slot].load(std::memory_order_relaxed) == 0 ||
                    begin[slot].load(std::memory_order_relaxed) != reinterpret_cast<uintptr_t>(p))
                    continue;
                end[slot].store(0, std::memory_order_relaxed);
                begin[slot].store(0, std::memory_order_relaxed);
                return;
            }
            untracked.store(untracked.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        }
        bool MayHold(const void* p) const
        {
            if (untracked.load(std::memory_order_relaxed) != 0)
                return true;
            const uintptr_t address = reinterpret_cast<uintptr_t>(p);
            for (int slot = 0; slot < kSlots; ++slot)
            {
                const uintptr_t last = end[slot].load(std::memory_order_acquire);
                if (address < last && address >= begin[slot].load(std::memory_order_relaxed))
                    return true;
            }
            return false;
        }
    };

    // One heap of the arenas. Its statistics have one writer at a time, the
    // thread in the arena (its lock's holder or owner); anyone may read them.
    struct ArenaState
    {
        DynamicHeap::OwnedArenaLock lock;
        PoolList smallPools;
        PoolList largePools;
        LargeAllocation* large = nullptr;
        // The last pool released, kept for the next one needed: a thread
        // that frees all it holds and allocates again would otherwise
        // return a pool to the platform and ask for one each time. The
        // statistics count it as released, as they did when it was
        // returned.
        PoolElement* spare = nullptr;
        // Every block carries the same bookkeeping, so its total follows
        // from the count.
        AllocatorStatistic requested;
        AllocatorStatistic count;
        AllocatorStatistic peak;
        AllocatorStatistic reserved;
        // Where its pools and large blocks lie, for other threads.
        ArenaRanges ranges;

        void Register(size_t size)
        {
            const size_t total = requested.Get() + size;
            requested.Set(total);
            peak.Raise(total);
            count.Add(1);
        }
        void Deregister(size_t size)
        {
            requested.Subtract(size);
            count.Subtract(1);
        }
    };
    // Each arena's state lies a cache line or more away from anything else
    // (the heap's own fields, the next arena): a thread working in its
    // arena shares no cache line with threads in the others.
    struct ArenaGap
    {
        char bytes[64];
    };
    static constexpr size_t kArenaBytes = (sizeof(ArenaGap) + sizeof(ArenaState) + 64 + 63) / 64 * 64;
    struct Arena : ArenaGap, ArenaState
    {
        char gap[kArenaBytes - sizeof(ArenaGap) - sizeof(ArenaState)];
    };
    static_assert(sizeof(Arena) == kArenaBytes, "a cache line lies between two arenas' states");

    Arena& OwnArena() { return m_Arenas[m_UseLocking ? DynamicHeap::ThreadArena() : 0]; }
    // The arenas in search order: the own arena, then the others.
    Arena& ArenaAtStep(int step)
    {
        const int own = m_UseLocking ? DynamicHeap::ThreadArena() : 0;
        return m_Arenas[(own + step) % DynamicHeap::kArenaCount];
    }

    size_t Sum(AllocatorStatistic ArenaState::*statistic) const
    {
        size_t total = 0;
        for (const Arena& arena : m_Arenas)
            total += (arena.*statistic).Get();
        return total;
    }

    // The allocation steps, in the arena the caller is in (as its owner or
    // under its lock, with locking on); null when not even a large block
    // could be had.
    __attribute__((noinline)) void* AllocateInArena(Arena& arena, size_t size, int align, size_t realSize)
    {
        PoolList& list = realSize < m_SplitSize ? arena.smallPools : arena.largePools;
        void* raw = nullptr;
        PoolElement* pool = list.front;
        if (pool != nullptr)
            raw = pool->Take(realSize);

        if (raw == nullptr && size < m_PoolSize / 4)
        {
            for (pool = list.back; pool != nullptr; pool = pool->prev)
            {
                raw = pool->Take(realSize);
                if (raw != nullptr)
                {
                    DynamicHeap::ScopedArenaLock listLock(arena.lock, !m_UseLocking);
                    list.Unlink(pool);
                    list.PushFront(pool);
                    break;
                }
            }
        }

        if (raw == nullptr && size * 2 < m_PoolSize)
        {
            pool = AddPool(arena, list, size);
            if (pool != nullptr)
                raw = tlsf_malloc(pool->tlsf, realSize);
        }

        if (raw != nullptr)
        {
            pool->liveCount += 1;
            arena.Register(size);
            return AllocationHeader::Write(raw, size, align);
        }
        return AllocateLarge(arena, size, align, realSize);
    }

    // An allocation past the inline path: in the own arena as its owner or
    // under its lock.
    __attribute__((noinline)) void* AllocateEntered(Arena& arena, size_t size, int align, size_t realSize)
    {
        void* user = nullptr;
        {
            DynamicHeap::ScopedArenaEntry entry(arena.lock, m_UseLocking, true);
            user = AllocateInArena(arena, size, align, realSize);
        }
        if (user == nullptr)
            printf_console("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
        return user;
    }

    // A free past the inline path: the own arena first (as its owner or
    // under its lock), then the others that may hold the block.
    __attribute__((noinline)) void DeallocateEntered(void* raw, size_t size)
    {
        const int own = m_UseLocking ? DynamicHeap::ThreadArena() : 0;
        {
            Arena& arena = m_Arenas[own];
            DynamicHeap::ScopedArenaEntry entry(arena.lock, m_UseLocking, true);
            if (PoolElement* pool = FindPool(arena, raw); __builtin_expect(pool != nullptr, 1))
            {
                arena.Deregister(size);
                pool->liveCount -= 1;
                const bool kept = pool->Keep(raw);
                if (__builtin_expect(!kept || pool->liveCount == 0, 0))
                    FinishFree(arena, pool, raw, kept);
                return;
            }
            if (FreeLarge(arena, raw, size))
                return;
        }
        if (!FreeInOtherArenas(own, raw, size))
            ErrorString("Could not find reallocpointer in LargeAllocationlist");
    }

    // Frees the block in the arenas after the own one that may hold it,
    // entering each in turn; false when none holds it.
    __attribute__((noinline)) bool FreeInOtherArenas(int own, void* raw, size_t size)
    {
        for (int step = 1; step < DynamicHeap::kArenaCount; ++step)
        {
            Arena& arena = m_Arenas[(own + step) % DynamicHeap::kArenaCount];
            if (!arena.ranges.MayHold(raw))
                continue;
            DynamicHeap::ScopedArenaEntry entry(arena.lock, m_UseLocking, false);
            if (FreeInArena(arena, raw, size))
                return true;
        }
        return false;
    }

    // Frees the block when it lies in the arena (the caller is in it, with
    // locking on); false when it does not.
    bool FreeInArena(Arena& arena, void* raw, size_t size)
    {
        if (PoolElement* pool = FindPool(arena, raw))
        {
            arena.Deregister(size);
            pool->liveCount -= 1;
            FinishFree(arena, pool, raw, pool->Keep(raw));
            return true;
        }
        return FreeLarge(arena, raw, size);
    }

    // The rest of a pool block's free: to the heap when its pool did not
    // keep it, and the pool released when it has no live block left.
    __attribute__((noinline)) void FinishFree(Arena& arena, PoolElement* pool, void* raw, bool kept)
    {
        if (!kept)
            tlsf_free(pool->tlsf, raw);
        if (pool->liveCount == 0)
            ReleasePool(arena, pool);
    }

    // Frees the block when it is one of the arena's large blocks.
    __attribute__((noinline)) bool FreeLarge(Arena& arena, void* raw, size_t size)
    {
        for (LargeAllocation** link = &arena.large; *link != nullptr; link = &(*link)->next)
        {
            LargeAllocation* node = *link;
            if (node->raw != raw)
                continue;
            arena.Deregister(size);
            arena.reserved.Subtract(node->size);
            {
                DynamicHeap::ScopedArenaLock listLock(arena.lock, !m_UseLocking);
                *link = node->next;
                arena.ranges.Remove(node->raw);
            }
            LLAllocator::Free(node);
            return true;
        }
        return false;
    }

    PoolElement* AddPool(Arena& arena, PoolList& list, size_t size)
    {
        // A pool lives as long as any of its blocks: not in a level's region.
        LoadHeap::ScopedBypass bypass;
        // The arena's last released pool serves any request a new pool
        // of its size could.
        if (PoolElement* spare = arena.spare; spare != nullptr && spare->size > size * 2)
        {
            arena.spare = nullptr;
            arena.reserved.Add(spare->size);
            DynamicHeap::ScopedArenaLock listLock(arena.lock, !m_UseLocking);
            list.PushFront(spare);
            arena.ranges.Add(spare->memory, spare->size);
            return spare;
        }
        size_t poolSize = m_PoolSize;
        void* memory = nullptr;
        while ((memory = LLAllocator::Malloc(poolSize)) == nullptr)
        {
            poolSize /= 2;
            if (poolSize <= size * 2)
                return nullptr;
        }
        PoolElement* pool = static_cast<PoolElement*>(LLAllocator::Malloc(sizeof(PoolElement)));
        tlsf_t tlsf = pool != nullptr ? tlsf_create(memory, poolSize) : nullptr;
        if (tlsf == nullptr)
        {
            LLAllocator::Free(pool);
            LLAllocator::Free(memory);
            return nullptr;
        }
        *pool = PoolElement{nullptr, nullptr, tlsf, memory, poolSize, 0, 0, {}, {}};
        arena.reserved.Add(poolSize);
        DynamicHeap::ScopedArenaLock listLock(arena.lock, !m_UseLocking);
        list.PushFront(pool);
        arena.ranges.Add(memory, poolSize);
        return pool;
    }

    void ReleasePool(Arena& arena, PoolElement* pool)
    {
        {
            DynamicHeap::ScopedArenaLock listLock(arena.lock, !m_UseLocking);
            ListOf(arena, pool).Unlink(pool);
            arena.ranges.Remove(pool->memory);
        }
        arena.reserved.Subtract(pool->size);
        if (arena.spare == nullptr)
        {
            arena.spare = pool;
            return;
        }
        DestroyPool(pool);
    }

    static void DestroyPool(PoolElement* pool)
    {
        tlsf_destroy(pool->tlsf);
        LLAllocator::Free(pool->memory);
        LLAllocator::Free(pool);
    }

    static PoolList& ListOf(Arena& arena, PoolElement* pool)
    {
        for (PoolElement* p = arena.smallPools.front; p != nullptr; p = p->next)
            if (p == pool)
                return arena.smallPools;
        return arena.largePools;
    }

    void* AllocateLarge(Arena& arena, size_t size, int align, size_t realSize)
    {
        LoadHeap::ScopedBypass bypass;
        LargeAllocation* node = static_cast<LargeAllocation*>(LLAllocator::Malloc(sizeof(LargeAllocation) + realSize));
        if (node == nullptr)
            return nullptr;
        node->raw = node + 1;
        node->size = size;
        arena.Register(size);
        node->user = AllocationHeader::Write(node->raw, size, align);
        arena.reserved.Add(size);
        DynamicHeap::ScopedArenaLock listLock(arena.lock, !m_UseLocking);
        node->next = arena.large;
        arena.large = node;
        // From the block's start, which a free looks for, to its user
        // pointer, which Contains looks for.
        arena.ranges.Add(node->raw, static_cast<char*>(node->user) - static_cast<char*>(node->raw) + 1);
        return node->user;
    }

    static PoolElement* FindPool(Arena& arena, const void* raw)
    {
        for (PoolElement* pool = arena.largePools.front; pool != nullptr; pool = pool->next)
            if (pool->Holds(raw))
                return pool;
        for (PoolElement* pool = arena.smallPools.front; pool != nullptr; pool = pool->next)
            if (pool->Holds(raw))
                return pool;
        return nullptr;
    }

    // Visits every pool of every arena under the arena's lock.
    template <class Visitor>
    void ForEachPool(Visitor visit)
    {
        for (Arena& arena : m_Arenas)
        {
            DynamicHeap::ScopedArenaLock lock(arena.lock, true);
            for (PoolList* list : {&arena.smallPools, &arena.largePools})
                for (PoolElement* pool = list->front; pool != nullptr; pool = pool->next)
                    visit(pool);
        }
    }

    void CountBlocks(int* counts, int n, bool used)
    {
        struct Tally
        {
            int* counts;
            int n;
            bool used;
        } tally{counts, n, used};
        ForEachPool([&tally](PoolElement* pool) {
            pool->ReturnKept();
            tlsf_walk_heap(pool->tlsf, [](void*, size_t size, int isUsed, void* user) {
                Tally* t = static_cast<Tally*>(user);
                if ((isUsed != 0) == t->used)
                    t->counts[std::min(DynamicHeap::HighestBit(size), t->n - 1)] += 1;
            }, &tally);
        });
    }

    size_t m_SplitSize;
    bool m_UseLocking;
    size_t m_PoolSize;
    Arena m_Arenas[DynamicHeap::kArenaCount];
};
