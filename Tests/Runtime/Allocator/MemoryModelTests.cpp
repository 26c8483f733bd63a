// Randomized model test of the memory manager: allocate, reallocate and
// free under every label, with random sizes and alignments, checked against
// a reference model of the live blocks (contents, sizes, alignment, an owner
// found by search). Fixed seeds and bounded step counts; one thread and four.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "AllocatorTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Allocator_MemoryModelTests
{
using namespace AllocatorTest;

namespace
{
struct ModelBlock
{
    char* p;
    size_t size;
    int align;
    unsigned id;
};

class Model
{
public:
    Model(MemoryManager& manager, unsigned seed) : m_Manager(manager), m_Random(seed) {}

    // Returns a failure description, or an empty string.
    std::string Run(int steps)
    {
        for (int step = 0; step < steps; ++step)
        {
            std::string failure = Step();
            if (failure.empty() && step % 64 == 0)
                failure = VerifyAll();
            if (!failure.empty())
                return "step " + std::to_string(step) + ": " + failure;
        }
        std::string failure = VerifyAll();
        for (const ModelBlock& block : m_Live)
            m_Manager.Deallocate(block.p, RandomLabel());
        m_Live.clear();
        return failure;
    }

private:
    MemLabelId RandomLabel() { return MemLabelIdentifier(m_Random() % kMemLabelCount); }

    size_t RandomSize()
    {
        switch (m_Random() % 16)
        {
        case 0: return 0;
        case 1: return 70000 + m_Random() % 600000; // past a thread's stack, past half a fallback pool
        default: return 1 + m_Random() % 2048;
        }
    }

    int RandomAlign() { return 1 << (m_Random() % 7); }

    std::string Check(const ModelBlock& block)
    {
        if (!IsAligned(block.p, std::max(block.align, 16)))
            return "misaligned block";
        if (!HasPattern(block.p, block.size, block.id))
            return "contents changed";
        BaseAllocator* owner = m_Manager.GetAllocatorContainingPtr(block.p);
        if (owner == nullptr)
            return "no owner found";
        if (owner->GetPtrSize(block.p) < block.size)
            return std::string("size too small in ") + owner->GetName();
        return "";
    }

    std::string VerifyAll()
    {
        for (const ModelBlock& block : m_Live)
        {
            std::string failure = Check(block);
            if (!failure.empty())
                return failure;
        }
        return "";
    }

    std::string Step()
    {
        const int action = m_Live.empty() ? 0 : (int)(m_Random() % 3);
        if (action == 0)
        {
            ModelBlock block{nullptr, RandomSize(), RandomAlign(), m_NextId++};
            block.p = static_cast<char*>(m_Manager.Allocate(block.size, block.align, RandomLabel()));
            if (block.p == nullptr)
                return "allocation failed";
            Fill(block.p, block.size, block.id);
            m_Live.push_back(block);
            return Check(block);
        }

        const size_t index = m_Random() % m_Live.size();
        ModelBlock& block = m_Live[index];
        std::string failure = Check(block);
        if (!failure.empty())
            return failure;
        if (action == 1)
        {
            m_Manager.Deallocate(block.p, RandomLabel());
            m_Live.erase(m_Live.begin() + index);
            return "";
        }
        const size_t size = RandomSize();
        const int align = RandomAlign();
        char* moved = static_cast<char*>(m_Manager.Reallocate(block.p, size, align, RandomLabel()));
        if (moved == nullptr)
            return "reallocation failed";
        if (!HasPattern(moved, std::min(size, block.size), block.id))
            return "reallocation lost contents";
        block = ModelBlock{moved, size, align, block.id};
        Fill(moved, size, block.id);
        return Check(block);
    }

    MemoryManager& m_Manager;
    std::mt19937 m_Random;
    std::vector<ModelBlock> m_Live;
    unsigned m_NextId = 1;
};

size_t LiveAllocations(MemoryManager& manager)
{
    size_t count = 0;
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        count += manager.GetAllocatorAt(i)->GetNumberOfAllocations();
    return count;
}
}

TEST(MemoryModel, SingleThreadUnderEveryLabel)
{
    StartedManager manager;
    const size_t before = LiveAllocations(*manager);
    Model model(*manager, 20261217);
    EXPECT_EQ(model.Run(6000), "");
    EXPECT_EQ(LiveAllocations(*manager), before);
    EXPECT_TRUE(manager->GetTempAllocator()->GetCurrentAllocator()->IsEmpty());
}

TEST(MemoryModel, FourEngineThreadsUnderEveryLabel)
{
    StartedManager manager;
    const size_t before = LiveAllocations(*manager);
    std::string failures[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&, t] {
            manager->ThreadInitialize();
            Model model(*manager, 1000 + t);
            failures[t] = model.Run(3000);
            manager->ThreadCleanup();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(failures[t], "") << "thread " << t;
    EXPECT_EQ(LiveAllocations(*manager), before);
}

TEST(MemoryModel, BeforeStartUpTheFallbackHeapServesEveryLabel)
{
    MemoryManager manager;
    Model model(manager, 77);
    EXPECT_EQ(model.Run(3000), "");
    EXPECT_EQ(manager.GetFallbackAllocator()->GetNumberOfAllocations(), 0u);
    EXPECT_TRUE(manager.GetFallbackAllocator()->CheckIntegrity());
}

TEST(MemoryModel, FourThreadsShareTheFallbackHeapBeforeStartUp)
{
    MemoryManager manager;
    std::string failures[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            Model model(manager, 500 + t);
            failures[t] = model.Run(1500);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(failures[t], "") << "thread " << t;
    EXPECT_EQ(manager.GetFallbackAllocator()->GetNumberOfAllocations(), 0u);
    EXPECT_TRUE(manager.GetFallbackAllocator()->CheckIntegrity());
}
}  // namespace file_Runtime_Allocator_MemoryModelTests
