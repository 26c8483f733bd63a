// The forward linear allocator's blocks and purges, and the profiler clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Runtime/Network/ForwardLinearAllocator.h"
#include "Runtime/Profiler/ProfileTime.h"

namespace
{
// The sizes requested below are chosen against this number: 2200 bytes fit in one block, 8000 +
// 200 miss by 8, and 20000 can't fit at all.
constexpr uint32_t kBlockSize = 8192;

// Sizes come back in block order, so one vector comparison checks the number of blocks, their
// sizes and their sequence.
std::vector<size_t> BlockSizes(const ForwardLinearAllocator& allocator)
{
    std::vector<size_t> sizes;
    for (const LinearAllocatorBase::Block& block : allocator.blocks())
        sizes.push_back(block.size);
    return sizes;
}
}

TEST(ForwardLinearAllocatorTest, SmallAllocationsFollowEachOtherInOneBlock)
{
    ForwardLinearAllocator allocator(kBlockSize, kMemTerrain);
    char* previous = nullptr;
    for (int i = 0; i < 10; ++i)
    {
        char* memory = static_cast<char*>(allocator.allocate(220, 4));
        ASSERT_NE(nullptr, memory);
        std::memset(memory, i, 220);
        if (previous != nullptr)
        {
            // 220 is a multiple of 4, so no padding is due and each allocation must start where
            // the last one ended.
            EXPECT_EQ(previous + 220, memory);
        }
        previous = memory;
    }
    // The braces make a vector with one element of value 8192, not 8192 zeros.
    EXPECT_EQ(std::vector<size_t>{kBlockSize}, BlockSizes(allocator));
    EXPECT_EQ(2200u, allocator.blocks().front().used());
}

TEST(ForwardLinearAllocatorTest, AlignmentPadsFromTheCurrentPosition)
{
    ForwardLinearAllocator allocator(kBlockSize, kMemTerrain);
    char* first = static_cast<char*>(allocator.allocate(3, 1));
    // The request asks only for alignment 1, so this checks the start of the block itself. The
    // exact offset expected below depends on it.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 16);
    char* second = static_cast<char*>(allocator.allocate(8, 8));
    // Three bytes are used, and the next multiple of 8 is offset 8, which leaves 5 bytes of
    // padding.
    EXPECT_EQ(first + 8, second);
    char* third = static_cast<char*>(allocator.allocate(1, 64));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(third) % 64);
}

TEST(ForwardLinearAllocatorTest, ALargeAllocationGetsABlockOfItsOwnSize)
{
    ForwardLinearAllocator allocator(kBlockSize, kMemTerrain);
    allocator.allocate(100, 4);
    void* large = allocator.allocate(20000, 16);
    ASSERT_NE(nullptr, large);
    std::memset(large, 0xAB, 20000);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((std::vector<size_t>{kBlockSize, 20000}), BlockSizes(allocator));
    EXPECT_EQ(large, allocator.blocks().back().start);

    // The full block is the last one: the next allocation needs a new block.
    allocator.allocate(1, 1);
    EXPECT_EQ((std::vector<size_t>{kBlockSize, 20000, kBlockSize}), BlockSizes(allocator));
}

TEST(ForwardLinearAllocatorTest, WhatDoesNotFitGoesToANewBlock)
{
    ForwardLinearAllocator allocator(kBlockSize, kMemTerrain);
    allocator.allocate(8000, 4);
    void* next = allocator.allocate(200, 4);
    EXPECT_EQ((std::vector<size_t>{kBlockSize, kBlockSize}), BlockSizes(allocator));
    EXPECT_EQ(next, allocator.blocks().back().start);
    // Exactly the rest of a block still fits.
    EXPECT_NE(nullptr, allocator.allocate(kBlockSize - 200, 4));
    // Offset 200 plus 7992 bytes ends at 8192 exactly, so the limit is inclusive and no third
    // block appears.
    EXPECT_EQ(2u, allocator.blocks().size());
}

TEST(ForwardLinearAllocatorTest, AWideAlignmentOnABlockSizedAllocationStillFits)
{
    ForwardLinearAllocator allocator(kBlockSize, kMemTerrain);
    allocator.allocate(1, 1);
    char* memory = static_cast<char*>(allocator.allocate(kBlockSize * 2, 256));
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(memory) % 256);
    const LinearAllocatorBase::Block& block = allocator.blocks().back();
    // A new block may not start on a multiple of 256, so padding can precede the memory. The test
    // therefore checks that the end stays within the block instead of expecting a size of exactly
    // 16384.
    EXPECT_LE(memory + kBlockSize * 2, block.start + block.size);
}

TEST(ForwardLinearAllocatorTest, PurgeKeepsTheFirstBlockAndStartsItAgain)
{
    ForwardLinearAllocator allocator(kBlockSize, kMemTerrain);
    void* first = allocator.allocate(5000, 4);
    allocator.allocate(5000, 4);
    allocator.allocate(30000, 4);
    // Two requests of 5000 exceed 8192 together, so the second opens another block, and 30000
    // needs a third.
    ASSERT_EQ(3u, allocator.blocks().size());

    allocator.purge(false);
    EXPECT_EQ(std::vector<size_t>{kBlockSize}, BlockSizes(allocator));
    EXPECT_EQ(0u, allocator.blocks().front().used());
    // Getting the same address again shows that the first block's memory was kept, not freed and
    // replaced.
    EXPECT_EQ(first, allocator.allocate(16, 4));

    allocator.purge(true);
    EXPECT_TRUE(allocator.blocks().empty());
    allocator.purge(false);  // nothing to keep
    EXPECT_TRUE(allocator.blocks().empty());
    // An allocator without blocks stays usable: the next request creates one.
    EXPECT_NE(nullptr, allocator.allocate(16, 4));
    EXPECT_EQ(1u, allocator.blocks().size());
}

TEST(ProfileTimeTest, TicksOfTheMonotonicClockAreNanoseconds)
{
    timespec before;
    clock_gettime(CLOCK_MONOTONIC, &before);
    // The sample is taken between two readings of a clock that never runs backwards, so its
    // converted value must lie between them. Equal readings are possible, hence the inclusive
    // comparisons.
    const uint64_t ticks = GetProfilerTicks();
    timespec after;
    clock_gettime(CLOCK_MONOTONIC, &after);
    // Widening before the multiplication keeps the arithmetic in 64 bits: 5 s and 20 ns give
    // 5000000020.
    const uint64_t low = uint64_t(before.tv_sec) * 1000000000ull + uint64_t(before.tv_nsec);
    const uint64_t high = uint64_t(after.tv_sec) * 1000000000ull + uint64_t(after.tv_nsec);
    const uint64_t nanoseconds = GetProfileTime(ticks);
    EXPECT_LE(low, nanoseconds);
    EXPECT_GE(high, nanoseconds);
    EXPECT_EQ(0u, GetProfileTime(0));
}
