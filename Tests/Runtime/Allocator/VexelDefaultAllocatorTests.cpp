// The engine heap header, the ownership table, the default allocator and
// the platform-backed allocator of kMemNewDelete.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "AllocatorTestSupport.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/VexelDefaultAllocator.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Allocator_VexelDefaultAllocatorTests
{
using namespace AllocatorTest;

typedef VexelDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef VexelDefaultAllocator<FailingLowLevelAllocator> FailingDefaultAllocator;

namespace
{
// Keeps a value the optimiser must compute.
std::atomic<size_t> gSink{0};
void KeepValue(size_t value)
{
    gSink.store(value, std::memory_order_relaxed);
}
}

TEST(AllocationHeader, PaddingFollowsTheRawAddress)
{
    struct Case
    {
        uintptr_t raw;
        int align;
        size_t padding;
    } cases[] = {
        {0x1000, 16, 12}, {0x100C, 16, 0}, {0x1008, 16, 4}, {0x1000, 8, 4},
        {0x1004, 8, 0},   {0x1000, 4, 0},  {0x1000, 32, 28}, {0x1000, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllocationHeader::PaddingFor(reinterpret_cast<void*>(c.raw), c.align), c.padding)
            << "raw " << std::hex << c.raw << " align " << std::dec << c.align;
}

TEST(AllocationHeader, WriteRecordsSizeAndPaddingForTheUserPointer)
{
    alignas(16) unsigned char block[64];
    for (size_t offset : {0, 4, 12})
    {
        void* raw = block + offset;
        void* user = AllocationHeader::Write(raw, 21, 16);
        EXPECT_TRUE(IsAligned(user, 16));
        EXPECT_EQ(AllocationHeader::GetSize(user), 21u);
        EXPECT_EQ(AllocationHeader::GetRaw(user), raw);
        EXPECT_EQ(static_cast<unsigned char*>(user) - static_cast<unsigned char*>(raw),
                  (ptrdiff_t)(AllocationHeader::PaddingFor(raw, 16) + 4));
    }
}

TEST(AllocationHeader, SizesTheWordCannotHoldAreRefused)
{
    EXPECT_EQ(AllocationHeader::RawSizeFor(100, 16), 119u);
    EXPECT_EQ(AllocationHeader::RawSizeFor(0x7FFFFFFF, 16), 0x7FFFFFFFu + 19);
    EXPECT_EQ(AllocationHeader::RawSizeFor(0x80000000u, 16), 0u);
    EXPECT_EQ(AllocationHeader::RawSizeFor(SIZE_MAX - 5, 16), 0u);
}

TEST(GranuleOwnershipTable, CoversTheUserAddressSpace)
{
    GranuleOwnershipTable table;
    size_t made = 0;
    size_t released = 0;
    const uintptr_t high = (uintptr_t(1) << 47) - 64;
    void* p = reinterpret_cast<void*>(high);
    ASSERT_TRUE(table.Set(p, &made));
    EXPECT_TRUE(table.Test(p));
    EXPECT_TRUE(table.Test(reinterpret_cast<void*>(high + 15)));
    EXPECT_FALSE(table.Test(reinterpret_cast<void*>(high + 16)));
    EXPECT_FALSE(table.Test(reinterpret_cast<void*>(high & ~((uintptr_t(1) << 36) - 1))));
    table.Clear(p, &released);
    EXPECT_EQ(released, GranuleOwnershipTable::kLeafBytes);
    EXPECT_FALSE(table.Test(p));

    void* outside = reinterpret_cast<void*>(uintptr_t(1) << 48);
    EXPECT_FALSE(table.Set(outside, &made));
    EXPECT_FALSE(table.Test(outside));
}

// A leaf whose last bit goes is kept (look-ups run without a lock) but is
// reported as released, and as made again when its span is used again.
TEST(GranuleOwnershipTable, AnEmptiedLeafIsReportedReleasedAndMadeAgain)
{
    GranuleOwnershipTable table;
    const uintptr_t base = uintptr_t(1) << 40;
    void* a = reinterpret_cast<void*>(base);
    void* b = reinterpret_cast<void*>(base + 32);
    size_t made = 0, released = 0;
    ASSERT_TRUE(table.Set(a, &made));
    EXPECT_GT(made, GranuleOwnershipTable::kLeafBytes);
    ASSERT_TRUE(table.Set(b, &made));
    EXPECT_EQ(made, 0u);
    table.Clear(a, &released);
    EXPECT_EQ(released, 0u);
    table.Clear(b, &released);
    EXPECT_EQ(released, GranuleOwnershipTable::kLeafBytes);
    table.Clear(b, &released);  // clearing a clear bit changes nothing
    EXPECT_EQ(released, 0u);
    ASSERT_TRUE(table.Set(b, &made));
    EXPECT_EQ(made, GranuleOwnershipTable::kLeafBytes);
    EXPECT_TRUE(table.Test(b));
    EXPECT_FALSE(table.Test(a));
}

// Threads set and clear granules side by side in the same leaves and make
// the missing tables at the same time; every bit ends as its thread left it.
TEST(GranuleOwnershipTable, ThreadsShareLeavesWithoutALock)
{
    GranuleOwnershipTable table;
    constexpr int kThreads = 4;
    constexpr int kGranules = 4096;
    const uintptr_t base = uintptr_t(3) << 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Thread t owns granules t, t + 4, t + 8, ...: neighbours share
            // every word.
            for (int round = 0; round < 3; ++round)
            {
                for (int g = t; g < kGranules; g += kThreads)
                {
                    size_t made = 0, released = 0;
                    void* p = reinterpret_cast<void*>(base + uintptr_t(g) * 16);
                    table.Set(p, &made);
                    if ((g / kThreads + round) % 2 == 0)
                        table.Clear(p, &released);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    int set = 0;
    for (int g = 0; g < kGranules; ++g)
    {
        const bool expected = ((g / kThreads) + 2) % 2 != 0;
        const bool actual = table.Test(reinterpret_cast<void*>(base + uintptr_t(g) * 16));
        EXPECT_EQ(actual, expected) << "granule " << g;
        set += actual;
    }
    EXPECT_EQ(set, kGranules / 2);
    // 64 KB of granules: eight leaves, each with bits left.
    int leaves = 0;
    table.ForEachUsedLeaf([&leaves](uintptr_t, const std::atomic<uint32_t>*) { ++leaves; });
    EXPECT_EQ(leaves, 8);
}

TEST(VexelDefaultAllocator, ContainsTheGranuleOfLiveBlocksOnly)
{
    DefaultAllocator allocator("test");
    char* p = static_cast<char*>(allocator.Allocate(40, 16));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 16));
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_TRUE(allocator.Contains(p + 15));
    EXPECT_FALSE(allocator.Contains(p + 16));
    int onStack = 0;
    EXPECT_FALSE(allocator.Contains(&onStack));
    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
}

// The first block creates the five tables on its path: the 32-bit layout's
// "19 + 516 + 516 + 132 + 68" becomes, with pointer-size words over 48 bits,
// 19 + 32776 + 16392 + 1032 + 264 + 68.
TEST(VexelDefaultAllocator, FirstAllocationAddsTheTablesToTheOverhead)
{
    DefaultAllocator allocator("test");
    void* a = allocator.Allocate(10, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(allocator.GetBookKeepingMemoryUsage(), 19u + 32776 + 16392 + 1032 + 264 + 68);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 10u);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 10u + 19);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(allocator.GetPtrSize(a), 10u);
    EXPECT_EQ(allocator.GetProfilerHeader(a), a);

    // The leaf goes with its last block; the upper tables stay.
    allocator.Deallocate(a);
    EXPECT_EQ(allocator.GetBookKeepingMemoryUsage(), 32776u + 16392 + 1032 + 264);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 10u);
}

TEST(VexelDefaultAllocator, PlatformFailureGivesNullAndChangesNothing)
{
    FailingLowLevelAllocator::Scope failing(0);
    FailingDefaultAllocator allocator("test");
    EXPECT_EQ(allocator.Allocate(10, 16), nullptr);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(VexelDefaultAllocator, OversizedRequestIsRefusedNotShortened)
{
    DefaultAllocator allocator("test");
    EXPECT_EQ(allocator.Allocate(SIZE_MAX - 5, 16), nullptr);
    EXPECT_EQ(allocator.Allocate(size_t(1) << 31, 16), nullptr);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
}

TEST(VexelDefaultAllocator, ReallocateKeepsContentsAlignmentAndOwnership)
{
    DefaultAllocator allocator("test");
    for (int align : {16, 32, 64, 128})
    {
        char* p = static_cast<char*>(allocator.Allocate(24, align));
        Fill(p, 24, 1);
        size_t size = 24;
        for (size_t next : {100, 7, 5000, 300000, 64, 0})
        {
            char* moved = static_cast<char*>(allocator.Reallocate(p, next, align));
            ASSERT_NE(moved, nullptr);
            EXPECT_TRUE(IsAligned(moved, align));
            EXPECT_TRUE(HasPattern(moved, std::min(size, next), 1)) << "align " << align << " size " << next;
            Fill(moved, next, 1);
            if (moved != p)
            {
                EXPECT_FALSE(allocator.Contains(p));
            }
            EXPECT_TRUE(allocator.Contains(moved));
            EXPECT_EQ(allocator.GetPtrSize(moved), next);
            p = moved;
            size = next;
        }
        allocator.Deallocate(p);
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

// Resizing to a smaller alignment must keep the bytes that sat behind the
// old, larger padding.
TEST(VexelDefaultAllocator, ReallocateToASmallerAlignmentKeepsContents)
{
    DefaultAllocator allocator("test");
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        char* p = static_cast<char*>(allocator.Allocate(200, 256));
        Fill(p, 200, attempt);
        char* moved = static_cast<char*>(allocator.Reallocate(p, 200, 16));
        ASSERT_TRUE(HasPattern(moved, 200, attempt)) << attempt;
        allocator.Deallocate(moved);
    }
}

TEST(VexelDefaultAllocator, FailedReallocationLeavesTheBlockOwnedAndIntact)
{
    FailingLowLevelAllocator::Scope failing(~size_t(0), true);
    FailingDefaultAllocator allocator("test");
    char* p = static_cast<char*>(allocator.Allocate(32, 16));
    Fill(p, 32, 9);
    EXPECT_EQ(allocator.Reallocate(p, 4096, 16), nullptr);
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_TRUE(HasPattern(p, 32, 9));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 32u);
    allocator.Deallocate(p);
}

TEST(IphoneNewLabelAllocator, ContainsOnlyItsOwnLiveBlocks)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    DefaultAllocator other("other");
    char* p = static_cast<char*>(allocator.Allocate(64, 16));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_FALSE(allocator.Contains(p + 8));
    EXPECT_FALSE(allocator.Contains(p + 32));
    EXPECT_GE(allocator.GetPtrSize(p), 64u);

    void* foreign = malloc(64);
    void* otherBlock = other.Allocate(64, 16);
    int onStack = 0;
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_FALSE(allocator.Contains(otherBlock));
    EXPECT_FALSE(allocator.Contains(&onStack));
    EXPECT_FALSE(allocator.Contains(nullptr));
    free(foreign);
    other.Deallocate(otherBlock);

    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
}

TEST(IphoneNewLabelAllocator, ReallocateKeepsContentsInBothPaths)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    for (int align : {4, 16, 64})
    {
        char* p = static_cast<char*>(allocator.Allocate(40, align));
        Fill(p, 40, 3);
        char* grown = static_cast<char*>(allocator.Reallocate(p, 10000, align));
        ASSERT_NE(grown, nullptr);
        EXPECT_TRUE(IsAligned(grown, std::max(align, 16)));
        EXPECT_TRUE(HasPattern(grown, 40, 3));
        EXPECT_TRUE(allocator.Contains(grown));
        if (grown != p)
        {
            EXPECT_FALSE(allocator.Contains(p));
        }
        allocator.Deallocate(grown);
    }
}

// The global new and delete come here: a freed small block waits in the
// freeing thread's cache for the next request its room holds, and is not
// contained meanwhile.
TEST(IphoneNewLabelAllocator, FreedSmallBlocksAreReusedAndNotContainedMeanwhile)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    ASSERT_TRUE(allocator.KeepsThreadCaches());
    char* p = static_cast<char*>(allocator.Allocate(24, 16));
    char* other = static_cast<char*>(allocator.Allocate(200, 16));
    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
    EXPECT_FALSE(allocator.TryDeallocate(p + 16));
    EXPECT_TRUE(allocator.Contains(other));

    char* q = static_cast<char*>(allocator.Allocate(30, 16));
    EXPECT_EQ(q, p);
    EXPECT_TRUE(allocator.Contains(q));
    EXPECT_GE(allocator.GetPtrSize(q), 30u);
    Fill(q, 30, 5);
    EXPECT_TRUE(HasPattern(q, 30, 5));
    // A request of another room or alignment is not served from it.
    allocator.Deallocate(q);
    char* larger = static_cast<char*>(allocator.Allocate(100, 16));
    char* aligned = static_cast<char*>(allocator.Allocate(24, 64));
    EXPECT_NE(larger, q);
    EXPECT_NE(aligned, q);
    EXPECT_TRUE(IsAligned(aligned, 64));
    for (char* block : {larger, aligned, other})
        allocator.Deallocate(block);
}

// A live block whose second word happens to hold what a cached block holds
// there is still a live block: contained, and freed once without a report.
TEST(IphoneNewLabelAllocator, LiveDataThatLooksCachedIsStillLive)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    ASSERT_TRUE(allocator.KeepsThreadCaches());
    char* cached = static_cast<char*>(allocator.Allocate(40, 16));
    char* live = static_cast<char*>(allocator.Allocate(40, 16));
    allocator.Deallocate(cached);
    uintptr_t key;
    memcpy(&key, cached + sizeof(void*), sizeof(key));
    const uintptr_t forged = key ^ reinterpret_cast<uintptr_t>(cached) ^ reinterpret_cast<uintptr_t>(live);
    memcpy(live + sizeof(void*), &forged, sizeof(forged));
    EXPECT_TRUE(allocator.Contains(live));
    {
        ConsoleCapture console;
        EXPECT_TRUE(allocator.TryDeallocate(live));
        EXPECT_FALSE(console.Contains("freed twice"));
    }
    EXPECT_FALSE(allocator.Contains(live));
    void* a = allocator.Allocate(40, 16);
    void* b = allocator.Allocate(40, 16);
    EXPECT_NE(a, b);
    allocator.Deallocate(a);
    allocator.Deallocate(b);
}

// A block freed twice is reported and never handed out twice.
TEST(IphoneNewLabelAllocator, BlockFreedTwiceIsReportedAndHandedOutOnce)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    ASSERT_TRUE(allocator.KeepsThreadCaches());
    void* p = allocator.Allocate(40, 16);
    allocator.Deallocate(p);
    {
        ConsoleCapture console;
        allocator.Deallocate(p);
        EXPECT_TRUE(console.Contains("A block of the new/delete allocator was freed twice"));
    }
    {
        // Through the ownership test the memory manager makes: the block is
        // taken as this allocator's, so it never reaches the platform.
        ConsoleCapture console;
        EXPECT_TRUE(allocator.TryDeallocate(p));
        EXPECT_TRUE(console.Contains("A block of the new/delete allocator was freed twice"));
    }
    void* a = allocator.Allocate(40, 16);
    void* b = allocator.Allocate(40, 16);
    EXPECT_NE(a, b);
    allocator.Deallocate(a);
    allocator.Deallocate(b);
}

// The blocks a thread cached go back to the platform when it ends: the
// leaf that marked them is released with them.
TEST(IphoneNewLabelAllocator, CachedBlocksGoBackWhenTheirThreadEnds)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    ASSERT_TRUE(allocator.KeepsThreadCaches());
    size_t withBlock = 0;
    void* freed = nullptr;
    std::thread worker([&] {
        freed = allocator.Allocate(64, 16);
        withBlock = allocator.GetBookKeepingMemoryUsage();
        allocator.Deallocate(freed);
        // Cached: the block is still marked.
        EXPECT_EQ(allocator.GetBookKeepingMemoryUsage(), withBlock);
    });
    worker.join();
    EXPECT_EQ(allocator.GetBookKeepingMemoryUsage(), withBlock - GranuleOwnershipTable::kLeafBytes);
    EXPECT_FALSE(allocator.Contains(freed));
}

// A block made on one thread and freed on another is cached by the freeing
// thread and serves its next request.
TEST(IphoneNewLabelAllocator, BlockFreedOnAnotherThreadServesThatThread)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    ASSERT_TRUE(allocator.KeepsThreadCaches());
    void* made = allocator.Allocate(48, 16);
    std::thread worker([&] {
        EXPECT_TRUE(allocator.TryDeallocate(made));
        void* again = allocator.Allocate(48, 16);
        EXPECT_EQ(again, made);
        allocator.Deallocate(again);
    });
    worker.join();
    EXPECT_FALSE(allocator.Contains(made));
}

// The sized delete's first try caches a block only when it knows, without
// a call, that the block is a live small one of this allocator; whatever
// it turns down is left as it was, for the full way to free.
TEST(IphoneNewLabelAllocator, SizedDeleteFirstTryCachesOnlyKnownLiveBlocks)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    ASSERT_TRUE(allocator.KeepsThreadCaches());
    char* p = static_cast<char*>(allocator.Allocate(40, 16));
    ASSERT_NE(p, nullptr);

    // A thread without its cache yet.
    std::thread worker([&] { EXPECT_FALSE(allocator.TryDeallocateSizedCached(p, 40)); });
    worker.join();
    EXPECT_TRUE(allocator.Contains(p));

    // Known live once the thread has looked its leaf up (Contains does);
    // then cached, and the next request of its class takes it back.
    ASSERT_TRUE(allocator.Contains(p));
    EXPECT_TRUE(allocator.TryDeallocateSizedCached(p, 40));
    EXPECT_FALSE(allocator.Contains(p));
    // Freed twice: turned down, and the full way reports it.
    EXPECT_FALSE(allocator.TryDeallocateSizedCached(p, 40));
    {
        ConsoleCapture console;
        EXPECT_TRUE(allocator.TryDeallocate(p));
        EXPECT_TRUE(console.Contains("A block of the new/delete allocator was freed twice"));
    }
    char* again = static_cast<char*>(allocator.Allocate(33, 16));
    EXPECT_EQ(again, p);
    char* second = static_cast<char*>(allocator.Allocate(40, 16));
    EXPECT_NE(second, again);

    // Blocks it must turn down, each still live (or foreign) afterwards.
    char* large = static_cast<char*>(allocator.Allocate(2000, 16));
    void* foreign = malloc(40);
    ASSERT_TRUE(allocator.Contains(large));
    ASSERT_TRUE(allocator.Contains(again));
    EXPECT_FALSE(allocator.Contains(foreign));
    const struct
    {
        void* block;
        size_t size;
        bool ownedAfter;
    } refused[] = {
        {nullptr, 40, false},
        {again + 16, 24, false},
        {foreign, 40, false},
        {large, 2000, true},
    };
    for (const auto& c : refused)
    {
        EXPECT_FALSE(allocator.TryDeallocateSizedCached(c.block, c.size)) << c.block;
        EXPECT_EQ(allocator.Contains(c.block), c.ownedAfter) << c.block;
    }
    EXPECT_TRUE(allocator.Contains(again));
    free(foreign);

    // A full class: the block past the limit stays live for the full way.
    std::vector<char*> blocks;
    for (uint32_t i = 0; i <= IphoneNewLabelAllocator::kMaxCachedPerClass; ++i)
    {
        blocks.push_back(static_cast<char*>(allocator.Allocate(100, 16)));
        ASSERT_TRUE(allocator.Contains(blocks.back()));
    }
    for (uint32_t i = 0; i < IphoneNewLabelAllocator::kMaxCachedPerClass; ++i)
        EXPECT_TRUE(allocator.TryDeallocateSizedCached(blocks[i], 100)) << i;
    EXPECT_FALSE(allocator.TryDeallocateSizedCached(blocks.back(), 100));
    EXPECT_TRUE(allocator.Contains(blocks.back()));
    allocator.Deallocate(blocks.back());
    EXPECT_FALSE(allocator.Contains(blocks.back()));

    for (char* block : {again, second, large})
        allocator.Deallocate(block);
}

// Blocks spread over many table leaves, among platform blocks of other
// sizes (so that the platform now and then gives a block more room than
// its size asks, which puts it in a higher class by its room than by its
// size): each one freed by the sized delete is known as freed, a second
// free of it is reported, and none is handed out twice.
TEST(IphoneNewLabelAllocator, SizedFreesAreKnownWhateverRoomTheBlockGot)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    ASSERT_TRUE(allocator.KeepsThreadCaches());
    constexpr int kBlocks = 200;
    const auto sizeOf = [](int i) {
        return size_t(16 + 16 * (i % 8));
    };
    std::vector<char*> blocks;
    std::vector<void*> spacers;
    for (int i = 0; i < kBlocks; ++i)
    {
        blocks.push_back(static_cast<char*>(allocator.Allocate(sizeOf(i), 16)));
        spacers.push_back(malloc(20000 + size_t(i % 16) * 8192));
    }
    for (char* block : blocks)
        ASSERT_TRUE(allocator.Contains(block));
    for (int i = 0; i < kBlocks; ++i)
    {
        // As the sized delete frees: the first try, else the full way.
        if (!allocator.TryDeallocateSizedCached(blocks[i], sizeOf(i)))
            allocator.Deallocate(blocks[i]);
        EXPECT_FALSE(allocator.Contains(blocks[i])) << i << ": " << allocator.GetPtrSize(blocks[i]) << " bytes of room";
        ConsoleCapture console;
        EXPECT_TRUE(allocator.TryDeallocate(blocks[i]));
        EXPECT_TRUE(console.Contains("A block of the new/delete allocator was freed twice")) << i;
        for (int j = i + 1; j < kBlocks; j += 37)
            EXPECT_TRUE(allocator.Contains(blocks[j])) << i << " " << j;
    }
    std::vector<char*> again;
    for (int i = 0; i < kBlocks; ++i)
        again.push_back(static_cast<char*>(allocator.Allocate(sizeOf(i), 16)));
    std::vector<char*> sorted = again;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (char* block : again)
        allocator.Deallocate(block);
    for (void* spacer : spacers)
        free(spacer);
}

// A freed small block waits in the freeing thread's cache for the next
// request of its class; it is no longer contained, and the statistics count
// it as freed.
TEST(VexelDefaultAllocator, FreedSmallBlocksAreReusedAndNotContainedMeanwhile)
{
    DefaultAllocator allocator("test");
    char* p = static_cast<char*>(allocator.Allocate(24, 16));
    char* q = static_cast<char*>(allocator.Allocate(100, 16));
    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
    EXPECT_FALSE(allocator.Contains(p + 15));
    EXPECT_TRUE(allocator.Contains(q));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 100u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(allocator.GetReservedSizeTotal(), 100u + 19);

    // The same class (17 to 32 bytes) takes the cached block back.
    char* again = static_cast<char*>(allocator.Allocate(30, 16));
    EXPECT_EQ(again, p);
    EXPECT_TRUE(allocator.Contains(again));
    EXPECT_EQ(allocator.GetPtrSize(again), 30u);
    Fill(again, 30, 7);
    EXPECT_TRUE(HasPattern(again, 30, 7));
    allocator.Deallocate(again);
    allocator.Deallocate(q);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 130u);
}

// Emptying the calling thread's cache gives its blocks back to the
// platform: the next request of their class is a new platform block, the
// statistics and the live blocks stay as they were, and the cache takes
// blocks again afterwards. A thread without a cache has nothing to empty.
TEST(VexelDefaultAllocator, AnEmptiedThreadCacheGivesItsBlocksBack)
{
    FailingLowLevelAllocator::Scope counting;
    FailingDefaultAllocator allocator("test");
    char* p = static_cast<char*>(allocator.Allocate(24, 16));
    char* q = static_cast<char*>(allocator.Allocate(24, 16));
    Fill(q, 24, 3);
    allocator.Deallocate(p);
    std::thread([&allocator] { allocator.EmptyThreadCache(); }).join();
    const int callsBefore = FailingLowLevelAllocator::s_MallocCalls;
    allocator.EmptyThreadCache();
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 24u);
    EXPECT_TRUE(allocator.Contains(q));
    EXPECT_TRUE(HasPattern(q, 24, 3));

    char* fresh = static_cast<char*>(allocator.Allocate(24, 16));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(FailingLowLevelAllocator::s_MallocCalls, callsBefore + 1);
    allocator.Deallocate(fresh);
    char* again = static_cast<char*>(allocator.Allocate(20, 16));
    EXPECT_EQ(again, fresh);
    EXPECT_EQ(FailingLowLevelAllocator::s_MallocCalls, callsBefore + 1);
    allocator.Deallocate(again);
    allocator.Deallocate(q);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
}

TEST(VexelDefaultAllocator, StatisticsFollowEveryKindOfBlock)
{
    DefaultAllocator allocator("test");
    struct Case
    {
        size_t size;
        int align;
    } cases[] = {{0, 16}, {1, 4}, {16, 16}, {17, 16}, {1024, 16}, {1025, 16}, {100, 32}, {5000, 16}, {300, 64}};
    std::vector<void*> blocks;
    size_t requested = 0, peak = 0;
    for (int round = 0; round < 3; ++round)
    {
        for (const Case& c : cases)
        {
            void* p = allocator.Allocate(c.size, c.align);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(IsAligned(p, std::max(c.align, 16)));
            EXPECT_TRUE(allocator.Contains(p));
            blocks.push_back(p);
            requested += c.size;
            peak = std::max(peak, requested);
        }
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), requested);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), blocks.size());
        EXPECT_EQ(allocator.GetReservedSizeTotal(), requested + 19 * blocks.size());
        EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), peak);
        // Every other block goes.
        for (size_t i = 0; i < blocks.size(); i += 2)
        {
            requested -= allocator.GetPtrSize(blocks[i]);
            allocator.Deallocate(blocks[i]);
            blocks[i] = nullptr;
        }
        blocks.erase(std::remove(blocks.begin(), blocks.end(), nullptr), blocks.end());
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), requested);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), blocks.size());
    }
    for (void* p : blocks)
        allocator.Deallocate(p);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), peak);
}

// A block that was resized loses the room of its class: were it cached as
// its old class, the next request of that class would get a smaller block
// (the sanitizer build sees the overrun).
TEST(VexelDefaultAllocator, AResizedBlockIsNotHandedOutAsItsOldClass)
{
    DefaultAllocator allocator("test");
    for (int round = 0; round < 64; ++round)
    {
        void* p = allocator.Allocate(1000, 16);
        void* q = allocator.Reallocate(p, 8, 32);
        ASSERT_NE(q, nullptr);
        allocator.Deallocate(q);
        char* r = static_cast<char*>(allocator.Allocate(1000, 16));
        Fill(r, 1000, round);
        EXPECT_TRUE(HasPattern(r, 1000, round));
        allocator.Deallocate(r);
    }
    // Within its class's room a block is resized in place.
    char* p = static_cast<char*>(allocator.Allocate(20, 16));
    Fill(p, 20, 3);
    EXPECT_EQ(allocator.Reallocate(p, 32, 16), p);
    EXPECT_EQ(allocator.GetPtrSize(p), 32u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 32u);
    char* moved = static_cast<char*>(allocator.Reallocate(p, 33, 16));
    EXPECT_TRUE(HasPattern(moved, 20, 3));
    allocator.Deallocate(moved);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(VexelDefaultAllocator, FreeingACachedBlockAgainIsReportedAndHarmless)
{
    DefaultAllocator allocator("test");
    void* p = allocator.Allocate(40, 16);
    allocator.Deallocate(p);
    {
        ConsoleCapture console;
        allocator.Deallocate(p);
        EXPECT_TRUE(console.Contains("A block of the default allocator was freed twice"));
    }
    {
        // Through the ownership test the memory manager makes: the block is
        // taken as this allocator's, so it never reaches the platform.
        ConsoleCapture console;
        EXPECT_TRUE(allocator.TryDeallocate(p));
        EXPECT_TRUE(console.Contains("A block of the default allocator was freed twice"));
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    void* a = allocator.Allocate(40, 16);
    void* b = allocator.Allocate(40, 16);
    EXPECT_NE(a, b);
    allocator.Deallocate(a);
    allocator.Deallocate(b);
}

// Blocks made on one thread and freed on others, while the allocator's
// statistics are read from yet another; at the end every count is back to
// zero and every cache has gone with its thread.
TEST(VexelDefaultAllocator, BlocksFreedOnOtherThreadsAreCountedOnce)
{
    DefaultAllocator allocator("test");
    constexpr int kThreads = 4;
    constexpr int kBlocks = 3000;
    std::vector<void*> blocks[kThreads];
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kBlocks; ++i)
            blocks[t].push_back(allocator.Allocate(size_t(1 + (i * 37 + t) % 1500), 16));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), size_t(kThreads * kBlocks));

    // The reader pauses between reads: the overhead statistic walks the
    // ownership table under the lock that frees to the platform take, and a
    // reader that never let go of it would hold the others back for seconds
    // on a machine with fewer cores than threads.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load())
        {
            KeepValue(allocator.GetAllocatedMemorySize() + allocator.GetBookKeepingMemoryUsage());
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Free the blocks of the next thread's list, and make and free
            // a few of its own in between.
            for (void* p : blocks[(t + 1) % kThreads])
            {
                allocator.Deallocate(p);
                allocator.Deallocate(allocator.Allocate(48, 16));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    done.store(true);
    reader.join();
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    for (int t = 0; t < kThreads; ++t)
        for (void* p : blocks[t])
            EXPECT_FALSE(allocator.Contains(p));
}

// An allocator that goes while a thread still keeps some of its blocks in
// its cache: the blocks go with the allocator, and the thread's end later
// finds nothing to return.
TEST(VexelDefaultAllocator, AnAllocatorMayGoWhileAThreadKeepsItsBlocks)
{
    std::atomic<int> stage{0};
    auto* allocator = new DefaultAllocator("test");
    std::thread keeper([&] {
        for (int i = 0; i < 20; ++i)
            allocator->Deallocate(allocator->Allocate(size_t(16 + i * 8), 16));
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
        // A new allocator may take the freed one's place in the caches.
        DefaultAllocator next("next");
        next.Deallocate(next.Allocate(24, 16));
        EXPECT_EQ(next.GetNumberOfAllocations(), 0u);
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    EXPECT_EQ(allocator->GetNumberOfAllocations(), 0u);
    delete allocator;
    stage.store(2);
    keeper.join();
}

// The memory manager's first try on a default allocator: it serves only a
// block of the thread's cache and gives up, changing nothing, on anything
// else, so that the full way can run after it.
TEST(VexelDefaultAllocatorCachedPath, GivesUpOnWhatOnlyTheFullWayServes)
{
    DefaultAllocator allocator("test");
    // No cache on this thread yet.
    EXPECT_EQ(allocator.TryAllocateCached(24, 16), nullptr);
    void* live = allocator.Allocate(24, 16);
    // The class is empty; larger and more aligned blocks never come from a
    // cache.
    EXPECT_EQ(allocator.TryAllocateCached(24, 16), nullptr);
    allocator.Deallocate(allocator.Allocate(2000, 16));
    EXPECT_EQ(allocator.TryAllocateCached(2000, 16), nullptr);
    allocator.Deallocate(allocator.Allocate(24, 32));
    EXPECT_EQ(allocator.TryAllocateCached(24, 32), nullptr);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 24u);

    // Frees it does not take: a pointer inside a block, a block too big for
    // a class, a platform block, memory on the stack.
    char* big = static_cast<char*>(allocator.Allocate(1500, 16));
    // (Looked at once, as the full way does, so that the leaves are known.)
    EXPECT_TRUE(allocator.Contains(live));
    EXPECT_TRUE(allocator.Contains(big));
    void* platform = malloc(64);
    alignas(16) char onStack[64];
    for (void* p : {static_cast<void*>(static_cast<char*>(live) + 8), static_cast<void*>(static_cast<char*>(live) + 16),
                    static_cast<void*>(big), platform, static_cast<void*>(onStack)})
        EXPECT_FALSE(allocator.TryDeallocateCached(p));
    EXPECT_TRUE(allocator.Contains(live));
    EXPECT_TRUE(allocator.Contains(big));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 2u);
    free(platform);
    allocator.Deallocate(big);

    // A block taken into the cache, and then once more: the second time is
    // left to the full way, which reports it. (Its leaf looked at again
    // first: the thread keeps one recent leaf per slot, and `big` may have
    // taken the slot of `live`, as a heap laid out in 128 KB strides does.)
    EXPECT_TRUE(allocator.Contains(live));
    EXPECT_TRUE(allocator.TryDeallocateCached(live));
    EXPECT_FALSE(allocator.Contains(live));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_FALSE(allocator.TryDeallocateCached(live));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    {
        ConsoleCapture console;
        EXPECT_TRUE(allocator.TryDeallocate(live));
        EXPECT_TRUE(console.Contains("A block of the default allocator was freed twice"));
    }
    // Handed out once only.
    void* a = allocator.TryAllocateCached(20, 16);
    EXPECT_EQ(a, live);
    EXPECT_EQ(allocator.TryAllocateCached(20, 16), nullptr);
    allocator.Deallocate(a);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

// Blocks freed and taken again through the cached paths keep their room,
// alignment and header, and the statistics follow them across the points
// where a thread's share goes into the totals.
TEST(VexelDefaultAllocatorCachedPath, ReusedBlocksAreWholeAndCounted)
{
    DefaultAllocator allocator("test");
    constexpr int kPerClass = 64;
    const size_t sizes[] = {1008, 992, 32, 16};
    // Each class filled and emptied in turn: the peak so far is one class.
    for (size_t size : sizes)
    {
        std::vector<void*> blocks;
        for (int i = 0; i < kPerClass; ++i)
            blocks.push_back(allocator.Allocate(size, 16));
        // The full way (as the manager takes it when the first try gives
        // up) caches them too.
        for (void* p : blocks)
        {
            if (!allocator.TryDeallocateCached(p))
            {
                EXPECT_TRUE(allocator.TryDeallocate(p));
            }
        }
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), kPerClass * sizes[0]);

    size_t requested = 0;
    std::vector<char*> again;
    unsigned id = 0;
    for (size_t size : sizes)
    {
        for (int i = 0; i < kPerClass; ++i)
        {
            // One byte less than the first time: the class's room serves it.
            const size_t asked = size > 1 ? size - 1 : 0;
            char* p = static_cast<char*>(allocator.TryAllocateCached(asked, 16));
            ASSERT_NE(p, nullptr) << size;
            EXPECT_TRUE(IsAligned(p, 16));
            EXPECT_TRUE(allocator.Contains(p));
            EXPECT_EQ(allocator.GetPtrSize(p), asked);
            Fill(p, asked, ++id);
            again.push_back(p);
            requested += asked;
        }
    }
    // 64 blocks of 1007 and 64 of 991 bytes carry the share past a fold.
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), requested);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), again.size());
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), requested);
    id = 0;
    for (char* p : again)
    {
        const size_t asked = allocator.GetPtrSize(p);
        EXPECT_TRUE(HasPattern(p, asked, ++id));
        if (!allocator.TryDeallocateCached(p))
        {
            EXPECT_TRUE(allocator.TryDeallocate(p));
        }
    }
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), requested);
}

// A block made on one thread and freed on another goes into the freeing
// thread's cache (once that thread has one) and serves it next.
TEST(VexelDefaultAllocatorCachedPath, ABlockFreedOnAnotherThreadServesThatThread)
{
    DefaultAllocator allocator("test");
    void* first = allocator.Allocate(40, 16);
    void* second = allocator.Allocate(40, 16);
    bool firstTaken = true, secondTaken = false;
    void* reused = nullptr;
    std::thread other([&] {
        // No cache here yet: the full way frees it and attaches one.
        firstTaken = allocator.TryDeallocateCached(first);
        if (!firstTaken)
        {
            EXPECT_TRUE(allocator.TryDeallocate(first));
        }
        EXPECT_TRUE(allocator.Contains(second));
        secondTaken = allocator.TryDeallocateCached(second);
        reused = allocator.TryAllocateCached(33, 16);
        allocator.Deallocate(reused);
    });
    other.join();
    EXPECT_FALSE(firstTaken);
    EXPECT_TRUE(secondTaken);
    EXPECT_EQ(reused, second);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_FALSE(allocator.Contains(first));
    EXPECT_FALSE(allocator.Contains(second));
}
}  // namespace file_Runtime_Allocator_VexelDefaultAllocatorTests
