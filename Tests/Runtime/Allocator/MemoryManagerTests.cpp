// The memory manager: labels and routing, alignment, frees under any label,
// temporary memory across threads, the life cycle, the out-of-memory report,
// the low-level layer and the graphics driver registry.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "AllocatorTestSupport.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Tests/Support/SanitizedHeap.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Allocator_MemoryManagerTests
{
using namespace AllocatorTest;

namespace
{
// Unit for block sizes. 600 * kManagerKB is 614,400 bytes, more than the 0x80000 (524,288) bytes
// of the main thread's temporary stack, so such a request cannot fit there even when the stack is
// empty.
constexpr size_t kManagerKB = 1024;
}

// Pins sample labels from the start, middle and end of the numbering. Inserting or removing a
// label shifts the numbers after it, so a mismatch shows here at the first sample past the change.
TEST(MemoryLabels, NumbersAndNamesFollowTheTable)
{
    struct Case
    {
        MemLabelId label;
        int number;
        const char* name;
    } cases[] = {
        {kMemDefault, 0, "Default"},         {kMemNewDelete, 2, "NewDelete"},
        {kMemManager, 6, "Manager"},         {kMemTexture, 13, "Texture"},
        {kMemFMODExtraDSP, 25, "FMODExtraDSP"}, {kMemBaseObject, 39, "BaseObject"},
        {kMemTempOverflow, 44, "TempOverflow"}, {kMemProfiler, 47, "Profiler"},
        {kMemStaticString, 56, "StaticString"}, {kMemDynamicArray, 57, "DynamicArray"},
        {kMemPoolAlloc, 61, "PoolAlloc"},     {kMemTempAlloc, 78, "TempAlloc"},
        {kMemWinRTTLS, 85, "WinRTTLS"},
    };
    for (const Case& c : cases)
    {
        // The number is checked before it serves as an index into MemLabelName, so a shifted label
        // and a shifted name table fail separately.
        EXPECT_EQ((int)c.label.label, c.number) << c.name;
        EXPECT_STREQ(MemLabelName[c.number], c.name);
    }
}

// The manager is constructed but StaticInitialize is not called. Allocation has to work in this
// state too, with the fallback heap answering for the whole label range, temporary memory
// included.
TEST(MemoryManagerRouting, BeforeStartEveryLabelUsesTheFallbackHeap)
{
    MemoryManager manager;
    EXPECT_FALSE(manager.IsActive());
    for (int label = 0; label < kMemLabelCount; ++label)
        EXPECT_EQ(AllocatorName(manager, MemLabelIdentifier(label)), "ALLOC_FALLBACK") << MemLabelName[label];
    // An ordinary allocate and free in the unstarted state. kMemTexture belongs to ALLOC_GFX once
    // the manager runs, so finding the block in the fallback heap shows that the label's later
    // route plays no part yet.
    void* p = manager.Allocate(100, 16, kMemTexture);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(p), manager.GetFallbackAllocator());
    manager.Deallocate(p, kMemTexture);
    EXPECT_EQ(manager.GetFallbackAllocator()->GetNumberOfAllocations(), 0u);
}

// Walks the full label range after start-up and compares the allocator behind each label with the
// expected one, then checks the registered allocators and their order.
TEST(MemoryManagerRouting, StartedManagerRoutesEachLabel)
{
    StartedManager manager;
    EXPECT_TRUE(manager->IsActive());
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        // The switch lists the exceptions. A label without a case is expected at ALLOC_DEFAULT, so
        // a new label with a route of its own needs a case here.
        const char* expected = "ALLOC_DEFAULT";
        switch (label)
        {
        // The temporary allocator serves this label but is not among the registered allocators
        // checked below, which is why the count there stays at 5.
        case kMemTempAllocId: expected = "ALLOC_TEMP_THREAD"; break;
        case kMemNewDeleteId: expected = "IOS new_delete"; break;
        case kMemDynamicGeometryId:
        case kMemVertexDataId:
        case kMemImmediateGeometryId:
        case kMemGeometryId:
        case kMemBatchedGeometryId:
        case kMemTextureId: expected = "ALLOC_GFX"; break;
        case kMemBaseObjectId: expected = "ALLOC_GAMEOBJECT"; break;
        case kMemProfilerId:
        case kMemMemoryProfilerId:
        case kMemMemoryProfilerStringId: expected = "ALLOC_PROFILER"; break;
        // Static strings stay on the fallback heap even after start-up. Like the temporary
        // allocator, the fallback does not appear in the registered list.
        case kMemStaticStringId: expected = "ALLOC_FALLBACK"; break;
        }
        EXPECT_EQ(AllocatorName(*manager, MemLabelIdentifier(label)), expected) << MemLabelName[label];
    }
    const char* registered[] = {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    // An assertion that stops the test, because the loop below reads five entries and must not run
    // on a shorter list.
    ASSERT_EQ(manager->GetAllocatorCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(manager->GetAllocatorAt(i)->GetName(), registered[i]);
    // 86 is one past kMemWinRTTLS, number 85, and 1000 is far outside. An out-of-range identifier
    // has to give null instead of an entry read from beyond the table.
    EXPECT_EQ(manager->GetAllocator(MemLabelIdentifier(86)), nullptr);
    EXPECT_EQ(manager->GetAllocator(MemLabelIdentifier(1000)), nullptr);
}

// Requests below 16 are raised to 16 and larger ones are honoured: align 4 must give a multiple of
// 16, align 64 a multiple of 64.
TEST(MemoryManager, AlignmentIsAtLeastSixteen)
{
    StartedManager manager;
    // One label for each of five routes: the default allocator, new/delete, the temporary stack,
    // the fallback heap and the game object allocator.
    for (MemLabelId label : {kMemDefault, kMemNewDelete, kMemTempAlloc, kMemStaticString, kMemBaseObject})
    {
        for (int align : {1, 4, 8, 16, 32, 64, 256})
        {
            void* p = manager->Allocate(24, align, label);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(IsAligned(p, std::max(align, 16))) << MemLabelName[label.label] << " " << align;
            // Freed before the next round, so the temporary stack is back where it was when the
            // next alignment is tried.
            manager->Deallocate(p, label);
        }
    }
}

// Takes the block count of each registered allocator before and after the null frees. The counts
// are compared with their earlier values because an allocator may already hold blocks after
// start-up.
TEST(MemoryManager, FreeingNullUnderAnyLabelDoesNothing)
{
    StartedManager manager;
    std::vector<size_t> before;
    for (int i = 0; i < manager->GetAllocatorCount(); ++i)
        before.push_back(manager->GetAllocatorAt(i)->GetNumberOfAllocations());
    // The range includes the labels served by the temporary stack and the fallback heap, so null
    // has to pass through those paths as well.
    for (int label = 0; label < kMemLabelCount; ++label)
        manager->Deallocate(nullptr, MemLabelIdentifier(label));
    // The overload without a label has to accept null too.
    manager->Deallocate(nullptr);
    for (int i = 0; i < manager->GetAllocatorCount(); ++i)
        EXPECT_EQ(manager->GetAllocatorAt(i)->GetNumberOfAllocations(), before[i]);
}

// The label passed to Deallocate need not match the one used to allocate. The block must go back
// to the allocator that contains it, or the counts of both allocators would be wrong.
TEST(MemoryManager, ABlockFreedUnderAnotherLabelIsFreedByItsOwner)
{
    StartedManager manager;
    BaseAllocator* gameObjects = manager->GetAllocator(kMemBaseObject);
    BaseAllocator* defaults = manager->GetAllocator(kMemDefault);
    // The default allocator is compared with its count at this point, while the game object
    // allocator is expected to start empty and is compared with plain numbers.
    const size_t defaultBlocks = defaults->GetNumberOfAllocations();
    void* p = manager->Allocate(64, 16, kMemBaseObject);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 1u);
    EXPECT_EQ(manager->GetAllocatorContainingPtr(p), gameObjects);
    manager->Deallocate(p, kMemDefault);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 0u);
    // An unchanged count shows that the allocator named by the wrong label neither took the block
    // nor counted a free for it.
    EXPECT_EQ(defaults->GetNumberOfAllocations(), defaultBlocks);
}

// Frees held back between BeginDeferringFrees and the outermost
// EndDeferringFrees: blocks made on another thread stay counted as live
// until then, nested pairs release only at the outer end, temporary
// memory goes at once and an End without a Begin changes nothing.
TEST(MemoryManager, DeferredFreesAreReleasedAtTheOutermostEnd)
{
    StartedManager manager;
    BaseAllocator* gameObjects = manager->GetAllocator(kMemBaseObject);
    StackAllocator* mainStack = manager->GetTempAllocator()->GetCurrentAllocator();
    void* blocks[3] = {};
    // The blocks come from a thread that has ended before the frees start, so the hold is tested
    // on blocks the freeing thread did not make.
    std::thread maker([&] {
        for (void*& block : blocks)
            block = manager->Allocate(96, 16, kMemBaseObject);
    });
    maker.join();
    ASSERT_EQ(gameObjects->GetNumberOfAllocations(), 3u);

    // An end without a begin must not drive the nesting depth below zero. If it did, the two
    // begins that follow would reach a depth of one, and the first end below would already release
    // the blocks.
    MemoryManager::EndDeferringFrees();
    MemoryManager::BeginDeferringFrees();
    MemoryManager::BeginDeferringFrees();
    for (void* block : blocks)
        manager->Deallocate(block, kMemBaseObject);
    // Temporary memory is exempt from the hold. The stack is empty right after the free, and the
    // held count below is 3, not 4.
    void* temp = manager->Allocate(200, 16, kMemTempAlloc);
    manager->Deallocate(temp, kMemTempAlloc);
    EXPECT_TRUE(mainStack->IsEmpty());
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 3u);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 3u);

    // Brings the depth from 2 to 1, so the three blocks stay live. The next end brings it to 0 and
    // releases them.
    MemoryManager::EndDeferringFrees();
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 3u);
    MemoryManager::EndDeferringFrees();
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 0u);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 0u);

    // A partial release gives back the oldest held frees and keeps the
    // hold: later frees are held again, and the end releases only the rest.
    void* more[3] = {};
    // A fresh set of three blocks, again made on another thread, for the partial releases.
    std::thread again([&] {
        for (void*& block : more)
            block = manager->Allocate(96, 16, kMemBaseObject);
    });
    again.join();
    MemoryManager::BeginDeferringFrees();
    manager->Deallocate(more[0], kMemBaseObject);
    manager->Deallocate(more[1], kMemBaseObject);
    // The return value is the number of frees carried out. Two are held and one is asked for, so
    // the result is 1, one stays held, and the live blocks go from 3 to 2.
    EXPECT_EQ(MemoryManager::ReleaseDeferredFrees(1), 1u);
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 1u);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 2u);
    // The hold is still open after the partial release: the held count rises from 1 to 2 and the
    // live count stays at 2.
    manager->Deallocate(more[2], kMemBaseObject);
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 2u);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 2u);
    // Asking for more than is held is allowed. The call returns the 2 it released, and the repeat
    // returns 0.
    EXPECT_EQ(MemoryManager::ReleaseDeferredFrees(5), 2u);
    EXPECT_EQ(MemoryManager::ReleaseDeferredFrees(5), 0u);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 0u);
    // Closes a hold whose list is already empty. Nothing may be released a second time here.
    MemoryManager::EndDeferringFrees();
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 0u);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 0u);
    // Without a hold there is nothing to release.
    EXPECT_EQ(MemoryManager::ReleaseDeferredFrees(5), 0u);

    // Nothing is held once the pairs are closed.
    void* after = manager->Allocate(96, 16, kMemBaseObject);
    // With the depth back at 0 this free takes effect at once, so neither the held count nor the
    // live count keeps a trace of it.
    manager->Deallocate(after, kMemBaseObject);
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 0u);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 0u);
}

// Frees taken off the thread that held them: an inner end takes nothing,
// the outer end returns what a partial release left, nothing is held on
// the thread afterwards, and another thread releases the rest.
TEST(MemoryManager, HeldFreesTakenOffTheThreadAreReleasedByAnother)
{
    StartedManager manager;
    BaseAllocator* gameObjects = manager->GetAllocator(kMemBaseObject);
    // Null is the answer when no hold is open, and also for the hold opened next, which closes
    // without having gathered a free.
    EXPECT_EQ(MemoryManager::EndDeferringFreesAndTake(), nullptr);
    MemoryManager::BeginDeferringFrees();
    EXPECT_EQ(MemoryManager::EndDeferringFreesAndTake(), nullptr);
    // Null is accepted, so a caller can pass on the result of EndDeferringFreesAndTake without
    // testing it first.
    MemoryManager::ReleaseHeldFrees(nullptr);

    void* blocks[3] = {};
    std::thread maker([&] {
        for (void*& block : blocks)
            block = manager->Allocate(96, 16, kMemBaseObject);
    });
    maker.join();
    // Depth 2. This also relies on the empty hold above having been closed by its take: had it
    // stayed open, the depth would now be 3 and the second take below would still be an inner one.
    MemoryManager::BeginDeferringFrees();
    MemoryManager::BeginDeferringFrees();
    for (void* block : blocks)
        manager->Deallocate(block, kMemBaseObject);
    // An inner end returns null but still lowers the depth, here from 2 to 1. The three frees stay
    // with this thread.
    EXPECT_EQ(MemoryManager::EndDeferringFreesAndTake(), nullptr);
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 3u);
    EXPECT_EQ(MemoryManager::ReleaseDeferredFrees(1), 1u);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 2u);

    // The outermost end hands over the two frees left after the partial release. The thread's own
    // held count drops to 0 while the blocks stay live, since taking a list does not free what is
    // in it.
    MemoryManager::HeldFrees* taken = MemoryManager::EndDeferringFreesAndTake();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 0u);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 2u);
    // The thread no longer has a hold, so a new block is freed at once. The live count returns to
    // 2, which is the two blocks in the taken list.
    void* after = manager->Allocate(96, 16, kMemBaseObject);
    manager->Deallocate(after, kMemBaseObject);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 2u);

    // The list may be released on a thread that never opened a hold. The handle is not used again
    // after this call.
    std::thread releaser([&] { MemoryManager::ReleaseHeldFrees(taken); });
    releaser.join();
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 0u);

    // A hold whose frees all went back already leaves nothing to take.
    void* one = nullptr;
    std::thread single([&] { one = manager->Allocate(96, 16, kMemBaseObject); });
    single.join();
    MemoryManager::BeginDeferringFrees();
    // One free is held and then given back by the partial release, so the closing call finds an
    // empty list and returns null, just as for a hold that never gathered anything.
    manager->Deallocate(one, kMemBaseObject);
    EXPECT_EQ(MemoryManager::ReleaseDeferredFrees(5), 1u);
    EXPECT_EQ(MemoryManager::EndDeferringFreesAndTake(), nullptr);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 0u);
}

// More held frees than the list's first block grows it; all are released.
TEST(MemoryManager, ManyDeferredFreesAreAllReleased)
{
    StartedManager manager;
    BaseAllocator* defaults = manager->GetAllocator(kMemDefault);
    const size_t baseline = defaults->GetNumberOfAllocations();
    std::vector<void*> blocks(10000);
    for (void*& block : blocks)
        block = manager->Allocate(48, 16, kMemDefault);
    MemoryManager::BeginDeferringFrees();
    for (void* block : blocks)
        manager->Deallocate(block, kMemDefault);
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), blocks.size());
    EXPECT_EQ(defaults->GetNumberOfAllocations(), baseline + blocks.size());
    MemoryManager::EndDeferringFrees();
    EXPECT_EQ(defaults->GetNumberOfAllocations(), baseline);
}

// Platform heap blocks (names, blocks of the new/delete allocator its
// cache does not take) wait with the held frees: nothing is held without a
// hold, the blocks stay until the outermost end or the thread the frees
// were taken to releases them, and the entries keep their order with the
// allocators' blocks. Blocks larger than the platform heap's highest
// threshold for mappings (32 MB) are mappings of their own, so the mapped
// total tells whether they went; their pages are never touched.
TEST(MemoryManager, PlatformBlocksAreHeldWithTheOtherFrees)
{
    StartedManager manager;
    BaseAllocator* gameObjects = manager->GetAllocator(kMemBaseObject);
    // 40 << 20 is 41,943,040 bytes, above the 32 MB threshold, so each such block gets a mapping
    // of its own and moves the mapped total by at least this much.
    constexpr size_t kBig = 40 << 20;
    // hblkhd is the number of bytes the C library currently holds in blocks obtained by mapping.
    // It covers the whole process, so the checks below compare it with a value taken beforehand.
    const auto mapped = [] {
        return mallinfo2().hblkhd;
    };
    EXPECT_FALSE(MemoryManager::HoldPlatformFree(nullptr));
    void* unheld = malloc(64);
    ASSERT_NE(unheld, nullptr);
    // False means the block was not taken and still belongs to the caller, which is why the test
    // frees it itself on the next line. True, as further down, passes the block to the held list.
    EXPECT_FALSE(MemoryManager::HoldPlatformFree(unheld));
    free(unheld);
    const size_t before = mapped();

    void* object = manager->Allocate(96, 16, kMemBaseObject);
    void* platform = malloc(kBig);
    ASSERT_NE(platform, nullptr);
    // Under a sanitizer the platform heap is the sanitizer's own, whose
    // mappings the C library does not count: there only the held counts
    // tell.
    const bool counted = mapped() >= before + kBig;
#if !VEXEL_TEST_SANITIZED_HEAP
    // Without a sanitizer the big block has to show up in the mapped total. Otherwise the checks
    // guarded by counted would be skipped silently and prove nothing.
    ASSERT_TRUE(counted);
#endif
    MemoryManager::BeginDeferringFrees();
    MemoryManager::BeginDeferringFrees();
    // Null is refused even inside a hold, so it takes no entry: the count below is 2, for the
    // platform block and the object.
    EXPECT_FALSE(MemoryManager::HoldPlatformFree(nullptr));
    // Held before the object, which makes the platform block the oldest entry. The partial release
    // further down depends on this order.
    EXPECT_TRUE(MemoryManager::HoldPlatformFree(platform));
    manager->Deallocate(object, kMemBaseObject);
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 2u);
    // An inner end. The platform block must still be mapped and the object still counted.
    MemoryManager::EndDeferringFrees();
    if (counted)
        EXPECT_GE(mapped(), before + kBig);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 1u);
    // Releases the oldest entry, the platform block. The mapped total falls while the object stays
    // live, which shows that both kinds of block share one list in the order they were freed.
    EXPECT_EQ(MemoryManager::ReleaseDeferredFrees(1), 1u);
    if (counted)
        EXPECT_LT(mapped(), before + kBig);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 1u);
    MemoryManager::EndDeferringFrees();
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 0u);

    // A large block of the new/delete allocator goes past its cache.
    BaseAllocator* newDelete = manager->GetAllocator(kMemNewDelete);
    // With name this makes two mappings of 40 MB, so the total has to reach before + 2 * kBig for
    // as long as both are waiting.
    void* container = manager->Allocate(kBig, 16, kMemNewDelete);
    void* name = malloc(kBig);
    ASSERT_NE(container, nullptr);
    ASSERT_NE(name, nullptr);
    MemoryManager::BeginDeferringFrees();
    // The free goes straight to the allocator instead of through the manager, and the hold applies
    // to it all the same.
    newDelete->Deallocate(container);
    // The allocator disowns the block at the moment of the free, although its memory stays mapped
    // until the held list is released.
    EXPECT_FALSE(newDelete->Contains(container));
    EXPECT_TRUE(MemoryManager::HoldPlatformFree(name));
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 2u);
    MemoryManager::HeldFrees* taken = MemoryManager::EndDeferringFreesAndTake();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 0u);
    // Taking the list off the thread has not unmapped anything: both blocks are still there.
    if (counted)
        EXPECT_GE(mapped(), before + 2 * kBig);
    std::thread releaser([&] { MemoryManager::ReleaseHeldFrees(taken); });
    releaser.join();
    // Below before + kBig means that both mappings are gone. Had one of them stayed, the total
    // would be at least that high.
    if (counted)
        EXPECT_LT(mapped(), before + kBig);
}

// The block comes from the fallback heap before start-up, when kMemDefault still leads there.
// Afterwards neither kMemDefault nor the kMemBaseObject used for the free leads to that heap, so
// the owner has to be found from the pointer.
TEST(MemoryManager, AFallbackBlockMadeBeforeStartUpIsFreedBySearch)
{
    MemoryManager early;
    void* old = early.Allocate(64, 16, kMemDefault);
    early.StaticInitialize();
    EXPECT_EQ(early.GetAllocatorContainingPtr(old), early.GetFallbackAllocator());
    early.Deallocate(old, kMemBaseObject);
    EXPECT_EQ(early.GetFallbackAllocator()->GetNumberOfAllocations(), 0u);
    // This manager is started by hand, so it is also shut down by hand.
    early.StaticDestroy();
}

TEST(MemoryManager, NewDeleteLabelUsesThePlatformAllocator)
{
    StartedManager manager;
    void* p = manager->Allocate(40, 16, kMemNewDelete);
    BaseAllocator* owner = manager->GetAllocatorContainingPtr(p);
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "IOS new_delete");
    // At least 40, not exactly 40, since the platform may hand out more than was asked for.
    EXPECT_GE(owner->GetPtrSize(p), 40u);
    // Freed under the default label, yet the new/delete allocator has to be the one that lets go
    // of the block.
    manager->Deallocate(p, kMemDefault);
    EXPECT_FALSE(owner->Contains(p));
}

TEST(MemoryManager, TempMemoryOverflowsAndCanBeFreedOnAnyThread)
{
    StartedManager manager;
    BaseAllocator* defaults = manager->GetAllocator(kMemDefault);
    // Measured in bytes, so that the check after the overflow can demand exactly the requested
    // size on top.
    const size_t baseline = defaults->GetAllocatedMemorySize();
    StackAllocator* mainStack = manager->GetTempAllocator()->GetCurrentAllocator();
    void* onStack = manager->Allocate(1000, 16, kMemTempAlloc);
    EXPECT_TRUE(mainStack->InBlock(onStack));
    // 614,400 bytes do not fit in the 524,288-byte stack, which already holds 1,000. The request
    // overflows to the default allocator instead of failing.
    void* big = manager->Allocate(600 * kManagerKB, 16, kMemTempAlloc);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(mainStack->InBlock(big));
    EXPECT_EQ(manager->GetAllocatorContainingPtr(big), defaults);
    EXPECT_EQ(defaults->GetAllocatedMemorySize(), baseline + 600 * kManagerKB);

    // The freeing thread has no temporary stack of its own. The block must be returned to the
    // default allocator although the label says temporary memory.
    std::thread other([&] { manager->Deallocate(big, kMemTempAlloc); });
    other.join();
    EXPECT_EQ(defaults->GetAllocatedMemorySize(), baseline);

    // The stack block is freed on the thread whose stack it lies on. The stack is then empty, so
    // the overflow block left nothing behind on it.
    manager->Deallocate(onStack, kMemTempAlloc);
    EXPECT_TRUE(mainStack->IsEmpty());
}

// A thread that never calls ThreadInitialize has no stack, yet allocate, reallocate and free under
// kMemTempAlloc must work there. The results are gathered in flags and checked after the join.
TEST(MemoryManager, ThreadWithoutAStackGetsTempMemoryFromTheDefaultAllocator)
{
    StartedManager manager;
    const size_t baseline = manager->GetAllocator(kMemDefault)->GetNumberOfAllocations();
    bool noStack = false;
    bool served = false;
    bool freed = false;
    std::thread stranger([&] {
        noStack = manager->GetTempAllocator()->GetCurrentAllocator() == nullptr;
        void* p = manager->Allocate(100, 16, kMemTempAlloc);
        served = p != nullptr && manager->GetAllocatorContainingPtr(p) == manager->GetAllocator(kMemDefault);
        // Grows the block from 100 to 5,000 bytes on the thread without a stack. p must not be
        // used afterwards, and freeing q has to bring the default allocator back to its baseline.
        void* q = manager->Reallocate(p, 5000, 16, kMemTempAlloc);
        manager->Deallocate(q, kMemTempAlloc);
        freed = manager->GetAllocator(kMemDefault)->GetNumberOfAllocations() == baseline;
    });
    stranger.join();
    EXPECT_TRUE(noStack);
    EXPECT_TRUE(served);
    EXPECT_TRUE(freed);
}

TEST(MemoryManager, EngineThreadsGetSixtyFourKilobyteStacks)
{
    StartedManager manager;
    size_t workerSize = 0;
    size_t resized = 0;
    std::thread worker([&] {
        // Gives the calling thread a stack of 0x10000 bytes, 64 KB. The sizes are read on the
        // worker because GetCurrentAllocator answers for the calling thread.
        manager->ThreadInitialize();
        workerSize = manager->GetTempAllocator()->GetCurrentAllocator()->GetBlockSize();
        // Changes the calling thread's stack to 0x40000 bytes, 256 KB. The main thread's stack
        // keeps its 0x80000 bytes, 512 KB, as checked after the join.
        manager->SetTempAllocatorSize(0x40000);
        resized = manager->GetTempAllocator()->GetCurrentAllocator()->GetBlockSize();
        // Runs on the worker itself, paired with ThreadInitialize. It ends that thread's part in
        // the manager and leaves the manager active for the others.
        manager->ThreadCleanup();
    });
    worker.join();
    EXPECT_EQ(workerSize, 0x10000u);
    EXPECT_EQ(resized, 0x40000u);
    EXPECT_EQ(manager->GetTempAllocator()->GetCurrentAllocator()->GetBlockSize(), 0x80000u);
    EXPECT_TRUE(manager->IsActive());
}

TEST(MemoryManager, AfterShutDownAllocationsUseTheFallbackAndOldFreesAreIgnored)
{
    MemoryManager manager;
    manager.StaticInitialize();
    // Kept across the shut-down on purpose, to see what a late free of such a block does.
    void* old = manager.Allocate(100, 16, kMemDefault);
    manager.StaticDestroy();
    EXPECT_FALSE(manager.IsActive());
    EXPECT_EQ(manager.GetAllocatorCount(), 0);
    EXPECT_EQ(manager.GetTempAllocator(), nullptr);
    for (int label = 0; label < kMemLabelCount; ++label)
        EXPECT_EQ(AllocatorName(manager, MemLabelIdentifier(label)), "ALLOC_FALLBACK");

    BaseAllocator* fallback = manager.GetFallbackAllocator();
    const size_t before = fallback->GetNumberOfAllocations();
    void* fresh = manager.Allocate(100, 16, kMemDefault);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(fresh), fallback);
    // The late free must do nothing. The fallback heap still counts before + 1, for fresh alone:
    // the old block was neither added to its books nor taken off them.
    manager.Deallocate(old, kMemDefault);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before + 1);
    manager.Deallocate(fresh, kMemDefault);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before);

    // The abandoned block is still readable; give it back by hand.
    LowLevelAllocator::Free(AllocationHeader::GetRaw(old));
}

// Stops and starts the same manager while a block from the first start is still live, then checks
// the routes, the main thread's stack and the ownership of that block.
TEST(MemoryManager, RestartBringsTheSameAllocatorsBackAndTheyStillOwnTheirOldBlocks)
{
    MemoryManager manager;
    manager.StaticInitialize();
    BaseAllocator* objects = manager.GetAllocator(kMemBaseObject);
    void* old = manager.Allocate(100, 16, kMemBaseObject);
    manager.StaticDestroy();
    manager.StaticInitialize();

    EXPECT_TRUE(manager.IsActive());
    // Five again, not ten: starting a second time must not add a second set of allocators to the
    // list.
    EXPECT_EQ(manager.GetAllocatorCount(), 5);
    const struct
    {
        MemLabelId label;
        const char* name;
    } routes[] = {{kMemDefault, "ALLOC_DEFAULT"},     {kMemNewDelete, "IOS new_delete"},
                  {kMemBaseObject, "ALLOC_GAMEOBJECT"}, {kMemTexture, "ALLOC_GFX"},
                  {kMemProfiler, "ALLOC_PROFILER"},   {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
                  {kMemStaticString, "ALLOC_FALLBACK"}};
    for (const auto& route : routes)
        EXPECT_EQ(AllocatorName(manager, route.label), route.name) << MemLabelName[route.label.label];
    ASSERT_NE(manager.GetTempAllocator()->GetCurrentAllocator(), nullptr);
    EXPECT_EQ(manager.GetTempAllocator()->GetCurrentAllocator()->GetBlockSize(), 0x80000u);

    // The block of the first start is freed by the allocator that made it.
    EXPECT_EQ(manager.GetAllocatorContainingPtr(old), objects);
    const size_t before = objects->GetNumberOfAllocations();
    // Freed under a label that belongs to another allocator, to show that the owner is still found
    // by pointer after the restart.
    manager.Deallocate(old, kMemDefault);
    EXPECT_EQ(objects->GetNumberOfAllocations(), before - 1);
    manager.StaticDestroy();
}

// Size 0 must give a block that can be freed, because null from Reallocate means failure and
// leaves the caller with the old block. The label's allocator keeps ownership and no out-of-memory
// report may appear.
TEST(MemoryManager, ReallocatingToZeroBytesGivesABlockWithoutAReport)
{
    StartedManager manager;
    for (MemLabelId label : {kMemNewDelete, kMemDefault, kMemBaseObject, kMemStaticString, kMemTempAlloc})
    {
        // A new capture for each label, so output from one round cannot affect the check of the
        // next.
        ConsoleCapture console;
        void* p = manager->Allocate(64, 16, label);
        BaseAllocator* owner = manager->GetAllocatorContainingPtr(p);
        ASSERT_NE(owner, nullptr);
        void* q = manager->Reallocate(p, 0, 16, label);
        ASSERT_NE(q, nullptr) << MemLabelName[label.label];
        EXPECT_EQ(manager->GetAllocatorContainingPtr(q), owner) << MemLabelName[label.label];
        EXPECT_FALSE(console.Contains("Could not allocate memory")) << MemLabelName[label.label];
        manager->Deallocate(q, label);
        // Once q is freed no allocator may claim its address, which shows that the zero-size block
        // was a real entry and has been removed.
        EXPECT_EQ(manager->GetAllocatorContainingPtr(q), nullptr) << MemLabelName[label.label];
    }

    // A block the platform handed out directly behaves alike.
    ConsoleCapture console;
    // This block comes from malloc and not from the manager. Reallocate has to accept it, and the
    // result can then be freed through the manager.
    void* platform = malloc(64);
    void* q = manager->Reallocate(platform, 0, 16, kMemDefault);
    EXPECT_NE(q, nullptr);
    EXPECT_FALSE(console.Contains("Could not allocate memory"));
    manager->Deallocate(q, kMemDefault);
}

// Reallocating under a label with a different allocator means allocating there, copying the
// contents and freeing the old block. Each move is checked for its new owner, the bytes kept and
// the count of the allocator it left.
TEST(MemoryManager, ReallocateUnderAnotherLabelMovesTheBlockToThatAllocator)
{
    StartedManager manager;
    BaseAllocator* defaults = manager->GetAllocator(kMemDefault);
    const size_t baseline = defaults->GetNumberOfAllocations();
    char* p = static_cast<char*>(manager->Allocate(300, 16, kMemDefault));
    Fill(p, 300, 4);
    // Grows from 300 to 500 bytes. The pattern is checked over the first 300, since the added 200
    // have no defined contents.
    char* moved = static_cast<char*>(manager->Reallocate(p, 500, 16, kMemBaseObject));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(manager->GetAllocatorContainingPtr(moved), manager->GetAllocator(kMemBaseObject));
    EXPECT_TRUE(HasPattern(moved, 300, 4));
    EXPECT_EQ(defaults->GetNumberOfAllocations(), baseline);

    // Temporary memory that is not on the stack is the overflow label's.
    char* shrunk = static_cast<char*>(manager->Reallocate(moved, 100, 16, kMemTempAlloc));
    EXPECT_EQ(manager->GetAllocatorContainingPtr(shrunk), defaults);
    // Shrinking keeps the part that still fits: the first 100 bytes carry the pattern from the
    // original block through both moves.
    EXPECT_TRUE(HasPattern(shrunk, 100, 4));
    EXPECT_EQ(manager->GetAllocator(kMemBaseObject)->GetNumberOfAllocations(), 0u);
    manager->Deallocate(shrunk, kMemTempAlloc);
    EXPECT_EQ(defaults->GetNumberOfAllocations(), baseline);

    // A stack block reallocated under another label leaves the stack.
    char* temp = static_cast<char*>(manager->Allocate(64, 16, kMemTempAlloc));
    Fill(temp, 64, 5);
    char* object = static_cast<char*>(manager->Reallocate(temp, 128, 16, kMemBaseObject));
    EXPECT_EQ(manager->GetAllocatorContainingPtr(object), manager->GetAllocator(kMemBaseObject));
    EXPECT_TRUE(HasPattern(object, 64, 5));
    // The move must also release the stack block, or the top of the stack would stay raised for
    // later temporary memory.
    EXPECT_TRUE(manager->GetTempAllocator()->GetCurrentAllocator()->IsEmpty());
    manager->Deallocate(object, kMemBaseObject);
}

TEST(MemoryManager, ExhaustedMemoryIsReportedWithTheAllocatorOverview)
{
    StartedManager manager;
    // A live block of known size gives the overview an exact line to match: 1000 bytes used, and
    // the same value as the peak.
    void* held = manager->Allocate(1000, 16, kMemBaseObject);
    ConsoleCapture console;
    // 1 << 46 is 70,368,744,177,664 bytes, the figure expected in the report. The request asks for
    // alignment 8 but the report says 16, because the alignment is raised before the failure is
    // described.
    EXPECT_EQ(manager->Allocate(size_t(1) << 46, 8, kMemTexture, kAllocateOptionNone, "Tex.cpp", 42), nullptr);
    ASSERT_FALSE(console.Lines().empty());
    const std::string report = console.Lines()[0];
    const std::string head = "Could not allocate memory: System out of memory!\n"
                             "Trying to allocate: 70368744177664B with 16 alignment. MemoryLabel: Texture\n"
                             "Allocation happend at: Line:42 in Tex.cpp\n"
                             "Memory overview\n\n";
    // The opening is compared character for character, so a change to the wording of the report
    // has to be made here as well.
    EXPECT_EQ(report.substr(0, head.size()), head);
    EXPECT_NE(report.find("\n[ ALLOC_GAMEOBJECT ] used: 1000B | peak: 1000B | reserved: 1019B \n"), std::string::npos);
    for (const char* name : {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GFX", "ALLOC_PROFILER"})
    {
        const size_t at = report.find(std::string("\n[ ") + name + " ] used: ");
        ASSERT_NE(at, std::string::npos) << name;
        size_t used = 0, peak = 0, reserved = 0;
        int end = 0;
        // %n stores how many characters were read so far and does not count as a conversion, so
        // sscanf returns 3 for the three sizes. end then marks where the line's tail begins.
        const std::string format = std::string("\n[ ") + name + " ] used: %zuB | peak: %zuB | reserved: %zuB%n";
        ASSERT_EQ(sscanf(report.c_str() + at, format.c_str(), &used, &peak, &reserved, &end), 3) << name;
        EXPECT_EQ(report.substr(at + end, 2), " \n") << name;
    }
    // The same text goes to the log as an error.
    EXPECT_GE(console.Lines().size(), 2u);
    // The search starts at report.size(), past the first copy, so a match can only come from a
    // further one.
    EXPECT_NE(console.All().find(head, report.size()), std::string::npos);
    manager->Deallocate(held, kMemBaseObject);
}

// The option suppresses the report as well as any other output: the console must stay empty, not
// just free of the usual message.
TEST(MemoryManager, MayFailOptionReturnsNullSilently)
{
    StartedManager manager;
    ConsoleCapture console;
    EXPECT_EQ(manager->Allocate(size_t(1) << 46, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
    EXPECT_TRUE(console.Lines().empty());
}

// Adding room for bookkeeping to such a size would wrap round: SIZE_MAX - 8 plus 16 is 7. An
// unchecked sum would yield a tiny block for a huge request, so null and the report are required
// instead.
TEST(MemoryManager, OverflowingSizesAreRefusedNotShortened)
{
    StartedManager manager;
    for (MemLabelId label : {kMemDefault, kMemStaticString, kMemTempAlloc})
    {
        ConsoleCapture console;
        EXPECT_EQ(manager->Allocate(SIZE_MAX - 8, 16, label), nullptr) << MemLabelName[label.label];
        EXPECT_TRUE(console.Contains("Could not allocate memory: System out of memory!"));
    }
}

// A reallocation that returns null leaves the old block valid and still the caller's to free, as
// realloc does.
TEST(MemoryManager, FailedReallocationKeepsTheOldBlock)
{
    StartedManager manager;
    for (MemLabelId label : {kMemDefault, kMemBaseObject, kMemStaticString})
    {
        char* p = static_cast<char*>(manager->Allocate(64, 16, label));
        Fill(p, 64, 8);
        ConsoleCapture console;
        // The first attempt stays within the label's allocator, the second one would move the
        // block to the one behind kMemTexture. Both ways must fail before the old block is touched
        // or freed.
        EXPECT_EQ(manager->Reallocate(p, size_t(1) << 46, 16, label, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
        EXPECT_EQ(manager->Reallocate(p, size_t(1) << 46, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
        EXPECT_TRUE(HasPattern(p, 64, 8));
        EXPECT_NE(manager->GetAllocatorContainingPtr(p), nullptr);
        manager->Deallocate(p, label);
    }
}

// The low-level layer keeps the requested size 16 bytes before the pointer it returns. This reads
// it there directly, so a change to that layout has to be matched here.
TEST(MemoryManager, LowLevelBlocksCarryTheirSize)
{
    char* p = static_cast<char*>(MemoryManager::LowLevelAllocate(100));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsAligned(p, 16));
    size_t stored;
    memcpy(&stored, p - 16, sizeof(stored));
    EXPECT_EQ(stored, 100u);
    // Reallocation has to rewrite the stored size, from 100 to 5000, and may move the block, so p
    // is replaced by the result.
    p = static_cast<char*>(MemoryManager::LowLevelReallocate(p, 5000));
    memcpy(&stored, p - 16, sizeof(stored));
    EXPECT_EQ(stored, 5000u);
    MemoryManager::LowLevelFree(p);
    MemoryManager::LowLevelFree(nullptr);

    // 10 elements of 30 bytes make 300 bytes, and the loop checks each of them for zero.
    unsigned char* zeroed = static_cast<unsigned char*>(MemoryManager::LowLevelCAllocate(10, 30));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(zeroed[i], 0);
    MemoryManager::LowLevelFree(zeroed);
    // The product of count and element size does not fit in size_t and must be refused before it
    // wraps. The next line covers the sum: SIZE_MAX - 4 plus 16 would wrap to 11.
    EXPECT_EQ(MemoryManager::LowLevelCAllocate(SIZE_MAX / 2, 4), nullptr);
    EXPECT_EQ(MemoryManager::LowLevelAllocate(SIZE_MAX - 4), nullptr);
}

TEST(MemoryManager, FormatStringBuildsATemporaryString)
{
    StartedManager manager;
    // Conversions work as in printf: 7 for %d and x for %s, with the dash between them, give 7-x.
    EXPECT_EQ(MemoryManager::FormatString("%d-%s", 7, "x"), "7-x");
}

TEST(ExternalGfxAllocations, SecondRegistrationIsReportedAndTheFirstWins)
{
    MemoryManager& manager = GetMemoryManager();
    // The process-wide manager may already have driver memory registered, so the checks below are
    // relative to this value.
    const size_t base = manager.m_RegisteredGfxDriverMemory;
    int buffer = 0;
    register_external_gfx_allocation(&buffer, 100, 0, "a.cpp", 1);
    EXPECT_EQ(manager.m_RegisteredGfxDriverMemory, base + 100);
    {
        ConsoleCapture console;
        // The same address again: the message names the place and size of the first registration
        // and then those of this call. The total still grows by 50, to base + 150.
        register_external_gfx_allocation(&buffer, 50, 0, "b.cpp", 2);
        char expected[256];
        snprintf(expected, sizeof(expected), "allocation 0x%p already registered @ a.cpp:l1 size 100; now calling from b.cpp:l2 size 50?",
                 static_cast<void*>(&buffer));
        EXPECT_TRUE(console.Contains(expected)) << console.All();
    }
    EXPECT_EQ(manager.m_RegisteredGfxDriverMemory, base + 150);
    // Takes off the 100 bytes of the first registration, which is the one that was kept: base +
    // 150 becomes base + 50.
    register_external_gfx_deallocation(&buffer, "a.cpp", 3);
    EXPECT_EQ(manager.m_RegisteredGfxDriverMemory, base + 50);
    // The address is no longer registered, so this call changes nothing, and neither does the one
    // with null.
    register_external_gfx_deallocation(&buffer, "a.cpp", 4);
    register_external_gfx_deallocation(nullptr, "a.cpp", 5);
    EXPECT_EQ(manager.m_RegisteredGfxDriverMemory, base + 50);
}

// The labelled entry points of the process-wide manager, which try the
// thread's cache or stack first and otherwise take the full way: blocks are
// reused, aligned as asked, freed once, freed by their owner under any
// label and on any thread, and sizes past what can be served are refused.
// In a child process, since the process-wide manager starts only once.
TEST(MemoryManagerEntryPointsDeathTest, FirstTriesKeepWhatTheFullWayGuarantees)
{
    // The block runs in a child process that ends through exit, with 0 when no check failed. The
    // parent sees only the exit code, so failures are counted in the child and named on stderr.
    EXPECT_EXIT(
        {
            int failures = 0;
            auto check = [&failures](bool ok, const char* what) {
                if (!ok)
                {
                    fprintf(stderr, "failed: %s\n", what);
                    ++failures;
                }
            };
            MemoryManager& manager = GetMemoryManager();
            manager.StaticInitialize();
            BaseAllocator* defaults = manager.GetAllocator(kMemDefault);
            BaseAllocator* objects = manager.GetAllocator(kMemBaseObject);
            const size_t baseDefaults = defaults->GetNumberOfAllocations();
            const size_t baseObjects = objects->GetNumberOfAllocations();
            auto allocate = [](size_t size, int align, MemLabelId label) {
                // With this option a refused size comes back as null without a report, which the
                // checks on oversized requests near the end rely on.
                return malloc_internal(size, align, label, kAllocateOptionReturnNullIfOutOfMemory, "", 0);
            };

            // A freed small block serves the next request of its class, and
            // is then counted live once.
            void* p = allocate(40, 16, kMemDefault);
            free_alloc_internal(p, kMemDefault);
            void* q = allocate(33, 16, kMemDefault);
            check(q == p, "block reused");
            check(IsAligned(q, 16) && defaults->Contains(q), "reused block aligned and owned");
            check(defaults->GetNumberOfAllocations() == baseDefaults + 1, "reused block counted once");
            Fill(q, 33, 1);
            char* grown = static_cast<char*>(
                realloc_internal(q, 3000, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, "", 0));
            check(grown != nullptr && HasPattern(grown, 33, 1), "reused block grows with its contents");
            free_alloc_internal(grown, kMemDefault);

            for (int align : {1, 8, 16, 32, 64, 256})
            {
                void* aligned = allocate(40, align, kMemDefault);
                // Mirrors the rule that alignments below 16 are raised to 16.
                check(aligned != nullptr && IsAligned(aligned, align < 16 ? 16 : align), "alignment");
                free_alloc_internal(aligned, kMemDefault);
                // The same size and alignment right after the free, so a cached block may answer.
                // Earlier rounds freed blocks of the same size with smaller alignments, and one of
                // those must not be handed out where, say, 64 is asked for.
                void* again = allocate(40, align, kMemDefault);
                check(again != nullptr && IsAligned(again, align < 16 ? 16 : align), "alignment of a reused block");
                free_alloc_internal(again, kMemDefault);
            }
            check(defaults->GetNumberOfAllocations() == baseDefaults, "aligned blocks freed");

            // Freed twice: reported, and handed out once only.
            void* twice = allocate(24, 16, kMemDefault);
            free_alloc_internal(twice, kMemDefault);
            {
                ConsoleCapture console;
                free_alloc_internal(twice, kMemDefault);
                check(console.Contains("A block of the default allocator was freed twice"), "second free reported");
            }
            void* first = allocate(24, 16, kMemDefault);
            void* second = allocate(24, 16, kMemDefault);
            check(first != second, "a block freed twice is handed out once");
            free_alloc_internal(second, kMemDefault);
            free_alloc_internal(first, kMemDefault);

            // Under another label, or the platform's: freed by the owner.
            void* object = allocate(48, 16, kMemBaseObject);
            free_alloc_internal(object, kMemDefault);
            check(objects->GetNumberOfAllocations() == baseObjects, "block freed by its owner");
            check(!objects->Contains(object), "owner's block gone");
            free_alloc_internal(malloc(48), kMemDefault);

            // Made here, freed on another thread, which then reuses it.
            void* crossing = allocate(64, 16, kMemDefault);
            void* reusedThere = nullptr;
            std::thread other([&] {
                // The block enters the freeing thread's cache, not that of the thread that made
                // it, so the next request of this size on the same thread gets the same address
                // back.
                free_alloc_internal(crossing, kMemDefault);
                reusedThere = allocate(64, 16, kMemDefault);
                free_alloc_internal(reusedThere, kMemDefault);
            });
            other.join();
            check(reusedThere == crossing, "freed block serves the freeing thread");
            check(defaults->GetNumberOfAllocations() == baseDefaults, "cross-thread frees counted once");

            // Temporary memory: the top in reverse order, then out of order.
            StackAllocator* stack = manager.GetTempAllocator()->GetCurrentAllocator();
            void* a = allocate(100, 16, kMemTempAlloc);
            void* b = allocate(200, 16, kMemTempAlloc);
            void* c = allocate(300, 16, kMemTempAlloc);
            check(stack->IsTop(c) && stack->GetAllocatedMemorySize() == 600, "temp blocks on the stack");
            free_alloc_internal(c, kMemTempAlloc);
            free_alloc_internal(b, kMemTempAlloc);
            check(stack->IsTop(a) && stack->GetAllocatedMemorySize() == 100, "released in reverse order");
            b = allocate(200, 16, kMemTempAlloc);
            free_alloc_internal(a, kMemTempAlloc);
            check(stack->IsTop(b) && stack->GetAllocatedMemorySize() == 200, "released below the top");
            free_alloc_internal(b, kMemTempAlloc);
            check(stack->IsEmpty() && stack->GetNumberOfAllocations() == 0, "stack empty");
            check(stack->GetPeakAllocatedMemorySize() == 600, "stack peak");

            // Sizes past what can be served are refused, not shortened.
            for (size_t size : {SIZE_MAX, SIZE_MAX - 8, SIZE_MAX - 40, size_t(AllocationHeader::kMaxSize) + 1})
            {
                // The sizes near SIZE_MAX would wrap when overhead is added, while kMaxSize + 1 is
                // just past the limit without wrapping. Both cases have to be caught, on the
                // default path and on the temporary one.
                check(allocate(size, 16, kMemDefault) == nullptr, "oversized default block refused");
                check(allocate(size, 16, kMemTempAlloc) == nullptr, "oversized temp block refused");
            }
            check(stack->IsEmpty(), "refused temp blocks left the stack alone");
            check(defaults->GetNumberOfAllocations() == baseDefaults, "refused blocks counted nowhere");

            manager.StaticDestroy();
            exit(failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
}  // namespace file_Runtime_Allocator_MemoryManagerTests
