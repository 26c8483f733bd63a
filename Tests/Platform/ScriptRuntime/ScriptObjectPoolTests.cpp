// Where script objects are made (the managed heap): objects of one size
// made in a row are neighbours, a released object's place is given out
// again (not under AddressSanitizer, where a released place waits); large
// objects and objects aligned beyond new's default still come out whole
// and aligned; threads making and releasing objects at once never get one
// place twice; a Ref variable in an object's block is marked exactly while
// it exists, however it is made, and one outside is never marked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Tests/Support/UnderSanitizer.h"

namespace ScriptObjectPoolTest
{
// Sizes few other objects have (the other tests here make and release
// thousands of small ones).
struct Odd : vx::ScriptObject
{
    int64_t value = 0;
    char padding[2984 - sizeof(vx::ScriptObject) - sizeof(int64_t)] = {};
};
static_assert(sizeof(Odd) == 2984);

struct Other : vx::ScriptObject
{
    int64_t value = 0;
    char padding[168 - sizeof(vx::ScriptObject) - sizeof(int64_t)] = {};
};

struct Large : vx::ScriptObject
{
    unsigned char bytes[1000] = {};
};

struct alignas(64) Aligned : vx::ScriptObject
{
    int64_t value = 0;
};

TEST(ScriptObjectPoolTest, ObjectsOfOneSizeMadeInARowAreNeighbours)
{
    // Each object is made beside a block of its size from the global
    // operator new, as a game object's other allocations are made beside
    // its behaviour's script object.
    std::vector<vx::Ref<Odd>> made;
    std::vector<std::vector<char>> beside;
    for (int i = 0; i < 2000; ++i)
    {
        made.push_back(vx::New<Odd>());
        beside.emplace_back(sizeof(Odd));
    }
    // 2984 bytes take places of 3072, and places given back in a row are
    // given out again the other way round. Some objects take the places of
    // objects of this size that the program released here and there (the
    // threads' test below, an earlier run of this one); most are
    // neighbours.
    int neighbours = 0;
    for (size_t i = 1; i < made.size(); ++i)
        neighbours += std::abs(reinterpret_cast<char*>(made[i].Get()) - reinterpret_cast<char*>(made[i - 1].Get())) == 3072;
    EXPECT_GE(neighbours, 1000);
}

TEST(ScriptObjectPoolTest, AReleasedObjectsPlaceIsTheNextOneGivenOutForItsSize)
{
    if (UnderAddressSanitizer())
        GTEST_SKIP() << "under AddressSanitizer a released place waits before it is given out again";
    vx::Ref<Other> first = vx::New<Other>();
    const void* place = first.Get();
    first = nullptr;
    vx::Ref<Odd> otherSize = vx::New<Odd>();
    EXPECT_NE(static_cast<const void*>(otherSize.Get()), place);
    vx::Ref<Other> second = vx::New<Other>();
    EXPECT_EQ(static_cast<const void*>(second.Get()), place);
}

TEST(ScriptObjectPoolTest, LargeAndOverAlignedObjectsAreWholeAndAligned)
{
    std::vector<vx::Ref<Large>> large;
    std::vector<vx::Ref<Aligned>> aligned;
    for (int i = 0; i < 50; ++i)
    {
        large.push_back(vx::New<Large>());
        memset(large.back()->bytes, i, sizeof(Large::bytes));
        aligned.push_back(vx::New<Aligned>());
        aligned.back()->value = i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.back().Get()) % 64, 0u) << i;
        // A pooled object of the default alignment is aligned to 16.
        vx::Ref<Odd> small = vx::New<Odd>();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(small.Get()) % 16, 0u) << i;
    }
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(large[size_t(i)]->bytes[0], i);
        EXPECT_EQ(large[size_t(i)]->bytes[sizeof(Large::bytes) - 1], i);
        EXPECT_EQ(aligned[size_t(i)]->value, i);
    }
}

// Each thread keeps its last 64 objects, each holding a number no other
// object holds, and checks every object's number as it lets it go: two
// objects given one place would overwrite each other's.
TEST(ScriptObjectPoolTest, ThreadsMakingAndReleasingAtOnceNeverShareAPlace)
{
    constexpr int kThreads = 4, kObjects = 20000, kKept = 64;
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &damaged] {
            std::vector<vx::Ref<Odd>> odd(kKept);
            std::vector<vx::Ref<Other>> other(kKept);
            for (int i = 0; i < kObjects; ++i)
            {
                const int64_t number = int64_t(t) * kObjects + i;
                vx::Ref<Odd>& oddSlot = odd[size_t(i % kKept)];
                vx::Ref<Other>& otherSlot = other[size_t(i % kKept)];
                if (oddSlot && oddSlot->value != number - kKept)
                    ++damaged[size_t(t)];
                if (otherSlot && otherSlot->value != -(number - kKept))
                    ++damaged[size_t(t)];
                oddSlot = vx::New<Odd>();
                oddSlot->value = number;
                otherSlot = vx::New<Other>();
                otherSlot->value = -number;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(damaged[size_t(t)], 0) << "thread " << t;
}

// An object with one registered-or-not member and room for Refs made in
// its block by hand, the way a coroutine frame's locals are.
struct Frame : vx::ScriptObject
{
    vx::Ref<vx::ScriptObject> member;
    alignas(vx::Ref<vx::ScriptObject>) unsigned char room[3][sizeof(vx::Ref<vx::ScriptObject>)];

    vx::Ref<vx::ScriptObject>* Slot(int i) { return reinterpret_cast<vx::Ref<vx::ScriptObject>*>(room[i]); }
};

void CollectSlot(void* slot, void* userData)
{
    static_cast<std::vector<void*>*>(userData)->push_back(slot);
}

// The marked variables of the frame's block, in address order.
std::vector<void*> Marked(Frame& frame)
{
    std::vector<void*> marked;
    vx::managed::ForEachReference(&frame, sizeof(Frame), CollectSlot, &marked);
    return marked;
}

TEST(ScriptObjectPoolTest, RefVariablesInABlockAreMarkedExactlyWhileTheyExist)
{
    vx::Ref<Frame> frame = vx::New<Frame>();
    if (!vx::managed::Contains(frame.Get()))
        GTEST_SKIP() << "the managed heap's range could not be reserved";
    vx::Ref<vx::ScriptObject> outside = vx::New<Other>();
    void* const member = &frame->member;
    void* const slots[3] = {frame->Slot(0), frame->Slot(1), frame->Slot(2)};
    EXPECT_EQ(Marked(*frame), (std::vector<void*>{member}));

    // Each way of making one: empty, from a pointer, copied, moved, from a
    // Ref of a derived class. Copies made on the stack and moved away mark
    // nothing of theirs.
    struct Case
    {
        const char* title;
        void (*make)(void* slot, vx::Ref<vx::ScriptObject>& outside);
    };
    const Case cases[] = {
        {"empty",
         [](void* slot, vx::Ref<vx::ScriptObject>&) {
             new (slot) vx::Ref<vx::ScriptObject>();
         }},
        {"null",
         [](void* slot, vx::Ref<vx::ScriptObject>&) {
             new (slot) vx::Ref<vx::ScriptObject>(nullptr);
         }},
        {"pointer",
         [](void* slot, vx::Ref<vx::ScriptObject>& from) {
             new (slot) vx::Ref<vx::ScriptObject>(from.Get());
         }},
        {"copy",
         [](void* slot, vx::Ref<vx::ScriptObject>& from) {
             new (slot) vx::Ref<vx::ScriptObject>(from);
         }},
        {"move of a stack copy",
         [](void* slot, vx::Ref<vx::ScriptObject>& from) {
             vx::Ref<vx::ScriptObject> copy = from;
             new (slot) vx::Ref<vx::ScriptObject>(std::move(copy));
         }},
        {"derived",
         [](void* slot, vx::Ref<vx::ScriptObject>&) {
             new (slot) vx::Ref<vx::ScriptObject>(vx::New<Other>());
         }},
    };
    for (const Case& test : cases)
    {
        test.make(slots[1], outside);
        EXPECT_EQ(Marked(*frame), (std::vector<void*>{member, slots[1]})) << test.title;
        // Assigned to, from the heap and from the stack, and assigned
        // away: the variable stays where it is, and so does its mark.
        vx::Ref<vx::ScriptObject>& local = *frame->Slot(1);
        local = outside;
        local = frame->member;
        local = vx::Ref<vx::ScriptObject>(vx::New<Other>());
        frame->member = std::move(local);
        EXPECT_EQ(Marked(*frame), (std::vector<void*>{member, slots[1]})) << test.title;
        // Moved to the stack: the heap's variable is still there, empty.
        vx::Ref<vx::ScriptObject> moved = std::move(frame->member);
        EXPECT_TRUE(frame->member.IsNull()) << test.title;
        EXPECT_EQ(Marked(*frame), (std::vector<void*>{member, slots[1]})) << test.title;
        // Moved between two variables of the block, then each destroyed.
        new (slots[2]) vx::Ref<vx::ScriptObject>(std::move(local));
        EXPECT_EQ(Marked(*frame), (std::vector<void*>{member, slots[1], slots[2]})) << test.title;
        local.~Ref();
        EXPECT_EQ(Marked(*frame), (std::vector<void*>{member, slots[2]})) << test.title;
        frame->Slot(2)->~Ref();
        EXPECT_EQ(Marked(*frame), (std::vector<void*>{member})) << test.title;
        frame->member = std::move(moved);
    }
    EXPECT_EQ(outside->GetRefCount(), 1);

    // Next to the block's marks, a neighbour of the same size: its own
    // marks and its release leave the frame's alone.
    vx::Ref<Frame> neighbour = vx::New<Frame>();
    new (neighbour->Slot(0)) vx::Ref<vx::ScriptObject>(outside);
    new (frame->Slot(0)) vx::Ref<vx::ScriptObject>(outside);
    neighbour->Slot(0)->~Ref();
    neighbour = nullptr;
    EXPECT_EQ(Marked(*frame), (std::vector<void*>{member, slots[0]}));
    frame->Slot(0)->~Ref();
    EXPECT_EQ(outside->GetRefCount(), 1);
}

// A block given out again starts unmarked, also where the object before
// it left a variable undestroyed.
TEST(ScriptObjectPoolTest, ABlockGivenOutAgainHoldsNoMarksOfItsLastObject)
{
    Frame* first;
    {
        vx::Ref<Frame> frame = vx::New<Frame>();
        if (!vx::managed::Contains(frame.Get()))
            GTEST_SKIP() << "the managed heap's range could not be reserved";
        new (frame->Slot(0)) vx::Ref<vx::ScriptObject>();
        new (frame->Slot(2)) vx::Ref<vx::ScriptObject>();
        first = frame.Get();
    }
    // Under AddressSanitizer the block waits; any block of the size is
    // checked alike.
    vx::Ref<Frame> again = vx::New<Frame>();
    if (!UnderAddressSanitizer())
    {
        EXPECT_EQ(again.Get(), first);
    }
    EXPECT_EQ(Marked(*again), (std::vector<void*>{&again->member}));
}
}
