// The memory manager: routes every labelled allocation to an allocator.
#pragma once

#include <cstddef>

class MemoryManager
{
public:
    // Gives the calling engine thread its temporary-memory stack
    // (tempSize 0: the default size for a thread that is not the main one).
    void ThreadInitialize(size_t tempSize = 0);
    // Takes the calling thread's temporary-memory stack back.
    void ThreadCleanup();
};

MemoryManager& GetMemoryManager();
