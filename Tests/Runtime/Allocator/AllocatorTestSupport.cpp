// Shared helpers of the allocator tests.
#include "AllocatorTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/SystemHeap.h"

namespace AllocatorTest
{
ConsoleCapture* ConsoleCapture::s_Current = nullptr;

namespace
{
// These tests are about the engine's heaps and the routing to them: the
// sanitizer build's hand-over of every block to the system allocator is
// off for them (blocks made before are still freed where they came from).
class EngineHeapsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { SetUsesSystemHeap(false); }
};

::testing::Environment* const gEngineHeaps = ::testing::AddGlobalTestEnvironment(new EngineHeapsEnvironment);
}

ConsoleCapture::ConsoleCapture()
{
    s_Current = this;
    SetLogEntryHandler(Capture);
}

ConsoleCapture::~ConsoleCapture()
{
    SetLogEntryHandler(nullptr);
    s_Current = nullptr;
}

bool ConsoleCapture::Capture(LogType, const char* format, va_list args)
{
    char buffer[65536];
    vsnprintf(buffer, sizeof(buffer), format, args);
    if (s_Current)
        s_Current->m_Lines.push_back(buffer);
    return false;
}

std::string ConsoleCapture::All() const
{
    std::string all;
    for (const std::string& line : m_Lines)
        all += line;
    return all;
}

std::string AllocatorName(MemoryManager& manager, MemLabelId label)
{
    BaseAllocator* allocator = manager.GetAllocator(label);
    return allocator ? allocator->GetName() : "(none)";
}

size_t FailingLowLevelAllocator::s_MallocLimit = ~size_t(0);
bool FailingLowLevelAllocator::s_FailRealloc = false;
int FailingLowLevelAllocator::s_MallocCalls = 0;

void* FailingLowLevelAllocator::Malloc(size_t size)
{
    ++s_MallocCalls;
    return size > s_MallocLimit ? nullptr : LowLevelAllocator::Malloc(size);
}

void* FailingLowLevelAllocator::Realloc(void* p, size_t size)
{
    return s_FailRealloc ? nullptr : LowLevelAllocator::Realloc(p, size);
}

void FailingLowLevelAllocator::Free(void* p)
{
    LowLevelAllocator::Free(p);
}

void Fill(void* p, size_t size, unsigned id)
{
    unsigned char* bytes = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (unsigned char)(id * 131 + i * 7);
}

bool HasPattern(const void* p, size_t size, unsigned id)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != (unsigned char)(id * 131 + i * 7))
            return false;
    return true;
}
}
