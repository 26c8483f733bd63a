// The replacement of the global new and delete, and the process-wide
// manager's life cycle. The replacement tests run only where it is linked
// (it is off in sanitizer builds); the life cycle runs in a child process,
// since the process-wide manager starts and stops only once.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "AllocatorTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Allocator_GlobalNewDeleteTests
{
using namespace AllocatorTest;

namespace
{
// Allocates 24 bytes through the global operator new and looks up their address in the manager: a
// null owner means the block came from some other heap, so the replacement is not linked in. The
// probe is freed before returning, so block counts taken afterwards are not shifted by it.
bool ReplacementLinked()
{
    void* probe = ::operator new(24);
    MemoryManager& manager = GetMemoryManager();
    const bool ours = manager.GetAllocatorContainingPtr(probe) != nullptr;
    ::operator delete(probe);
    return ours;
}

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body, before the first count is read. The do/while makes it a single statement that takes a
// semicolon.
#define REQUIRE_REPLACEMENT()                                                  \
    do                                                                         \
    {                                                                          \
        if (!ReplacementLinked())                                              \
            GTEST_SKIP() << "global new/delete replacement is not linked in"; \
    } while (0)

// The tests that read sizes and counts here depend on the manager not being started in this
// process. After StaticInitialize, new is routed to another allocator, as the life cycle test
// checks, and the fallback's count would no longer move with it.
BaseAllocator* Fallback()
{
    return GetMemoryManager().GetFallbackAllocator();
}

// A death test matches its pattern against the child's stderr, so log text has to be sent there to
// be seen.
bool WriteToStderr(LogType, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return false;
}

// An alignment of 128 is above what plain operator new guarantees, so a new-expression for this
// type picks the overloads taking std::align_val_t.
struct alignas(128) OverAligned
{
    char bytes[128];
};

// A new-expression's allocation and its delete may be left out together
// when the block never escapes (the language allows it, and clang does
// it): the tests that count blocks hand each one to this sink.
void* volatile gEscaped = nullptr;
// The store to a volatile pointer is a visible effect the compiler must keep, and with it the
// allocation. The block is returned unchanged, so the call can wrap a new-expression in place.
template <class T>
T* Escape(T* block)
{
    gEscaped = block;
    return block;
}
}

TEST(GlobalNewDelete, ZeroBytesBecomeFourExceptForNothrow)
{
    REQUIRE_REPLACEMENT();
    void* p = ::operator new(0);
    EXPECT_EQ(Fallback()->GetPtrSize(p), 4u);
    ::operator delete(p);
    void* q = ::operator new[](0);
    EXPECT_EQ(Fallback()->GetPtrSize(q), 4u);
    ::operator delete[](q);
    // The nothrow form passes the zero on: the result is still a real block, not null, with a
    // recorded size of 0, and it has to be freed like the others.
    void* r = ::operator new(0, std::nothrow);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Fallback()->GetPtrSize(r), 0u);
    ::operator delete(r, std::nothrow);
}

TEST(GlobalNewDelete, EveryFormPairsWithTheManager)
{
    REQUIRE_REPLACEMENT();
    // Other live blocks may already be in the fallback heap, so the checks compare with this
    // starting count instead of with zero.
    const size_t before = Fallback()->GetNumberOfAllocations();
    const std::align_val_t a64{64};
    // These are direct calls to the operator functions, not new-expressions, so they need no
    // Escape. Blocks 0 to 3 use the plain forms and 4 to 7 the aligned ones; each must later go to
    // a delete of the same kind, array or single, aligned or not, while the size argument may be
    // given or left out.
    void* blocks[8] = {
        ::operator new(10),
        ::operator new[](10),
        ::operator new(10, std::nothrow),
        ::operator new[](10, std::nothrow),
        ::operator new(10, a64),
        ::operator new[](10, a64),
        ::operator new(10, a64, std::nothrow),
        ::operator new[](10, a64, std::nothrow),
    };
    EXPECT_EQ(Fallback()->GetNumberOfAllocations(), before + 8);
    for (int i = 4; i < 8; ++i)
        EXPECT_TRUE(IsAligned(blocks[i], 64));
    ::operator delete(blocks[0], size_t(10));
    ::operator delete[](blocks[1], size_t(10));
    ::operator delete(blocks[2], std::nothrow);
    ::operator delete[](blocks[3], std::nothrow);
    ::operator delete(blocks[4], size_t(10), a64);
    ::operator delete[](blocks[5], a64);
    ::operator delete(blocks[6], a64, std::nothrow);
    ::operator delete[](blocks[7], size_t(10), a64);
    EXPECT_EQ(Fallback()->GetNumberOfAllocations(), before);

    // The array is one allocation of 3 * 128 = 384 bytes, so the count rises by one, not by three.
    auto overAligned = std::make_unique<OverAligned[]>(3);
    Escape(overAligned.get());
    EXPECT_TRUE(IsAligned(overAligned.get(), 128));
    EXPECT_EQ(Fallback()->GetNumberOfAllocations(), before + 1);
    overAligned.reset();
    EXPECT_EQ(Fallback()->GetNumberOfAllocations(), before);
}

TEST(GlobalNewDelete, NothrowNewReturnsNullWhenMemoryIsOut)
{
    REQUIRE_REPLACEMENT();
    // 1 << 46 is 70368744177664 bytes, or 64 TiB, a request the test counts on the system
    // refusing.
    EXPECT_EQ(::operator new(size_t(1) << 46, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](size_t(1) << 46, std::align_val_t{32}, std::nothrow), nullptr);
}

TEST(GlobalNewDeleteDeathTest, ThrowingNewReportsAndAborts)
{
    REQUIRE_REPLACEMENT();
    // The statement runs in a child process, so the handler set there does not replace the
    // parent's. The expected text is a regular expression; its byte count is 1 << 46 written out.
    // The line printing p is reached only if new returns, which makes such a failure readable.
    EXPECT_DEATH(
        {
            SetLogEntryHandler(WriteToStderr);
            void* p = ::operator new(size_t(1) << 46);
            fprintf(stderr, "returned %p\n", p);
        },
        "Could not allocate memory: System out of memory!\nTrying to allocate: 70368744177664B with 16 alignment. "
        "MemoryLabel: NewDelete\nAllocation happend at: Line:0 in Overloaded New");
}

TEST(GlobalNewDelete, ThreadLocalObjectsDieWithTheirThread)
{
    REQUIRE_REPLACEMENT();
    // Read before the thread is created, since starting a std::thread may itself allocate through
    // new.
    const size_t before = Fallback()->GetNumberOfAllocations();
    std::thread worker([] {
        // 1000 characters are too many for the string's internal buffer, so the text needs a heap
        // block of its own.
        thread_local std::string text(1000, 'x');
        thread_local std::unique_ptr<int[]> numbers(new int[100]);
        numbers[99] = (int)text.size();
    });
    // Thread-local destructors run as the thread ends, before join returns, so both blocks must be
    // gone by the next line.
    worker.join();
    EXPECT_EQ(Fallback()->GetNumberOfAllocations(), before);
}

// The process-wide manager from start-up to shut-down, in a child process:
// exits 0 when every check holds, else prints what failed.
TEST(MemoryManagerLifeCycleDeathTest, ProcessWideManagerStartsRoutesAndStops)
{
    // Probed before the child's code starts the manager; the result selects which checks on new
    // and delete the child makes.
    const bool replaced = ReplacementLinked();
    EXPECT_EXIT(
        {
            int failures = 0;
            auto check = [&failures](bool ok, const char* what) {
                // A failed EXPECT in the child would not reach the parent's results. Failures are
                // counted instead, so one run prints them all, and the total decides the exit
                // code.
                if (!ok)
                {
                    fprintf(stderr, "failed: %s\n", what);
                    ++failures;
                }
            };
            MemoryManager& manager = GetMemoryManager();
            void* early = malloc_internal(100, 16, kMemBaseObject, kAllocateOptionNone, "", 0);
            check(manager.GetAllocatorContainingPtr(early) == manager.GetFallbackAllocator(), "early block in fallback");
            int* earlyNew = Escape(new int(5));

            manager.StaticInitialize();
            check(manager.IsActive(), "active after start");
            check(manager.GetTempAllocator()->GetCurrentAllocator()->GetBlockSize() == 0x80000, "main stack 512 KB");
            void* object = malloc_internal(100, 16, kMemBaseObject, kAllocateOptionNone, "", 0);
            check(manager.GetAllocatorContainingPtr(object) == manager.GetAllocator(kMemBaseObject), "routed block");
            void* temp = malloc_internal(100, 16, kMemTempAlloc, kAllocateOptionNone, "", 0);
            check(manager.GetTempAllocator()->GetCurrentAllocator()->InBlock(temp), "temp on stack");
            free_alloc_internal(temp, kMemTempAlloc);
            if (replaced)
            {
                int* later = Escape(new int(6));
                // The owner is null if no allocator holds the address, so it is tested before its
                // name is read.
                BaseAllocator* owner = manager.GetAllocatorContainingPtr(later);
                check(owner != nullptr && std::string(owner->GetName()) == "IOS new_delete", "new under new_delete");
                delete later;
                // Taken just before the delete, so that only earlyNew can change it. That block
                // was made before the start and lies in the fallback heap, while new now goes
                // elsewhere: delete has to find the owner from the address.
                const size_t fallbackBlocks = manager.GetFallbackAllocator()->GetNumberOfAllocations();
                delete earlyNew;
                check(manager.GetFallbackAllocator()->GetNumberOfAllocations() == fallbackBlocks - 1,
                      "early new freed by search");
            }
            else
            {
                // Without the replacement this block belongs to the C++ runtime's heap, and the
                // manager's counts say nothing about it.
                delete earlyNew;
            }
            free_alloc_internal(early, kMemDefault);
            std::string grown;
            for (int i = 0; i < 1000; ++i)
                grown += "text";
            manager.FrameMaintenance(false);

            manager.StaticDestroy();
            check(!manager.IsActive(), "inactive after stop");
            void* afterwards = malloc_internal(100, 16, kMemBaseObject, kAllocateOptionNone, "", 0);
            check(manager.GetAllocatorContainingPtr(afterwards) == manager.GetFallbackAllocator(), "late block in fallback");
            free_alloc_internal(object, kMemBaseObject);
            free_alloc_internal(afterwards, kMemBaseObject);
            grown.clear();
            grown.shrink_to_fit();
            exit(failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runtime clean-up and initialisation again in one process (as a test
// fixture does per test): the second start runs on the real allocators, and
// a block of the first start is still freed by its own allocator.
TEST(MemoryManagerLifeCycleDeathTest, ProcessWideManagerStartsAgainAfterAStop)
{
    // The allocator pointer and the block taken in the first start are both used after
    // StaticDestroy, so the allocator object has to outlive the stop.
    EXPECT_EXIT(
        {
            MemoryManager& manager = GetMemoryManager();
            manager.StaticInitialize();
            void* first = malloc_internal(100, 16, kMemBaseObject, kAllocateOptionNone, "", 0);
            BaseAllocator* objects = manager.GetAllocator(kMemBaseObject);
            manager.StaticDestroy();

            manager.StaticInitialize();
            int failures = 0;
            for (MemLabelId label : {kMemDefault, kMemBaseObject, kMemTexture, kMemNewDelete})
            {
                BaseAllocator* allocator = manager.GetAllocator(label);
                // A stopped manager serves requests from the fallback heap. A label still found
                // there would mean that the second start had not restored its routing.
                if (allocator == manager.GetFallbackAllocator())
                {
                    fprintf(stderr, "failed: %s on the fallback heap\n", MemLabelName[label.label]);
                    ++failures;
                }
            }
            if (manager.GetTempAllocator() == nullptr || manager.GetTempAllocator()->GetCurrentAllocator() == nullptr)
            {
                fprintf(stderr, "failed: no temporary stack\n");
                ++failures;
            }
            const size_t before = objects->GetNumberOfAllocations();
            free_alloc_internal(first, kMemBaseObject);
            if (objects->GetNumberOfAllocations() != before - 1)
            {
                // The count was read after the second start, so whatever that start allocated is
                // already in it, and freeing the one old block must lower it by exactly one.
                fprintf(stderr, "failed: the first start's block was not freed by its allocator\n");
                ++failures;
            }
            manager.StaticDestroy();
            exit(failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
}  // namespace file_Runtime_Allocator_GlobalNewDeleteTests
