// TLSAllocator: the per-thread wrapper ("ALLOC_TEMP_THREAD") through which
// the memory manager reaches the calling thread's stack allocator. A table
// of 128 slots lists the stacks of live threads for the statistics.
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

// Forwards each memory request to the stack of the calling thread, found through a thread-local
// pointer without a lock. ThreadInitialize must run on a thread before its first allocation, which
// otherwise gets null; ThreadCleanup, on the same thread, detaches the stack and frees it. The
// slot table plays no part in allocating: it lets the statistics reach the stacks of other
// threads, and its mutex guards both the table and the life of the stacks listed in it.
class MemoryManager;

// Frees a stack object the manager allocated under kMemManager.
void FreeThreadStackAllocator(MemoryManager& manager, BaseAllocator* allocator);

template <class UnderlyingAllocator>
class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    TLSAllocator(const char* name, MemoryManager& manager) : BaseAllocator(name), m_Manager(manager)
    {
        // fetch_add returns the count before this instance, so only the first one sees 0.
        // Instances would share the static thread pointer, and one's stack would replace the
        // other's.
        if (s_NumberOfInstances.fetch_add(1) != 0)
            ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
        for (UnderlyingAllocator*& slot : m_ThreadTempAllocators)
            slot = nullptr;
    }

    ~TLSAllocator() override { s_NumberOfInstances.fetch_sub(1); }

    void* Allocate(size_t size, int align) override
    {
        UnderlyingAllocator* stack = GetCurrentAllocator();
        return stack ? stack->Allocate(size, align) : nullptr;
    }

    void* Reallocate(void* p, size_t size, int align) override
    {
        UnderlyingAllocator* stack = GetCurrentAllocator();
        if (stack == nullptr)
            return nullptr;
        // The stack takes any pointer outside its block for one of the overflow allocator's, so
        // ownership is settled first. A foreign pointer gives null and is left as it was.
        if (stack->IsTop(p) || (!stack->IsEmpty() && stack->InBlock(p)) || stack->IsOverflowAllocation(p))
            return stack->Reallocate(p, size, align);
        return nullptr;
    }

    void Deallocate(void* p) override
    {
        UnderlyingAllocator* stack = GetCurrentAllocator();
        AssertMsg(stack != nullptr, "Temporary memory released on a thread without a stack");
        if (stack)
            stack->Deallocate(p);
    }

    // Only the caller's own stack is asked: a pointer into another thread's block gives false and
    // stays allocated.
    bool TryDeallocate(void* p) override
    {
        UnderlyingAllocator* stack = GetCurrentAllocator();
        if (stack == nullptr || !stack->Contains(p))
            return false;
        stack->Deallocate(p);
        return true;
    }

    bool Contains(const void* p) override
    {
        UnderlyingAllocator* stack = GetCurrentAllocator();
        return stack != nullptr && stack->Contains(p);
    }

    bool IsAssigned() const override { return GetCurrentAllocator() != nullptr; }

    size_t GetPtrSize(const void* p) const override
    {
        UnderlyingAllocator* stack = GetCurrentAllocator();
        return stack ? stack->GetPtrSize(p) : 0;
    }

    // Other threads may go on allocating during the sum, so the total need not match any single
    // moment.
    size_t GetAllocatedMemorySize() const override { return Sum(&BaseAllocator::GetAllocatedMemorySize); }
    size_t GetAllocatorSizeTotalUsed() const override { return Sum(&BaseAllocator::GetAllocatorSizeTotalUsed); }
    size_t GetReservedSizeTotal() const override { return Sum(&BaseAllocator::GetReservedSizeTotal); }

    void ThreadInitialize(BaseAllocator* allocator) override
    {
        // The cast is unchecked: the caller must pass an object of the underlying type, on the
        // thread that will use it.
        UnderlyingAllocator* stack = static_cast<UnderlyingAllocator*>(allocator);
        m_UniqueThreadAllocator = stack;
        Mutex::AutoLock lock(m_SlotMutex);
        for (UnderlyingAllocator*& slot : m_ThreadTempAllocators)
        {
            // When all 128 slots are taken, the stack still serves its thread but is missing from
            // the sums.
            if (slot == nullptr)
            {
                slot = stack;
                break;
            }
        }
    }

    void ThreadCleanup() override
    {
        UnderlyingAllocator* stack = GetCurrentAllocator();
        if (stack == nullptr)
            return;
        // The thread pointer and the slot are cleared before the stack is freed, so that neither
        // this thread nor a running Sum can reach a freed object.
        m_UniqueThreadAllocator = nullptr;
        {
            Mutex::AutoLock lock(m_SlotMutex);
            for (UnderlyingAllocator*& slot : m_ThreadTempAllocators)
                if (slot == stack)
                    slot = nullptr;
        }
        FreeThreadStackAllocator(m_Manager, stack);
    }

    static UnderlyingAllocator* GetCurrentAllocator() { return m_UniqueThreadAllocator; }

    static int GetNumberOfInstances() { return s_NumberOfInstances.load(); }

private:
    size_t Sum(size_t (BaseAllocator::*query)() const) const
    {
        // Held for the whole walk: ThreadCleanup needs the same lock to empty a slot, so no listed
        // stack is freed while it is queried.
        Mutex::AutoLock lock(m_SlotMutex);
        size_t total = 0;
        for (UnderlyingAllocator* slot : m_ThreadTempAllocators)
            if (slot != nullptr)
                total += (slot->*query)();
        return total;
    }

    static inline std::atomic<int> s_NumberOfInstances{0};
    // One pointer per thread and underlying type, not per instance, in spite of the prefix.
    static inline thread_local UnderlyingAllocator* m_UniqueThreadAllocator = nullptr;

    MemoryManager& m_Manager;
    mutable Mutex m_SlotMutex;
    // Null marks a free slot, which ThreadInitialize may fill again after a thread has ended.
    UnderlyingAllocator* m_ThreadTempAllocators[kMaxThreads];
};
