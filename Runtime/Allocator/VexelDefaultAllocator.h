// VexelDefaultAllocator: the general allocator behind "ALLOC_DEFAULT",
// "ALLOC_GAMEOBJECT", "ALLOC_GFX" and "ALLOC_PROFILER". Blocks come from the
// low-level layer with the engine heap header; an ownership table answers
// Contains for any address in the 16-byte granule of a live user pointer.
// Destroying it releases the ownership table, not the blocks still live.
//
// The fast path. Every engine allocation comes here, so the common case
// takes no lock and no shared write:
//  - Small blocks (up to 1 KB, alignment 16) are made with the room of their
//    16-byte size class, and a freed one goes to a cache of the freeing
//    thread (per class, bounded), from which that thread's next request of
//    the class takes it. A cached block keeps its ownership bit; a tag word
//    in its padding marks it cached, so Contains answers false for it.
//  - The ownership table is lock-free with tables that are never freed.
//  - Each thread keeps its share of the statistics (requested bytes, live
//    blocks) and folds it into the allocator's totals now and then; the
//    queries add the shares up. The peak follows every allocation from the
//    thread's view of the total, which is exact while one thread allocates.
//    Reserved and overhead bytes derive from these and from the tables.
// Blocks that miss the cache, larger or more aligned blocks, and resizes go
// to the low-level layer and the table under the mutex. The memory manager's
// entry points first try TryAllocateCached / TryDeallocateCached, which call
// nothing and give up on anything but a cache hit.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/GranuleOwnershipTable.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

template <class LLAllocator>
class VexelDefaultAllocator : public BaseAllocator
{
public:
    // Bookkeeping of one block: the header word and the most padding.
    static constexpr size_t kBlockOverhead = 16 + AllocationHeader::kOverheadBeyondAlignment;
    // Size classes of the thread caches: 16-byte steps up to 1 KB.
    static constexpr size_t kClassStep = 16;
    static constexpr int kClassCount = 64;
    static constexpr size_t kMaxClassSize = kClassStep * kClassCount;
    // Blocks and bytes one thread keeps per allocator.
    static constexpr uint32_t kMaxCachedPerClass = 64;
    static constexpr size_t kMaxCachedBytes = 256 * 1024;

    explicit VexelDefaultAllocator(const char* name) : BaseAllocator(name) { m_Slot = ClaimSlot(this); }

    ~VexelDefaultAllocator() override
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        while (m_Caches != nullptr)
        {
            ThreadCache* cache = m_Caches;
            // The blocks go back to the platform; the table goes with us.
            for (int k = 0; k < kClassCount; ++k)
            {
                while (void* user = PopCached(*cache, k))
                    LLAllocator::Free(AllocationHeader::GetRaw(user));
            }
            Unlink(*cache);
            cache->owner.store(nullptr, std::memory_order_relaxed);
        }
        if (m_Slot >= 0)
            Slots()[m_Slot] = nullptr;
    }

    void* Allocate(size_t size, int align) override { return AllocateInline(size, align); }

    // The memory manager's entry points call these without a virtual call.
    __attribute__((always_inline)) void* AllocateInline(size_t size, int align)
    {
        align = std::max(align, int(kClassStep));
        if (align == int(kClassStep) && size <= kMaxClassSize)
        {
            const int k = ClassOf(size);
            if (ThreadCache* cache = CurrentCache())
            {
                if (void* user = PopCached(*cache, k))
                {
                    StoreWord(static_cast<char*>(user) - 4, uint32_t(size << 1) | 1u);
                    StoreWord(TagOf(user), kClassTag | uint32_t(k));
                    CountAllocation(cache, size);
                    return user;
                }
            }
            return AllocateFromPlatform(size, ClassCapacity(k), align, k);
        }
        return AllocateFromPlatform(size, size, align, -1);
    }

    void* Reallocate(void* p, size_t size, int align) override
    {
        if (p == nullptr)
            return Allocate(size, align);
        align = std::max(align, int(kClassStep));
        const size_t oldSize = AllocationHeader::GetSize(p);
        const int k = ClassOfBlock(p);
        if (k >= 0 && align == int(kClassStep) && size <= ClassCapacity(k))
        {
            // The block's class room holds the new size: it stays in place.
            StoreWord(static_cast<char*>(p) - 4, uint32_t(size << 1) | 1u);
            CountResize(CurrentCache(), oldSize, size);
            return p;
        }
        const size_t rawSize = AllocationHeader::RawSizeForResize(p, size, align);
        if (rawSize == 0)
            return nullptr;
        const size_t oldPadding = AllocationHeader::GetPadding(p);

        // The old pointer leaves the table before the platform may hand its
        // address to another thread.
        Unregister(p);
        void* raw = LLAllocator::Realloc(AllocationHeader::GetRaw(p), rawSize);
        if (raw == nullptr)
        {
            Register(p);
            return nullptr;
        }
        void* user = AllocationHeader::Rewrite(raw, oldPadding, oldSize, size, align);
        // A resized block has no class room any more (and realloc copied the
        // old tag along).
        if (AllocationHeader::GetPadding(user) == kClassPadding)
            StoreWord(TagOf(user), 0);
        if (!Register(user))
        {
            LLAllocator::Free(raw);
            CountFree(CurrentCache(), oldSize);
            return nullptr;
        }
        CountResize(CurrentCache(), oldSize, size);
        return user;
    }

    void Deallocate(void* p) override
    {
        if (p != nullptr)
            Deallocate(CurrentCache(), p, ClassOfBlock(p));
    }

    bool Contains(const void* p) override
    {
        if (!Owns(CurrentCache(), p))
            return false;
        // Every user pointer starts a granule (alignment 16 at least).
        const char* user = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(15));
        return !IsCached(user);
    }

    bool TryDeallocate(void* p) override { return TryDeallocateInline(p); }

    __attribute__((always_inline)) bool TryDeallocateInline(void* p)
    {
        ThreadCache* cache = CurrentCache();
        if (p == nullptr || (reinterpret_cast<uintptr_t>(p) & 15) != 0 || !Owns(cache, p))
            return false;
        // A cached block freed again is ours too: it is reported, and must
        // not go on to the platform.
        Deallocate(cache, p, ClassOfBlock(p));
        return true;
    }

    // The memory manager's leaf paths: a small block from the calling
    // thread's cache, and a small block back into it. They call nothing
    // (bar the seldom SettleShare) and give up, having changed nothing, on
    // anything else (null, false): the caller then takes the full way,
    // which attaches caches, fills recent leaves, goes to the platform and
    // reports a block freed twice. align: a multiple of 16.
    __attribute__((always_inline)) void* TryAllocateCached(size_t size, int align)
    {
        if (align != int(kClassStep) || size > kMaxClassSize)
            return nullptr;
        ThreadCache* cache = AttachedCache();
        if (cache == nullptr)
            return nullptr;
        const int k = ClassOf(size);
        void* user = PopCached(*cache, k);
        if (user == nullptr)
            return nullptr;
        StoreWord(static_cast<char*>(user) - 4, uint32_t(size << 1) | 1u);
        StoreWord(TagOf(user), kClassTag | uint32_t(k));
        if (CountInShare(*cache, int64_t(size), 1))
            return SettleShareReturning(*cache, user);
        return user;
    }

    // True when p was a live class block of this allocator and is now in
    // the calling thread's cache.
    __attribute__((always_inline)) bool TryDeallocateCached(void* p)
    {
        if ((reinterpret_cast<uintptr_t>(p) & 15) != 0)
            return false;
        ThreadCache* cache = AttachedCache();
        if (cache == nullptr)
            return false;
        const uintptr_t span = reinterpret_cast<uintptr_t>(p) / GranuleOwnershipTable::kLeafSpan;
        const auto& recent = cache->recentLeaves[span % kRecentLeaves];
        if (span != recent.span || recent.leaf == nullptr || !GranuleOwnershipTable::TestInLeaf(recent.leaf, p))
            return false;
        const int k = ClassOfBlock(p);
        if (k < 0)
            return false;
        const size_t size = AllocationHeader::GetSize(p);
        if (!PushCached(*cache, k, p))
            return false;
        if (CountInShare(*cache, -int64_t(size), -1))
            SettleShare(*cache);
        return true;
    }

    size_t GetPtrSize(const void* p) const override { return AllocationHeader::GetSize(p); }
    void* GetProfilerHeader(const void* p) const override { return const_cast<void*>(p); }

    size_t GetAllocatedMemorySize() const override { return SumShares().requested; }
    size_t GetNumberOfAllocations() const override { return SumShares().blocks; }
    size_t GetReservedSizeTotal() const override
    {
        const Shares shares = SumShares();
        return shares.requested + kBlockOverhead * shares.blocks;
    }
    size_t GetPeakAllocatedMemorySize() const override { return m_Peak.load(std::memory_order_relaxed); }
    size_t GetBookKeepingMemoryUsage() const override
    {
        return kBlockOverhead * SumShares().blocks + m_Table.GetUpperTableBytes() +
               GranuleOwnershipTable::kLeafBytes * CountLeavesWithLiveBlocks();
    }
    size_t GetAllocatorSizeTotalUsed() const override { return GetAllocatedMemorySize() + GetBookKeepingMemoryUsage(); }

    // The calling thread's cache goes back to the platform (an engine thread
    // that ends; the main thread at shut-down).
    void ThreadCleanup() override
    {
        if (m_Slot < 0)
            return;
        ThreadCache* cache = tBySlot[m_Slot];
        if (cache == nullptr || cache->owner.load(std::memory_order_relaxed) != this)
            return;
        std::lock_guard<std::mutex> lock(RegistryMutex());
        ReleaseCache(*cache);
    }

    void EmptyThreadCache() override
    {
        ThreadCache* cache = AttachedCache();
        if (cache == nullptr)
            return;
        std::lock_guard<std::mutex> lock(RegistryMutex());
        FreeCachedBlocks(*cache);
    }

private:
    static constexpr size_t kClassPadding = 12;
    // The tag word of a block whose padding is 12 (the first word of its raw
    // block): a class block's class, with the cached flag while it waits in
    // a thread cache; 0 for any other block.
    static constexpr uint32_t kClassTag = 0x5C000000u;
    static constexpr uint32_t kCachedFlag = 0x00800000u;
    static constexpr uint32_t kTagMask = 0xFF000000u;
    // A thread's share of the statistics goes into the totals once it is
    // this far from them.
    static constexpr int64_t kShareFlushBytes = 64 * 1024;
    static constexpr int64_t kShareFlushBlocks = 1024;
    static constexpr int kMaxSlots = 64;
    static constexpr uintptr_t kRecentLeaves = 16;

    // One thread's cached blocks and statistics share for this allocator.
    // The thread alone changes its lists and share; queries read the share
    // and the owner's list under the registry mutex.
    struct ThreadCache
    {
        std::atomic<VexelDefaultAllocator*> owner{nullptr};
        ThreadCache* previous = nullptr;
        ThreadCache* next = nullptr;
        void* heads[kClassCount] = {};
        uint32_t counts[kClassCount] = {};
        size_t cachedBytes = 0;
        std::atomic<int64_t> requested{0};
        std::atomic<int64_t> blocks{0};
        // The allocator's folded requested bytes right after this thread's
        // last fold.
        int64_t base = 0;
        // Table leaves this thread looked at lately, by the span they cover.
        struct RecentLeaf
        {
            uintptr_t span = 0;
            const std::atomic<uint32_t>* leaf = nullptr;
        } recentLeaves[kRecentLeaves];
    };

    // At the end of a thread its caches go back (the blocks to the platform,
    // the shares into the totals). Memory freed later on that thread, by
    // other thread-local objects, takes the way without a cache.
    struct Reaper
    {
        ~Reaper()
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            for (ThreadCache*& cache : tBySlot)
            {
                if (cache == nullptr)
                    continue;
                if (VexelDefaultAllocator* owner = cache->owner.load(std::memory_order_relaxed))
                    owner->ReleaseCache(*cache);
                MemoryManager::LowLevelFree(cache);
                cache = nullptr;
            }
            tReaped = true;
        }
    };

    struct Shares
    {
        size_t requested;
        size_t blocks;
    };

    static std::mutex& RegistryMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static VexelDefaultAllocator** Slots()
    {
        static VexelDefaultAllocator* slots[kMaxSlots] = {};
        return slots;
    }
    // The calling thread's cache per allocator slot (plain thread-local
    // storage, usable until the thread is gone).
    static inline thread_local ThreadCache* tBySlot[kMaxSlots] = {};
    static inline thread_local bool tReaped = false;

    // A slot indexes the threads' caches; without one (all taken) the
    // allocator runs without caches.
    static int ClaimSlot(VexelDefaultAllocator* allocator)
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        for (int i = 0; i < kMaxSlots; ++i)
        {
            if (Slots()[i] == nullptr)
            {
                Slots()[i] = allocator;
                return i;
            }
        }
        return -1;
    }

    static int ClassOf(size_t size) { return size == 0 ? 0 : int((size - 1) / kClassStep); }
    static size_t ClassCapacity(int k) { return size_t(k + 1) * kClassStep; }

    static uint32_t LoadWord(const void* at)
    {
        return std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(const_cast<void*>(at))).load(std::memory_order_relaxed);
    }
    static void StoreWord(void* at, uint32_t word)
    {
        std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(at)).store(word, std::memory_order_relaxed);
    }
    static char* TagOf(const void* user) { return const_cast<char*>(static_cast<const char*>(user)) - 16; }

    // The class of a live class block; -1 for any other live block and
    // kCachedClass for a block in a thread cache. The tag word is read only
    // when the padding is 12, so that it lies inside the block's raw memory.
    static constexpr int kCachedClass = -2;
    __attribute__((always_inline)) static int ClassOfBlock(const void* user)
    {
        const char* at = static_cast<const char*>(user);
        if ((LoadWord(at - 4) & 1u) == 0 || LoadWord(at - 8) != kClassPadding)
            return -1;
        const uint32_t tag = LoadWord(TagOf(user));
        if ((tag & kTagMask) != kClassTag)
            return -1;
        return (tag & kCachedFlag) != 0 ? kCachedClass : int(tag & 0xFFu);
    }

    static bool IsCached(const void* user) { return ClassOfBlock(user) == kCachedClass; }

    // The calling thread's cache when it has one for this allocator.
    __attribute__((always_inline)) ThreadCache* AttachedCache()
    {
        if (m_Slot < 0)
            return nullptr;
        ThreadCache* cache = tBySlot[m_Slot];
        return cache != nullptr && cache->owner.load(std::memory_order_relaxed) == this ? cache : nullptr;
    }

    __attribute__((always_inline)) ThreadCache* CurrentCache()
    {
        if (ThreadCache* cache = AttachedCache())
            return cache;
        return m_Slot < 0 || tReaped ? nullptr : AttachCache();
    }

    // The calling thread's cache for this allocator, made on first use (or
    // in place of one left by an allocator that had the slot before).
    ThreadCache* AttachCache()
    {
        static thread_local Reaper reaper;
        (void)reaper;
        ThreadCache*& slot = tBySlot[m_Slot];
        std::lock_guard<std::mutex> lock(RegistryMutex());
        if (slot != nullptr)
        {
            if (VexelDefaultAllocator* owner = slot->owner.load(std::memory_order_relaxed))
                owner->ReleaseCache(*slot);
            MemoryManager::LowLevelFree(slot);
            slot = nullptr;
        }
        void* memory = MemoryManager::LowLevelAllocate(sizeof(ThreadCache));
        if (memory == nullptr)
            return nullptr;
        ThreadCache* cache = new (memory) ThreadCache;
        cache->owner.store(this, std::memory_order_relaxed);
        cache->base = m_FoldedRequested.load(std::memory_order_relaxed);
        cache->next = m_Caches;
        if (m_Caches != nullptr)
            m_Caches->previous = cache;
        m_Caches = cache;
        slot = cache;
        return cache;
    }

    // Under the registry mutex: the cache's blocks go back to the platform,
    // its share into the totals, and it leaves this allocator's list.
    void ReleaseCache(ThreadCache& cache)
    {
        FreeCachedBlocks(cache);
        Fold(cache);
        Unlink(cache);
        cache.owner.store(nullptr, std::memory_order_relaxed);
    }

    // Under the registry mutex: the cache's blocks go back to the platform.
    void FreeCachedBlocks(ThreadCache& cache)
    {
        for (int k = 0; k < kClassCount; ++k)
        {
            while (void* user = PopCached(cache, k))
            {
                Unregister(user);
                LLAllocator::Free(AllocationHeader::GetRaw(user));
            }
        }
    }

    void Unlink(ThreadCache& cache)
    {
        if (cache.previous != nullptr)
            cache.previous->next = cache.next;
        else
            m_Caches = cache.next;
        if (cache.next != nullptr)
            cache.next->previous = cache.previous;
        cache.previous = cache.next = nullptr;
    }

    __attribute__((always_inline)) static void* PopCached(ThreadCache& cache, int k)
    {
        void* user = cache.heads[k];
        if (user == nullptr)
            return nullptr;
        void* next;
        memcpy(&next, user, sizeof(next));
        cache.heads[k] = next;
        cache.counts[k]--;
        cache.cachedBytes -= ClassCapacity(k);
        return user;
    }

    __attribute__((always_inline)) static bool PushCached(ThreadCache& cache, int k, void* user)
    {
        if (cache.counts[k] >= kMaxCachedPerClass || cache.cachedBytes + ClassCapacity(k) > kMaxCachedBytes)
            return false;
        StoreWord(TagOf(user), kClassTag | kCachedFlag | uint32_t(k));
        memcpy(user, &cache.heads[k], sizeof(void*));
        cache.heads[k] = user;
        cache.counts[k]++;
        cache.cachedBytes += ClassCapacity(k);
        return true;
    }

    // k: the block's class (ClassOfBlock).
    __attribute__((always_inline)) void Deallocate(ThreadCache* cache, void* p, int k)
    {
        // Freeing a block twice would put it into a cache twice.
        if (k == kCachedClass)
        {
            AssertString("A block of the default allocator was freed twice");
            return;
        }
        const size_t size = AllocationHeader::GetSize(p);
        if (k >= 0 && cache != nullptr && PushCached(*cache, k, p))
        {
            CountFree(cache, size);
            return;
        }
        Unregister(p);
        LLAllocator::Free(AllocationHeader::GetRaw(p));
        CountFree(cache, size);
    }

    // Whether p lies in the granule of a block of this allocator (live or
    // cached). The thread keeps the leaf it last looked at: tables are never
    // freed, and most frees fall in the same few kilobytes.
    __attribute__((always_inline)) bool Owns(ThreadCache* cache, const void* p) const
    {
        if (cache == nullptr)
            return m_Table.Test(p);
        const uintptr_t span = reinterpret_cast<uintptr_t>(p) / GranuleOwnershipTable::kLeafSpan;
        auto& recent = cache->recentLeaves[span % kRecentLeaves];
        if (span != recent.span || recent.leaf == nullptr)
        {
            const std::atomic<uint32_t>* leaf = m_Table.LeafFor(p);
            if (leaf == nullptr)
                return false;
            recent.span = span;
            recent.leaf = leaf;
        }
        return GranuleOwnershipTable::TestInLeaf(recent.leaf, p);
    }

    // A block of `capacity` bytes of room from the low-level layer; class
    // blocks (class >= 0) get their tag when their padding has room for it.
    void* AllocateFromPlatform(size_t size, size_t capacity, int align, int k)
    {
        const size_t rawSize = AllocationHeader::RawSizeFor(capacity, align);
        if (rawSize == 0 || size > AllocationHeader::kMaxSize)
            return nullptr;
        void* raw = LLAllocator::Malloc(rawSize);
        if (raw == nullptr)
            return nullptr;
        void* user = AllocationHeader::Write(raw, size, align);
        if (AllocationHeader::GetPadding(user) == kClassPadding)
            StoreWord(TagOf(user), k >= 0 ? kClassTag | uint32_t(k) : 0u);
        if (!Register(user))
        {
            LLAllocator::Free(raw);
            return nullptr;
        }
        CountAllocation(CurrentCache(), size);
        return user;
    }

    // The table changes under the mutex, so that a count of the leaves
    // (CountLeavesWithLiveBlocks) never reads a block being released.
    bool Register(const void* user)
    {
        Mutex::AutoLock lock(m_Mutex);
        size_t tableBytes = 0;
        return m_Table.Set(user, &tableBytes);
    }

    void Unregister(const void* user)
    {
        Mutex::AutoLock lock(m_Mutex);
        size_t tableBytes = 0;
        m_Table.Clear(user, &tableBytes);
    }

    // The statistics: a thread's share, or the totals when it has none.
    __attribute__((always_inline)) void CountAllocation(ThreadCache* cache, size_t size) { Count(cache, int64_t(size), 1); }
    __attribute__((always_inline)) void CountFree(ThreadCache* cache, size_t size) { Count(cache, -int64_t(size), -1); }
    void CountResize(ThreadCache* cache, size_t oldSize, size_t size) { Count(cache, int64_t(size) - int64_t(oldSize), 0); }

    __attribute__((always_inline)) void Count(ThreadCache* cache, int64_t bytes, int64_t blocks)
    {
        if (cache == nullptr)
        {
            std::lock_guard<std::mutex> lock(RegistryMutex());
            const int64_t total = m_FoldedRequested.fetch_add(bytes, std::memory_order_relaxed) + bytes;
            m_FoldedBlocks.fetch_add(blocks, std::memory_order_relaxed);
            RaisePeak(total);
            return;
        }
        if (CountInShare(*cache, bytes, blocks))
            SettleShare(*cache);
    }

    // The thread's share changes; true when the peak or the totals must
    // follow it (SettleShare), which is seldom: the peak moves only while
    // the total grows past it, the totals once the share is far from them.
    __attribute__((always_inline)) bool CountInShare(ThreadCache& cache, int64_t bytes, int64_t blocks)
    {
        const int64_t requested = cache.requested.load(std::memory_order_relaxed) + bytes;
        const int64_t count = cache.blocks.load(std::memory_order_relaxed) + blocks;
        cache.requested.store(requested, std::memory_order_relaxed);
        cache.blocks.store(count, std::memory_order_relaxed);
        return (bytes > 0 && cache.base + requested > int64_t(m_Peak.load(std::memory_order_relaxed))) ||
               uint64_t(requested + kShareFlushBytes) > uint64_t(2 * kShareFlushBytes) ||
               uint64_t(count + kShareFlushBlocks) > uint64_t(2 * kShareFlushBlocks);
    }

    __attribute__((noinline)) void SettleShare(ThreadCache& cache)
    {
        const int64_t requested = cache.requested.load(std::memory_order_relaxed);
        const int64_t count = cache.blocks.load(std::memory_order_relaxed);
        RaisePeak(cache.base + requested);
        if (requested > kShareFlushBytes || requested < -kShareFlushBytes || count > kShareFlushBlocks ||
            count < -kShareFlushBlocks)
            FoldLocked(cache);
    }

    // SettleShare for the leaf paths, which end in it (a jump, no frame).
    __attribute__((noinline, returns_nonnull)) void* SettleShareReturning(ThreadCache& cache, void* user)
    {
        SettleShare(cache);
        return user;
    }

    __attribute__((noinline)) void FoldLocked(ThreadCache& cache)
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        Fold(cache);
    }

    // Under the registry mutex: the share goes into the totals.
    void Fold(ThreadCache& cache)
    {
        const int64_t requested = cache.requested.load(std::memory_order_relaxed);
        cache.base = m_FoldedRequested.fetch_add(requested, std::memory_order_relaxed) + requested;
        m_FoldedBlocks.fetch_add(cache.blocks.load(std::memory_order_relaxed), std::memory_order_relaxed);
        cache.requested.store(0, std::memory_order_relaxed);
        cache.blocks.store(0, std::memory_order_relaxed);
        RaisePeak(cache.base);
    }

    void RaisePeak(int64_t total)
    {
        if (total <= 0)
            return;
        size_t peak = m_Peak.load(std::memory_order_relaxed);
        while (size_t(total) > peak &&
               !m_Peak.compare_exchange_weak(peak, size_t(total), std::memory_order_relaxed))
        {
        }
    }

    Shares SumShares() const
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        int64_t requested = m_FoldedRequested.load(std::memory_order_relaxed);
        int64_t blocks = m_FoldedBlocks.load(std::memory_order_relaxed);
        for (const ThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
        {
            requested += cache->requested.load(std::memory_order_relaxed);
            blocks += cache->blocks.load(std::memory_order_relaxed);
        }
        return Shares{size_t(std::max<int64_t>(requested, 0)), size_t(std::max<int64_t>(blocks, 0))};
    }

    // Leaves holding at least one live block (a cached block is not live):
    // what the overhead statistic counts as present.
    size_t CountLeavesWithLiveBlocks() const
    {
        Mutex::AutoLock lock(m_Mutex);
        size_t leaves = 0;
        m_Table.ForEachUsedLeaf([&leaves](uintptr_t base, const std::atomic<uint32_t>* words) {
            for (int w = 0; w < GranuleOwnershipTable::kLeafWords; ++w)
            {
                uint32_t bits = words[w].load(std::memory_order_relaxed);
                while (bits != 0)
                {
                    const int bit = __builtin_ctz(bits);
                    bits &= bits - 1;
                    const uintptr_t granule = base + ((uintptr_t(w) * 32 + uintptr_t(bit)) << 4);
                    if (!IsCached(reinterpret_cast<const void*>(granule)))
                    {
                        ++leaves;
                        return;
                    }
                }
            }
        });
        return leaves;
    }

    GranuleOwnershipTable m_Table;
    mutable Mutex m_Mutex;
    int m_Slot = -1;
    ThreadCache* m_Caches = nullptr;  // guarded by the registry mutex
    std::atomic<int64_t> m_FoldedRequested{0};
    std::atomic<int64_t> m_FoldedBlocks{0};
    std::atomic<size_t> m_Peak{0};
};
