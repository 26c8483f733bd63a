// Where an array keeps its elements: in the array's own block, every one
// value-initialised, each destroyed once with the array, for short and long
// arrays alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "Platform/ScriptRuntime/CycleCollector.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace ArrayStorageTest
{
// Counts live instances, to see each element let go of its object once.
class Counted : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Counted, vx::ScriptObject)
    Counted() { ++live; }
    // Paired with the constructor, so live goes back to its earlier value only when each object
    // made in between is destroyed exactly once; a leak leaves it high, a double destruction low.
    ~Counted() override { --live; }
    static inline int live = 0;
};
VX_REGISTER_CLASS(Counted, "ArrayStorage", "ArrayStorageTests.dll") {}

// A value type whose construction and destruction are counted, and whose
// construction can be made to fail part way through an array.
struct Tracked
{
    VX_SCRIPT_STRUCT(Tracked)
    Tracked()
    {
        // The check comes before the count, so a failing element is in neither counter: with
        // failAfter 5, five elements are made and the sixth throws while made is still 5. A
        // negative failAfter turns failing off.
        if (failAfter >= 0 && made == failAfter)
            throw std::runtime_error("no more");
        ++made;
    }
    // Copies count as made too, so an array that built its elements by copying a prototype would
    // show more than its length. Assignment makes no object and is left uncounted.
    Tracked(const Tracked& other) : text(other.text), value(other.value) { ++made; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { ++destroyed; }

    vx::String text = vx::String("a text long enough to own its own storage");
    int32_t value = 0;

    static inline int made = 0;
    static inline int destroyed = 0;
    static inline int failAfter = -1;
};
VX_REGISTER_CLASS(Tracked, "ArrayStorage", "ArrayStorageTests.dll")
{
    VX_FIELD(text);
    VX_FIELD(value);
}

// Lengths on both sides of what a race record's arrays hold, and far above.
constexpr int kLengths[] = {0, 1, 2, 8, 9, 10, 16, 17, 64, 65, 4096};

// Checks one length for one element type, which must be constructible from an int. The ASSERT
// lines leave only this helper, so the calling test still goes on to the next type.
template <class T>
void ExpectContiguousAndZero(int length)
{
    SCOPED_TRACE(testing::Message() << "length " << length << ", element size " << sizeof(T));
    vx::Ref<vx::Array<T>> array = vx::New<vx::Array<T>>(length);
    ASSERT_EQ(length, array->Length());
    T* data = static_cast<T*>(array->Data());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(data, array->begin());
    EXPECT_EQ(length, array->end() - array->begin());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % alignof(T));
    for (int i = 0; i < length; ++i)
    {
        EXPECT_EQ(&data[i], &(*array)[i]) << i;
        // Slot i is compared before it is written, and after slots 0 to i - 1 were; a write that
        // spilled into its neighbour would show here as a non-zero byte.
        unsigned char zero[sizeof(T)] = {};
        EXPECT_EQ(0, std::memcmp(zero, &data[i], sizeof(T))) << i;
        (*array)[i] = T(i + 1);
    }
    // Reads back through the raw pointer what was written through the index operator. For bool
    // each T(i + 1) is true, so there the pass tells only that the slots were set.
    for (int i = 0; i < length; ++i)
        EXPECT_EQ(T(i + 1), data[i]) << i;
    EXPECT_THROW((void)(*array)[length], vx::IndexOutOfRangeException);
    EXPECT_THROW((void)(*array)[-1], vx::IndexOutOfRangeException);
}
}

using ArrayStorageTest::Counted;
using ArrayStorageTest::Tracked;

TEST(ArrayStorage, ElementsAreZeroContiguousAndBoundedAtEveryLength)
{
    for (const int length : ArrayStorageTest::kLengths)
    {
        ArrayStorageTest::ExpectContiguousAndZero<bool>(length);
        ArrayStorageTest::ExpectContiguousAndZero<int16_t>(length);
        ArrayStorageTest::ExpectContiguousAndZero<int32_t>(length);
        ArrayStorageTest::ExpectContiguousAndZero<float>(length);
        ArrayStorageTest::ExpectContiguousAndZero<double>(length);
        ArrayStorageTest::ExpectContiguousAndZero<int64_t>(length);
    }
}

TEST(ArrayStorage, TheElementsFollowTheArrayInItsOwnBlock)
{
    // An array's first element sits right after the array object, however
    // long the array: reaching an element costs no second pointer.
    for (const int length : ArrayStorageTest::kLengths)
    {
        vx::Ref<vx::Array<double>> numbers = vx::New<vx::Array<double>>(length);
        const char* object = reinterpret_cast<const char*>(numbers.Get());
        const char* first = static_cast<const char*>(numbers->Data());
        // Only alignment padding may lie between object and elements: where a double aligns to 8,
        // the gap is 0 to 7 bytes.
        EXPECT_GE(first, object + sizeof(vx::Array<double>)) << length;
        EXPECT_LT(first, object + sizeof(vx::Array<double>) + alignof(double)) << length;
    }
}

TEST(ArrayStorage, ANegativeLengthMakesAnEmptyArray)
{
    vx::Ref<vx::Array<int32_t>> numbers = vx::New<vx::Array<int32_t>>(-5);
    EXPECT_EQ(0, numbers->Length());
    EXPECT_EQ(numbers->begin(), numbers->end());
    EXPECT_THROW((void)(*numbers)[0], vx::IndexOutOfRangeException);
}

TEST(ArrayStorage, TheClassMakesArraysOfTheSameStorage)
{
    const vx::ScriptClass& klass = vx::Array<int32_t>::StaticScriptClass();
    ASSERT_TRUE(klass.newArrayOfLength);
    vx::Ref<vx::ArrayObject> made = klass.newArrayOfLength(9);
    ASSERT_NE(nullptr, made.Get());
    EXPECT_EQ(9, made->Length());
    // Classes are compared by address; the match is also what justifies reading the untyped data
    // as int32_t below.
    EXPECT_EQ(&klass, &made->GetScriptClass());
    const int32_t* data = static_cast<const int32_t*>(made->Data());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(0, data[i]) << i;
}

TEST(ArrayStorage, ReferencesAreNullThenEachLetsGoOnceWithTheArray)
{
    for (const int length : ArrayStorageTest::kLengths)
    {
        // Taken anew for each length, so objects left by other tests don't shift the counts.
        const int before = Counted::live;
        {
            vx::Ref<vx::Array<vx::Ref<Counted>>> items = vx::New<vx::Array<vx::Ref<Counted>>>(length);
            for (vx::Ref<Counted>& item : *items)
            {
                EXPECT_EQ(nullptr, item.Get());
                item = vx::New<Counted>();
            }
            EXPECT_EQ(before + length, Counted::live) << length;
            // Slot 1 lets its own object go and shares that of slot 0: length 8 leaves 7 alive.
            // The array's end must then release the shared object twice but destroy it once.
            if (length > 1)
                (*items)[1] = (*items)[0];
            EXPECT_EQ(before + length - (length > 1 ? 1 : 0), Counted::live) << length;
        }
        EXPECT_EQ(before, Counted::live) << length;
    }
}

TEST(ArrayStorage, StringsAreNullAndOwnTheirTexts)
{
    for (const int length : ArrayStorageTest::kLengths)
    {
        vx::Ref<vx::Array<vx::String>> texts = vx::New<vx::Array<vx::String>>(length);
        for (int i = 0; i < length; ++i)
        {
            EXPECT_TRUE((*texts)[i].IsNull()) << i;
            (*texts)[i] = vx::String(std::string(40, char('a' + i % 26)).c_str());
        }
        if (length > 0)
        {
            EXPECT_EQ(std::string(40, char('a' + (length - 1) % 26)), (*texts)[length - 1].ToUTF8());
        }
    }
}

TEST(ArrayStorage, ValueElementsAreMadeAndDestroyedOnceEach)
{
    for (const int length : ArrayStorageTest::kLengths)
    {
        Tracked::made = 0;
        Tracked::destroyed = 0;
        {
            vx::Ref<vx::Array<Tracked>> values = vx::New<vx::Array<Tracked>>(length);
            EXPECT_EQ(length, Tracked::made);
            EXPECT_EQ(0, Tracked::destroyed);
            // The text comes from the member's initialiser, so finding it shows that the
            // constructor ran and the slot wasn't just zeroed.
            for (Tracked& value : *values)
                EXPECT_EQ("a text long enough to own its own storage", value.text.ToUTF8());
        }
        EXPECT_EQ(length, Tracked::destroyed) << length;
    }
}

TEST(ArrayStorage, AnElementThatFailsToBeMadeUndoesTheOnesBeforeIt)
{
    for (const int failAt : {0, 1, 5, 40})
    {
        Tracked::made = 0;
        Tracked::destroyed = 0;
        Tracked::failAfter = failAt;
        EXPECT_THROW((void)vx::New<vx::Array<Tracked>>(64), std::runtime_error) << failAt;
        // Reset right away, because the static would make later Tracked objects fail too.
        Tracked::failAfter = -1;
        EXPECT_EQ(failAt, Tracked::made) << failAt;
        // Elements before the failing one are destroyed, the rest never existed: at 5 both
        // counters read 5, at 0 both read 0.
        EXPECT_EQ(failAt, Tracked::destroyed) << failAt;
    }
}

TEST(ArrayStorage, ACycleThroughAnArrayIsStillFreed)
{
    (void)vx::CollectCycles();
    // Read after the collection above, which also clears earlier garbage that would otherwise
    // raise the freed count below.
    const int before = Counted::live;
    {
        vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> array = vx::New<vx::Array<vx::Ref<vx::ScriptObject>>>(9);
        (*array)[8] = array;
        (*array)[3] = vx::New<Counted>();
    }
    // The scope has dropped the outer reference, but slot 8 still holds the array, and the array
    // holds the Counted object in slot 3. Those two are what the collection then frees.
    EXPECT_EQ(before + 1, Counted::live);
    EXPECT_EQ(2u, vx::CollectCycles().freed);
    EXPECT_EQ(before, Counted::live);
}
