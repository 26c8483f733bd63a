// The stack allocator of temporary memory and its per-thread wrapper.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "AllocatorTestSupport.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Allocator_StackAllocatorTests
{
using namespace AllocatorTest;

namespace
{
constexpr size_t kStackKB = 1024;
constexpr size_t MB = 1024 * kStackKB;

class StackAllocatorTest : public ::testing::Test
{
protected:
    StartedManager manager;
    StackAllocator stack{64 * kStackKB, "test", manager.get()};

    BaseAllocator* Overflow() { return manager->GetAllocator(kMemTempOverflow); }
};

char* AlignUp(char* p, size_t align)
{
    return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + align - 1) & ~uintptr_t(align - 1));
}
}

TEST_F(StackAllocatorTest, HeaderIsEightBytesRoundedUpToTheAlignment)
{
    struct Case
    {
        int align;
        size_t size;
        ptrdiff_t distance; // from one allocation to the next
    } cases[] = {{4, 4, 4 + 8}, {8, 8, 8 + 8}, {16, 16, 16 + 16}, {32, 32, 32 + 32}};
    for (const Case& c : cases)
    {
        char* a = static_cast<char*>(stack.Allocate(c.size, c.align));
        char* b = static_cast<char*>(stack.Allocate(c.size, c.align));
        EXPECT_TRUE(IsAligned(a, c.align));
        EXPECT_TRUE(IsAligned(b, c.align));
        EXPECT_EQ(b - a, c.distance) << "align " << c.align;
        stack.Deallocate(b);
        stack.Deallocate(a);
        EXPECT_TRUE(stack.IsEmpty());
    }
}

TEST_F(StackAllocatorTest, OutOfOrderReleasesAreReclaimedWithTheTop)
{
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(100, 16);
    void* c = stack.Allocate(100, 16);
    EXPECT_TRUE(stack.IsTop(c));
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsTop(c));
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 200u);
    stack.Deallocate(c);
    EXPECT_TRUE(stack.IsTop(a));
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 300u);

    // The reclaimed space is used again from the block start.
    EXPECT_EQ(stack.Allocate(100, 16), a);
    stack.Deallocate(a);
}

TEST_F(StackAllocatorTest, WhatDoesNotFitOverflowsIntoTheDefaultAllocator)
{
    void* small = stack.Allocate(1000, 16);
    void* big = stack.Allocate(100 * kStackKB, 16);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.InBlock(big));
    EXPECT_TRUE(Overflow()->Contains(big));
    EXPECT_STREQ(Overflow()->GetName(), "ALLOC_DEFAULT");
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_TRUE(stack.IsOverflowAllocation(big));
    EXPECT_EQ(stack.GetOverflowSize(), 100 * kStackKB);
    EXPECT_EQ(stack.GetPtrSize(big), 100 * kStackKB);
    stack.Deallocate(big);
    EXPECT_EQ(stack.GetOverflowSize(), 0u);
    EXPECT_EQ(stack.GetOverflowPeak(), 100 * kStackKB);
    EXPECT_FALSE(Overflow()->Contains(big));
    stack.Deallocate(small);
}

TEST_F(StackAllocatorTest, ContainsOnlyWhatIsLive)
{
    char* a = static_cast<char*>(stack.Allocate(64, 16));
    EXPECT_TRUE(stack.Contains(a));
    EXPECT_TRUE(stack.Contains(a + 1000));
    stack.Deallocate(a);
    EXPECT_FALSE(stack.Contains(a));
    int onStack = 0;
    EXPECT_FALSE(stack.Contains(&onStack));
}

TEST_F(StackAllocatorTest, ReallocateInPlaceOnlyForTheTopOrAShrink)
{
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    Fill(a, 100, 1);
    EXPECT_EQ(stack.Reallocate(a, 400, 16), a);
    EXPECT_EQ(stack.GetPtrSize(a), 400u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 400u);

    char* b = static_cast<char*>(stack.Allocate(100, 16));
    Fill(b, 100, 2);
    // a is no longer the top: shrinking stays, growing moves.
    EXPECT_EQ(stack.Reallocate(a, 50, 16), a);
    char* moved = static_cast<char*>(stack.Reallocate(a, 500, 16));
    EXPECT_NE(moved, a);
    EXPECT_TRUE(stack.IsTop(moved));
    EXPECT_TRUE(HasPattern(moved, 50, 1));
    EXPECT_TRUE(HasPattern(b, 100, 2));
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 600u);

    // The top grows past the block into the overflow allocator.
    char* overflowed = static_cast<char*>(stack.Reallocate(moved, 200 * kStackKB, 16));
    ASSERT_NE(overflowed, nullptr);
    EXPECT_TRUE(stack.IsOverflowAllocation(overflowed));
    EXPECT_TRUE(HasPattern(overflowed, 50, 1));
    char* shrunk = static_cast<char*>(stack.Reallocate(overflowed, 100 * kStackKB, 16));
    EXPECT_EQ(stack.GetOverflowSize(), 100 * kStackKB);
    stack.Deallocate(shrunk);
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetOverflowSize(), 0u);
}

TEST_F(StackAllocatorTest, ReleasingAForeignOverflowBlockKeepsTheFigureAtZero)
{
    void* foreign = Overflow()->Allocate(1000, 16);
    stack.Deallocate(foreign);
    EXPECT_EQ(stack.GetOverflowSize(), 0u);
    EXPECT_FALSE(Overflow()->Contains(foreign));

    // The figure still lets an empty stack grow after a real overflow.
    void* big = stack.Allocate(100 * kStackKB, 16);
    stack.Deallocate(big);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 256 * kStackKB);
}

TEST(StackAllocatorGrowth, BlockGrowsByDoublingThenWholeMegabytes)
{
    EXPECT_EQ(StackAllocator::GrownBlockSize(64 * kStackKB, 100 * kStackKB), 256 * kStackKB);
    EXPECT_EQ(StackAllocator::GrownBlockSize(1 * MB, 1536 * kStackKB), 3 * MB);
    EXPECT_EQ(StackAllocator::GrownBlockSize(512 * kStackKB, 512 * kStackKB), 1 * MB);
    EXPECT_EQ(StackAllocator::GrownBlockSize(4 * MB, 1), 5 * MB);
}

TEST_F(StackAllocatorTest, FrameMaintenanceGrowsOnlyAnEmptyStackWithoutOverflowBlocks)
{
    void* live = stack.Allocate(16, 16);
    void* big = stack.Allocate(100 * kStackKB, 16);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 64 * kStackKB);
    stack.Deallocate(big);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 64 * kStackKB);
    stack.Deallocate(live);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 256 * kStackKB);
    EXPECT_EQ(stack.GetReservedSizeTotal(), 256 * kStackKB);
    EXPECT_EQ(stack.GetOverflowPeak(), 0u);

    // Now it fits.
    void* again = stack.Allocate(100 * kStackKB, 16);
    EXPECT_TRUE(stack.InBlock(again));
    stack.Deallocate(again);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 256 * kStackKB);
}

TEST_F(StackAllocatorTest, SetBlockSizeResizesAnEmptyStack)
{
    stack.SetBlockSize(256 * kStackKB);
    EXPECT_EQ(stack.GetBlockSize(), 256 * kStackKB);
    EXPECT_EQ(stack.GetReservedSizeTotal(), 256 * kStackKB);
    void* p = stack.Allocate(200 * kStackKB, 16);
    EXPECT_TRUE(stack.InBlock(p));
    stack.Deallocate(p);

    // Sizes in the block must fit the 32-bit size word.
    stack.SetBlockSize(size_t(1) << 31);
    EXPECT_EQ(stack.GetBlockSize(), 256 * kStackKB);
}

TEST_F(StackAllocatorTest, SetBlockSizeWhileInUseWaitsUntilTheStackIsEmpty)
{
    const size_t overflowBlocks = Overflow()->GetNumberOfAllocations();
    char* a = static_cast<char*>(stack.Allocate(1000, 16));
    char* b = static_cast<char*>(stack.Allocate(2000, 16));
    Fill(a, 1000, 1);
    Fill(b, 2000, 2);
    // Growing to 1 MB would move the block out from under both.
    stack.SetBlockSize(MB);
    EXPECT_EQ(stack.GetBlockSize(), 64 * kStackKB);
    EXPECT_TRUE(stack.InBlock(a));
    EXPECT_TRUE(stack.IsTop(b));
    EXPECT_TRUE(HasPattern(a, 1000, 1));
    EXPECT_TRUE(HasPattern(b, 2000, 2));

    stack.Deallocate(a);  // out of order: b still holds the stack
    EXPECT_EQ(stack.GetBlockSize(), 64 * kStackKB);
    EXPECT_TRUE(HasPattern(b, 2000, 2));
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetBlockSize(), MB);
    EXPECT_EQ(stack.GetReservedSizeTotal(), MB);
    void* big = stack.Allocate(900 * kStackKB, 16);
    EXPECT_TRUE(stack.InBlock(big));
    stack.Deallocate(big);
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), overflowBlocks);
}

// An allocation of no size can be the top at the block's very end, one
// past its last byte: it is still the stack's, for its size, a resize and
// its release, and never the overflow's.
TEST_F(StackAllocatorTest, AnEmptyTopAtTheBlockEndIsTheStacks)
{
    StackAllocator small{256, "small", manager.get()};
    char* const first = static_cast<char*>(small.Allocate(16, 16));
    ASSERT_TRUE(small.InBlock(first));
    // Filled up to a header's room before the end, then one of no size.
    char* const block = first - 16 - (reinterpret_cast<uintptr_t>(first - 16) & 15);
    const size_t fill = size_t(block + 256 - 16 - (first + 32));
    char* const filler = static_cast<char*>(small.Allocate(fill, 16));
    ASSERT_TRUE(small.InBlock(filler));
    char* const end = static_cast<char*>(small.Allocate(0, 16));
    ASSERT_EQ(end, filler + fill + 16) << "the empty top lies right after the filler";
    ASSERT_FALSE(small.InBlock(end)) << "the fixture must put the empty top one past the block";
    const size_t overflowBlocks = Overflow()->GetNumberOfAllocations();
    EXPECT_TRUE(small.IsTop(end));
    EXPECT_TRUE(small.Contains(end));
    EXPECT_EQ(small.GetPtrSize(end), 0u);
    EXPECT_EQ(small.GetNumberOfAllocations(), 3u);
    // No room to grow in place: it moves to the overflow and leaves the
    // stack.
    char* const moved = static_cast<char*>(small.Reallocate(end, 8, 16));
    ASSERT_NE(moved, nullptr);
    Fill(moved, 8, 5);
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), overflowBlocks + 1);
    EXPECT_EQ(small.GetNumberOfAllocations(), 2u);
    EXPECT_EQ(small.GetAllocatedMemorySize(), 16 + fill);
    EXPECT_TRUE(small.IsTop(filler));
    EXPECT_TRUE(HasPattern(moved, 8, 5));
    small.Deallocate(moved);
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), overflowBlocks);
    // And the same place of no size again, released as the stack's own.
    char* const again = static_cast<char*>(small.Allocate(0, 16));
    ASSERT_EQ(again, end);
    small.Deallocate(again);
    EXPECT_TRUE(small.IsTop(filler));
    small.Deallocate(filler);
    small.Deallocate(first);
    EXPECT_TRUE(small.IsEmpty());
    EXPECT_EQ(small.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(small.GetOverflowSize(), 0u);
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), overflowBlocks);
}

TEST_F(StackAllocatorTest, OversizedRequestGoesToTheOverflowNotIntoTheBlock)
{
    EXPECT_EQ(stack.Allocate(SIZE_MAX - 8, 16), nullptr);
    EXPECT_TRUE(stack.IsEmpty());
}

// A stack whose block could not be made has no top to release inline, not
// even a null one: everything goes to the overflow and back through the
// general path, and the block's statistics stay at nothing.
TEST_F(StackAllocatorTest, WithoutABlockTheInlinePathsStepAside)
{
    StackAllocator empty{size_t(AllocationHeader::kMaxSize) + 1, "no block", manager.get()};
    ASSERT_EQ(empty.GetBlockSize(), 0u);
    EXPECT_FALSE(empty.ReleaseTopInline(nullptr));
    EXPECT_EQ(empty.TryAllocateInline(16, 16), nullptr);
    const size_t overflowBlocks = Overflow()->GetNumberOfAllocations();
    char* p = static_cast<char*>(empty.AllocateInline(100, 16));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 16));
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), overflowBlocks + 1);
    EXPECT_FALSE(empty.ReleaseTopInline(p));
    empty.Deallocate(p);
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), overflowBlocks);
    EXPECT_EQ(empty.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(empty.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(empty.GetOverflowSize(), 0u);
}

// The inline paths: releases of the top in reverse order put the
// statistics back exactly, and the peak is the most that was live.
TEST_F(StackAllocatorTest, InlineReleasesInReverseOrderKeepExactStatistics)
{
    const size_t sizes[] = {0, 1, 15, 16, 17, 100, 512, 4000};
    std::vector<char*> firstRound;
    for (int round = 0; round < 2; ++round)
    {
        std::vector<char*> blocks;
        size_t requested = 0;
        for (size_t size : sizes)
        {
            char* p = static_cast<char*>(stack.TryAllocateInline(size, 16));
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(IsAligned(p, 16));
            EXPECT_TRUE(stack.IsTop(p));
            Fill(p, size, unsigned(blocks.size()));
            blocks.push_back(p);
            requested += size;
            EXPECT_EQ(stack.GetAllocatedMemorySize(), requested);
            EXPECT_EQ(stack.GetNumberOfAllocations(), blocks.size());
        }
        const size_t peak = requested;
        for (size_t i = blocks.size(); i-- > 0;)
        {
            EXPECT_TRUE(HasPattern(blocks[i], sizes[i], unsigned(i)));
            ASSERT_TRUE(stack.ReleaseTopInline(blocks[i]));
            requested -= sizes[i];
            EXPECT_EQ(stack.GetAllocatedMemorySize(), requested);
            EXPECT_EQ(stack.GetNumberOfAllocations(), i);
            EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), peak);
        }
        EXPECT_TRUE(stack.IsEmpty());
        // The releases gave back every byte: the next round stands where
        // this one stood.
        if (round == 0)
            firstRound = blocks;
        else
            EXPECT_EQ(firstRound, blocks);
        // Nothing is released twice, and nothing that is not the top.
        EXPECT_FALSE(stack.ReleaseTopInline(blocks[0]));
        EXPECT_FALSE(stack.ReleaseTopInline(nullptr));
        EXPECT_EQ(stack.GetNumberOfAllocations(), 0u);
    }
    // Peaks between releases count too.
    void* a = stack.TryAllocateInline(300, 16);
    EXPECT_TRUE(stack.ReleaseTopInline(a));
    void* b = stack.TryAllocateInline(200, 16);
    void* c = stack.TryAllocateInline(5000, 16);
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 5200u);
    EXPECT_TRUE(stack.ReleaseTopInline(c));
    EXPECT_TRUE(stack.ReleaseTopInline(b));
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 5200u);
}

// Whatever makes the headers' statistics stale below the top (a release or
// resize below it, a header too short to keep them, or one of another
// alignment) leaves the pushes and releases to the general path, which
// counts exactly, until the stack is empty again.
TEST_F(StackAllocatorTest, ReleasesBelowTheTopSendTheTopToTheGeneralPath)
{
    enum Kind
    {
        kReleaseBelow,
        kShrinkBelow,
        kShortHeader,
        kLongHeader,
        kDeferredResize,
    };
    for (Kind kind : {kReleaseBelow, kShrinkBelow, kShortHeader, kLongHeader, kDeferredResize})
    {
        SCOPED_TRACE(int(kind));
        void* a = stack.TryAllocateInline(100, 16);
        void* b = kind == kShortHeader  ? stack.Allocate(100, 8)
                  : kind == kLongHeader ? stack.Allocate(100, 32)
                                        : stack.TryAllocateInline(100, 16);
        void* c = stack.AllocateInline(100, 16);
        size_t live = 300;
        if (kind == kReleaseBelow)
        {
            stack.Deallocate(b);
            live = 200;
        }
        else if (kind == kShrinkBelow)
        {
            EXPECT_EQ(stack.Reallocate(b, 40, 16), b);
            live = 240;
        }
        else if (kind == kDeferredResize)
        {
            stack.SetBlockSize(128 * kStackKB);
        }
        EXPECT_EQ(stack.GetAllocatedMemorySize(), live);
        // The inline push and release decline and change nothing.
        EXPECT_EQ(stack.TryAllocateInline(16, 16), nullptr);
        EXPECT_FALSE(stack.ReleaseTopInline(c));
        EXPECT_TRUE(stack.IsTop(c));
        EXPECT_EQ(stack.GetAllocatedMemorySize(), live);
        stack.Deallocate(c);
        live -= 100;
        EXPECT_EQ(stack.GetAllocatedMemorySize(), live);
        if (kind != kReleaseBelow)
        {
            EXPECT_FALSE(stack.ReleaseTopInline(b));
            stack.Deallocate(b);
        }
        EXPECT_FALSE(stack.ReleaseTopInline(a));
        stack.Deallocate(a);
        EXPECT_TRUE(stack.IsEmpty());
        EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(stack.GetNumberOfAllocations(), 0u);
        EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 300u);

        // Empty again: the inline release is back.
        void* d = stack.TryAllocateInline(10, 16);
        EXPECT_TRUE(stack.ReleaseTopInline(d));
        EXPECT_EQ(stack.GetNumberOfAllocations(), 0u);
    }
    EXPECT_EQ(stack.GetBlockSize(), 128 * kStackKB);
}

// After each way the top can change, the next push aligned to 16 starts at
// the top's end rounded up to 16, plus its header: nothing is lost, nothing
// overlaps the top. (The short header below keeps the pushes on the general
// path; the random run below covers the inline one.)
TEST_F(StackAllocatorTest, AnInlinePushAfterAnyChangeStartsRightAfterTheTop)
{
    enum Change
    {
        kInlineRelease,
        kGeneralRelease,
        kReclaimMarked,
        kGrowTop,
        kShrinkTop,
        kReleaseLongHeader,
        kReleaseShortHeader,
    };
    for (Change change : {kInlineRelease, kGeneralRelease, kReclaimMarked, kGrowTop, kShrinkTop, kReleaseLongHeader,
                          kReleaseShortHeader})
    {
        SCOPED_TRACE(int(change));
        // A top of an odd size, so that its end is not aligned.
        char* base = static_cast<char*>(stack.Allocate(37, 8));
        Fill(base, 37, 1);
        char* top = base;
        size_t topSize = 37;
        if (change == kInlineRelease || change == kGeneralRelease)
        {
            void* above = stack.AllocateInline(200, 16);
            // The short header below sends the release the general way.
            if (change == kInlineRelease)
            {
                EXPECT_FALSE(stack.ReleaseTopInline(above));
            }
            stack.Deallocate(above);
        }
        else if (change == kReclaimMarked)
        {
            void* marked = stack.Allocate(64, 16);
            void* above = stack.Allocate(64, 16);
            stack.Deallocate(marked);
            stack.Deallocate(above);
        }
        else if (change == kGrowTop || change == kShrinkTop)
        {
            top = static_cast<char*>(stack.Allocate(100, 16));
            topSize = change == kGrowTop ? 333 : 5;
            ASSERT_EQ(stack.Reallocate(top, topSize, 16), top);
            Fill(top, topSize, 2);
        }
        else
        {
            void* above = stack.Allocate(100, change == kReleaseLongHeader ? 64 : 4);
            stack.Deallocate(above);
        }
        ASSERT_TRUE(stack.IsTop(top));
        char* next = static_cast<char*>(stack.AllocateInline(10, 16));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next, AlignUp(top + topSize, 16) + 16);
        Fill(next, 10, 3);
        EXPECT_TRUE(HasPattern(base, 37, 1));
        if (top != base)
        {
            EXPECT_TRUE(HasPattern(top, topSize, 2));
        }
        stack.Deallocate(next);
        if (top != base)
            stack.Deallocate(top);
        stack.Deallocate(base);
        EXPECT_TRUE(stack.IsEmpty());
        EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    }
}

// An inline release in a stack of headers of 16 bytes at 16 gives its place
// back to the next push at once, whatever its size was.
TEST_F(StackAllocatorTest, AnInlineReleaseGivesItsPlaceToTheNextPush)
{
    char* a = static_cast<char*>(stack.TryAllocateInline(24, 16));
    Fill(a, 24, 1);
    for (size_t size : {size_t(0), size_t(1), size_t(300), size_t(16)})
    {
        char* b = static_cast<char*>(stack.TryAllocateInline(size, 16));
        ASSERT_TRUE(stack.ReleaseTopInline(b));
        char* c = static_cast<char*>(stack.TryAllocateInline(7, 16));
        EXPECT_EQ(c, b) << size;
        EXPECT_EQ(c, AlignUp(a + 24, 16) + 16);
        ASSERT_TRUE(stack.ReleaseTopInline(c));
    }
    EXPECT_TRUE(HasPattern(a, 24, 1));
    EXPECT_TRUE(stack.ReleaseTopInline(a));
    EXPECT_TRUE(stack.IsEmpty());
}

// A top that grows in place and shrinks again: the peak keeps the most, the
// inline release still counts right.
TEST_F(StackAllocatorTest, ResizingTheTopKeepsThePeakAndTheInlineRelease)
{
    void* a = stack.TryAllocateInline(50, 16);
    char* b = static_cast<char*>(stack.TryAllocateInline(100, 16));
    Fill(b, 100, 4);
    EXPECT_EQ(stack.Reallocate(b, 3000, 16), b);
    EXPECT_EQ(stack.Reallocate(b, 10, 16), b);
    EXPECT_TRUE(HasPattern(b, 10, 4));
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 60u);
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 3050u);
    EXPECT_TRUE(stack.ReleaseTopInline(b));
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 50u);
    EXPECT_TRUE(stack.ReleaseTopInline(a));
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 3050u);
}

// The figures as another thread reads them (as the memory manager's report
// does) after each step of one stack's life: the peak is the most that was
// live at any time, whichever path pushed, resized or released.
TEST_F(StackAllocatorTest, AnotherThreadReadsTheTruePeakAfterEachStep)
{
    enum Op
    {
        kPush,      // inline, aligned to 16
        kPushShort, // aligned to 8: the short header sends the releases the general way
        kResizeTop,
        kReleaseTop,
    };
    const struct
    {
        Op op;
        size_t size;
        size_t peak;
        size_t live;
    } steps[] = {
        {kPush, 100, 100, 100},
        {kPush, 200, 300, 300},
        {kReleaseTop, 0, 300, 100},
        {kPush, 50, 300, 150},
        {kResizeTop, 1000, 1100, 1100},
        {kResizeTop, 10, 1100, 110},
        {kPushShort, 2000, 2110, 2110},
        {kReleaseTop, 0, 2110, 110},
        {kReleaseTop, 0, 2110, 100},
        {kReleaseTop, 0, 2110, 0},
    };
    std::vector<void*> live;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(int(&step - steps));
        if (step.op == kPush)
            live.push_back(stack.AllocateInline(step.size, 16));
        else if (step.op == kPushShort)
            live.push_back(stack.Allocate(step.size, 8));
        else if (step.op == kResizeTop)
            ASSERT_EQ(stack.Reallocate(live.back(), step.size, 16), live.back());
        else
        {
            if (!stack.ReleaseTopInline(live.back()))
                stack.Deallocate(live.back());
            live.pop_back();
        }
        ASSERT_TRUE(live.empty() || stack.IsTop(live.back()));
        size_t peakThere = 0, liveThere = 0;
        std::thread reader([&] {
            peakThere = stack.GetPeakAllocatedMemorySize();
            liveThere = stack.GetAllocatedMemorySize();
        });
        reader.join();
        EXPECT_EQ(peakThere, step.peak);
        EXPECT_EQ(liveThere, step.live);
    }
    EXPECT_TRUE(stack.IsEmpty());
}

// Requests the inline allocation cannot serve are declined without a trace:
// sizes past the size word or the block, sums that would wrap, other
// alignments.
TEST_F(StackAllocatorTest, InlineAllocationDeclinesWhatItCannotServe)
{
    void* live = stack.TryAllocateInline(64, 16);
    const struct
    {
        size_t size;
        int align;
    } cases[] = {{SIZE_MAX, 16},
                 {SIZE_MAX - 8, 16},
                 {SIZE_MAX - 40, 16},
                 {AllocationHeader::kMaxSize + 1, 16},
                 {64 * kStackKB, 16},
                 {64 * kStackKB - 64, 16},
                 {16, 32},
                 {16, 8}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(stack.TryAllocateInline(c.size, c.align), nullptr) << c.size << " " << c.align;
        EXPECT_TRUE(stack.IsTop(live));
        EXPECT_EQ(stack.GetNumberOfAllocations(), 1u);
    }
    // What is left of the block still serves.
    void* rest = stack.TryAllocateInline(64 * kStackKB - 64 - 3 * 16, 16);
    EXPECT_NE(rest, nullptr);
    EXPECT_TRUE(stack.ReleaseTopInline(rest));
    EXPECT_TRUE(stack.ReleaseTopInline(live));
    EXPECT_TRUE(stack.IsEmpty());
}

// A long run of every operation in random order, on blocks from nothing to
// a few kilobytes, against a model of what is live: no block loses a byte
// or overlaps another, the top is the highest live block on the stack, and
// the figures are the model's after every step. The next push's place and
// the way back to the top are derived from the headers, so any step that
// left them stale shows up as an overlap, a wrong top or a wrong figure
// (and, in the address pass, as a write past the block).
TEST_F(StackAllocatorTest, ARandomRunOfEveryOperationMatchesAModel)
{
    struct Live
    {
        char* p;
        size_t size;
        int align;
        unsigned id;
        bool onStack;
    };
    const size_t overflowBlocks = Overflow()->GetNumberOfAllocations();
    for (size_t blockSize : {size_t(0), size_t(8), size_t(100), size_t(1000), size_t(4096)})
    {
        SCOPED_TRACE(blockSize);
        StackAllocator small{blockSize, "random", manager.get()};
        std::vector<Live> live;
        unsigned state = 7u + unsigned(blockSize);
        auto random = [&](unsigned n) {
            state = state * 1103515245u + 12345u;
            return (state >> 8) % n;
        };
        unsigned nextId = 1;
        size_t maxLive = 0;
        auto add = [&](void* p, size_t size, int align) {
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(IsAligned(p, size_t(std::max(align, 1))));
            char* c = static_cast<char*>(p);
            live.push_back({c, size, align, nextId, small.InBlock(c) || small.IsTop(c)});
            Fill(c, size, nextId++);
        };
        auto release = [&](size_t k) {
            const Live gone = live[k];
            live.erase(live.begin() + std::ptrdiff_t(k));
            if (!small.ReleaseTopInline(gone.p))
                small.Deallocate(gone.p);
        };
        for (int step = 0; step < 3000; ++step)
        {
            SCOPED_TRACE(step);
            const unsigned op = live.size() >= 24 ? 3 + random(3) : random(8);
            const size_t size = random(4) == 0 ? random(600) : random(40);
            const int aligns[] = {1, 4, 8, 16, 16, 32, 64};
            const int align = aligns[random(7)];
            if (op == 0 || op == 1)
                add(small.AllocateInline(size, 16), size, 16);
            else if (op == 2)
            {
                if (void* p = small.TryAllocateInline(size, 16))
                    add(p, size, 16);
                else
                    add(small.Allocate(size, align), size, align);
            }
            else if (op == 3 && !live.empty())
                release(live.size() - 1);
            else if (op == 4 && !live.empty())
                release(random(unsigned(live.size())));
            else if (op == 5 && !live.empty())
            {
                Live& block = live[random(unsigned(live.size()))];
                char* moved = static_cast<char*>(small.Reallocate(block.p, size, block.align));
                ASSERT_NE(moved, nullptr);
                ASSERT_TRUE(HasPattern(moved, std::min(size, block.size), block.id));
                block = {moved, size, block.align, nextId, small.InBlock(moved) || small.IsTop(moved)};
                Fill(moved, size, nextId++);
            }
            else if (op == 6 && live.empty())
                small.FrameMaintenance(false);
            else if (op == 7 && random(8) == 0)
                small.SetBlockSize(random(3000));

            // Every block is intact and none overlaps the next one up.
            std::vector<const Live*> byPlace;
            for (const Live& block : live)
            {
                ASSERT_TRUE(HasPattern(block.p, block.size, block.id)) << block.id;
                byPlace.push_back(&block);
            }
            std::sort(byPlace.begin(), byPlace.end(), [](const Live* a, const Live* b) { return a->p < b->p; });
            for (size_t i = 1; i < byPlace.size(); ++i)
                ASSERT_LE(byPlace[i - 1]->p + byPlace[i - 1]->size, byPlace[i]->p);
            // The figures count what lives on the stack; the top is the
            // highest of it.
            size_t bytes = 0, count = 0;
            const Live* top = nullptr;
            for (const Live& block : live)
                if (block.onStack)
                {
                    bytes += block.size;
                    ++count;
                    if (top == nullptr || block.p > top->p)
                        top = &block;
                }
            ASSERT_EQ(small.GetAllocatedMemorySize(), bytes);
            ASSERT_EQ(small.GetNumberOfAllocations(), count);
            ASSERT_EQ(small.IsEmpty(), top == nullptr);
            if (top != nullptr)
            {
                ASSERT_TRUE(small.IsTop(top->p));
            }
            maxLive = std::max(maxLive, bytes);
            ASSERT_GE(small.GetPeakAllocatedMemorySize(), maxLive);
        }
        while (!live.empty())
            release(live.size() - 1);
        EXPECT_TRUE(small.IsEmpty());
        EXPECT_EQ(small.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(small.GetOverflowSize(), 0u);
        // Empty again: the inline paths are back wherever the block has room.
        if (void* p = small.TryAllocateInline(0, 16))
        {
            EXPECT_TRUE(small.IsTop(p));
            EXPECT_TRUE(small.ReleaseTopInline(p));
        }
        EXPECT_TRUE(small.IsEmpty());
    }
    EXPECT_EQ(Overflow()->GetNumberOfAllocations(), overflowBlocks);
}

TEST(TLSAllocator, EachThreadReachesItsOwnStack)
{
    StartedManager manager;
    auto* temp = manager->GetTempAllocator();
    ASSERT_NE(temp, nullptr);
    StackAllocator* mainStack = temp->GetCurrentAllocator();
    ASSERT_NE(mainStack, nullptr);
    EXPECT_EQ(mainStack->GetBlockSize(), MemoryManager::kMainThreadTempSize);
    EXPECT_TRUE(temp->IsAssigned());

    void* onMain = temp->Allocate(100, 16);
    StackAllocator* workerStack = nullptr;
    bool workerOwnsMainBlock = true;
    bool unboundAfterCleanup = false;
    size_t reservedWhileBoth = 0;
    std::thread worker([&] {
        manager->ThreadInitialize(0);
        workerStack = temp->GetCurrentAllocator();
        workerOwnsMainBlock = temp->Contains(onMain);
        reservedWhileBoth = temp->GetReservedSizeTotal();
        manager->ThreadCleanup();
        unboundAfterCleanup = temp->GetCurrentAllocator() == nullptr && !temp->IsAssigned();
    });
    worker.join();
    ASSERT_NE(workerStack, nullptr);
    EXPECT_NE(workerStack, mainStack);
    EXPECT_FALSE(workerOwnsMainBlock);
    EXPECT_EQ(reservedWhileBoth, MemoryManager::kMainThreadTempSize + MemoryManager::kThreadTempSize);
    EXPECT_TRUE(unboundAfterCleanup);
    EXPECT_EQ(temp->GetReservedSizeTotal(), MemoryManager::kMainThreadTempSize);
    EXPECT_TRUE(temp->Contains(onMain));
    EXPECT_TRUE(temp->TryDeallocate(onMain));
    EXPECT_TRUE(mainStack->IsEmpty());
}

TEST(TLSAllocator, ASecondInstanceIsReported)
{
    StartedManager manager;
    ConsoleCapture console;
    {
        TLSAllocator<StackAllocator> second("second", *manager);
        EXPECT_EQ((TLSAllocator<StackAllocator>::GetNumberOfInstances()), 2);
    }
    EXPECT_TRUE(console.Contains("Only one instance of the TLS allocator is allowed because of TLS implementation"));
}
}  // namespace file_Runtime_Allocator_StackAllocatorTests
