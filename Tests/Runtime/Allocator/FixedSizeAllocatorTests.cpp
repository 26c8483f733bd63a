// Blocks of one size from chunks of 255: reuse of freed blocks, a new chunk
// only when every block is taken, and freeing found by address range.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Allocator/FixedSizeAllocator.h"
#include "Tests/Support/LogCapture.h"

namespace
{
TEST(FixedSizeAllocatorTest, AChunkHolds255BlocksAndANewOneStartsWhenAllAreTaken)
{
    FixedSizeAllocator allocator(12, kMemDefault);
    EXPECT_EQ(0u, allocator.GetChunkCount());
    std::vector<void*> blocks;
    std::set<char*> distinct;
    for (int i = 0; i < FixedSizeAllocator::kBlocksPerChunk; ++i)
    {
        char* block = static_cast<char*>(allocator.Alloc());
        ASSERT_NE(nullptr, block);
        // The whole block belongs to its holder.
        memset(block, 0xAB, 12);
        blocks.push_back(block);
        distinct.insert(block);
    }
    EXPECT_EQ(size_t(FixedSizeAllocator::kBlocksPerChunk), distinct.size());
    EXPECT_EQ(1u, allocator.GetChunkCount());
    blocks.push_back(allocator.Alloc());
    EXPECT_EQ(2u, allocator.GetChunkCount());
    EXPECT_EQ(256u, allocator.GetUsedBlockCount());
    for (void* block : blocks)
        allocator.Free(block);
    EXPECT_EQ(0u, allocator.GetUsedBlockCount());
    EXPECT_EQ(2u, allocator.GetChunkCount());
}

TEST(FixedSizeAllocatorTest, TheLastFreedBlockIsHandedOutFirst)
{
    FixedSizeAllocator allocator(24, kMemDefault);
    void* a = allocator.Alloc();
    void* b = allocator.Alloc();
    void* c = allocator.Alloc();
    allocator.Free(b);
    allocator.Free(a);
    EXPECT_EQ(a, allocator.Alloc());
    EXPECT_EQ(b, allocator.Alloc());
    EXPECT_NE(c, allocator.Alloc());
    EXPECT_EQ(1u, allocator.GetChunkCount());
}

TEST(FixedSizeAllocatorTest, AFreeInAnOlderChunkGoesBackToThatChunk)
{
    FixedSizeAllocator allocator(1, kMemDefault);
    std::vector<void*> first, second;
    for (int i = 0; i < FixedSizeAllocator::kBlocksPerChunk; ++i)
        first.push_back(allocator.Alloc());
    for (int i = 0; i < FixedSizeAllocator::kBlocksPerChunk; ++i)
        second.push_back(allocator.Alloc());
    // Both chunks are full: the one block freed is the only one to have.
    allocator.Free(first[100]);
    EXPECT_EQ(first[100], allocator.Alloc());
    EXPECT_EQ(2u, allocator.GetChunkCount());
    allocator.Free(second[254]);
    EXPECT_EQ(second[254], allocator.Alloc());
    EXPECT_EQ(2u, allocator.GetChunkCount());
}

TEST(FixedSizeAllocatorTest, ABlockItDidNotHandOutIsRefused)
{
    FixedSizeAllocator allocator(16, kMemDefault);
    char* block = static_cast<char*>(allocator.Alloc());
    ScopedLogCapture log;
    int foreign = 0;
    allocator.Free(&foreign);
    allocator.Free(block + 1);  // inside a block, not its start
    allocator.Free(nullptr);
    EXPECT_EQ(2, log.Count("FixedSizeAllocator: a block it did not hand out is not freed"));
    EXPECT_EQ(1u, allocator.GetUsedBlockCount());
}
}  // namespace
