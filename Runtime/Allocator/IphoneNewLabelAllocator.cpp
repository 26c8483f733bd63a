// The platform-backed allocator of kMemNewDelete.
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <malloc.h>
#include <sys/random.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Platform blocks start on a granule, so one bit per block identifies it.
constexpr size_t kGranule = 16;
static_assert(alignof(std::max_align_t) >= kGranule, "the platform's malloc starts every block on a granule");

bool IsGranuleStart(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & (kGranule - 1)) == 0;
}

// A request of 0 bytes still gets a distinct block of at least one byte, so
// that the block's platform size never exceeds what may be read.
void* PlatformAllocate(size_t size, int align)
{
    size = std::max<size_t>(size, 1);
    if ((size_t)align <= kGranule)
        return malloc(size);
    void* p = nullptr;
    if (posix_memalign(&p, (size_t)align, size) != 0)
        return nullptr;
    return p;
}

// The instance that keeps thread caches is known by a generation, so that a
// thread's cache left by an instance since destroyed is never taken for the
// current one's.
std::mutex gCacheHolderMutex;
uint64_t gNextGeneration = 1;
std::atomic<uint64_t> gCacheHolder{0};

uintptr_t MakeSecret()
{
    uintptr_t secret = 0;
    if (getrandom(&secret, sizeof(secret), GRND_NONBLOCK) != (ssize_t)sizeof(secret))
        secret = reinterpret_cast<uintptr_t>(&secret) * 0x9E3779B97F4A7C15ull ^ uintptr_t(time(nullptr));
    // Never 0: a cached block's key then never equals its own address.
    return secret | 1u;
}
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name)
{
    m_Secret = MakeSecret();
    std::lock_guard<std::mutex> lock(gCacheHolderMutex);
    if (gCacheHolder.load(std::memory_order_relaxed) == 0)
    {
        m_Generation = gNextGeneration++;
        gCacheHolder.store(m_Generation, std::memory_order_release);
    }
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator()
{
    if (m_Generation == 0)
        return;
    ThreadCleanup();
    std::lock_guard<std::mutex> lock(gCacheHolderMutex);
    gCacheHolder.store(0, std::memory_order_release);
}

IphoneNewLabelAllocator::Reaper::~Reaper()
{
    if (ThreadCache* cache = tCache)
    {
        const bool ownerAlive = cache->generation == gCacheHolder.load(std::memory_order_acquire);
        EmptyCache(*cache, ownerAlive);
        cache->~ThreadCache();
        free(cache);
        tCache = nullptr;
    }
    tReaped = true;
}

// The calling thread's cache, made on first use; a cache of an instance
// since destroyed gives its blocks back to the platform (its table went with
// it) and serves this one.
IphoneNewLabelAllocator::ThreadCache* IphoneNewLabelAllocator::AttachCache()
{
    static thread_local Reaper reaper;
    (void)reaper;
    ThreadCache* cache = tCache;
    if (cache != nullptr)
    {
        EmptyCache(*cache, false);
        cache->~ThreadCache();
    }
    else
    {
        cache = static_cast<ThreadCache*>(malloc(sizeof(ThreadCache)));
        if (cache == nullptr)
            return nullptr;
    }
    new (cache) ThreadCache;
    cache->owner = this;
    cache->generation = m_Generation;
    tCache = cache;
    return cache;
}

void IphoneNewLabelAllocator::EmptyCache(ThreadCache& cache, bool unmark)
{
    for (int k = 0; k < kClassCount; ++k)
    {
        while (void* p = cache.heads[k])
        {
            memcpy(&cache.heads[k], p, sizeof(void*));
            if (unmark)
                cache.owner->Untrack(p);
            free(p);
        }
        cache.counts[k] = 0;
    }
    cache.cachedBytes = 0;
}

void IphoneNewLabelAllocator::ThreadCleanup()
{
    ThreadCache* cache = tCache;
    if (m_Generation != 0 && cache != nullptr && cache->generation == m_Generation)
        EmptyCache(*cache, true);
}

bool IphoneNewLabelAllocator::IsCachedHere(ThreadCache* cache, const void* p) const
{
    const uintptr_t word = __atomic_load_n(static_cast<const uintptr_t*>(p) + 1, __ATOMIC_RELAXED);
    if (cache == nullptr || word != KeyOf(p))
        return false;
    // The key may also be a live block's data: only the cache's lists say.
    // A block freed by the sized delete waits in the class of the size it
    // was asked for, which may be below the class of its room (the platform
    // may give more room than asked): every class its room holds is looked
    // through.
    const size_t slots = std::min(malloc_usable_size(const_cast<void*>(p)) / kClassStep, size_t(kClassCount));
    for (size_t k = 0; k < slots; ++k)
        for (const void* cached = cache->heads[k]; cached != nullptr;)
        {
            if (cached == p)
                return true;
            memcpy(&cached, cached, sizeof(void*));
        }
    return false;
}

void IphoneNewLabelAllocator::ReleaseSlow(ThreadCache* cache, void* p)
{
    if (cache != nullptr)
    {
        // Freeing a block twice would put it into the cache twice.
        if (IsCachedHere(cache, p))
        {
            AssertString("A block of the new/delete allocator was freed twice");
            return;
        }
        const size_t slots = malloc_usable_size(p) / kClassStep;
        if (slots - 1 < size_t(kClassCount) && PushCached(*cache, int(slots) - 1, p))
            return;
    }
    Untrack(p);
    // A run of frees (a level unloaded) held back by the thread keeps
    // these too, which are most often blocks another thread made.
    if (!MemoryManager::HoldPlatformFree(p))
        free(p);
}

void* IphoneNewLabelAllocator::AllocateFromPlatform(size_t size, int align)
{
    // A small block gets the room of its class, so that it serves any later
    // request of the class once cached; every block has room for the two
    // words a cached block holds.
    const size_t room =
        (size_t)align <= kClassStep && size <= kMaxClassSize ? ClassCapacity(ClassOf(size)) : std::max(size, kClassStep);
    void* p = PlatformAllocate(room, align);
    if (p != nullptr && !Track(p))
    {
        free(p);
        return nullptr;
    }
    return p;
}

// The table is lock-free; only the rare change of its size takes the mutex.
bool IphoneNewLabelAllocator::Track(void* p)
{
    size_t tableBytes = 0;
    const bool tracked = IsGranuleStart(p) && m_Blocks.Set(p, &tableBytes);
    if (tableBytes != 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BookKeepingMemoryUsage.Add(tableBytes);
    }
    return tracked;
}

void IphoneNewLabelAllocator::Untrack(void* p)
{
    size_t tableBytes = 0;
    m_Blocks.Clear(p, &tableBytes);
    if (tableBytes != 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BookKeepingMemoryUsage.Subtract(tableBytes);
    }
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, int align)
{
    // A size of 0 gets a block like any other size: the platform's realloc
    // would free the old block and answer null, which callers take for a
    // failure (and the manager reports as exhausted memory).
    if (align > 4)
    {
        void* block = Allocate(size, align);
        if (block != nullptr && p != nullptr && Contains(p))
        {
            memcpy(block, p, std::min(size, GetPtrSize(p)));
            Deallocate(p);
        }
        return block;
    }
    if (p != nullptr)
        Untrack(p);
    void* block = realloc(p, std::max(size, kClassStep));
    if (block == nullptr)
    {
        // A failed realloc leaves the old block alive.
        if (p != nullptr)
            Track(p);
        return nullptr;
    }
    if (!Track(block))
    {
        free(block);
        return nullptr;
    }
    return block;
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    Release(CurrentCache(), p);
}

bool IphoneNewLabelAllocator::Contains(const void* p)
{
    if (p == nullptr || !IsGranuleStart(p))
        return false;
    ThreadCache* cache = CurrentCache();
    return Owns(cache, p) && !IsCachedHere(cache, p);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* p) const
{
    return malloc_usable_size(const_cast<void*>(p));
}
