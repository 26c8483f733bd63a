// The process-wide memory manager started on the engine's own heaps (also
// in the sanitizer build, which otherwise hands blocks to the system), for
// tests of the allocators that their blocks' labels reach. Going out of
// scope stops the manager and restores the heap setting.
#pragma once

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SystemHeap.h"

class RunningMemoryManager
{
public:
    RunningMemoryManager() : m_SystemHeap(UsesSystemHeap())
    {
        SetUsesSystemHeap(false);
        GetMemoryManager().StaticInitialize();
    }
    ~RunningMemoryManager()
    {
        GetMemoryManager().StaticDestroy();
        SetUsesSystemHeap(m_SystemHeap);
    }
    RunningMemoryManager(const RunningMemoryManager&) = delete;
    RunningMemoryManager& operator=(const RunningMemoryManager&) = delete;

    MemoryManager& operator*() const { return GetMemoryManager(); }
    MemoryManager* operator->() const { return &GetMemoryManager(); }

private:
    bool m_SystemHeap;
};
