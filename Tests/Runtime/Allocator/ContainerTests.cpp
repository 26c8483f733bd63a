// The growable array, the fixed-size block pool and the container allocator.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "AllocatorTestSupport.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Allocator/dynamic_array.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Allocator_ContainerTests
{
using namespace AllocatorTest;

TEST(dynamic_array, PushBackDoublesTheCapacity)
{
    dynamic_array<int> array;
    std::vector<size_t> capacities;
    for (int i = 0; i < 8; ++i)
    {
        array.push_back(i);
        capacities.push_back(array.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8}));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(array[i], i);
    EXPECT_EQ(array.get_memory_label(), kMemDynamicArray);
}

TEST(dynamic_array, ExternalStorageIsCopiedOnGrowthAndNeverFreed)
{
    int external[3] = {1, 2, 3};
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    const size_t before = fallback->GetNumberOfAllocations();
    {
        dynamic_array<int> array;
        array.assign_external(external, external + 3);
        EXPECT_FALSE(array.owns_data());
        EXPECT_EQ(array.size(), 3u);
        EXPECT_EQ(array.capacity(), 3u);
        EXPECT_EQ(array.data(), external);
        array.clear();
        EXPECT_EQ(array.data(), nullptr);
        EXPECT_EQ(external[0], 1);

        array.assign_external(external, external + 3);
        array[0] = 10;
        array.push_back(4);
        EXPECT_TRUE(array.owns_data());
        EXPECT_NE(array.data(), external);
        EXPECT_EQ(array.capacity(), 6u);
        EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{10, 2, 3, 4}));
        array[1] = 20;
        EXPECT_EQ(external[1], 2);
    }
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before);
}

TEST(dynamic_array, ResizeInitializedReservesExactlyUnlessDoubling)
{
    dynamic_array<int> array;
    array.reserve(4);
    array.resize_initialized(3, 7);
    EXPECT_EQ(array.capacity(), 4u);
    array.resize_initialized(5, 9, false);
    EXPECT_EQ(array.capacity(), 5u);
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{7, 7, 7, 9, 9}));

    dynamic_array<int> doubling;
    doubling.reserve(4);
    doubling.resize_initialized(3, 1);
    doubling.resize_initialized(5, 2, true);
    EXPECT_EQ(doubling.capacity(), 8u);
    doubling.resize_initialized(20, 3, true);
    EXPECT_EQ(doubling.capacity(), 20u);
}

TEST(dynamic_array, InsertAssignAndCopyKeepOrderAndLabel)
{
    dynamic_array<int> array(kMemBaseObject);
    const int first[] = {1, 2, 3};
    array.assign(first, first + 3);
    const int middle[] = {8, 9};
    array.insert(array.begin() + 1, middle, middle + 2);
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{1, 8, 9, 2, 3}));
    EXPECT_EQ(array.capacity(), 6u);

    // A range taken from the array itself.
    array.insert(array.begin(), array.begin() + 3, array.end());
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{2, 3, 1, 8, 9, 2, 3}));
    array.erase(array.begin(), array.begin() + 2);
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{1, 8, 9, 2, 3}));

    dynamic_array<int> copy(array);
    EXPECT_EQ(copy.get_memory_label(), kMemBaseObject);
    EXPECT_EQ(copy.capacity(), 5u);
    EXPECT_EQ(std::vector<int>(copy.begin(), copy.end()), std::vector<int>(array.begin(), array.end()));
}

TEST(dynamic_array, ByteArraysAllocateWithAlignmentOne)
{
    EXPECT_EQ((dynamic_array<char>::kExternalBit), size_t(1) << 63);
    dynamic_array<unsigned char> bytes;
    bytes.resize_uninitialized(100);
    EXPECT_EQ(bytes.size(), 100u);
    EXPECT_NE(bytes.data(), nullptr);
}

TEST(dynamic_array, GrowthWithoutMemoryThrowsInsteadOfOverrunning)
{
    dynamic_array<int> array;
    array.push_back(1);
    EXPECT_THROW(array.reserve(SIZE_MAX / 2), std::bad_alloc);
    EXPECT_THROW(array.reserve(size_t(1) << 40), std::bad_alloc);
    EXPECT_EQ(array.capacity(), 1u);
    EXPECT_EQ(array[0], 1);
}

TEST(MemoryPool, SmallBlocksAreRaisedToOnePointer)
{
    // The free list keeps a pointer in each free block, so 2-byte blocks
    // become pointer-wide: 12 blocks of 8 bytes in a 100-byte bubble.
    MemoryPool pool(false, "test", 2, 100, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlockSize(), 8);
    EXPECT_EQ(pool.GetBlocksPerBubble(), 12);
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    std::vector<char*> blocks;
    for (int i = 0; i < 12; ++i)
        blocks.push_back(static_cast<char*>(pool.Allocate()));
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    for (int i = 1; i < 12; ++i)
        EXPECT_EQ(blocks[i] - blocks[i - 1], 8);
    pool.Allocate();
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
}

TEST(MemoryPool, OversizedRequestsFailWithAMessage)
{
    MemoryPool pool(false, "test", 16, 1024, kMemPoolAlloc);
    ConsoleCapture console;
    EXPECT_EQ(pool.Allocate(17), nullptr);
    EXPECT_TRUE(console.Contains("requested larger amount than block size! requested: 17, blocksize: 16"));
    EXPECT_NE(pool.Allocate(0), nullptr);
    EXPECT_NE(pool.Allocate(16), nullptr);
}

TEST(MemoryPool, ReleasedBlocksComeBackLastInFirstOut)
{
    MemoryPool pool(false, "test", 32, 1024, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
}

TEST(MemoryPool, DeallocateAllFreesEveryBubble)
{
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    const size_t before = fallback->GetNumberOfAllocations();
    MemoryPool pool(false, "test", 64, 256, kMemPoolAlloc);
    for (int i = 0; i < 10; ++i)
        pool.Allocate();
    EXPECT_EQ(pool.GetBubbleCount(), 3u);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before);
    EXPECT_NE(pool.Allocate(), nullptr);
}

TEST(MemoryPool, BubbleTooSmallForABlockReportsOutOfMemory)
{
    MemoryPool pool(false, "test", 64, 32, kMemPoolAlloc);
    ConsoleCapture console;
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_TRUE(console.Contains("out of memory!"));
}

TEST(MemoryPool, RegisteredPoolsAreDestroyedAtShutDown)
{
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    const size_t before = fallback->GetNumberOfAllocations();
    MemoryPool::StaticInitialize();
    ASSERT_NE(MemoryPool::s_MemoryPools, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        MemoryPool* pool = VX_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", 24, 0x8000, kMemPoolAlloc);
        pool->Allocate();
        MemoryPool::RegisterStaticMemoryPool(pool);
    }
    EXPECT_EQ(MemoryPool::s_MemoryPools->size(), 3u);
    MemoryPool::StaticDestroy();
    EXPECT_EQ(MemoryPool::s_MemoryPools, nullptr);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before);
}

TEST(stl_allocator, ContainersAllocateUnderTheirLabel)
{
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    const size_t before = fallback->GetNumberOfAllocations();
    {
        std::list<int, stl_allocator<int, kMemSTLId>> list{1, 2, 3};
        std::vector<double, stl_allocator<double, kMemBaseObjectId, 64>> vector(10, 1.5);
        EXPECT_TRUE(IsAligned(vector.data(), 64));
        EXPECT_EQ(fallback->GetNumberOfAllocations(), before + 4);
        TempString text = MemoryManager::FormatString("%s", "temporary");
        EXPECT_EQ(text, "temporary");
    }
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before);
}

TEST(stl_allocator, FailedAllocationThrows)
{
    stl_allocator<int> allocator;
    EXPECT_THROW(allocator.allocate(size_t(1) << 40), std::bad_alloc);
    EXPECT_THROW(allocator.allocate(SIZE_MAX / 2), std::bad_array_new_length);
}

namespace
{
bool gHugeConstructed = false;
struct Huge
{
    Huge() { gHugeConstructed = true; }
    char bytes[size_t(1) << 32];
};
}

TEST(LabelledNew, FailedAllocationYieldsNullWithoutConstructing)
{
    Huge* huge = VX_NEW(Huge, kMemDefault)();
    EXPECT_EQ(huge, nullptr);
    EXPECT_FALSE(gHugeConstructed);
}

TEST(LabelledNew, ConstructsUnderTheLabelAndDeletesThroughTheMostDerivedObject)
{
    struct Base
    {
        virtual ~Base() = default;
        int a = 1;
    };
    struct Second
    {
        virtual ~Second() = default;
        int b = 2;
    };
    struct Derived : Base, Second
    {
        explicit Derived(int* destroyed) : m_Destroyed(destroyed) {}
        ~Derived() override { ++*m_Destroyed; }
        int* m_Destroyed;
    };
    BaseAllocator* fallback = GetMemoryManager().GetFallbackAllocator();
    const size_t before = fallback->GetNumberOfAllocations();
    int destroyed = 0;
    Second* second = VX_NEW(Derived, kMemBaseObject)(&destroyed);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before + 1);
    EXPECT_EQ(second->b, 2);
    VX_DELETE(second, kMemBaseObject);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before);

    void* raw = VX_MALLOC_ALIGNED(kMemDefault, 10, 64);
    EXPECT_TRUE(IsAligned(raw, 64));
    raw = VX_REALLOC(kMemDefault, raw, 1000);
    VX_FREE(kMemDefault, raw);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before);
}
}  // namespace file_Runtime_Allocator_ContainerTests
