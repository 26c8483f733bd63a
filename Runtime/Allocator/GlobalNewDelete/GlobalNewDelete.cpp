// Every form of the global new and delete goes to the memory manager under
// kMemNewDelete: plain, array, sized, aligned, nothrow and their
// combinations, so that no block is ever released by an allocator other
// than the one that made it.
//
// Before the manager is active (static initialisation) blocks come from its
// fallback heap; after it is shut down, frees of blocks of destroyed
// allocators are ignored. A throwing new that cannot get memory reports it
// and aborts; only the nothrow forms return null.
#include <cstdlib>
#include <new>

#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
const char kNewFile[] = "Overloaded New";
const char kNewArrayFile[] = "Overloaded New[]";

int AlignmentOf(std::align_val_t align)
{
    const size_t value = static_cast<size_t>(align);
    return value < kDefaultMemoryAlignment ? kDefaultMemoryAlignment : (int)value;
}

// The common case of a running manager, without the routing of labels.
inline IphoneNewLabelAllocator* FastAllocator()
{
    MemoryManager* manager = g_MemoryManagerInstance.load(std::memory_order_acquire);
    return manager != nullptr ? manager->GetNewDeleteFastAllocator() : nullptr;
}

__attribute__((noinline)) void* AllocateOrAbort(size_t size, int align, const char* file)
{
    if (size == 0)
        size = 4;
    MemoryManager& manager = GetMemoryManager();
    void* p = manager.Allocate(size, align, kMemNewDelete, kAllocateOptionReturnNullIfOutOfMemory, file, 0);
    if (p == nullptr)
    {
        manager.OutOfMemoryError(size, ((align - 1) | 15) + 1, kMemNewDelete, 0, file);
        abort();
    }
    return p;
}

void* AllocateOrNull(size_t size, int align, const char* file)
{
    return GetMemoryManager().Allocate(size, align, kMemNewDelete, kAllocateOptionNone, file, 0);
}

__attribute__((noinline)) void* AllocatePlainFullWay(size_t size, const char* file)
{
    if (IphoneNewLabelAllocator* fast = FastAllocator())
    {
        if (void* p = fast->AllocateInline(size != 0 ? size : 4, kDefaultMemoryAlignment))
            return p;
    }
    return AllocateOrAbort(size, kDefaultMemoryAlignment, file);
}

// The common case first, a block of the thread's cache, which calls
// nothing: the operator then needs no frame and saves no register, and
// anything else is one jump to the full way. A request of 0 bytes is one
// of 4, whose class is the same.
__attribute__((always_inline)) inline void* AllocatePlain(size_t size, const char* file)
{
    if (IphoneNewLabelAllocator* fast = FastAllocator())
    {
        if (void* p = fast->TryAllocateCached(size, kDefaultMemoryAlignment))
            return p;
    }
    return AllocatePlainFullWay(size, file);
}

void Release(void* p)
{
    if (p == nullptr)
        return;
    if (IphoneNewLabelAllocator* fast = FastAllocator())
    {
        if (fast->TryDeallocateInline(p))
            return;
    }
    GetMemoryManager().Deallocate(p, kMemNewDelete);
}

__attribute__((noinline)) void ReleaseSizedFullWay(void* p, size_t size) noexcept
{
    if (p == nullptr)
        return;
    if (IphoneNewLabelAllocator* fast = FastAllocator())
    {
        if (fast->TryDeallocateSizedInline(p, size != 0 ? size : 4))
            return;
    }
    GetMemoryManager().Deallocate(p, kMemNewDelete);
}

// As AllocatePlain: the block into the thread's cache without a call, or
// one jump to the full way.
__attribute__((always_inline)) inline void ReleaseSized(void* p, size_t size)
{
    if (IphoneNewLabelAllocator* fast = FastAllocator())
    {
        if (fast->TryDeallocateSizedCached(p, size))
            return;
    }
    ReleaseSizedFullWay(p, size);
}
}

void* operator new(size_t size) { return AllocatePlain(size, kNewFile); }
void* operator new[](size_t size) { return AllocatePlain(size, kNewArrayFile); }
void* operator new(size_t size, std::align_val_t align) { return AllocateOrAbort(size, AlignmentOf(align), kNewFile); }
void* operator new[](size_t size, std::align_val_t align) { return AllocateOrAbort(size, AlignmentOf(align), kNewArrayFile); }

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size, kDefaultMemoryAlignment, kNewFile);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size, kDefaultMemoryAlignment, kNewArrayFile);
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size, AlignmentOf(align), kNewFile);
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size, AlignmentOf(align), kNewArrayFile);
}

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t size) noexcept { ReleaseSized(p, size); }
void operator delete[](void* p, size_t size) noexcept { ReleaseSized(p, size); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
