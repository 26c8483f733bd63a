// The memory manager: label routing, the life cycle of the main-thread
// allocators, per-thread temporary memory, the low-level layer, the
// out-of-memory report and the registry of graphics driver memory.
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <new>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LoadHeapRegions.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/SystemHeap.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/VexelDefaultAllocator.h"
#include "Runtime/Allocator/tlsf.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Serves labelled requests through the allocator their label is routed to. malloc_internal and
// free_alloc_internal try a short inlined way first, then a full way that also copes with an
// inactive manager, blocks of another allocator and failed requests. The routes stand in
// m_AllocatorMap, from which RouteDefaultAllocators derives typed shortcuts, so it has to run
// after the map changes. Before the main thread's ThreadInitialize, and again after its
// ThreadCleanup, the routes lead to the fallback allocator. A thread can hold frees back between
// BeginDeferringFrees and EndDeferringFrees. With the system heap on, the entry points use
// platform blocks instead.
typedef DynamicHeapAllocator<LowLevelAllocator> FallbackAllocator;
typedef VexelDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef TLSAllocator<StackAllocator> TempAllocator;

constexpr size_t kFallbackPoolSize = 0x100000;
// A multiple of 16, so user memory behind the header keeps the 16-byte alignment of the platform
// block.
constexpr size_t kLowLevelHeaderSize = 16;
// Reserved in one go before the report is put together, so that its string need not grow step by
// step while memory is short.
constexpr size_t kOutOfMemoryReportReserve = 30720;
constexpr size_t kFormatBufferSize = 10240;


// The report may itself allocate; a failure inside it must not report again.
thread_local bool tReportingOutOfMemory = false;

// Static storage for the manager: building it needs no allocator, which could not exist yet.
alignas(64) unsigned char g_MemoryBlockForMemoryManager[sizeof(MemoryManager)];
}

std::atomic<MemoryManager*> g_MemoryManagerInstance{nullptr};

namespace
{
#if defined(__SANITIZE_ADDRESS__)
#define VEXEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXEL_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef VEXEL_ADDRESS_SANITIZER
// Under the address sanitizer the platform heap serves from the start, so that the sanitizer sees
// the engine's blocks one by one rather than a few large pools.
std::atomic<bool> gUsesSystemHeap{true};
#else
std::atomic<bool> gUsesSystemHeap{false};
#endif
}

bool UsesSystemHeap()
{
    // Relaxed is enough for the flag itself: no other data is published through it.
    return gUsesSystemHeap.load(std::memory_order_relaxed);
}

void SetUsesSystemHeap(bool on)
{
    gUsesSystemHeap.store(on, std::memory_order_relaxed);
}

MemoryManager& CreateMemoryManager()
{
    // The local static makes the first call build the manager and later or concurrent calls get
    // the same one. It holds a plain pointer, so the end of the program does not run the manager's
    // destructor through it.
    static MemoryManager* const instance = new (g_MemoryBlockForMemoryManager) MemoryManager();
    // The release pairs with the acquire loads in malloc_internal and free_alloc_internal: a
    // thread that sees the pointer there also sees the constructed manager.
    g_MemoryManagerInstance.store(instance, std::memory_order_release);
    return *instance;
}

// Undoes what ThreadInitialize did for a stack: the object was placed in a kMemManager block, so
// it is destroyed by hand and its memory goes back under the same label.
void FreeThreadStackAllocator(MemoryManager& manager, BaseAllocator* allocator)
{
    allocator->~BaseAllocator();
    manager.Deallocate(allocator, kMemManager);
}

// ---------------------------------------------------------------------------
// Construction and the preallocated block

void* MemoryManager::GetPreallocatedMemory(size_t size)
{
    // Rounds up to a multiple of 16, so the next object starts aligned as well: 40 becomes 55 &
    // ~15 = 48.
    size = (size + 15) & ~size_t(15);
    // Space is handed out front to back and is not taken back, so what is made here has to be made
    // once. Running out ends the process, as the manager cannot work without its allocators.
    if (m_PreallocatedUsed + size > kPreallocatedSize)
    {
        printf_console("MemoryManager: preallocated block exhausted\n");
        abort();
    }
    void* p = m_PreallocatedMemory + m_PreallocatedUsed;
    m_PreallocatedUsed += size;
    return p;
}

// The caller owns the object's lifetime but not its memory: ~MemoryManager runs the destructors by
// hand and frees nothing.
template <class T, class... Args>
T* MemoryManager::MakeAllocator(Args&&... args)
{
    static_assert(alignof(T) <= 16, "allocators fit the preallocated block's alignment");
    return new (GetPreallocatedMemory(sizeof(T))) T(static_cast<Args&&>(args)...);
}

// The sum mirrors the constructor and MakeMainThreadAllocators: one fallback, one temporary, one
// new/delete and four default allocators (default, game object, graphics, profiler), plus room for
// rounding. An allocator added there has to be added here too.
static_assert(sizeof(FallbackAllocator) + sizeof(TempAllocator) + 4 * sizeof(DefaultAllocator) +
                      sizeof(IphoneNewLabelAllocator) + 6 * 16 <=
                  8192,
              "the preallocated block holds every allocator of the manager");

MemoryManager::MemoryManager()
{
    // Comes first because the map below points at it. From here on the manager can serve requests,
    // before the main thread has started the other allocators.
    m_InitialFallbackAllocator = MakeAllocator<FallbackAllocator>(kFallbackPoolSize, 0, true, "ALLOC_FALLBACK");
    for (BaseAllocator*& allocator : m_AllocatorMap)
        allocator = m_InitialFallbackAllocator;
    RouteDefaultAllocators();
}

MemoryManager::~MemoryManager()
{
    // A manager still active is shut down first, while its allocators are alive; ThreadCleanup
    // calls into them.
    if (IsActive() && Thread::CurrentThreadIsMainThread())
        ThreadCleanup();
    // Destroyed in the reverse order of their making, with the fallback allocator, which was made
    // first, going last.
    for (int i = m_NumMainThreadAllocators - 1; i >= 0; --i)
        m_MainThreadAllocators[i]->~BaseAllocator();
    if (m_TempAllocator)
        m_TempAllocator->~TempAllocator();
    m_InitialFallbackAllocator->~FallbackAllocator();
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const
{
    return m_InitialFallbackAllocator;
}

void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    // An allocator left off the full list is not found by GetAllocatorContainingPtr and gets no
    // frame maintenance or thread clean-up through the manager.
    if (m_NumAllocators >= kMaxAllocators)
    {
        FatalErrorString("Too many allocators registered");
        return;
    }
    m_Allocators[m_NumAllocators++] = allocator;
}

// The allocators are made once, in the preallocated block; a later start
// (runtime clean-up and initialisation again in one process) brings the same
// ones back. Blocks they handed out before a shut-down are then still theirs,
// so freeing such a block frees it instead of handing it to the platform.
void MemoryManager::MakeMainThreadAllocators()
{
    m_TempAllocator = MakeAllocator<TempAllocator>("ALLOC_TEMP_THREAD", *this);
    // The order is a contract: InitializeMainThreadAllocators picks these by index, and
    // RouteDefaultAllocators casts every entry but the one at kNewDeleteAllocatorIndex to
    // DefaultAllocator. An allocator of another type needs a change there as well.
    m_MainThreadAllocators[m_NumMainThreadAllocators++] = MakeAllocator<DefaultAllocator>("ALLOC_DEFAULT");
    m_MainThreadAllocators[m_NumMainThreadAllocators++] = MakeAllocator<IphoneNewLabelAllocator>("IOS new_delete");
    m_MainThreadAllocators[m_NumMainThreadAllocators++] = MakeAllocator<DefaultAllocator>("ALLOC_GAMEOBJECT");
    m_MainThreadAllocators[m_NumMainThreadAllocators++] = MakeAllocator<DefaultAllocator>("ALLOC_GFX");
    m_MainThreadAllocators[m_NumMainThreadAllocators++] = MakeAllocator<DefaultAllocator>("ALLOC_PROFILER");
    // Keeps a second start from making the allocators again, which would use up more of the
    // preallocated block and leave the earlier blocks without their owner.
    m_IsInitializedMainThreadAllocators = true;
}

void MemoryManager::InitializeMainThreadAllocators()
{
    if (!m_IsInitializedMainThreadAllocators)
        MakeMainThreadAllocators();
    BaseAllocator* const defaultAllocator = m_MainThreadAllocators[0];
    BaseAllocator* const newDelete = m_MainThreadAllocators[1];
    BaseAllocator* const gameObject = m_MainThreadAllocators[2];
    BaseAllocator* const gfx = m_MainThreadAllocators[3];
    BaseAllocator* const profiler = m_MainThreadAllocators[4];

    m_FrameTempAllocator = m_TempAllocator;
    RegisterAllocator(defaultAllocator);
    // Every label gets the default allocator first; the lines below then override single labels,
    // so this loop has to stay ahead of them.
    for (BaseAllocator*& allocator : m_AllocatorMap)
        allocator = defaultAllocator;
    m_AllocatorMap[kMemTempAllocId] = m_FrameTempAllocator;
    // Static strings stay with the fallback allocator, which is there before the start and after
    // the shut-down alike, so their route is the same throughout.
    m_AllocatorMap[kMemStaticStringId] = m_InitialFallbackAllocator;

    RegisterAllocator(newDelete);
    m_AllocatorMap[kMemNewDeleteId] = newDelete;

    RegisterAllocator(gameObject);
    RegisterAllocator(gfx);
    RegisterAllocator(profiler);
    for (MemLabelIdentifier label : {kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId,
                                     kMemBatchedGeometryId, kMemTextureId})
        m_AllocatorMap[label] = gfx;
    m_AllocatorMap[kMemBaseObjectId] = gameObject;
    for (MemLabelIdentifier label : {kMemProfilerId, kMemMemoryProfilerId, kMemMemoryProfilerStringId})
        m_AllocatorMap[label] = profiler;
    // Has to follow the last change of the map: the shortcuts are copies, and stale ones would
    // send labels to the allocators they had before.
    RouteDefaultAllocators();

    // Set last and with release order, so that the routes are written before the manager shows as
    // active.
    m_IsActive.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Thread life cycle

void MemoryManager::StaticInitialize()
{
    // A size of 0 lets ThreadInitialize choose the default.
    ThreadInitialize(0);
}

void MemoryManager::StaticDestroy()
{
    ThreadCleanup();
}

// Gives the calling thread its temporary stack. The main thread's first call also starts the
// allocators, so it has to come before other threads can get a stack: until then they find no
// m_FrameTempAllocator and return without one.
void MemoryManager::ThreadInitialize(size_t tempSize)
{
    bool firstMainThreadStack = false;
    if (Thread::CurrentThreadIsMainThread() && !IsActive())
    {
        InitializeMainThreadAllocators();
        firstMainThreadStack = true;
    }
    if (m_FrameTempAllocator == nullptr)
        return;

    // The larger choice is tied to the call that activates the manager, not to the main thread as
    // such: a later call there with 0 gets kThreadTempSize.
    if (tempSize == 0)
        tempSize = firstMainThreadStack ? kMainThreadTempSize : kThreadTempSize;
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager);
    // Without a stack the thread still gets temporary memory: AllocateInline finds none and goes
    // on to AllocateSlow, which can turn to the overflow label.
    if (memory == nullptr)
        return;
    StackAllocator* stack = new (memory) StackAllocator(tempSize, "ALLOC_TEMP_THREAD", this);
    m_FrameTempAllocator->ThreadInitialize(stack);
}

// On a worker thread this drops just what belongs to that thread. On the main thread it shuts the
// manager down for the whole process, so it should come after the other threads are done with the
// allocators.
void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (m_FrameTempAllocator)
        m_FrameTempAllocator->ThreadCleanup();

    if (!Thread::CurrentThreadIsMainThread())
        return;
    // The allocators leave the routes and the registered list; the objects
    // stay for a later start (see MakeMainThreadAllocators).
    m_FrameTempAllocator = nullptr;
    m_IsActive.store(false, std::memory_order_release);
    m_NumAllocators = 0;
    // From here requests go to the fallback allocator, as before the start. Blocks of the
    // main-thread allocators are no longer found by GetAllocatorContainingPtr until a new start
    // registers them again.
    for (BaseAllocator*& allocator : m_AllocatorMap)
        allocator = m_InitialFallbackAllocator;
    RouteDefaultAllocators();
}

void MemoryManager::EmptyThreadCaches()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->EmptyThreadCache();
}

// Derives the typed shortcuts from m_AllocatorMap, so that the frequent labels reach inlined code
// without a virtual call. For instance kMemTexture is routed to the graphics allocator and gets a
// shortcut, while kMemStaticString is routed to the fallback allocator, gets null and takes the
// virtual Allocate.
void MemoryManager::RouteDefaultAllocators()
{
    m_NewDeleteFast = nullptr;
    // With no main-thread allocators made yet, as in the constructor, the count is too small and
    // the index is not read.
    if (m_NumMainThreadAllocators > kNewDeleteAllocatorIndex &&
        m_AllocatorMap[kMemNewDeleteId] == m_MainThreadAllocators[kNewDeleteAllocatorIndex])
        m_NewDeleteFast = static_cast<IphoneNewLabelAllocator*>(m_MainThreadAllocators[kNewDeleteAllocatorIndex]);
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        m_DefaultAllocatorMap[label] = nullptr;
        for (int i = 0; i < m_NumMainThreadAllocators; ++i)
        {
            // The comparison of pointers is what makes the cast valid: a match means one of the
            // objects MakeMainThreadAllocators built as a DefaultAllocator. The new/delete
            // allocator is of another type and has its own shortcut.
            if (m_AllocatorMap[label] == m_MainThreadAllocators[i] && i != kNewDeleteAllocatorIndex)
                m_DefaultAllocatorMap[label] = static_cast<DefaultAllocator*>(m_MainThreadAllocators[i]);
        }
    }
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_FrameTempAllocator)
        m_FrameTempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

void MemoryManager::SetTempAllocatorSize(size_t size)
{
    if (m_FrameTempAllocator == nullptr)
        return;
    // Affects the calling thread's stack alone; a thread without one is left as it is.
    if (StackAllocator* stack = m_FrameTempAllocator->GetCurrentAllocator())
        stack->SetBlockSize(size);
}

// ---------------------------------------------------------------------------
// Routing

BaseAllocator* MemoryManager::GetAllocator(MemLabelRef label) const
{
    // The cast to unsigned makes a negative label a huge number, so one comparison rejects both
    // ends of the range.
    if ((unsigned)label.label >= (unsigned)kMemLabelCount)
        return nullptr;
    return m_AllocatorMap[label.label];
}

// Returns null in every case, so that callers can report and return in one statement; the option
// silences the report, not the failure.
void* MemoryManager::ReportFailure(size_t size, int align, MemLabelRef label, int allocateOptions, const char* file,
                                   int line)
{
    if ((allocateOptions & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        OutOfMemoryError(size, align, label, line, file);
    return nullptr;
}

__attribute__((always_inline)) inline void* MemoryManager::AllocateInline(size_t size, int align, MemLabelRef label, int allocateOptions,
                                           const char* file, int line)
{
    // The checks come before the map is indexed. An inactive manager and a label out of range both
    // go to AllocateSlow, which answers the first from the fallback allocator and the second with
    // null.
    if (!IsActive() || (unsigned)label.label >= (unsigned)kMemLabelCount)
        return AllocateSlow(size, align, label, allocateOptions, file, line);
    align = RoundAlignment(align);
    if (label == kMemTempAlloc)
    {
        // The calling thread's own stack; it overflows by itself.
        if (StackAllocator* stack = TempAllocator::GetCurrentAllocator())
        {
            if (void* p = stack->AllocateInline(size, align))
                return p;
            // Reported under the overflow label: the stack has already tried its own overflow, so
            // that is the memory that ran out.
            return ReportFailure(size, align, kMemTempOverflow, allocateOptions, file, line);
        }
        return AllocateSlow(size, align, label, allocateOptions, file, line);
    }
    void* p;
    // The new/delete label is tested first because its m_DefaultAllocatorMap entry is null by
    // design; without this test it would fall through to the virtual call.
    if (label.label == kMemNewDeleteId && m_NewDeleteFast != nullptr)
        p = m_NewDeleteFast->AllocateInline(size, align);
    else if (DefaultAllocator* fast = m_DefaultAllocatorMap[label.label])
        p = fast->AllocateInline(size, align);
    else
        p = m_AllocatorMap[label.label]->Allocate(size, align);
    return p != nullptr ? p : ReportFailure(size, align, label, allocateOptions, file, line);
}

namespace
{
// A null manager marks a block of the platform heap (HoldPlatformFree).
struct DeferredFree
{
    MemoryManager* manager;
    void* p;
    MemLabelId label;
};

void ReleaseHeldFree(const DeferredFree& entry)
{
    // Goes back through the labelled Deallocate, so the block takes the route it would have taken
    // at first. That call checks the hold again, which is why callers lift the calling thread's
    // hold beforehand.
    if (entry.manager != nullptr)
        entry.manager->Deallocate(entry.p, entry.label);
    else
        free(entry.p);
}

// The calling thread's held frees, in a low-level block of their own: the
// list must not itself allocate through the manager it defers for.
struct DeferredFreeList
{
    DeferredFree* entries = nullptr;
    // Entries before released went back already (ReleaseDeferredFrees).
    size_t released = 0;
    // Entries from released up to count are still waiting; released does not pass count, which the
    // unsigned subtractions below rely on.
    size_t count = 0;
    size_t capacity = 0;
    // Begin and End calls nest; frees are held while this is above 0.
    int depth = 0;
};
thread_local DeferredFreeList t_DeferredFrees;

constexpr size_t kFirstDeferredCapacity = 4096;

// Returns false when the list cannot grow; the block is then not held and the caller has to free
// it itself.
bool DeferFree(MemoryManager* manager, void* p, MemLabelRef label)
{
    DeferredFreeList& list = t_DeferredFrees;
    if (list.count == list.capacity)
    {
        // Doubles from the first size, 4096 entries to 8192 and so on, so the cost of moving the
        // list stays small per held free.
        const size_t capacity = list.capacity == 0 ? kFirstDeferredCapacity : list.capacity * 2;
        const size_t bytes = capacity * sizeof(DeferredFree);
        // The first block needs LowLevelAllocate, since LowLevelReallocate steps back to a header
        // and so takes no null pointer. LowLevelAllocate also goes straight to the platform,
        // keeping the list out of a region the thread may have open.
        void* grown = list.entries == nullptr ? MemoryManager::LowLevelAllocate(bytes)
                                              : MemoryManager::LowLevelReallocate(list.entries, bytes);
        // A failed resize leaves the old block alive, so the entries held so far stay valid.
        if (grown == nullptr)
            return false;
        list.entries = static_cast<DeferredFree*>(grown);
        list.capacity = capacity;
    }
    list.entries[list.count++] = DeferredFree{manager, p, label};
    return true;
}
}  // namespace

void MemoryManager::BeginDeferringFrees()
{
    ++t_DeferredFrees.depth;
}

void MemoryManager::EndDeferringFrees()
{
    DeferredFreeList& list = t_DeferredFrees;
    // An End without a Begin does nothing, and an inner End just lowers the depth; the outermost
    // one releases the list.
    if (list.depth == 0 || --list.depth > 0)
        return;
    // Taken off the thread first: the frees below are not held again.
    DeferredFree* entries = list.entries;
    const size_t first = list.released;
    const size_t count = list.count;
    list = DeferredFreeList();
    // Starts after the entries ReleaseDeferredFrees has given back already; starting at 0 would
    // free those twice.
    for (size_t i = first; i < count; ++i)
        ReleaseHeldFree(entries[i]);
    // Null when nothing was held, which LowLevelFree accepts.
    LowLevelFree(entries);
}

// A list taken off its thread, with its entries block. It belongs to whoever took it until
// ReleaseHeldFrees, which frees both.
struct MemoryManager::HeldFrees
{
    DeferredFree* entries;
    size_t first;
    size_t count;
};

// Ends the hold like EndDeferringFrees but hands the waiting frees to the caller, who can choose
// when to carry them out. Null means there is nothing to release later: the hold goes on, nothing
// was waiting, or the frees were done here.
MemoryManager::HeldFrees* MemoryManager::EndDeferringFreesAndTake()
{
    DeferredFreeList& list = t_DeferredFrees;
    if (list.depth == 0 || --list.depth > 0)
        return nullptr;
    const DeferredFreeList taken = list;
    // Emptied before anything is freed, so the thread keeps no pointer to entries that now belong
    // to the caller.
    list = DeferredFreeList();
    // True also for a list that was never filled, where both are 0 and entries is null.
    if (taken.released == taken.count)
    {
        LowLevelFree(taken.entries);
        return nullptr;
    }
    void* block = LowLevelAllocate(sizeof(HeldFrees));
    if (block == nullptr)
    {
        // Nowhere to keep them: they go now, as EndDeferringFrees does.
        for (size_t i = taken.released; i < taken.count; ++i)
            ReleaseHeldFree(taken.entries[i]);
        LowLevelFree(taken.entries);
        return nullptr;
    }
    return new (block) HeldFrees{taken.entries, taken.released, taken.count};
}

void MemoryManager::ReleaseHeldFrees(HeldFrees* frees)
{
    if (frees == nullptr)
        return;
    // Manager entries pass the hold check of the thread that calls this: if that thread is holding
    // frees itself, they can land in its own list and wait there. Platform entries are freed at
    // once.
    for (size_t i = frees->first; i < frees->count; ++i)
        ReleaseHeldFree(frees->entries[i]);
    LowLevelFree(frees->entries);
    LowLevelFree(frees);
}

// Carries out part of the waiting frees while the hold goes on, so the work can be spread out.
// With released 100, count 250 and most 100 it frees entries 100 to 199 and returns 100; the next
// such call frees the last 50.
size_t MemoryManager::ReleaseDeferredFrees(size_t most)
{
    DeferredFreeList& list = t_DeferredFrees;
    const size_t first = list.released;
    const size_t end = first + std::min(most, list.count - first);
    // Marked released first, and the hold lifted while they go: the frees
    // below are not held again, nor seen twice.
    list.released = end;
    const int depth = list.depth;
    // Besides holding a block twice, a free put on the list here could grow it and move the
    // entries while the loop reads them.
    list.depth = 0;
    for (size_t i = first; i < end; ++i)
        ReleaseHeldFree(list.entries[i]);
    // The nesting depth is put back as it was, so the matching End calls still count right.
    list.depth = depth;
    return end - first;
}

size_t MemoryManager::GetDeferredFreeCount()
{
    return t_DeferredFrees.count - t_DeferredFrees.released;
}

bool MemoryManager::HoldPlatformFree(void* p)
{
    // True means the list has taken the block and the caller must not free it. False, for null,
    // outside a hold or when the list cannot grow, leaves the free to the caller. The label is a
    // filler, as ReleaseHeldFree does not use it for a null manager.
    return p != nullptr && t_DeferredFrees.depth != 0 && DeferFree(nullptr, p, kMemDefault);
}

__attribute__((always_inline)) inline void MemoryManager::DeallocateInline(void* p, MemLabelRef label)
{
    if (p == nullptr)
        return;
    if (label == kMemTempAlloc && IsActive())
    {
        StackAllocator* stack = TempAllocator::GetCurrentAllocator();
        // Works when p is the newest block of this thread's stack, the usual case for temporary
        // memory freed in reverse order. Other temporary blocks go on to DeallocateSlow.
        if (stack != nullptr && stack->ReleaseTopInline(p))
            return;
    }
    // Temporary blocks leave here, ahead of the hold below, so they are not put off: a stack gets
    // its space back in order and should not wait for them.
    if (!IsActive() || label == kMemTempAlloc || (unsigned)label.label >= (unsigned)kMemLabelCount)
        return DeallocateSlow(p, label);
    // When the list cannot take the block, the free simply goes ahead now.
    if (t_DeferredFrees.depth != 0 && DeferFree(this, p, label))
        return;
    bool freed;
    if (label.label == kMemNewDeleteId && m_NewDeleteFast != nullptr)
        freed = m_NewDeleteFast->TryDeallocateInline(p);
    else if (DefaultAllocator* fast = m_DefaultAllocatorMap[label.label])
        freed = fast->TryDeallocateInline(p);
    else
        freed = m_AllocatorMap[label.label]->TryDeallocate(p);
    // The label's allocator did not know the block, for example because it was allocated before
    // the start, from the fallback allocator. The owner is then looked up by address.
    if (!freed)
        Deallocate(p);
}

// The first try of malloc_internal. Null does not mean that memory is out, just that this way
// could not serve the request, so nothing is reported here; the full way tries again with all its
// means.
__attribute__((always_inline)) inline void* MemoryManager::TryAllocateCached(size_t size, int align, MemLabelRef label)
{
    if (!IsActive() || (unsigned)label.label >= (unsigned)kMemLabelCount)
        return nullptr;
    align = RoundAlignment(align);
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = TempAllocator::GetCurrentAllocator();
        return stack != nullptr ? stack->TryAllocateInline(size, align) : nullptr;
    }
    if (label.label == kMemNewDeleteId && m_NewDeleteFast != nullptr)
        return m_NewDeleteFast->TryAllocateCached(size, align);
    if (DefaultAllocator* fast = m_DefaultAllocatorMap[label.label])
        return fast->TryAllocateCached(size, align);
    return nullptr;
}

// The first try of free_alloc_internal. The answer tells the caller what is left to do: nothing
// (kDone), DeallocateNewDelete (kNewDelete) or the whole free path (kFull). With kFull the block
// has not been touched.
__attribute__((always_inline)) inline MemoryManager::FreeWay MemoryManager::TryDeallocateCached(void* p,
                                                                                              MemLabelRef label)
{
    if (p == nullptr)
        return FreeWay::kDone;
    if (!IsActive() || (unsigned)label.label >= (unsigned)kMemLabelCount)
        return FreeWay::kFull;
    if (label == kMemTempAlloc)
    {
        StackAllocator* stack = TempAllocator::GetCurrentAllocator();
        return stack != nullptr && stack->ReleaseTopInline(p) ? FreeWay::kDone : FreeWay::kFull;
    }
    // The new/delete allocator asks the platform for a block's size to
    // cache it, a call: that goes out of line.
    if (label.label == kMemNewDeleteId && m_NewDeleteFast != nullptr)
        return FreeWay::kNewDelete;
    if (DefaultAllocator* fast = m_DefaultAllocatorMap[label.label])
        return fast->TryDeallocateCached(p) ? FreeWay::kDone : FreeWay::kFull;
    return FreeWay::kFull;
}

void* MemoryManager::Allocate(size_t size, int align, MemLabelRef label, int allocateOptions, const char* file,
                              int line)
{
    return AllocateInline(size, align, label, allocateOptions, file, line);
}

void MemoryManager::Deallocate(void* p, MemLabelRef label)
{
    DeallocateInline(p, label);
}

// Handles what AllocateInline leaves out: an inactive manager, a label out of range, and a thread
// without a temporary stack.
void* MemoryManager::AllocateSlow(size_t size, int align, MemLabelRef label, int allocateOptions, const char* file,
                                  int line)
{
    align = RoundAlignment(align);
    if (!IsActive())
        return m_InitialFallbackAllocator->Allocate(size, align);

    MemLabelId routed = label;
    if (routed == kMemTempAlloc)
    {
        if (void* p = m_FrameTempAllocator->Allocate(size, align))
            return p;
        // Temporary memory that cannot be had is taken from the overflow label's ordinary
        // allocator; DeallocateSlow looks for it there in turn.
        routed = kMemTempOverflow;
    }
    BaseAllocator* allocator = GetAllocator(routed);
    if (allocator == nullptr)
        return nullptr;
    if (void* p = allocator->Allocate(size, align))
        return p;
    return ReportFailure(size, align, routed, allocateOptions, file, line);
}

// Tries in order: the label's own allocator when it holds p, the platform when nobody does, else a
// new block with a copy. Where a step fails and null is returned, the old block has not been freed
// by this function.
void* MemoryManager::Reallocate(void* p, size_t size, int align, MemLabelRef label, int allocateOptions,
                                const char* file, int line)
{
    if (p == nullptr)
        return Allocate(size, align, label, allocateOptions, file, line);
    align = RoundAlignment(align);
    if (!IsActive())
        return m_InitialFallbackAllocator->Reallocate(p, size, align);

    MemLabelId routed = label;
    if (routed == kMemTempAlloc)
    {
        // When the temporary allocator cannot resize the block, the data moves to the overflow
        // allocator; the search below still finds the stack as the owner of p and copies from
        // there.
        if (void* moved = m_FrameTempAllocator->Reallocate(p, size, align))
            return moved;
        routed = kMemTempOverflow;
    }
    BaseAllocator* allocator = GetAllocator(routed);
    if (allocator == nullptr)
        return nullptr;
    if (allocator->Contains(p))
    {
        if (void* moved = allocator->Reallocate(p, size, align))
            return moved;
        return ReportFailure(size, align, routed, allocateOptions, file, line);
    }

    // The block came from another allocator than its label names now, so it is moved to the right
    // one rather than resized where it is.
    BaseAllocator* owner = GetAllocatorContainingPtr(p);
    if (owner == nullptr)
    {
        // A block the platform handed out directly, as on the free path. The
        // platform frees on a size of 0 and answers null, which the caller
        // would take for a failure that left the block alive.
        void* moved = realloc(p, size != 0 ? size : 1);
        return moved ? moved : ReportFailure(size, align, routed, allocateOptions, file, line);
    }
    // Allocated before the old block is let go, so a failure costs the caller nothing.
    void* moved = allocator->Allocate(size, align);
    if (moved == nullptr)
        return ReportFailure(size, align, routed, allocateOptions, file, line);
    const size_t oldSize = owner->GetPtrSize(p);
    // Copies the smaller of the two sizes: shrinking from 100 to 40 copies 40 bytes, growing from
    // 40 to 100 copies 40 too and leaves the rest unset. The old size has to be read before the
    // block is freed.
    memcpy(moved, p, size < oldSize ? size : oldSize);
    owner->Deallocate(p);
    return moved;
}

void MemoryManager::DeallocateSlow(void* p, MemLabelRef label)
{
    if (p == nullptr)
        return;
    if (!IsActive())
    {
        // The label says nothing while every route leads to the fallback allocator, so the owner
        // is found by address.
        Deallocate(p);
        return;
    }
    MemLabelId routed = label;
    if (routed == kMemTempAlloc)
    {
        // Covers temporary blocks that were not on top of the calling thread's stack; those the
        // temporary allocator does not know are tried as overflow.
        if (m_FrameTempAllocator->TryDeallocate(p))
            return;
        routed = kMemTempOverflow;
    }
    BaseAllocator* allocator = GetAllocator(routed);
    if (allocator == nullptr || !allocator->TryDeallocate(p))
        Deallocate(p);
}

// Frees by address alone, without a label. A block no allocator claims is handed to the platform
// only while the manager is active or the system heap serves.
void MemoryManager::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    if (BaseAllocator* owner = GetAllocatorContainingPtr(p))
        owner->Deallocate(p);
    else if (IsActive() || UsesSystemHeap())
        free(p);
}

// A linear search over the registered allocators, then the two that InitializeMainThreadAllocators
// does not register. Null means no allocator of the manager claims the address, which callers take
// as a platform block.
BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* p)
{
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i]->IsAssigned() && m_Allocators[i]->Contains(p))
            return m_Allocators[i];
    if (m_InitialFallbackAllocator->Contains(p))
        return m_InitialFallbackAllocator;
    if (m_FrameTempAllocator && m_FrameTempAllocator->Contains(p))
        return m_FrameTempAllocator;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The system heap (SystemHeap.h)

namespace
{
// Requests the engine's heaps would refuse are refused here too, so that a
// caller's handling of a refused block runs the same in both builds (the
// address sanitizer's allocator would end the process on the largest, or
// hand out blocks the engine never gives).
constexpr size_t kLargestSystemBlock = TlsfLimits::kLargestBlock;

void* SystemHeapAllocate(size_t size, int align, MemLabelRef label, int allocateOptions, const char* file, int line)
{
    // Raises small alignments to 16 and leaves larger powers of two alone: 1 gives (0 | 15) + 1 =
    // 16, and 32 gives (31 | 15) + 1 = 32.
    align = ((align - 1) | 15) + 1;
    void* p = nullptr;
    // A size of 0 asks for 1 byte, so that an empty request gets a block of its own and null keeps
    // meaning failure.
    if (size < kLargestSystemBlock && posix_memalign(&p, static_cast<size_t>(align), size != 0 ? size : 1) == 0)
        return p;
    if ((allocateOptions & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        GetMemoryManager().OutOfMemoryError(size, align, label, line, file);
    return nullptr;
}

// Makes a new block, copies and frees, where a plain realloc would not keep an alignment above the
// platform's own. The old block may also belong to an engine allocator, made before the system
// heap was switched on.
void* SystemHeapReallocate(void* p, size_t size, int align, MemLabelRef label, int allocateOptions, const char* file,
                           int line)
{
    if (p == nullptr)
        return SystemHeapAllocate(size, align, label, allocateOptions, file, line);
    BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(p);
    // The platform's usable size can exceed what was asked for, which is harmless as the copy is
    // cut to the new size.
    const size_t oldSize = owner != nullptr ? owner->GetPtrSize(p) : malloc_usable_size(p);
    void* moved = SystemHeapAllocate(size, align, label, allocateOptions, file, line);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, p, size < oldSize ? size : oldSize);
    if (owner != nullptr)
        owner->Deallocate(p);
    else
        free(p);
    return moved;
}

void SystemHeapDeallocate(void* p)
{
    if (p == nullptr)
        return;
    // Blocks the engine's allocators own are given back to them even with the system heap on;
    // passing one to free would corrupt the platform heap.
    if (BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(p))
        owner->Deallocate(p);
    else
        free(p);
}
}

// ---------------------------------------------------------------------------
// The low-level layer: platform blocks behind a 16-byte header holding the
// size.

void* MemoryManager::LowLevelAllocate(size_t size)
{
    // Without this check the sum below would wrap for a huge size and yield a block far too small.
    if (size > SIZE_MAX - kLowLevelHeaderSize)
        return nullptr;
    char* block = static_cast<char*>(malloc(size + kLowLevelHeaderSize));
    if (block == nullptr)
        return nullptr;
    memcpy(block, &size, sizeof(size));
    return block + kLowLevelHeaderSize;
}

void* MemoryManager::LowLevelCAllocate(size_t count, size_t size)
{
    // Tests count * size plus the header for overflow by division, and skips the test for size 0,
    // where dividing would fail and the product is 0 anyway. For 10 elements of 24 bytes the total
    // is 240 and the request 256.
    if (size != 0 && count > (SIZE_MAX - kLowLevelHeaderSize) / size)
        return nullptr;
    const size_t total = count * size;
    char* block = static_cast<char*>(calloc(1, total + kLowLevelHeaderSize));
    if (block == nullptr)
        return nullptr;
    memcpy(block, &total, sizeof(total));
    return block + kLowLevelHeaderSize;
}

// p has to be a live block of this layer and not null, since its header is found by stepping back.
// On null the old block stays alive and the caller keeps it.
void* MemoryManager::LowLevelReallocate(void* p, size_t size)
{
    if (size > SIZE_MAX - kLowLevelHeaderSize)
        return nullptr;
    // Has to come before realloc: a region's block does not start at a platform block, so the
    // platform could not resize it.
    if (LoadHeapRegions& regions = LoadHeapRegions::Process(); regions.Holds(p))
        return regions.Reallocate(p, size);
    char* block = static_cast<char*>(realloc(static_cast<char*>(p) - kLowLevelHeaderSize, size + kLowLevelHeaderSize));
    if (block == nullptr)
        return nullptr;
    // The header moved along with the data but still holds the old size.
    memcpy(block, &size, sizeof(size));
    return block + kLowLevelHeaderSize;
}

void MemoryManager::LowLevelFree(void* p)
{
    if (p == nullptr)
        return;
    // A block of a level read goes back to its region, from any thread.
    if (LoadHeapRegions& regions = LoadHeapRegions::Process(); regions.Holds(p))
        regions.Free(p);
    else
        free(static_cast<char*>(p) - kLowLevelHeaderSize);
}

// ---------------------------------------------------------------------------
// Reports

void MemoryManager::PrintShortMemoryStats(TempString& str)
{
    // Lists the registered allocators; InitializeMainThreadAllocators registers neither the
    // fallback nor the temporary allocator, so their use does not show here.
    str += "Memory overview\n\n";
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        str += FormatString("\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                            allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                            allocator->GetReservedSizeTotal());
    }
}

void MemoryManager::OutOfMemoryError(size_t size, int align, MemLabelRef label, int line, const char* file)
{
    // The flag is per thread, so a nested failure on this thread is dropped while other threads
    // can still report theirs.
    if (tReportingOutOfMemory)
        return;
    tReportingOutOfMemory = true;
    try
    {
        TempString str;
        str.reserve(kOutOfMemoryReportReserve);
        str += "Could not allocate memory: System out of memory!\n";
        str += FormatString("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, align,
                            (unsigned)label.label < (unsigned)kMemLabelCount ? MemLabelName[label.label] : "");
        str += FormatString("Allocation happend at: Line:%d in %s\n", line, file ? file : "");
        PrintShortMemoryStats(str);
        // The text is passed as an argument, not as the format, so a percent sign in a path is
        // printed as it is.
        printf_console("%s", str.c_str());
        DebugStringToFile(str.c_str(), 0, "", __LINE__, kLogModeFatal);
    }
    catch (const std::bad_alloc&)
    {
        // Building the report ran out of memory itself; a fixed text needs no string to be built.
        printf_console("Could not allocate memory: System out of memory!\n");
    }
    // Reached after the catch too, or one failed report would silence this thread for good.
    tReportingOutOfMemory = false;
}

TempString MemoryManager::FormatString(const char* format, ...)
{
    // A fixed buffer on the stack, so formatting itself takes no memory; longer text is cut off at
    // its end.
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return TempString(buffer);
}

// ---------------------------------------------------------------------------
// Entry points

// The full ways of the entry points, out of line so that their first tries
// need no frame.
__attribute__((noinline)) void* MemoryManager::AllocateFullWay(size_t size, int align, MemLabelRef label,
                                                              int allocateOptions, const char* file, int line)
{
    // Asked again here, as malloc_internal comes this way both when the system heap serves and
    // when its first try found nothing.
    if (UsesSystemHeap())
        return SystemHeapAllocate(size, align, label, allocateOptions, file, line);
    return GetMemoryManager().AllocateInline(size, align, label, allocateOptions, file, line);
}

__attribute__((noinline)) void MemoryManager::DeallocateFullWay(void* ptr, MemLabelRef label)
{
    if (UsesSystemHeap())
        return SystemHeapDeallocate(ptr);
    GetMemoryManager().DeallocateInline(ptr, label);
}

// Called only after TryDeallocateCached answered kNewDelete, which it does just when
// m_NewDeleteFast is set; hence no null check.
__attribute__((noinline)) void MemoryManager::DeallocateNewDelete(void* ptr)
{
    if (!m_NewDeleteFast->TryDeallocateInline(ptr))
        Deallocate(ptr);
}

void* malloc_internal(size_t size, int align, MemLabelRef label, int allocateOptions, const char* file, int line)
{
    if (!UsesSystemHeap())
    {
        // Null before the manager is created; the full way then gets it through GetMemoryManager.
        if (MemoryManager* manager = g_MemoryManagerInstance.load(std::memory_order_acquire))
        {
            if (void* p = manager->TryAllocateCached(size, align, label))
                return p;
        }
    }
    return MemoryManager::AllocateFullWay(size, align, label, allocateOptions, file, line);
}

void* realloc_internal(void* ptr, size_t size, int align, MemLabelRef label, int allocateOptions, const char* file,
                       int line)
{
    if (UsesSystemHeap())
        return SystemHeapReallocate(ptr, size, align, label, allocateOptions, file, line);
    return GetMemoryManager().Reallocate(ptr, size, align, label, allocateOptions, file, line);
}

void free_alloc_internal(void* ptr, MemLabelRef label)
{
    if (!UsesSystemHeap())
    {
        if (MemoryManager* manager = g_MemoryManagerInstance.load(std::memory_order_acquire))
        {
            switch (manager->TryDeallocateCached(ptr, label))
            {
            case MemoryManager::FreeWay::kDone:
                return;
            case MemoryManager::FreeWay::kNewDelete:
                return manager->DeallocateNewDelete(ptr);
            case MemoryManager::FreeWay::kFull:
                break;
            }
        }
    }
    MemoryManager::DeallocateFullWay(ptr, label);
}

void* operator new(size_t size, MemLabelRef label, bool, int align, const char* file, int line) noexcept
{
    // File and line of the VX_NEW travel along, so an out-of-memory report names the place of the
    // new-expression.
    return malloc_internal(size, align, label, kAllocateOptionNone, file, line);
}

void operator delete(void* ptr, MemLabelRef label, bool, int, const char*, int) noexcept
{
    free_alloc_internal(ptr, label);
}

// ---------------------------------------------------------------------------
// Graphics driver memory

namespace
{
// What is kept about one driver allocation: its size, which the deallocation does not pass, and
// the place it was registered from, for the message on a duplicate.
struct ExternalAllocInfo
{
    size_t size;
    size_t relatedID;
    const char* file;
    int line;
};

typedef std::map<void*, ExternalAllocInfo, std::less<void*>,
                 stl_allocator<std::pair<void* const, ExternalAllocInfo>, kMemMemoryProfilerId, 16>>
    ExternalAllocationMap;

// Guards the map and the pointer to it, including its first creation; both functions below take it
// before they look at either.
Mutex g_ExternalAllocationLock;
ExternalAllocationMap* g_ExternalAllocations = nullptr;
}

void register_external_gfx_allocation(void* ptr, size_t size, size_t related, const char* file, int line)
{
    Mutex::AutoLock lock(g_ExternalAllocationLock);
    // Made at the first registration rather than as a static object, so it does not depend on the
    // order of static constructors.
    if (g_ExternalAllocations == nullptr)
        g_ExternalAllocations = VX_NEW(ExternalAllocationMap, kMemMemoryProfiler)();
    // With no memory for the map the allocation is neither recorded nor counted, and its later
    // deallocation is ignored in the same way.
    if (g_ExternalAllocations == nullptr)
        return;
    auto found = g_ExternalAllocations->find(ptr);
    if (found != g_ExternalAllocations->end())
    {
        const ExternalAllocInfo& info = found->second;
        char message[1024];
        snprintf(message, sizeof(message), "allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?",
                 ptr, info.file ? info.file : "", info.line, (int)info.size, file ? file : "", line, (int)size);
        ErrorString(message);
    }
    else
    {
        (*g_ExternalAllocations)[ptr] = ExternalAllocInfo{size, related ? related : (size_t)ptr, file, line};
    }
    GetMemoryManager().m_RegisteredGfxDriverMemory += size;
}

void register_external_gfx_deallocation(void* ptr, const char*, int)
{
    if (ptr == nullptr)
        return;
    Mutex::AutoLock lock(g_ExternalAllocationLock);
    if (g_ExternalAllocations == nullptr)
        return;
    auto found = g_ExternalAllocations->find(ptr);
    // An address that was not registered changes nothing, so the total is lowered just for
    // recorded entries.
    if (found == g_ExternalAllocations->end())
        return;
    // The size has to be read before the erase, which destroys the entry.
    GetMemoryManager().m_RegisteredGfxDriverMemory -= found->second.size;
    g_ExternalAllocations->erase(found);
}
