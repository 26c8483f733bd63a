// The two-level segregated-fit heap: pool bounds, rounding, split and
// merge, in-place reallocation, integrity check and walk.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "AllocatorTestSupport.h"
#include "Runtime/Allocator/tlsf.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Allocator_TlsfTests
{
using namespace AllocatorTest;

namespace
{
// Runs a TLSF heap inside plain vectors and checks what callers and the heap's own checker can
// observe. The fixture lays a fresh heap over its own 64 KB buffer before each test body, so the
// tests built on it share no blocks. They drive it through malloc, realloc and free, then judge it
// by block sizes, by tlsf_check_heap, which gives 0 for a consistent heap, or by WalkHeap's
// totals. The range test needs heaps at exact bounds, so it makes its own buffer instead.
class TlsfPool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The uint64_t elements keep the pool start 8-byte aligned: 65536 / 8 gives 8192 of them.
        // The heap lives in this storage, so the vector must not be resized while the heap is in
        // use.
        memory.resize(poolBytes / 8);
        tlsf = tlsf_create(memory.data(), poolBytes);
        ASSERT_NE(tlsf, nullptr);
    }

    struct Walk
    {
        int used = 0;
        int free = 0;
        size_t freeBytes = 0;
    };

    Walk WalkHeap()
    {
        Walk walk;
        // The lambda captures nothing, so it can be passed as a plain function pointer; the totals
        // reach it through the user argument.
        tlsf_walk_heap(tlsf, [](void*, size_t size, int used, void* user) {
            Walk* w = static_cast<Walk*>(user);
            if (used)
            {
                ++w->used;
            }
            else
            {
                ++w->free;
                w->freeBytes += size;
            }
        }, &walk);
        return walk;
    }

    size_t poolBytes = 64 * 1024;
    std::vector<uint64_t> memory;
    tlsf_t tlsf = nullptr;
};

// Reads the two bounds out of the refusal message.
bool ParseBounds(const std::string& text, unsigned* lowest, unsigned* highest)
{
    // sscanf counts conversions, so 2 means both bounds were read. A mismatch after the second
    // number would not change that count, which is why the caller tests the newline itself.
    return sscanf(text.c_str(), "tlsf_create: Pool size must be between %u and %u bytes.\n", lowest, highest) == 2;
}
}

TEST(Tlsf, CreateAcceptsExactlyTheAnnouncedRange)
{
    std::vector<uint64_t> memory(64 * 1024);
    unsigned lowest = 0, highest = 0;
    {
        // The inner scope ends this capture before the next one begins, so the later line counts
        // start from zero.
        ConsoleCapture console;
        EXPECT_EQ(tlsf_create(memory.data(), 100), nullptr);
        ASSERT_EQ(console.Lines().size(), 1u);
        ASSERT_TRUE(ParseBounds(console.Lines()[0], &lowest, &highest)) << console.Lines()[0];
        EXPECT_EQ(console.Lines()[0].back(), '\n');
    }
    EXPECT_EQ(lowest, tlsf_size() + tlsf_pool_overhead() + TlsfLimits::kSmallestBlock);
    EXPECT_EQ((size_t)highest, tlsf_size() + tlsf_pool_overhead() + TlsfLimits::kLargestBlock);
    // The buffer must really hold the smallest pool, because the heap created below writes into
    // it.
    ASSERT_LE(lowest, memory.size() * 8);

    ConsoleCapture console;
    EXPECT_EQ(tlsf_create(memory.data(), lowest - 1), nullptr);
    EXPECT_EQ(console.Lines().size(), 1u);
    tlsf_t smallest = tlsf_create(memory.data(), lowest);
    ASSERT_NE(smallest, nullptr);
    // Still one line, the refusal's: a successful create prints nothing.
    EXPECT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(tlsf_check_heap(smallest), 0);

    // The one block of the smallest heap serves the smallest request.
    void* p = tlsf_malloc(smallest, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tlsf_block_size(p), TlsfLimits::kSmallestBlock);
    EXPECT_EQ(tlsf_malloc(smallest, 1), nullptr);
    tlsf_free(smallest, p);
    EXPECT_EQ(tlsf_check_heap(smallest), 0);
}

TEST_F(TlsfPool, RequestsRoundUpToTheBlockAlignmentAndMinimum)
{
    struct Case
    {
        size_t request;
        // Sizes round up to a multiple of 8, with 24 as the floor: 1 becomes 24, 25 becomes 32,
        // and 1000 is already 125 * 8 and stays.
        size_t block;
    } cases[] = {{1, 24}, {24, 24}, {25, 32}, {100, 104}, {1000, 1000}, {1001, 1008}};
    for (const Case& c : cases)
    {
        void* p = tlsf_malloc(tlsf, c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(IsAligned(p, TlsfLimits::kAlignSize));
        EXPECT_EQ(tlsf_block_size(p), c.block) << "request " << c.request;
        tlsf_free(tlsf, p);
    }
    EXPECT_EQ(tlsf_malloc(tlsf, 0), nullptr);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
}

TEST_F(TlsfPool, ShrinkSplitsOnlyWhenEnoughIsLeftOver)
{
    void* p = tlsf_malloc(tlsf, 256);
    // Taken right after p, this keeps a used block behind it, so the piece cut off below cannot
    // join the free rest.
    void* guard = tlsf_malloc(tlsf, 64);
    const size_t threshold = TlsfLimits::kSplitThreshold;
    // Eight bytes short of the threshold: the block keeps its 256 bytes, so the next call again
    // shrinks from 256, this time by exactly the threshold.
    EXPECT_EQ(tlsf_realloc(tlsf, p, 256 - (threshold - 8)), p);
    EXPECT_EQ(tlsf_block_size(p), 256u);
    EXPECT_EQ(tlsf_realloc(tlsf, p, 256 - threshold), p);
    EXPECT_EQ(tlsf_block_size(p), 256 - threshold);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
    tlsf_free(tlsf, guard);
    tlsf_free(tlsf, p);
}

TEST_F(TlsfPool, ReallocateGrowsIntoAFreeNeighbourElseMoves)
{
    char* a = static_cast<char*>(tlsf_malloc(tlsf, 64));
    char* b = static_cast<char*>(tlsf_malloc(tlsf, 64));
    char* c = static_cast<char*>(tlsf_malloc(tlsf, 64));
    Fill(a, 64, 1);
    tlsf_free(tlsf, b);
    // 120 bytes exceed a's own 64 but fit in a and b together, so the address stays.
    EXPECT_EQ(tlsf_realloc(tlsf, a, 120), a);
    EXPECT_TRUE(HasPattern(a, 64, 1));

    // c's neighbour is the big free rest; a's is now c.
    char* moved = static_cast<char*>(tlsf_realloc(tlsf, a, 400));
    EXPECT_NE(moved, a);
    EXPECT_TRUE(HasPattern(moved, 64, 1));
    // Size zero frees the block and returns null; the single free block found at the end depends
    // on it.
    EXPECT_EQ(tlsf_realloc(tlsf, moved, 0), nullptr);
    tlsf_free(tlsf, c);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
    EXPECT_EQ(WalkHeap().free, 1);
}

TEST_F(TlsfPool, FreeMergesWithBothNeighbours)
{
    const Walk empty = WalkHeap();
    void* a = tlsf_malloc(tlsf, 100);
    void* b = tlsf_malloc(tlsf, 100);
    void* c = tlsf_malloc(tlsf, 100);
    void* d = tlsf_malloc(tlsf, 100);
    tlsf_free(tlsf, a);
    tlsf_free(tlsf, c);
    // a, c and the rest of the pool; b and d keep them apart.
    EXPECT_EQ(WalkHeap().free, 3);
    tlsf_free(tlsf, b);
    // a, b and c are now one block, and d still separates it from the rest.
    EXPECT_EQ(WalkHeap().free, 2);
    tlsf_free(tlsf, d);
    const Walk after = WalkHeap();
    EXPECT_EQ(after.free, 1);
    EXPECT_EQ(after.used, 0);
    // Equal bytes, not just one block, show that the headers of the merged blocks were regained
    // too.
    EXPECT_EQ(after.freeBytes, empty.freeBytes);
}

TEST_F(TlsfPool, CheckCountsInconsistencies)
{
    void* a = tlsf_malloc(tlsf, 100);
    void* b = tlsf_malloc(tlsf, 100);
    tlsf_free(tlsf, a);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
    // Mark the used block b free behind the heap's back.
    size_t word;
    memcpy(&word, static_cast<char*>(b) - 8, sizeof(word));
    // The size word sits 8 bytes before the user pointer. Sizes are multiples of 8, so its low
    // bits are free for flags, and bit 0 marks a free block.
    word |= 1;
    memcpy(static_cast<char*>(b) - 8, &word, sizeof(word));
    EXPECT_LT(tlsf_check_heap(tlsf), 0);
}

TEST_F(TlsfPool, DefaultWalkerPrintsEveryBlock)
{
    void* a = tlsf_malloc(tlsf, 100);
    ConsoleCapture console;
    tlsf_walk_heap(tlsf, nullptr, nullptr);
    ASSERT_EQ(console.Lines().size(), 2u);
    char expected[128];
    // The 100 bytes requested became a block of 104, printed in hex as 68. The second pointer is
    // the block header, 16 bytes before the user pointer.
    snprintf(expected, sizeof(expected), "\t%p used size: %x (%p)\n", a, 104u, static_cast<void*>(static_cast<char*>(a) - 16));
    EXPECT_EQ(console.Lines()[0], expected);
    EXPECT_NE(console.Lines()[1].find(" free size: "), std::string::npos);
    tlsf_free(tlsf, a);
}

TEST_F(TlsfPool, RandomOperationsKeepContentsAndConsistency)
{
    // A fixed seed repeats the same sequence, so a reported step can be reached again.
    std::mt19937 random(1234);
    struct Block
    {
        char* p;
        size_t size;
        unsigned id;
    };
    std::vector<Block> live;
    unsigned nextId = 1;
    for (int step = 0; step < 4000; ++step)
    {
        const int action = (int)(random() % 3);
        // Between 1 and 900, never 0, so a null from the realloc below means no room rather than a
        // free.
        const size_t size = 1 + random() % 900;
        if (action == 0 || live.empty())
        {
            char* p = static_cast<char*>(tlsf_malloc(tlsf, size));
            if (p == nullptr)
                continue;
            Fill(p, size, nextId);
            live.push_back({p, size, nextId++});
        }
        else
        {
            const size_t index = random() % live.size();
            Block& block = live[index];
            ASSERT_TRUE(HasPattern(block.p, block.size, block.id)) << "step " << step;
            if (action == 1)
            {
                tlsf_free(tlsf, block.p);
                live.erase(live.begin() + index);
            }
            else if (char* moved = static_cast<char*>(tlsf_realloc(tlsf, block.p, size)))
            {
                // Only the shorter length survives a resize: from 300 to 800 or from 800 to 300,
                // 300 bytes are compared. The old size is needed here, so the entry is updated
                // afterwards.
                ASSERT_TRUE(HasPattern(moved, std::min(size, block.size), block.id));
                Fill(moved, size, block.id);
                block.p = moved;
                block.size = size;
            }
        }
        if (step % 100 == 0)
        {
            ASSERT_EQ(tlsf_check_heap(tlsf), 0) << "step " << step;
        }
    }
    for (const Block& block : live)
        tlsf_free(tlsf, block.p);
    EXPECT_EQ(tlsf_check_heap(tlsf), 0);
    EXPECT_EQ(WalkHeap().free, 1);
}
}  // namespace file_Runtime_Allocator_TlsfTests
