// IphoneNewLabelAllocator ("IOS new_delete"): serves kMemNewDelete straight
// from the platform allocator. It records the blocks it hands out, so that
// ownership questions about foreign pointers never reach the platform.
//
// Every standard container and script object allocates here (the global
// new and delete), so the common case takes no atomic read-modify-write:
// a freed small block (room up to 1 KB) keeps its ownership bit and waits
// in a cache of the freeing thread, from which that thread's next request
// its room holds takes it. While cached, the block's second word holds a
// key made of its address and a per-process secret; a block that carries
// the key and is found in the calling thread's cache is not contained (it
// was freed). Only one instance at a time, the first made, keeps caches
// (the memory manager's in a running process); others go to the platform
// on every request.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/GranuleOwnershipTable.h"
#include "Runtime/Threads/Mutex.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    static constexpr size_t kClassStep = 16;
    static constexpr int kClassCount = 64;
    static constexpr size_t kMaxClassSize = kClassStep * kClassCount;
    static constexpr uint32_t kMaxCachedPerClass = 32;
    static constexpr size_t kMaxCachedBytes = 128 * 1024;

    explicit IphoneNewLabelAllocator(const char* name);
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, int align) override { return AllocateInline(size, align); }
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    // True only for a pointer this allocator returned and has not freed.
    bool Contains(const void* p) override;
    bool TryDeallocate(void* p) override { return TryDeallocateInline(p); }
    // The platform's size of the block (at least the requested size).
    size_t GetPtrSize(const void* p) const override;
    // The calling thread's cached blocks go back to the platform.
    void ThreadCleanup() override;
    // Whether this instance keeps thread caches (see above).
    bool KeepsThreadCaches() const { return m_Generation != 0; }

    // The memory manager's entry points call these without a virtual call.
    __attribute__((always_inline)) void* AllocateInline(size_t size, int align)
    {
        if (align <= int(kClassStep) && size <= kMaxClassSize)
        {
            if (ThreadCache* cache = CurrentCache())
            {
                if (void* p = PopCached(*cache, ClassOf(size)))
                    return p;
            }
        }
        return AllocateFromPlatform(size, align);
    }

    __attribute__((always_inline)) bool TryDeallocateInline(void* p)
    {
        if (p == nullptr || (reinterpret_cast<uintptr_t>(p) & (kClassStep - 1)) != 0)
            return false;
        ThreadCache* cache = CurrentCache();
        if (!Owns(cache, p))
            return false;
        Release(cache, p);
        return true;
    }

    // The memory manager's first try, which calls nothing: a small block
    // from the calling thread's cache, or null.
    __attribute__((always_inline)) void* TryAllocateCached(size_t size, int align)
    {
        if (align > int(kClassStep) || size > kMaxClassSize)
            return nullptr;
        ThreadCache* cache = tCache;
        if (cache == nullptr || cache->generation != m_Generation || m_Generation == 0)
            return nullptr;
        return PopCached(*cache, ClassOf(size));
    }

    // The global sized delete's first try, which calls nothing (so that the
    // operator needs no frame): true when p, a block its caller asked
    // `size` bytes for, was a live small block of this allocator and now
    // waits in the calling thread's cache. False, with nothing changed,
    // sends the call the full way: a thread without its cache yet, a table
    // leaf the thread has not looked at lately, a foreign block, one that
    // carries the cached key, or a full class.
    __attribute__((always_inline)) bool TryDeallocateSizedCached(void* p, size_t size)
    {
        if (p == nullptr || (reinterpret_cast<uintptr_t>(p) & (kClassStep - 1)) != 0 || size > kMaxClassSize)
            return false;
        ThreadCache* cache = tCache;
        if (cache == nullptr || cache->generation != m_Generation || m_Generation == 0)
            return false;
        const std::atomic<uint32_t>* leaf = RecentLeafFor(*cache, p);
        if (leaf == nullptr || !GranuleOwnershipTable::TestInLeaf(leaf, p))
            return false;
        return !CarriesKey(p) && PushCached(*cache, ClassOf(size), p);
    }

    // The same for a block the caller says it asked `size` bytes for (the
    // global sized delete): a small block's class follows from the size.
    __attribute__((always_inline)) bool TryDeallocateSizedInline(void* p, size_t size)
    {
        if (p == nullptr || (reinterpret_cast<uintptr_t>(p) & (kClassStep - 1)) != 0)
            return false;
        ThreadCache* cache = CurrentCache();
        if (!Owns(cache, p))
            return false;
        if (size <= kMaxClassSize && cache != nullptr && !CarriesKey(p) && PushCached(*cache, ClassOf(size), p))
            return true;
        Release(cache, p);
        return true;
    }

private:
    // The table leaves a thread keeps at hand, in sets of two by the span
    // they cover. The set of a span mixes its higher bits into its lower
    // ones: the spans of any 512 KB of the heap aligned to it fall into
    // sets of their own, and spans far apart (blocks made before and after
    // a large one) seldom share a set; even then a set holds two. A free
    // whose leaf is not kept takes the long way through the table (a call
    // and a walk of its levels), so that where the heap lies in the
    // address space, which changes from one process to the next, must not
    // decide how often that happens.
    static constexpr uintptr_t kRecentSets = 64;
    static constexpr int kRecentWays = 2;

    // One thread's cached blocks, by the class of room they have.
    struct ThreadCache
    {
        IphoneNewLabelAllocator* owner = nullptr;
        uint64_t generation = 0;
        void* heads[kClassCount] = {};
        uint32_t counts[kClassCount] = {};
        size_t cachedBytes = 0;
        // Table leaves this thread looked at lately, by the span they cover;
        // the first of a set is the one kept last.
        struct RecentLeaf
        {
            uintptr_t span = 0;
            const std::atomic<uint32_t>* leaf = nullptr;
        };
        struct RecentSet
        {
            RecentLeaf ways[kRecentWays];
        } recentLeaves[kRecentSets];
    };
    struct Reaper
    {
        ~Reaper();
    };

    static inline thread_local ThreadCache* tCache = nullptr;
    static inline thread_local bool tReaped = false;

    // The smallest class whose room holds size.
    static int ClassOf(size_t size) { return size == 0 ? 0 : int((size - 1) / kClassStep); }
    static size_t ClassCapacity(int k) { return size_t(k + 1) * kClassStep; }
    uintptr_t KeyOf(const void* p) const { return reinterpret_cast<uintptr_t>(p) ^ m_Secret; }

    __attribute__((always_inline)) ThreadCache* CurrentCache()
    {
        ThreadCache* cache = tCache;
        if (cache != nullptr && cache->generation == m_Generation)
            return cache;
        return m_Generation != 0 && !tReaped ? AttachCache() : nullptr;
    }

    __attribute__((always_inline)) void* PopCached(ThreadCache& cache, int k)
    {
        void* p = cache.heads[k];
        if (p == nullptr)
            return nullptr;
        void* words[2];
        memcpy(words, p, sizeof(words));
        cache.heads[k] = words[0];
        cache.counts[k]--;
        cache.cachedBytes -= ClassCapacity(k);
        // The key leaves the block with the caching.
        words[1] = nullptr;
        memcpy(static_cast<char*>(p) + sizeof(void*), &words[1], sizeof(void*));
        return p;
    }

    static uintptr_t SpanOf(const void* p) { return reinterpret_cast<uintptr_t>(p) / GranuleOwnershipTable::kLeafSpan; }
    static ThreadCache::RecentSet& RecentSetOf(ThreadCache& cache, uintptr_t span)
    {
        return cache.recentLeaves[(span ^ (span >> 6)) % kRecentSets];
    }
    // The leaf covering p when the thread keeps it, else null.
    __attribute__((always_inline)) static const std::atomic<uint32_t>* RecentLeafFor(ThreadCache& cache, const void* p)
    {
        const uintptr_t span = SpanOf(p);
        const ThreadCache::RecentSet& set = RecentSetOf(cache, span);
        if (set.ways[0].span == span)
            return set.ways[0].leaf;
        if (set.ways[1].span == span)
            return set.ways[1].leaf;
        return nullptr;
    }
    static void KeepRecentLeaf(ThreadCache& cache, const void* p, const std::atomic<uint32_t>* leaf)
    {
        const uintptr_t span = SpanOf(p);
        ThreadCache::RecentSet& set = RecentSetOf(cache, span);
        set.ways[1] = set.ways[0];
        set.ways[0] = {span, leaf};
    }

    // Whether p is a granule this allocator marked (live or cached). The
    // thread keeps the leaves it last looked at: tables are never freed.
    __attribute__((always_inline)) bool Owns(ThreadCache* cache, const void* p) const
    {
        if (cache == nullptr)
            return m_Blocks.Test(p);
        const std::atomic<uint32_t>* leaf = RecentLeafFor(*cache, p);
        if (leaf == nullptr)
        {
            leaf = m_Blocks.LeafFor(p);
            if (leaf == nullptr)
                return false;
            KeepRecentLeaf(*cache, p, leaf);
        }
        return GranuleOwnershipTable::TestInLeaf(leaf, p);
    }

    bool CarriesKey(const void* p) const
    {
        return __atomic_load_n(static_cast<const uintptr_t*>(p) + 1, __ATOMIC_RELAXED) == KeyOf(p);
    }

    __attribute__((always_inline)) bool PushCached(ThreadCache& cache, int k, void* p)
    {
        if (cache.counts[k] >= kMaxCachedPerClass || cache.cachedBytes + ClassCapacity(k) > kMaxCachedBytes)
            return false;
        void* words[2] = {cache.heads[k], reinterpret_cast<void*>(KeyOf(p))};
        memcpy(p, words, sizeof(words));
        cache.heads[k] = p;
        cache.counts[k]++;
        cache.cachedBytes += ClassCapacity(k);
        return true;
    }

    // Frees an owned block: into the thread's cache when its room fits a
    // class and the cache has space. A block carrying the cached key takes
    // the slow way, which tells a block freed twice from live data.
    __attribute__((always_inline)) void Release(ThreadCache* cache, void* p)
    {
        if (cache != nullptr && !CarriesKey(p))
        {
            const size_t slots = malloc_usable_size(p) / kClassStep;
            if (slots - 1 < size_t(kClassCount) && PushCached(*cache, int(slots) - 1, p))
                return;
        }
        ReleaseSlow(cache, p);
    }

    // Whether p carries the cached key and is in the calling thread's cache.
    bool IsCachedHere(ThreadCache* cache, const void* p) const;
    ThreadCache* AttachCache();
    void ReleaseSlow(ThreadCache* cache, void* p);
    void* AllocateFromPlatform(size_t size, int align);
    // The cache's blocks go back to the platform (unmarked when they are
    // still this allocator's).
    static void EmptyCache(ThreadCache& cache, bool unmark);
    bool Track(void* p);
    void Untrack(void* p);

    GranuleOwnershipTable m_Blocks;
    Mutex m_Mutex;
    // The generation of the caches this instance keeps; 0 when it keeps none.
    uint64_t m_Generation = 0;
    uintptr_t m_Secret = 0;
};
