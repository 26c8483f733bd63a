// The heap regions of level reads: where a read's blocks lie, that blocks
// freed later on any thread go back to their region, that a region emptied
// is used again, the requests a region does not take, and a failed read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "AllocatorTestSupport.h"
#include "Runtime/Allocator/LoadHeapRegions.h"
#include "Runtime/Allocator/SystemHeap.h"

namespace file_Runtime_Allocator_LoadHeapRegionsTests
{
using namespace AllocatorTest;

namespace
{
constexpr size_t kTestRegionBytes = size_t(64) << 20;

// The regions are bypassed while the system heap serves every block (the
// address-sanitizer build); these tests look at the engine's heaps.
class EngineHeaps
{
public:
    EngineHeaps() : m_Saved(UsesSystemHeap()) { SetUsesSystemHeap(false); }
    ~EngineHeaps() { SetUsesSystemHeap(m_Saved); }

private:
    bool m_Saved;
};

// Times a walk over the blocks in order moves to another 4 KB page.
size_t PageChanges(const std::vector<void*>& blocks)
{
    size_t changes = 0;
    uintptr_t previous = 0;
    for (void* block : blocks)
    {
        const uintptr_t page = reinterpret_cast<uintptr_t>(block) >> 12;
        changes += page != previous;
        previous = page;
    }
    return changes;
}

// The sizes of a level's blocks: game objects, transforms, names.
size_t BlockSize(size_t i)
{
    static constexpr size_t kSizes[] = {112, 176, 32, 112, 176, 48};
    return kSizes[i % 6];
}
}

// A read frees the level before beside it, one block for each it makes, in
// no order: in one heap the new level would fill the holes as they come.
// Each read finds the region the level before the previous one emptied
// whole, and its blocks lie together, one after another, in every read;
// the regions take turns and their space stays that of one level.
TEST(LoadHeapRegions, EachReadsBlocksLieTogetherWhileTheLevelBeforeIsFreedBesideIt)
{
    EngineHeaps engineHeaps;
    LoadHeapRegions regions(kTestRegionBytes);
    constexpr size_t kBlocks = 20000;
    size_t levelBytes = 0;
    for (size_t i = 0; i < kBlocks; ++i)
        levelBytes += BlockSize(i) + 32;
    std::mt19937 random(7);
    std::vector<void*> previous;
    int previousRegion = -1;
    for (int load = 0; load < 12; ++load)
    {
        SCOPED_TRACE(load);
        std::shuffle(previous.begin(), previous.end(), random);
        std::vector<void*> blocks;
        const int region = regions.Open();
        ASSERT_GE(region, 0);
        EXPECT_NE(region, previousRegion);
        for (size_t i = 0; i < kBlocks; ++i)
        {
            void* block = regions.AllocateForCallingThread(BlockSize(i));
            ASSERT_NE(block, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
            EXPECT_EQ(LoadHeapRegions::SizeOf(block), BlockSize(i));
            memset(block, load, BlockSize(i));
            blocks.push_back(block);
            if (i < previous.size())
                regions.Free(previous[i]);
        }
        regions.Close();
        EXPECT_EQ(regions.GetLiveBlocks(region), kBlocks);
        if (previousRegion >= 0)
        {
            EXPECT_EQ(regions.GetLiveBlocks(previousRegion), 0u);
        }
        for (void* block : blocks)
            ASSERT_EQ(regions.RegionOf(block), region);
        // Packed, the blocks would cover levelBytes / 4096 pages.
        EXPECT_LE(PageChanges(blocks), levelBytes / 4096 + 2);
        EXPECT_LE(regions.GetHighWaterBytes(region), levelBytes + 64 * 1024);
        previous = blocks;
        previousRegion = region;
    }
    EXPECT_EQ(regions.GetOpenCount(0), 6u);
    EXPECT_EQ(regions.GetOpenCount(1), 6u);
    for (void* block : previous)
        regions.Free(block);
    EXPECT_EQ(regions.GetLiveBlocks(0) + regions.GetLiveBlocks(1), 0u);
    EXPECT_EQ(regions.GetLiveBytes(0) + regions.GetLiveBytes(1), 0u);
    EXPECT_TRUE(regions.CheckIntegrity());
}

// Through the memory manager: game-object blocks a thread makes with a
// region open lie in it; the next read's go to the other region; the first
// read's blocks, resized and freed on another thread after that read, go
// back to their region (or move out of it), which the third read then
// finds empty and takes again.
TEST(LoadHeapRegions, BlocksOfAReadFreedAfterTheNextReadOnAnotherThreadGoBackToTheirRegion)
{
    EngineHeaps engineHeaps;
    StartedManager manager;
    LoadHeapRegions& regions = LoadHeapRegions::Process();
    constexpr int kBlocks = 3000;
    const auto read = [&](std::vector<void*>& blocks, int& region) {
        std::thread reader([&] {
            LoadHeapRegions::Scope scope(regions);
            region = regions.OpenRegion();
            for (int i = 0; i < kBlocks; ++i)
            {
                void* block = manager->Allocate(BlockSize(size_t(i)), 16, kMemBaseObject);
                memset(block, 0x5A, BlockSize(size_t(i)));
                blocks.push_back(block);
            }
        });
        reader.join();
    };
    std::vector<void*> first, second, third;
    int firstRegion = -1, secondRegion = -1, thirdRegion = -1;
    const size_t before[2] = {regions.GetLiveBlocks(0), regions.GetLiveBlocks(1)};
    read(first, firstRegion);
    ASSERT_GE(firstRegion, 0);
    for (void* block : first)
        ASSERT_EQ(regions.RegionOf(block), firstRegion);
    EXPECT_EQ(regions.GetLiveBlocks(firstRegion), before[firstRegion] + kBlocks);
    read(second, secondRegion);
    ASSERT_GE(secondRegion, 0);
    EXPECT_NE(secondRegion, firstRegion);
    for (void* block : second)
        ASSERT_EQ(regions.RegionOf(block), secondRegion);

    std::thread unloader([&] {
        EXPECT_EQ(regions.OpenRegion(), -1);
        // A block grown past its room moves out, its bytes kept.
        void* grown = manager->Reallocate(first[0], 4000, 16, kMemBaseObject);
        ASSERT_NE(grown, nullptr);
        EXPECT_FALSE(regions.Holds(grown));
        EXPECT_EQ(static_cast<unsigned char*>(grown)[BlockSize(0) - 1], 0x5A);
        manager->Deallocate(grown, kMemBaseObject);
        for (size_t i = 1; i < first.size(); ++i)
            manager->Deallocate(first[i], kMemBaseObject);
    });
    unloader.join();
    // The freeing thread's cache went back as it ended.
    EXPECT_EQ(regions.GetLiveBlocks(firstRegion), before[firstRegion]);
    EXPECT_EQ(regions.GetLiveBlocks(secondRegion), before[secondRegion] + kBlocks);

    read(third, thirdRegion);
    EXPECT_EQ(thirdRegion, firstRegion);
    std::thread last([&] {
        for (void* block : second)
            manager->Deallocate(block, kMemBaseObject);
        for (void* block : third)
            manager->Deallocate(block, kMemBaseObject);
    });
    last.join();
    EXPECT_EQ(regions.GetLiveBlocks(0), before[0]);
    EXPECT_EQ(regions.GetLiveBlocks(1), before[1]);
    EXPECT_EQ(manager->GetAllocator(kMemBaseObject)->GetNumberOfAllocations(), 0u);
    EXPECT_TRUE(regions.CheckIntegrity());
}

// A read that fails frees what it made before its region closes: the
// region is left as it was found, the thread allocates outside it again,
// and the next read takes the same space.
TEST(LoadHeapRegions, AFailedReadLeavesItsRegionAsItFoundIt)
{
    EngineHeaps engineHeaps;
    LoadHeapRegions regions(kTestRegionBytes);
    const int region = regions.Open();
    ASSERT_GE(region, 0);
    std::vector<void*> made;
    for (size_t i = 0; i < 500; ++i)
        made.push_back(regions.AllocateForCallingThread(BlockSize(i)));
    void* firstBlock = made[0];
    for (void* block : made)
        regions.Free(block);
    regions.Close();
    EXPECT_EQ(regions.GetLiveBlocks(region), 0u);
    EXPECT_EQ(regions.GetLiveBytes(region), 0u);
    EXPECT_EQ(regions.AllocateForCallingThread(64), nullptr);
    EXPECT_EQ(regions.OpenRegion(), -1);
    EXPECT_TRUE(regions.CheckIntegrity());

    EXPECT_EQ(regions.Open(), region);
    EXPECT_EQ(regions.AllocateForCallingThread(BlockSize(0)), firstBlock);
    regions.Free(firstBlock);
    regions.Close();
}

// Opens nest: an inner close keeps the region open, another instance's
// open inside does nothing, and a close without an open does nothing.
TEST(LoadHeapRegions, OpensNestAndOnlyTheOutermostCloseEndsTheRead)
{
    EngineHeaps engineHeaps;
    LoadHeapRegions regions(kTestRegionBytes);
    LoadHeapRegions other(kTestRegionBytes);
    regions.Close();
    EXPECT_EQ(regions.OpenRegion(), -1);
    const int region = regions.Open();
    ASSERT_GE(region, 0);
    EXPECT_EQ(regions.Open(), region);
    EXPECT_EQ(other.Open(), -1);
    other.Close();
    regions.Close();
    EXPECT_EQ(regions.OpenRegion(), region);
    void* block = regions.AllocateForCallingThread(40);
    EXPECT_EQ(regions.RegionOf(block), region);
    EXPECT_EQ(other.AllocateForCallingThread(40), nullptr);
    regions.Close();
    EXPECT_EQ(regions.OpenRegion(), -1);
    EXPECT_EQ(regions.AllocateForCallingThread(40), nullptr);
    // Another thread never had it open.
    std::thread([&] { EXPECT_EQ(regions.OpenRegion(), -1); }).join();
    regions.Free(block);
}

// Requests a region does not take go to the platform: larger than a region
// block, more than the region has left; zero bytes and resizes in place
// and out of the region.
TEST(LoadHeapRegions, RequestsTheRegionCannotServeAreRefusedAndResizesKeepTheBytes)
{
    EngineHeaps engineHeaps;
    LoadHeapRegions regions(size_t(1) << 20);
    ASSERT_GE(regions.Open(), 0);
    EXPECT_EQ(regions.AllocateForCallingThread(LoadHeapRegions::kLargestRegionBlock + 1), nullptr);
    EXPECT_EQ(regions.AllocateForCallingThread(SIZE_MAX), nullptr);
    void* empty = regions.AllocateForCallingThread(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(LoadHeapRegions::SizeOf(empty), 0u);
    std::vector<void*> filled;
    while (void* block = regions.AllocateForCallingThread(LoadHeapRegions::kLargestRegionBlock))
        filled.push_back(block);
    EXPECT_GE(filled.size(), 10u);
    EXPECT_LE(filled.size(), 16u);
    for (void* block : filled)
        regions.Free(block);

    char* block = static_cast<char*>(regions.AllocateForCallingThread(100));
    for (int i = 0; i < 100; ++i)
        block[i] = char(i);
    EXPECT_EQ(regions.Reallocate(block, 60), block);
    EXPECT_EQ(LoadHeapRegions::SizeOf(block), 60u);
    char* moved = static_cast<char*>(regions.Reallocate(block, 5000));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    EXPECT_TRUE(regions.Holds(moved));
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(moved[i], char(i));
    regions.Free(moved);
    regions.Free(empty);
    regions.Close();
    EXPECT_EQ(regions.GetLiveBlocks(0) + regions.GetLiveBlocks(1), 0u);
    EXPECT_TRUE(regions.CheckIntegrity());
}
}
