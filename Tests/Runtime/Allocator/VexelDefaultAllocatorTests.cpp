// The engine heap header, the ownership table, the default allocator and
// the platform-backed allocator of kMemNewDelete.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "AllocatorTestSupport.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/VexelDefaultAllocator.h"

using namespace AllocatorTest;

typedef VexelDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef VexelDefaultAllocator<FailingLowLevelAllocator> FailingDefaultAllocator;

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
