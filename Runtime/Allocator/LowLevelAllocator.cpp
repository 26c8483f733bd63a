// The raw layer under the engine's allocators.
#include "Runtime/Allocator/LowLevelAllocator.h"

#include "Runtime/Allocator/LoadHeapRegions.h"
#include "Runtime/Allocator/MemoryManager.h"

void* LowLevelAllocator::Malloc(size_t size)
{
    // A level read places its blocks in a region of their own.
    if (void* p = LoadHeapRegions::Process().AllocateForCallingThread(size))
        return p;
    return MemoryManager::LowLevelAllocate(size);
}

void* LowLevelAllocator::Realloc(void* p, size_t size)
{
    return MemoryManager::LowLevelReallocate(p, size);
}

void LowLevelAllocator::Free(void* p)
{
    MemoryManager::LowLevelFree(p);
}
