// MemoryManager: the one process-wide object that maps each memory label to
// an allocator, carries allocations made before start-up and after shut-down
// on its fallback heap, gives each engine thread its own stack of temporary
// memory, and reports exhausted memory.
//
// Life cycle: built by the first allocation (every label on
// "ALLOC_FALLBACK", inactive); StaticInitialize on the main thread makes the
// main-thread allocators and activates it; engine threads call
// ThreadInitialize / ThreadCleanup around their entry function;
// StaticDestroy on the main thread returns every label to the fallback heap;
// a later StaticInitialize brings the same allocators back.
#pragma once

#include <atomic>
#include <cstddef>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"

template <class LLAllocator>
class DynamicHeapAllocator;
template <class LLAllocator>
class VexelDefaultAllocator;
template <class UnderlyingAllocator>
class TLSAllocator;
class StackAllocator;
class IphoneNewLabelAllocator;

class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kMainThreadTempSize = 0x80000;
    static constexpr size_t kThreadTempSize = 0x10000;

    // The process-wide instance is made by GetMemoryManager; other instances
    // (tests) own their allocators and release them when destroyed.
    MemoryManager();
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, int align, MemLabelRef label, int allocateOptions = kAllocateOptionNone,
                   const char* file = nullptr, int line = 0);
    void* Reallocate(void* p, size_t size, int align, MemLabelRef label, int allocateOptions = kAllocateOptionNone,
                     const char* file = nullptr, int line = 0);
    void Deallocate(void* p, MemLabelRef label);
    // Frees by search: the first allocator that owns the pointer frees it.
    void Deallocate(void* p);

    // Null for labels outside the table.
    BaseAllocator* GetAllocator(MemLabelRef label) const;
    BaseAllocator* GetAllocatorContainingPtr(const void* p);

    // Runtime initialisation and clean-up, on the main thread.
    void StaticInitialize();
    void StaticDestroy();
    // Gives the calling engine thread its temporary-memory stack
    // (tempSize 0: 512 KB for the main thread's first one, else 64 KB).
    void ThreadInitialize(size_t tempSize = 0);
    // Takes the calling thread's temporary-memory stack back; on the main
    // thread also ends the manager's active life.
    void ThreadCleanup();
    // The calling thread's cached free blocks of every allocator go back
    // (a level read begins with none, so that its blocks come from its own
    // heap region).
    void EmptyThreadCaches();
    void FrameMaintenance(bool cleanup);
    // Resizes the calling thread's stack (used with an empty stack).
    void SetTempAllocatorSize(size_t size);
    // Frees of the calling thread that reach an allocator's own path (a
    // block the thread's cache does not take back, such as one made on
    // another thread) wait until the outermost EndDeferringFrees, which
    // releases them in the order they were asked for; pairs nest. A long
    // run of such frees then does not contend for the allocators' locks
    // with another thread that allocates meanwhile. Temporary memory is
    // freed at once, and so is a free the list has no room for.
    static void BeginDeferringFrees();
    static void EndDeferringFrees();
    // Releases up to most of the calling thread's held frees, the oldest
    // first, and keeps the hold; returns how many it released.
    static size_t ReleaseDeferredFrees(size_t most);
    // The frees the calling thread holds back now.
    static size_t GetDeferredFreeCount();
    // A block of the platform heap (malloc) the calling thread gives back:
    // while the thread holds its frees, the block waits with them and goes
    // to free() where they are released. False, with nothing done, when no
    // hold is on or the list has no room: the caller frees it then.
    static bool HoldPlatformFree(void* p);
    // Frees held back by one thread and taken off it: any one thread may
    // release them later, once.
    struct HeldFrees;
    // Ends a hold like EndDeferringFrees, but the outermost end releases
    // nothing: the frees still held are returned (null when there are
    // none, or when an outer hold goes on and keeps them) for
    // ReleaseHeldFrees.
    static HeldFrees* EndDeferringFreesAndTake();
    // Releases frees taken with EndDeferringFreesAndTake, in the order
    // they were asked for, on the calling thread; null does nothing.
    static void ReleaseHeldFrees(HeldFrees* frees);
    void DisallowAllocationsOnThisThread() {}
    void ReallowAllocationsOnThisThread() {}

    static void* LowLevelAllocate(size_t size);
    static void* LowLevelCAllocate(size_t count, size_t size);
    static void* LowLevelReallocate(void* p, size_t size);
    static void LowLevelFree(void* p);

    void OutOfMemoryError(size_t size, int align, MemLabelRef label, int line, const char* file);
    void PrintShortMemoryStats(TempString& str);
    static TempString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

    bool IsActive() const { return m_IsActive.load(std::memory_order_acquire); }
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAt(int index) const { return m_Allocators[index]; }
    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_FrameTempAllocator; }
    // The allocator the global new and delete may call directly (kMemNewDelete
    // routed to the new/delete allocator of a running manager); else null.
    IphoneNewLabelAllocator* GetNewDeleteFastAllocator() const { return IsActive() ? m_NewDeleteFast : nullptr; }
    BaseAllocator* GetFallbackAllocator() const;

    // Running total of the graphics driver memory registered with
    // register_external_gfx_allocation.
    size_t m_RegisteredGfxDriverMemory = 0;

private:
    static constexpr size_t kPreallocatedSize = 8192;

    void* GetPreallocatedMemory(size_t size);
    template <class T, class... Args>
    T* MakeAllocator(Args&&... args);
    void RegisterAllocator(BaseAllocator* allocator);
    // The common case of Allocate and Deallocate (an active manager, a label
    // other than kMemTempAlloc), inline in the entry points.
    friend void* malloc_internal(size_t, int, MemLabelRef, int, const char*, int);
    friend void free_alloc_internal(void*, MemLabelRef);
    void* AllocateInline(size_t size, int align, MemLabelRef label, int allocateOptions, const char* file, int line);
    void DeallocateInline(void* p, MemLabelRef label);
    // The entry points' first try, which calls nothing: a small block of a
    // default allocator (or, to allocate, of the new/delete allocator) from
    // or into the calling thread's cache, or temporary memory from or back
    // to the top of its stack. Null or kFull, with nothing changed, sends
    // the call the full way (out of line, so that the first try needs no
    // frame); kNewDelete sends a free to the new/delete allocator.
    void* TryAllocateCached(size_t size, int align, MemLabelRef label);
    enum class FreeWay
    {
        kDone,
        kFull,
        kNewDelete,  // a live manager's new/delete allocator frees it
    };
    FreeWay TryDeallocateCached(void* p, MemLabelRef label);
    static void* AllocateFullWay(size_t size, int align, MemLabelRef label, int allocateOptions, const char* file,
                                 int line);
    static void DeallocateFullWay(void* p, MemLabelRef label);
    void DeallocateNewDelete(void* p);
    void* AllocateSlow(size_t size, int align, MemLabelRef label, int allocateOptions, const char* file, int line);
    void DeallocateSlow(void* p, MemLabelRef label);
    // Alignments passed on are multiples of 16.
    static int RoundAlignment(int align) { return ((align - 1) | 15) + 1; }
    void MakeMainThreadAllocators();
    void RouteDefaultAllocators();
    void InitializeMainThreadAllocators();
    void* ReportFailure(size_t size, int align, MemLabelRef label, int allocateOptions, const char* file, int line);

    BaseAllocator* m_Allocators[kMaxAllocators];
    int m_NumAllocators = 0;
    BaseAllocator* m_AllocatorMap[kMemLabelCount];
    // The label's allocator again when it is one of the default allocators,
    // which the entry points then call without a virtual call; else null.
    VexelDefaultAllocator<LowLevelAllocator>* m_DefaultAllocatorMap[kMemLabelCount];
    // The new/delete allocator when kMemNewDelete is routed to it (the
    // global operators' label), called the same way; else null.
    IphoneNewLabelAllocator* m_NewDeleteFast = nullptr;
    TLSAllocator<StackAllocator>* m_FrameTempAllocator = nullptr;
    // What MakeMainThreadAllocators made, in registration order, and the
    // per-thread wrapper; null and 0 until then.
    static constexpr int kMainThreadAllocatorCount = 5;
    static constexpr int kNewDeleteAllocatorIndex = 1;
    BaseAllocator* m_MainThreadAllocators[kMainThreadAllocatorCount] = {};
    int m_NumMainThreadAllocators = 0;
    TLSAllocator<StackAllocator>* m_TempAllocator = nullptr;
    DynamicHeapAllocator<LowLevelAllocator>* m_InitialFallbackAllocator = nullptr;
    bool m_IsInitializedMainThreadAllocators = false;
    std::atomic<bool> m_IsActive{false};

    // Every allocator the manager makes for itself lives here; none is ever
    // freed to the heap.
    alignas(16) unsigned char m_PreallocatedMemory[kPreallocatedSize];
    size_t m_PreallocatedUsed = 0;
};

// The process-wide instance, made by the first call.
extern std::atomic<MemoryManager*> g_MemoryManagerInstance;
MemoryManager& CreateMemoryManager();
inline MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = g_MemoryManagerInstance.load(std::memory_order_acquire);
    return manager != nullptr ? *manager : CreateMemoryManager();
}

// Driver-side memory that the graphics layer creates and deletes.
void register_external_gfx_allocation(void* ptr, size_t size, size_t related, const char* file, int line);
void register_external_gfx_deallocation(void* ptr, const char* file, int line);
