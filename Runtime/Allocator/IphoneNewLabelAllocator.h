// IphoneNewLabelAllocator ("IOS new_delete"): serves kMemNewDelete straight
// from the platform allocator. It records the blocks it hands out, so that
// ownership questions about foreign pointers never reach the platform.
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/GranuleOwnershipTable.h"
#include "Runtime/Threads/Mutex.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}
    ~IphoneNewLabelAllocator() override {}

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    // True only for a pointer this allocator returned and has not freed.
    bool Contains(const void* p) override;
    // The platform's size of the block (at least the requested size).
    size_t GetPtrSize(const void* p) const override;

private:
    bool Track(void* p);
    void Untrack(void* p);

    GranuleOwnershipTable m_Blocks;
    Mutex m_Mutex;
};
