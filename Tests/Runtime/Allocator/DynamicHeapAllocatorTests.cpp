// The pool heap behind "ALLOC_FALLBACK": size rounding, the choice between
// front pool, scan, new pool and large allocation, pool release, failures,
// the block statistics, and threads allocating at once and freeing each
// other's blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AllocatorTestSupport.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Allocator_DynamicHeapAllocatorTests
{
using namespace AllocatorTest;

typedef DynamicHeapAllocator<LowLevelAllocator> Heap;
typedef DynamicHeapAllocator<FailingLowLevelAllocator> FailingHeap;

namespace
{
constexpr size_t KB = 1024;
}

TEST(DynamicHeapAllocator, HighestBitTable)
{
    const int expected[16] = {-1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(DynamicHeap::gHighestBitLut[i], expected[i]);
    EXPECT_EQ(DynamicHeap::HighestBit(0), -1);
    EXPECT_EQ(DynamicHeap::HighestBit(1000), 9);
    EXPECT_EQ(DynamicHeap::HighestBit(0x10000), 16);
    EXPECT_EQ(DynamicHeap::HighestBit(size_t(1) << 40), 40);
}

TEST(DynamicHeapAllocator, RealSizeRoundsToAThirtySecondOfItsMagnitude)
{
    // real size = size + align + 3
    struct Case
    {
        size_t size;
        int align;
        size_t real;
    } cases[] = {
        {81, 16, 100},   // 100 is a multiple of 2
        {981, 16, 1008}, // 1000 rounds to a multiple of 16
        {13, 16, 32},    // 32 and below are kept
        {0, 16, 19},
        {0x10000, 16, 0x10000 + 0x800},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DynamicHeap::RealSizeFor(c.size, c.align), c.real) << c.size;
    EXPECT_EQ(DynamicHeap::RealSizeFor(SIZE_MAX - 8, 16), 0u);
}

TEST(DynamicHeapAllocator, BlocksCarryTheEngineHeader)
{
    Heap heap(64 * KB, 0, true, "test");
    for (int align : {16, 32, 64})
    {
        char* p = static_cast<char*>(heap.Allocate(50, align));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, align));
        EXPECT_EQ(heap.GetPtrSize(p), 50u);
        EXPECT_TRUE(heap.Contains(p));
        EXPECT_EQ(heap.GetProfilerHeader(p), p);
        heap.Deallocate(p);
    }
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

// Pools of 128 KB: a quarter is 32 KB, a half 64 KB.
TEST(DynamicHeapAllocator, QuarterPoolRequestsSkipTheScanSmallerOnesFindOlderPools)
{
    Heap heap(128 * KB, 0, true, "test");
    void* a = heap.Allocate(60 * KB, 16);
    void* b = heap.Allocate(50 * KB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    void* c = heap.Allocate(40 * KB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 2u);
    void* d = heap.Allocate(50 * KB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 2u);
    heap.Deallocate(b);

    // The first pool could serve it, but a quarter-pool request only tries
    // the front pool before taking a new one.
    void* e = heap.Allocate(40 * KB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 3u);
    void* f = heap.Allocate(60 * KB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 3u);

    // A smaller request scans from the oldest pool and moves it to the front.
    void* g = heap.Allocate(20 * KB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 3u);
    void* h = heap.Allocate(20 * KB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 3u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 3 * 128 * KB);

    for (void* p : {a, c, d, e, f, g, h})
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}

TEST(DynamicHeapAllocator, HalfPoolRequestsBecomeLargeAllocationsWithoutANewPool)
{
    Heap heap(128 * KB, 0, true, "test");
    void* small = heap.Allocate(60 * KB, 16);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 128 * KB);
    void* large = heap.Allocate(70 * KB, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 128 * KB + 70 * KB);
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_FALSE(heap.Contains(static_cast<char*>(large) + 16));
    EXPECT_EQ(heap.GetPtrSize(large), 70 * KB);
    heap.Deallocate(large);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 128 * KB);
    heap.Deallocate(small);
}

TEST(DynamicHeapAllocator, FreeingTheLastBlockReleasesThePool)
{
    Heap heap(128 * KB, 0, true, "test");
    void* a = heap.Allocate(1000, 16);
    void* b = heap.Allocate(2000, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    heap.Deallocate(a);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 128 * KB);
    heap.Deallocate(b);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
}

TEST(DynamicHeapAllocator, SplitSizeSendsSmallRequestsToTheirOwnPools)
{
    Heap heap(128 * KB, 256, true, "test");
    void* small = heap.Allocate(16, 16);
    void* big = heap.Allocate(1000, 16);
    EXPECT_EQ(heap.GetPoolCount(), 2u);
    heap.Deallocate(small);
    heap.Deallocate(big);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
}

TEST(DynamicHeapAllocator, NewPoolsHalveUntilThePlatformGivesOne)
{
    FailingLowLevelAllocator::Scope failing(40 * KB);
    FailingHeap heap(128 * KB, 0, true, "test");
    void* p = heap.Allocate(5 * KB, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 32 * KB);
    heap.Deallocate(p);

    // Halving stops above twice the request; then it is a large block.
    void* q = heap.Allocate(20 * KB, 16);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 20 * KB);
    heap.Deallocate(q);
}

TEST(DynamicHeapAllocator, NoMemoryForALargeBlockIsReported)
{
    FailingLowLevelAllocator::Scope failing(0);
    FailingHeap heap(128 * KB, 0, true, "test");
    ConsoleCapture console;
    EXPECT_EQ(heap.Allocate(100, 16), nullptr);
    EXPECT_EQ(console.All(), "DynamicHeapAllocator out of memory - Could not get memory for large allocation");
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

TEST(DynamicHeapAllocator, FreeingAForeignBlockIsReportedAndChangesNothing)
{
    Heap heap(128 * KB, 0, true, "test");
    void* mine = heap.Allocate(100, 16);
    alignas(16) char foreignBlock[64] = {};
    void* foreign = AllocationHeader::Write(foreignBlock, 20, 16);
    ConsoleCapture console;
    heap.Deallocate(foreign);
    EXPECT_TRUE(console.Contains("Could not find reallocpointer in LargeAllocationlist"));
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 100u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
    heap.Deallocate(mine);
}

TEST(DynamicHeapAllocator, ReallocateKeepsContentsInPoolsAndLargeBlocks)
{
    Heap heap(128 * KB, 0, true, "test");
    char* p = static_cast<char*>(heap.Allocate(100, 16));
    Fill(p, 100, 5);
    size_t size = 100;
    for (size_t next : {size_t(200), size_t(50), size_t(3000), 80 * KB, 100 * KB, size_t(10), size_t(0)})
    {
        char* moved = static_cast<char*>(heap.Reallocate(p, next, 32));
        ASSERT_NE(moved, nullptr);
        EXPECT_TRUE(IsAligned(moved, 32));
        EXPECT_TRUE(HasPattern(moved, std::min(size, next), 5)) << next;
        EXPECT_EQ(heap.GetPtrSize(moved), next);
        Fill(moved, next, 5);
        p = moved;
        size = next;
    }
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
}

TEST(DynamicHeapAllocator, ReallocateToASmallerAlignmentKeepsContents)
{
    Heap heap(128 * KB, 0, true, "test");
    std::vector<char*> blocks;
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        char* p = static_cast<char*>(heap.Allocate(200, 256));
        Fill(p, 200, attempt);
        char* moved = static_cast<char*>(heap.Reallocate(p, 200, 16));
        ASSERT_TRUE(HasPattern(moved, 200, attempt)) << attempt;
        blocks.push_back(moved);
    }
    for (char* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
}

TEST(DynamicHeapAllocator, FailedReallocationLeavesTheOldBlock)
{
    FailingLowLevelAllocator::Scope failing(200 * KB);
    FailingHeap heap(128 * KB, 0, true, "test");
    char* p = static_cast<char*>(heap.Allocate(100, 16));
    Fill(p, 100, 6);
    ConsoleCapture console;
    EXPECT_EQ(heap.Reallocate(p, 300 * KB, 16), nullptr);
    EXPECT_TRUE(HasPattern(p, 100, 6));
    EXPECT_TRUE(heap.Contains(p));
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 100u);
    heap.Deallocate(p);
}

TEST(DynamicHeapAllocator, UsedCountsAccumulateFreeCountsStartOver)
{
    Heap heap(128 * KB, 0, true, "test");
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(1000, 16);
    int used[32] = {};
    heap.GetUsedBlockCount(used, 32);
    int total = 0;
    for (int count : used)
        total += count;
    EXPECT_EQ(total, 2);
    heap.GetUsedBlockCount(used, 32);
    total = 0;
    for (int count : used)
        total += count;
    EXPECT_EQ(total, 4);
    EXPECT_EQ(used[6], 2);  // the 120-byte block of a (119 rounded)
    EXPECT_EQ(used[10], 2); // the 1024-byte block of b (1019 rounded)

    int freeCounts[8];
    heap.GetFreeBlockCount(freeCounts, 8);
    heap.GetFreeBlockCount(freeCounts, 8);
    EXPECT_EQ(freeCounts[7], 1); // the rest of the pool, capped at the last counter
    heap.Deallocate(a);
    heap.Deallocate(b);
}

TEST(DynamicHeapAllocator, IntegrityCheckReportsADamagedPool)
{
    Heap heap(128 * KB, 0, true, "test");
    char* a = static_cast<char*>(heap.Allocate(100, 16));
    char* b = static_cast<char*>(heap.Allocate(100, 16));
    heap.Deallocate(a);
    EXPECT_TRUE(heap.CheckIntegrity());

    // Mark b's pool block free behind the heap's back, then repair it.
    char* sizeWord = static_cast<char*>(AllocationHeader::GetRaw(b)) - TlsfLimits::kBlockOverhead;
    size_t word;
    memcpy(&word, sizeWord, sizeof(word));
    const size_t damaged = word | 1;
    memcpy(sizeWord, &damaged, sizeof(damaged));
    EXPECT_FALSE(heap.CheckIntegrity());
    memcpy(sizeWord, &word, sizeof(word));
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(b);
}
// Each thread fills its blocks with its own byte, hands half of them to the
// next thread to free, and checks every block it frees: blocks of threads
// working at once never overlap, a block freed by another thread than its
// allocator's leaves the heap as one freed by its own, and nothing stays
// behind.
TEST(DynamicHeapAllocator, ThreadsAllocateAtOnceAndFreeEachOthersBlocks)
{
    Heap heap(128 * KB, 0, true, "test");
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    constexpr int kBlocks = 32;
    // A handed block starts with its size, then its allocator's byte.
    struct Handoff
    {
        std::atomic<char*> blocks[kBlocks] = {};
    };
    std::vector<Handoff> handoffs(kThreads);
    std::atomic<int> damaged{0};
    std::atomic<int> ready{0};
    const auto check = [&damaged](const char* p, size_t size, char byte, size_t from = 0) {
        for (size_t i = from; i < size; ++i)
            if (p[i] != byte)
            {
                damaged.fetch_add(1);
                return;
            }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const char byte = char('a' + t);
            Handoff& mine = handoffs[size_t(t)];
            Handoff& next = handoffs[size_t((t + 1) % kThreads)];
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round)
            {
                char* own[kBlocks];
                size_t sizes[kBlocks];
                for (int i = 0; i < kBlocks; ++i)
                {
                    sizes[i] = 8 + size_t((round * 37 + i * 101 + t * 13) % 700);
                    own[i] = static_cast<char*>(heap.Allocate(sizes[i], 16));
                    ASSERT_NE(own[i], nullptr);
                    memset(own[i], byte, sizes[i]);
                    memcpy(own[i], &sizes[i], sizeof(size_t));
                }
                for (int i = 0; i < kBlocks; ++i)
                {
                    if (i % 2 == 0)
                    {
                        // Handed to the next thread, which frees it.
                        if (char* old = next.blocks[i].exchange(nullptr))
                        {
                            heap.Deallocate(old);
                        }
                        next.blocks[i].store(own[i]);
                    }
                    else
                    {
                        check(own[i], sizes[i], byte, sizeof(size_t));
                        heap.Deallocate(own[i]);
                    }
                    if (char* given = mine.blocks[i].exchange(nullptr))
                    {
                        EXPECT_TRUE(heap.Contains(given));
                        size_t size = 0;
                        memcpy(&size, given, sizeof(size));
                        check(given, size, char('a' + (t + kThreads - 1) % kThreads), sizeof(size_t));
                        heap.Deallocate(given);
                    }
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (Handoff& handoff : handoffs)
        for (std::atomic<char*>& block : handoff.blocks)
            if (char* left = block.exchange(nullptr))
                heap.Deallocate(left);
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap.GetBookKeepingMemoryUsage(), 0u);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
    EXPECT_GE(heap.GetPeakAllocatedMemorySize(), size_t(kBlocks) * 8);
    EXPECT_TRUE(heap.CheckIntegrity());
}

// A block allocated on one thread and resized and freed on another, and the
// statistics of both threads' blocks summed.
TEST(DynamicHeapAllocator, ABlockOfAnotherThreadIsResizedAndFreedWhereItLies)
{
    Heap heap(128 * KB, 0, true, "test");
    char* mine = static_cast<char*>(heap.Allocate(100, 16));
    char* theirs = nullptr;
    std::thread([&] { theirs = static_cast<char*>(heap.Allocate(300, 16)); }).join();
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 2u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 400u);
    EXPECT_EQ(heap.GetBookKeepingMemoryUsage(), 2 * Heap::kBlockOverhead);
    Fill(theirs, 300, 9);
    char* grown = static_cast<char*>(heap.Reallocate(theirs, 600, 16));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(HasPattern(grown, 300, 9));
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 700u);
    std::thread([&] { heap.Deallocate(mine); }).join();
    heap.Deallocate(grown);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
}
// Threads that come and go (a pool of workers made for each task) are dealt
// arenas no live thread holds, and give theirs back as they end: a new
// thread never shares a live thread's arena and its lock while another is
// free. Two live threads hold arenas beside this one; twenty short-lived
// threads follow one after another.
TEST(DynamicHeapAllocator, ThreadsThatEndGiveTheirArenasBackAndNewOnesTakeAFreeOne)
{
    Heap heap(128 * KB, 0, true, "test");
    heap.Deallocate(heap.Allocate(16, 16));
    const int mine = DynamicHeap::tThreadArena;
    ASSERT_GE(mine, 0);
    std::atomic<bool> release{false};
    std::atomic<int> dealt{0};
    int held[2] = {-1, -1};
    std::vector<std::thread> live;
    for (int& arena : held)
        live.emplace_back([&] {
            heap.Deallocate(heap.Allocate(16, 16));
            arena = DynamicHeap::tThreadArena;
            ++dealt;
            while (!release)
                std::this_thread::yield();
        });
    while (dealt < 2)
        std::this_thread::yield();
    EXPECT_NE(held[0], mine);
    EXPECT_NE(held[1], mine);
    EXPECT_NE(held[0], held[1]);
    for (int i = 0; i < 20; ++i)
    {
        int arena = -1;
        std::thread([&] {
            heap.Deallocate(heap.Allocate(32, 16));
            arena = DynamicHeap::tThreadArena;
        }).join();
        EXPECT_NE(arena, mine) << "thread " << i;
        EXPECT_NE(arena, held[0]) << "thread " << i;
        EXPECT_NE(arena, held[1]) << "thread " << i;
        // The ended thread's arena is free again.
        EXPECT_EQ(DynamicHeap::ArenaThreads(arena), 0) << "thread " << i;
    }
    release = true;
    for (std::thread& thread : live)
        thread.join();
    EXPECT_EQ(DynamicHeap::ArenaThreads(held[0]), 0);
    EXPECT_EQ(DynamicHeap::ArenaThreads(held[1]), 0);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

// The arena lock's owner enters without the lock while other threads take
// it and revoke the ownership again and again: a plain counter that every
// entry increments, slowly, ends at the number of entries, which two
// threads inside at once would lose (and the thread sanitizer would report).
TEST(DynamicHeapAllocator, AnArenaOwnerAndThreadsTakingTheLockNeverOverlap)
{
    if (!DynamicHeap::AsymmetricBarrierAvailable())
        GTEST_SKIP() << "no ownership without the process-wide barrier";
    DynamicHeap::OwnedArenaLock lock;
    long counter = 0;
    // Read, wait, write: an entry long enough for an overlap to show.
    const auto increment = [&counter] {
        const long seen = counter;
        for (volatile int i = 0; i < 64; i = i + 1)
        {
        }
        counter = seen + 1;
    };
    constexpr int kVisitors = 2;
    constexpr int kVisits = 16;
    std::atomic<int> visitorsDone{0};
    std::atomic<int> revocations{0};
    long ownerEntries = 0;
    std::thread owner([&] {
        DynamicHeap::ThreadArena();
        ASSERT_EQ(DynamicHeap::ArenaThreads(DynamicHeap::tThreadArena), 1);
        // Bounded: the visitors need about two million calls in all.
        while (visitorsDone.load() < kVisitors && ownerEntries < 50000000)
        {
            DynamicHeap::ScopedArenaEntry entry(lock, true, true);
            increment();
            ownerEntries += 1;
        }
    });
    std::vector<std::thread> visitors;
    for (int v = 0; v < kVisitors; ++v)
        visitors.emplace_back([&] {
            for (int visit = 0; visit < kVisits; ++visit)
            {
                // Waits for the owner to own again, so that each visit revokes.
                for (int wait = 0; lock.Owner() == 0 && wait < 2000000; ++wait)
                    std::this_thread::yield();
                const bool owned = lock.Owner() != 0;
                DynamicHeap::ScopedArenaLock<DynamicHeap::OwnedArenaLock> held(lock, true);
                EXPECT_EQ(lock.Owner(), 0u);
                revocations += owned ? 1 : 0;
                increment();
            }
            visitorsDone += 1;
        });
    for (std::thread& visitor : visitors)
        visitor.join();
    owner.join();
    EXPECT_EQ(counter, ownerEntries + kVisitors * kVisits);
    EXPECT_GE(revocations.load(), kVisits);
}

// A thread that allocates alone comes to own its arena; a block of it freed
// on another thread takes the ownership away (the block is freed where it
// lies, the statistics stay whole) until the owner has made enough locked
// calls again; a thread new to an ended owner's arena takes it over.
TEST(DynamicHeapAllocator, ArenaOwnershipIsTakenRevokedByOtherThreadsAndTakenOver)
{
    if (!DynamicHeap::AsymmetricBarrierAvailable())
        GTEST_SKIP() << "no ownership without the process-wide barrier";
    Heap heap(128 * KB, 0, true, "test");
    void* handed = nullptr;
    int arena = -1;
    uint64_t ownerSerial = 0;
    std::atomic<int> step{0};
    std::thread owner([&] {
        arena = DynamicHeap::ThreadArena();
        ownerSerial = DynamicHeap::tThreadSerial;
        const auto churn = [&heap](int calls) {
            for (int i = 0; i < calls; ++i)
                heap.Deallocate(heap.Allocate(size_t(8 + i % 200), 16));
        };
        churn(1000);
        EXPECT_EQ(heap.GetArenaOwner(arena), ownerSerial);
        handed = heap.Allocate(100, 16);
        step = 1;
        while (step.load() != 2)
            std::this_thread::yield();
        EXPECT_EQ(heap.GetArenaOwner(arena), 0u);
        EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
        churn(10);
        EXPECT_EQ(heap.GetArenaOwner(arena), 0u);
        churn(2000);
        EXPECT_EQ(heap.GetArenaOwner(arena), ownerSerial);
    });
    while (step.load() != 1)
        std::this_thread::yield();
    heap.Deallocate(handed);
    step = 2;
    owner.join();
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
    // The arena's next thread revokes the ended owner and owns it itself.
    uint64_t nextSerial = 0;
    bool sameArena = false;
    std::thread([&] {
        sameArena = DynamicHeap::ThreadArena() == arena;
        nextSerial = DynamicHeap::tThreadSerial;
        for (int i = 0; i < 1000; ++i)
            heap.Deallocate(heap.Allocate(64, 16));
    }).join();
    if (sameArena)
        EXPECT_EQ(heap.GetArenaOwner(arena), nextSerial);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());
}

// Small blocks freed are kept for the next request of their size; the heap
// takes them back whenever it must see all its free space.
TEST(DynamicHeapAllocator, AFreedSmallBlockServesTheNextRequestOfItsSize)
{
    Heap heap(128 * KB, 0, true, "test");
    void* keeper = heap.Allocate(64, 16);
    void* a = heap.Allocate(100, 16);
    void* between = heap.Allocate(64, 16);
    heap.Deallocate(a);
    EXPECT_EQ(heap.Allocate(100, 16), a);
    heap.Deallocate(a);

    // Walks see the kept block as free.
    int used[32] = {};
    heap.GetUsedBlockCount(used, 32);
    int total = 0;
    for (int count : used)
        total += count;
    EXPECT_EQ(total, 2);
    EXPECT_TRUE(heap.CheckIntegrity());
    heap.Deallocate(between);
    heap.Deallocate(keeper);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
}

TEST(DynamicHeapAllocator, KeptBlocksMergeWhenTheHeapCannotServeOrAResizeGrows)
{
    Heap heap(128 * KB, 0, true, "test");
    // Fill the first pool with 1000-byte blocks; the one that needed a
    // second pool goes again.
    std::vector<char*> blocks;
    while (heap.GetPoolCount() < 2)
        blocks.push_back(static_cast<char*>(heap.Allocate(1000, 16)));
    heap.Deallocate(blocks.back());
    blocks.pop_back();
    ASSERT_EQ(heap.GetPoolCount(), 1u);
    ASSERT_GT(blocks.size(), 20u);

    // Ten neighbours freed (and kept) hold the only room for 5000 bytes.
    for (size_t i = 5; i < 15; ++i)
        heap.Deallocate(blocks[i]);
    char* big = static_cast<char*>(heap.Allocate(5000, 16));
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    EXPECT_GE(big, blocks[5]);
    EXPECT_LT(big, blocks[15]);

    // A block grows in place into a kept neighbour.
    heap.Deallocate(blocks[17]);
    EXPECT_EQ(heap.Reallocate(blocks[16], 1500, 16), blocks[16]);
    EXPECT_TRUE(heap.CheckIntegrity());

    heap.Deallocate(big);
    for (size_t i = 0; i < blocks.size(); ++i)
        if ((i < 5 || i >= 15) && i != 17)
            heap.Deallocate(blocks[i]);
    EXPECT_EQ(heap.GetPoolCount(), 0u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 0u);
}

// A thread that frees all it holds and allocates again reuses its pool,
// while the statistics show the pool released.
TEST(DynamicHeapAllocator, AReleasedPoolIsReusedWithoutThePlatform)
{
    FailingLowLevelAllocator::Scope counting;
    {
        FailingHeap heap(128 * KB, 0, true, "test");
        for (int round = 0; round < 10; ++round)
        {
            void* a = heap.Allocate(100, 16);
            void* b = heap.Allocate(3000, 16);
            EXPECT_EQ(heap.GetReservedSizeTotal(), 128 * KB);
            heap.Deallocate(b);
            heap.Deallocate(a);
            EXPECT_EQ(heap.GetPoolCount(), 0u);
            EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
        }
        // The pool's memory and its record.
        EXPECT_EQ(FailingLowLevelAllocator::s_MallocCalls, 2);
    }
}
}  // namespace file_Runtime_Allocator_DynamicHeapAllocatorTests
