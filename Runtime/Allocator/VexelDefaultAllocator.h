// VexelDefaultAllocator: the general allocator behind "ALLOC_DEFAULT",
// "ALLOC_GAMEOBJECT", "ALLOC_GFX" and "ALLOC_PROFILER". Blocks come from the
// low-level layer with the engine heap header; an ownership table answers
// Contains for any address in the 16-byte granule of a live user pointer.
// Destroying it releases the ownership table, not the blocks still live.
#pragma once

#include <algorithm>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/GranuleOwnershipTable.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Threads/Mutex.h"

template <class LLAllocator>
class VexelDefaultAllocator : public BaseAllocator
{
public:
    // Bookkeeping of one block: the header word and the most padding.
    static constexpr size_t kBlockOverhead = 16 + AllocationHeader::kOverheadBeyondAlignment;

    explicit VexelDefaultAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, int align) override
    {
        const size_t rawSize = AllocationHeader::RawSizeFor(size, align);
        if (rawSize == 0)
            return nullptr;
        void* raw = LLAllocator::Malloc(rawSize);
        if (raw == nullptr)
            return nullptr;
        void* user = AllocationHeader::Write(raw, size, align);
        if (!RegisterAllocation(user))
        {
            LLAllocator::Free(raw);
            return nullptr;
        }
        return user;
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

        // The old pointer leaves the table before the platform may hand its
        // address to another thread.
        UnregisterAllocation(p);
        void* raw = LLAllocator::Realloc(AllocationHeader::GetRaw(p), rawSize);
        if (raw == nullptr)
        {
            RegisterAllocation(p);
            return nullptr;
        }
        void* user = AllocationHeader::Rewrite(raw, oldPadding, oldSize, size, align);
        if (!RegisterAllocation(user))
        {
            LLAllocator::Free(raw);
            return nullptr;
        }
        return user;
    }

    void Deallocate(void* p) override
    {
        if (p == nullptr)
            return;
        UnregisterAllocation(p);
        LLAllocator::Free(AllocationHeader::GetRaw(p));
    }

    bool Contains(const void* p) override
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Table.Test(p);
    }

    size_t GetPtrSize(const void* p) const override { return AllocationHeader::GetSize(p); }
    void* GetProfilerHeader(const void* p) const override { return const_cast<void*>(p); }

private:
    bool RegisterAllocation(const void* user)
    {
        const size_t size = AllocationHeader::GetSize(user);
        Mutex::AutoLock lock(m_Mutex);
        size_t tableBytes = 0;
        const bool registered = m_Table.Set(user, &tableBytes);
        m_BookKeepingMemoryUsage.Add(tableBytes);
        if (!registered)
            return false;
        RegisterAllocationData(size, kBlockOverhead);
        m_TotalReservedMemory.Add(size + kBlockOverhead);
        return true;
    }

    void UnregisterAllocation(const void* user)
    {
        const size_t size = AllocationHeader::GetSize(user);
        Mutex::AutoLock lock(m_Mutex);
        size_t tableBytes = 0;
        m_Table.Clear(user, &tableBytes);
        m_BookKeepingMemoryUsage.Subtract(tableBytes);
        RegisterDeallocationData(size, kBlockOverhead);
        m_TotalReservedMemory.Subtract(size + kBlockOverhead);
    }

    GranuleOwnershipTable m_Table;
    Mutex m_Mutex;
};
