// The pools script objects are made from. A scene's behaviours, made one
// after another as it loads, otherwise lie among the other allocations
// each game object makes (hundreds of bytes apart), and every pass over
// them reads a new cache line per behaviour from far away. Here each size
// (in steps of 16 bytes, up to 256) has its own free list and carves new
// objects from slabs of its own, so objects of one size made in a row are
// neighbours, and a freed object's place is the next one given out.
//
// The slabs are kept for the life of the process (the pools hold what the
// largest population of script objects needed). Larger objects come from
// the global operator new. Under AddressSanitizer the pools are off: every
// object is a heap block of its own, whose use after its release the
// sanitizer reports.
#include "Platform/ScriptRuntime/ScriptObject.h"

#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define VX_SCRIPT_OBJECT_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_SCRIPT_OBJECT_POOLS 0
#endif
#endif
#ifndef VX_SCRIPT_OBJECT_POOLS
#define VX_SCRIPT_OBJECT_POOLS 1
#endif

namespace vx
{
namespace
{
constexpr std::size_t kStep = 16;
constexpr std::size_t kLargestPooled = 256;
constexpr std::size_t kSlabBytes = 16384;

struct FreeObject
{
    FreeObject* next;
};

struct SizePool
{
    FreeObject* free = nullptr;
    // The rest of the current slab.
    char* next = nullptr;
    char* end = nullptr;
};

struct Pools
{
    std::mutex mutex;
    SizePool sizes[kLargestPooled / kStep];
};

// Made on first use and never destroyed: objects may be released by other
// static objects' destructors at exit.
Pools& ThePools()
{
    static Pools* pools = new Pools;
    return *pools;
}

bool Pooled(std::size_t size)
{
    return VX_SCRIPT_OBJECT_POOLS && size != 0 && size <= kLargestPooled;
}
}

void* ScriptObject::operator new(std::size_t size)
{
    if (!Pooled(size))
        return ::operator new(size);
    const std::size_t index = (size - 1) / kStep;
    const std::size_t bytes = (index + 1) * kStep;
    Pools& pools = ThePools();
    std::lock_guard<std::mutex> lock(pools.mutex);
    SizePool& pool = pools.sizes[index];
    if (FreeObject* object = pool.free)
    {
        pool.free = object->next;
        return object;
    }
    if (std::size_t(pool.end - pool.next) < bytes)
    {
        // A slab from the global operator new is aligned to 16, as are all
        // the sizes carved from it.
        char* slab = static_cast<char*>(::operator new(kSlabBytes));
        pool.next = slab;
        pool.end = slab + kSlabBytes;
    }
    void* object = pool.next;
    pool.next += bytes;
    return object;
}

void ScriptObject::operator delete(void* p, std::size_t size) noexcept
{
    if (p == nullptr)
        return;
    if (!Pooled(size))
    {
        ::operator delete(p, size);
        return;
    }
    Pools& pools = ThePools();
    std::lock_guard<std::mutex> lock(pools.mutex);
    SizePool& pool = pools.sizes[(size - 1) / kStep];
    FreeObject* object = static_cast<FreeObject*>(p);
    object->next = pool.free;
    pool.free = object;
}
}
