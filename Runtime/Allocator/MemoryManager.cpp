#include "Runtime/Allocator/MemoryManager.h"

void MemoryManager::ThreadInitialize(size_t) {}
void MemoryManager::ThreadCleanup() {}

MemoryManager& GetMemoryManager()
{
    static MemoryManager manager;
    return manager;
}
