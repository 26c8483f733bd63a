// Constant strings: table texts shared for free, heap texts reference
// counted, the counts across copies and threads, and the table itself.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/ConstantString.h"
#include "Tests/Support/RunningMemoryManager.h"
#include "Tests/Support/SanitizedHeap.h"

namespace
{
constexpr ConstantString::LabelIdentifier kLabel = 42;

class ConstantStringTest : public ::testing::Test
{
protected:
    void SetUp() override { ConstantStringManager::StaticInitialize(); }
    void TearDown() override { ConstantStringManager::StaticCleanup(); }
};

uint32_t Count(const ConstantString& name) { return name.heap_header() & 0xFFFF; }
}

TEST_F(ConstantStringTest, TableTextsAreSharedAndOthersGetABlockWithCountOne)
{
    ConstantString name;
    EXPECT_EQ(name.c_str(), nullptr);
    name.assign("TextMesh", kLabel);
    EXPECT_FALSE(name.owns_heap_text());
    EXPECT_EQ(name.c_str(), GetConstantStringManager().GetConstantString("TextMesh"));

    name.assign("Horse", kLabel);
    EXPECT_TRUE(name.owns_heap_text());
    EXPECT_STREQ(name.c_str(), "Horse");
    EXPECT_EQ(Count(name), 1u);
    EXPECT_EQ(name.heap_header() >> 16, kLabel);

    name.create_empty();
    EXPECT_FALSE(name.owns_heap_text());
    EXPECT_EQ(name.c_str(), GetConstantStringManager().GetEmptyString());
    EXPECT_STREQ(name.c_str(), "");
}

TEST_F(ConstantStringTest, CopiesShareTheBlockAndTheLastReleaseFreesIt)
{
    ConstantString first;
    first.assign("Rider", kLabel);
    ConstantString second;
    second = first;
    EXPECT_EQ(second.c_str(), first.c_str());
    EXPECT_EQ(Count(first), 2u);
    {
        ConstantString third(second);
        EXPECT_EQ(Count(first), 3u);
    }
    EXPECT_EQ(Count(first), 2u);
    // Assigning a name to itself keeps it (through a reference: the
    // compiler warns about the plain self-assignment).
    const ConstantString& same = second;
    second = same;
    EXPECT_EQ(Count(first), 2u);
    EXPECT_STREQ(second.c_str(), "Rider");
    first.cleanup();
    EXPECT_EQ(first.c_str(), nullptr);
    EXPECT_EQ(Count(second), 1u);
    EXPECT_STREQ(second.c_str(), "Rider");
    // The sanitizer build reports a block freed twice or never.
}

TEST_F(ConstantStringTest, AFullCountMakesAFreshCopyInsteadOfWrapping)
{
    std::vector<ConstantString> names(0xFFFF + 2);
    names[0].assign("Clone", kLabel);
    for (size_t i = 1; i < names.size(); ++i)
        names[i] = names[0];
    EXPECT_EQ(Count(names[0]), 0xFFFFu);
    const ConstantString& extra = names.back();
    EXPECT_NE(extra.c_str(), names[0].c_str());
    EXPECT_STREQ(extra.c_str(), "Clone");
    EXPECT_EQ(Count(extra), 1u);
    EXPECT_EQ(extra.heap_header() >> 16, kLabel);
}

TEST_F(ConstantStringTest, TableLookupIsCaseSensitiveAndAddsPrivateCopies)
{
    ConstantStringManager& manager = GetConstantStringManager();
    EXPECT_EQ(manager.GetConstantString("textmesh"), nullptr);
    EXPECT_STREQ(manager.GetConstantString("TextMesh"), "TextMesh");
    EXPECT_EQ(manager.GetConstantString(""), manager.GetEmptyString());
    std::string added = "Saddle";
    manager.AddConstantString(added.c_str());
    added[0] = 'X';
    ConstantString name;
    name.assign("Saddle", kLabel);
    EXPECT_FALSE(name.owns_heap_text());
    EXPECT_STREQ(name.c_str(), "Saddle");
}

TEST_F(ConstantStringTest, CopiesOnSeveralThreadsKeepTheCount)
{
    ConstantString shared;
    shared.assign("Shared", kLabel);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 2000; ++i)
            {
                ConstantString copy(shared);
                ConstantString other;
                other = copy;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Count(shared), 1u);
}

// The last release of a heap text while the thread holds its frees back
// (a level unloaded on the main thread) keeps the block until the hold
// ends; a release that is not the last, or one without a hold, does not
// wait. A text larger than the platform heap's highest threshold for
// mappings (32 MB) is a mapping of its own, so the mapped total tells
// whether it went.
// A heap text is a block of its length + 5 bytes of the allocator that
// serves its label, freed under that label by the last release; the
// table's own texts are static strings, on the fallback heap.
TEST_F(ConstantStringTest, AHeapTextIsABlockOfItsLabelsAllocator)
{
    {
        RunningMemoryManager running;
        MemoryManager& memory = *running;
        ConstantStringManager::StaticCleanup();
        ConstantStringManager::StaticInitialize();
        BaseAllocator* fallback = memory.GetAllocator(kMemStaticString);
        EXPECT_EQ(memory.GetFallbackAllocator(), fallback);
        EXPECT_EQ(fallback, memory.GetAllocatorContainingPtr(GetConstantStringManager().GetConstantString("TextMesh")));

        for (MemLabelId label : {kMemBaseObject, kMemTexture, kMemDefault})
        {
            SCOPED_TRACE(MemLabelName[label.label]);
            ConstantString name;
            name.assign("Paddock", static_cast<ConstantString::LabelIdentifier>(label.label));
            ASSERT_TRUE(name.owns_heap_text());
            EXPECT_EQ(static_cast<uint32_t>(label.label), name.heap_header() >> 16);
            const void* block = name.c_str() - 4;
            BaseAllocator* owner = memory.GetAllocatorContainingPtr(block);
            ASSERT_NE(nullptr, owner);
            EXPECT_EQ(memory.GetAllocator(label), owner);
            EXPECT_GE(owner->GetPtrSize(block), std::strlen("Paddock") + 5);
            const size_t before = owner->GetAllocatedMemorySize();
            name.cleanup();
            EXPECT_LT(owner->GetAllocatedMemorySize(), before);
        }
        ConstantStringManager::StaticCleanup();
    }
    ConstantStringManager::StaticInitialize();
}

TEST_F(ConstantStringTest, TheLastReleaseUnderAHoldFreesTheBlockWhenTheHoldEnds)
{
    // Frees are held back only while the memory manager runs its heaps.
    RunningMemoryManager running;
    const std::string text(40 << 20, 'n');
    const auto mapped = [] {
        return mallinfo2().hblkhd;
    };
    const size_t before = mapped();
    ConstantString first;
    first.assign(text.c_str(), kLabel);
    // Under a sanitizer the platform heap is the sanitizer's own, whose
    // mappings the C library does not count: there only the held counts
    // tell.
    const bool counted = mapped() >= before + text.size();
#if !VEXEL_TEST_SANITIZED_HEAP
    ASSERT_TRUE(counted);
#endif
    ConstantString second(first);

    MemoryManager::BeginDeferringFrees();
    second.cleanup();
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 0u);
    first.cleanup();
    EXPECT_EQ(first.c_str(), nullptr);
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 1u);
    if (counted)
    {
        EXPECT_GE(mapped(), before + text.size());
    }
    MemoryManager::EndDeferringFrees();
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 0u);
    if (counted)
    {
        EXPECT_LT(mapped(), before + text.size());
    }

    ConstantString unheld;
    unheld.assign(text.c_str(), kLabel);
    unheld.cleanup();
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 0u);
    if (counted)
    {
        EXPECT_LT(mapped(), before + text.size());
    }
}
