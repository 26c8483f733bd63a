// Shared helpers of the allocator tests: a console capture, a memory manager
// of the test's own, and a low-level layer that fails on demand.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace AllocatorTest
{
// Collects every console line while it lives.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    const std::vector<std::string>& Lines() const { return m_Lines; }
    std::string All() const;
    bool Contains(const std::string& text) const { return All().find(text) != std::string::npos; }

private:
    static bool Capture(LogType type, const char* format, va_list args);
    static ConsoleCapture* s_Current;
    std::vector<std::string> m_Lines;
};

// A started manager of the test's own: main-thread allocators made, the
// calling (main) thread with its 512 KB stack. Stopped when destroyed.
class StartedManager
{
public:
    StartedManager() : m_Manager(new MemoryManager()) { m_Manager->StaticInitialize(); }
    ~StartedManager() { m_Manager->StaticDestroy(); }
    MemoryManager& operator*() { return *m_Manager; }
    MemoryManager* operator->() { return m_Manager.get(); }
    MemoryManager* get() { return m_Manager.get(); }

private:
    std::unique_ptr<MemoryManager> m_Manager;
};

// The allocator of a label on a manager, by its reported name.
std::string AllocatorName(MemoryManager& manager, MemLabelId label);

// A low-level layer over the real one that refuses blocks above a size
// limit, or refuses reallocations.
struct FailingLowLevelAllocator
{
    static size_t s_MallocLimit;
    static bool s_FailRealloc;
    static int s_MallocCalls;

    static void* Malloc(size_t size);
    static void* Realloc(void* p, size_t size);
    static void Free(void* p);

    struct Scope
    {
        explicit Scope(size_t limit = ~size_t(0), bool failRealloc = false)
        {
            s_MallocLimit = limit;
            s_FailRealloc = failRealloc;
            s_MallocCalls = 0;
        }
        ~Scope()
        {
            s_MallocLimit = ~size_t(0);
            s_FailRealloc = false;
        }
    };
};

// Deterministic byte pattern of a block, by its id.
void Fill(void* p, size_t size, unsigned id);
bool HasPattern(const void* p, size_t size, unsigned id);

inline bool IsAligned(const void* p, size_t align)
{
    return (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
}
}
