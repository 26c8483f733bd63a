// References, strings, arrays, lists, variants and handles.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/Variant.h"

namespace ValueTest
{
// Counts live instances, to see when references let go.
class Token : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Token, vx::ScriptObject)
    Token() { ++live; }
    ~Token() override { --live; }
    int value = 7;
    static inline int live = 0;
};
VX_REGISTER_CLASS(Token, "Values", "ValueTests.dll") {}
}

using ValueTest::Token;

TEST(Ref, DereferencingNullThrowsNullReferenceException)
{
    vx::Ref<Token> none;
    EXPECT_THROW((void)none->value, vx::NullReferenceException);
    EXPECT_THROW((void)*none, vx::NullReferenceException);
    try
    {
        (void)none->value;
    }
    catch (const vx::NullReferenceException& thrown)
    {
        EXPECT_EQ(0, thrown.GetMessage().Length());
        EXPECT_FALSE(thrown.GetMessage().IsNull());
    }
}

TEST(Ref, CountsReferencesAndFreesWithTheLast)
{
    const int before = Token::live;
    {
        vx::Ref<Token> first = vx::New<Token>();
        vx::Ref<vx::ScriptObject> second = first;
        EXPECT_EQ(2, first->GetRefCount());
        EXPECT_EQ(before + 1, Token::live);
        first = nullptr;
        EXPECT_EQ(before + 1, Token::live);
        EXPECT_EQ(first.Get(), nullptr);
        EXPECT_TRUE(vx::RefCast<Token>(second));
        EXPECT_FALSE(vx::RefCast<vx::StringObject>(second));
    }
    EXPECT_EQ(before, Token::live);
}

TEST(Ref, SeveralReferencesCountedAtOnceAreHeldAndLetGoLikeSingleOnes)
{
    const int before = Token::live;
    {
        vx::Ref<Token> owner = vx::New<Token>();
        Token* const token = owner.Get();
        token->AddRefs(2);
        EXPECT_EQ(3, token->GetRefCount());
        {
            // Adopting takes over a counted reference: the count stays.
            vx::Ref<vx::ScriptObject> first = vx::Ref<vx::ScriptObject>::Adopt(token);
            vx::Ref<Token> second = vx::Ref<Token>::Adopt(token);
            EXPECT_EQ(3, token->GetRefCount());
            EXPECT_EQ(token, second.Get());
            // Detaching empties a handle and leaves its count to the caller.
            Token* const detached = second.Detach();
            EXPECT_EQ(token, detached);
            EXPECT_TRUE(second.IsNull());
            EXPECT_EQ(3, token->GetRefCount());
            (void)first.Detach();
            // Both detached counts go in one change; the object stays alive.
            detached->ReleaseRefs(2);
            EXPECT_EQ(1, token->GetRefCount());
            EXPECT_EQ(before + 1, Token::live);
        }
        EXPECT_EQ(1, token->GetRefCount());
        // Letting go of the last references at once frees the object.
        token->AddRefs(1);
        (void)owner.Detach();
        token->ReleaseRefs(2);
        EXPECT_EQ(before, Token::live);
    }
    EXPECT_EQ(before, Token::live);
    // A null reference detaches to null and adopts nothing.
    vx::Ref<Token> none = vx::Ref<Token>::Adopt(nullptr);
    EXPECT_EQ(nullptr, none.Detach());
}

// Swapping exchanges what two handles hold, a null one too, and moves no
// count; each handle then lets go of what it holds as usual.
TEST(Ref, SwapExchangesWhatTwoHandlesHoldWithoutCounting)
{
    const int before = Token::live;
    {
        vx::Ref<Token> a = vx::New<Token>();
        vx::Ref<Token> b = vx::New<Token>();
        Token* const first = a.Get();
        Token* const second = b.Get();
        a.Swap(b);
        EXPECT_EQ(second, a.Get());
        EXPECT_EQ(first, b.Get());
        EXPECT_EQ(1, first->GetRefCount());
        EXPECT_EQ(1, second->GetRefCount());
        vx::Ref<Token> none;
        none.Swap(b);
        EXPECT_TRUE(b.IsNull());
        EXPECT_EQ(first, none.Get());
        EXPECT_EQ(1, first->GetRefCount());
        none = nullptr;
        EXPECT_EQ(before + 1, Token::live);
    }
    EXPECT_EQ(before, Token::live);

    vx::String text("text");
    vx::String empty;
    const vx::StringObject* const object = text.Object().Get();
    text.Swap(empty);
    EXPECT_TRUE(text.IsNull());
    EXPECT_EQ(object, empty.Object().Get());
    EXPECT_EQ(1, object->GetRefCount());
    EXPECT_EQ("text", empty.ToUTF8());
}

TEST(String, NullDiffersFromEmpty)
{
    vx::String none;
    vx::String empty("");
    EXPECT_TRUE(none.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_FALSE(none == empty);
    EXPECT_TRUE(none == vx::String(nullptr));
    EXPECT_TRUE(empty == vx::String(u""));
    EXPECT_EQ(0, none.Length());
    EXPECT_TRUE(vx::String::IsNullOrEmpty(none));
    EXPECT_TRUE(vx::String::IsNullOrEmpty(empty));
    EXPECT_EQ("", none.ToUTF8());
    // Concatenation treats null as empty.
    EXPECT_EQ("ab", (none + vx::String("ab") + none).ToUTF8());
    EXPECT_FALSE((none + none).IsNull());
}

TEST(String, ConvertsSurrogatePairsBothWays)
{
    // U+1F40E as UTF-8 (four bytes) and as a UTF-16 surrogate pair.
    const std::string horseUtf8 = "a\xF0\x9F\x90\x8E\xC3\xA9";
    vx::String text(horseUtf8);
    ASSERT_EQ(4, text.Length());
    EXPECT_EQ(u'a', text[0]);
    EXPECT_EQ(char16_t(0xD83D), text[1]);
    EXPECT_EQ(char16_t(0xDC0E), text[2]);
    EXPECT_EQ(char16_t(0xE9), text[3]);
    EXPECT_EQ(horseUtf8, text.ToUTF8());
    EXPECT_EQ("\xF0\x9F\x90\x8E", vx::String(u"\U0001F40E").ToUTF8());
}

TEST(String, MalformedUtf8BytesBecomeReplacementCharacters)
{
    // A stray continuation byte, then a four-byte sequence cut off.
    vx::String fromBytes("\x80z\xF0\x9F");
    ASSERT_EQ(2, fromBytes.Length());
    EXPECT_EQ(char16_t(0xFFFD), fromBytes[0]);
    EXPECT_EQ(u'z', fromBytes[1]);
}

TEST(String, FromUtf16UnitsIsANewObjectOfExactlyThoseUnits)
{
    // Units past count, an embedded NUL, a lone surrogate, a text too long
    // to sit inside the object's own buffer, and none at all (empty, not
    // null).
    const char16_t units[] = u"ab\0\xD83D" u"cdefghijklmnopqrstuvwxyz!";
    const size_t total = std::size(units) - 1;
    for (const size_t count : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(7), size_t(8), total})
    {
        const vx::String text = vx::String::FromUTF16(units, count);
        ASSERT_FALSE(text.IsNull()) << count;
        EXPECT_EQ(std::u16string_view(units, count), text.View()) << count;
        EXPECT_EQ(int(count), text.Length()) << count;
        EXPECT_TRUE(text == vx::String(std::u16string(units, count))) << count;
        // Each text is an object of its own, held once.
        EXPECT_EQ(1, text.Object()->GetRefCount()) << count;
        EXPECT_NE(text.Object().Get(), vx::String::FromUTF16(units, count).Object().Get()) << count;
    }
    EXPECT_EQ("ab", vx::String::FromUTF16(units, 2).ToUTF8());
}

// A text's units are given for a change in place only to the one handle
// that holds its object: not to a null text, nor to any handle of a text
// held twice, and again once the other holder lets go.
TEST(String, OnlyTheSoleHolderGetsTheUnitsToChange)
{
    EXPECT_EQ(nullptr, vx::String().UnitsIfOnlyHolder());
    vx::String text(std::u16string(u"seed"));
    std::u16string* units = text.UnitsIfOnlyHolder();
    ASSERT_NE(nullptr, units);
    EXPECT_EQ(u"seed", *units);
    {
        vx::String copy = text;
        EXPECT_EQ(nullptr, text.UnitsIfOnlyHolder());
        EXPECT_EQ(nullptr, copy.UnitsIfOnlyHolder());
    }
    units = text.UnitsIfOnlyHolder();
    ASSERT_NE(nullptr, units);
    (*units)[0] = u'd';
    EXPECT_EQ("deed", text.ToUTF8());
}

TEST(String, IndexingOutsideThrows)
{
    vx::String text("ab");
    EXPECT_THROW(text[2], vx::IndexOutOfRangeException);
    EXPECT_THROW(text[-1], vx::IndexOutOfRangeException);
    EXPECT_THROW(vx::String()[0], vx::IndexOutOfRangeException);
}

TEST(Array, ChecksBoundsAndStoresContiguously)
{
    vx::Ref<vx::Array<int32_t>> numbers = vx::New<vx::Array<int32_t>>(3);
    (*numbers)[2] = 9;
    EXPECT_EQ(9, static_cast<int32_t*>(numbers->Data())[2]);
    EXPECT_EQ(sizeof(int32_t), numbers->ElementSize());
    EXPECT_THROW((*numbers)[3], vx::IndexOutOfRangeException);
    EXPECT_EQ("Int32[]", numbers->GetScriptClass().name);
    EXPECT_EQ(vx::kTypeArray, numbers->GetScriptClass().type.kind);
    vx::Ref<vx::Array<bool>> flags = vx::New<vx::Array<bool>>(2);
    EXPECT_FALSE((*flags)[1]);
}

TEST(Array, AnIndexOutsideThrowsWithItsMessageFromEitherRead)
{
    vx::Ref<vx::Array<float>> values = vx::New<vx::Array<float>>(2);
    const vx::Array<float>& fixed = *values;
    for (const int index : {-1, 2, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
    {
        try
        {
            (*values)[index] = 1.0f;
            ADD_FAILURE() << "no throw for " << index;
        }
        catch (const vx::IndexOutOfRangeException& error)
        {
            EXPECT_EQ(error.GetMessage().ToUTF8(), "Array index is out of range.") << index;
        }
        EXPECT_THROW((void)fixed[index], vx::IndexOutOfRangeException) << index;
    }
    EXPECT_EQ((*values)[0], 0.0f);
    EXPECT_EQ((*values)[1], 0.0f);
    EXPECT_THROW((*vx::New<vx::Array<int32_t>>(0))[0], vx::IndexOutOfRangeException);
}

TEST(List, GrowsReusesItsArrayAndCountsVersions)
{
    vx::Ref<vx::List<vx::String>> names = vx::New<vx::List<vx::String>>();
    names->Add("a");
    const vx::Array<vx::String>* firstArray = names->Items().Get();
    names->Add("b");
    EXPECT_EQ(firstArray, names->Items().Get());
    for (int i = 0; i < 3; ++i)
        names->Add("c");
    EXPECT_EQ(5, names->Count());
    EXPECT_EQ(8, names->Capacity());
    EXPECT_EQ(5, names->Version());
    EXPECT_EQ("b", (*names)[1].ToUTF8());
    EXPECT_THROW((*names)[5], vx::ArgumentException);
    names->Clear();
    EXPECT_EQ(0, names->Count());
    EXPECT_TRUE((*names->Items())[0].IsNull());

    const vx::ScriptClass& klass = names->GetScriptClass();
    EXPECT_EQ("List`1", klass.name);
    ASSERT_EQ(3u, klass.fields.size());
    EXPECT_EQ("_items", klass.fields[1].name);
    EXPECT_EQ(vx::kTypeArray, klass.fields[1].type.kind);
    EXPECT_EQ(names->Items().Get(),
              static_cast<vx::Ref<vx::Array<vx::String>>*>(klass.fields[1].address(names.Get()))->Get());
}

TEST(List, AddRangeLeavesTheListAsAddOneByOne)
{
    // From an empty list, a list at its capacity, one with room, storage
    // set longer than the count, and runs that cross a doubling or several.
    struct Start
    {
        int capacity;  // -1: a new list with no storage
        int size;
    };
    const Start starts[] = {{-1, 0}, {0, 0}, {4, 4}, {8, 5}, {5, 2}, {16, 16}};
    const int counts[] = {0, 1, 3, 4, 5, 17, 40};
    for (const Start& start : starts)
        for (const int count : counts)
        {
            vx::Ref<vx::List<float>> one = vx::New<vx::List<float>>(), run = vx::New<vx::List<float>>();
            if (start.capacity >= 0)
                for (vx::List<float>* list : {one.Get(), run.Get()})
                {
                    vx::Ref<vx::Array<float>> items = vx::New<vx::Array<float>>(start.capacity);
                    for (int i = 0; i < start.size; ++i)
                        (*items)[i] = float(100 + i);
                    list->SetStorage(items, start.size);
                }
            std::vector<float> values(size_t(count) + 1);
            for (int i = 0; i < count; ++i)
                values[size_t(i)] = i % 3 == 0 ? -0.0f : float(i) * 0.5f;
            for (int i = 0; i < count; ++i)
                one->Add(values[size_t(i)]);
            run->AddRange(values.data(), count);
            const std::string what = std::to_string(start.capacity) + "/" + std::to_string(start.size) + " + " +
                                     std::to_string(count);
            ASSERT_EQ(run->Count(), one->Count()) << what;
            EXPECT_EQ(run->Capacity(), one->Capacity()) << what;
            EXPECT_EQ(run->Version(), one->Version()) << what;
            for (int i = 0; i < one->Count(); ++i)
                EXPECT_EQ(std::memcmp(&(*run)[i], &(*one)[i], sizeof(float)), 0) << what << " at " << i;
        }
    // Storage set shorter than the count: the first item faults as Add's.
    vx::Ref<vx::List<int32_t>> odd = vx::New<vx::List<int32_t>>();
    odd->SetStorage(vx::New<vx::Array<int32_t>>(2), 3);
    const int32_t items[] = {1, 2};
    EXPECT_THROW(odd->AddRange(items, 2), vx::IndexOutOfRangeException);
    EXPECT_THROW(odd->Add(1), vx::IndexOutOfRangeException);
    odd->SetStorage(nullptr, 1);
    EXPECT_THROW(odd->AddRange(items, 1), vx::NullReferenceException);
    EXPECT_EQ(odd->Count(), 1);
}

TEST(List, AddRangeWithAFirstCapacityTakesItOnlyWhenTheListHasNoRoomYet)
{
    // The start as above; the capacity expected after the run (0: the
    // capacity Add one by one reaches).
    struct Case
    {
        int capacity;  // -1: a new list with no storage
        int size;
        int count;
        int first;
        int expected;
    };
    const Case cases[] = {
        {-1, 0, 8, 4096, 4096},  // a new list takes the room at once
        {0, 0, 8, 4096, 4096},   // as does storage of no length
        {-1, 0, 40, 16, 40},     // never less than the run itself
        {-1, 0, 0, 4096, 0},     // no items: no storage either
        {-1, 0, 3, 0, 0},        // no first capacity: doubling from four
        {2, 0, 8, 4096, 0},      // storage of some length is written first
        {8, 5, 8, 4096, 0},      // a list with items doubles as ever
        {4, 4, 1, 4096, 0},
    };
    for (const Case& c : cases)
    {
        vx::Ref<vx::List<float>> one = vx::New<vx::List<float>>(), run = vx::New<vx::List<float>>();
        vx::Ref<vx::Array<float>> storage;
        if (c.capacity >= 0)
            for (vx::List<float>* list : {one.Get(), run.Get()})
            {
                vx::Ref<vx::Array<float>> items = vx::New<vx::Array<float>>(c.capacity);
                for (int i = 0; i < c.size; ++i)
                    (*items)[i] = float(100 + i);
                list->SetStorage(items, c.size);
                storage = items;
            }
        std::vector<float> values(size_t(c.count) + 1);
        for (int i = 0; i < c.count; ++i)
            values[size_t(i)] = i % 3 == 0 ? -0.0f : float(i) * 0.5f;
        for (int i = 0; i < c.count; ++i)
            one->Add(values[size_t(i)]);
        run->AddRange(values.data(), c.count, c.first);
        const std::string what = std::to_string(c.capacity) + "/" + std::to_string(c.size) + " + " +
                                 std::to_string(c.count) + " first " + std::to_string(c.first);
        ASSERT_EQ(run->Count(), one->Count()) << what;
        EXPECT_EQ(run->Capacity(), c.expected != 0 ? c.expected : one->Capacity()) << what;
        EXPECT_EQ(run->Version(), one->Version()) << what;
        for (int i = 0; i < one->Count(); ++i)
            EXPECT_EQ(std::memcmp(&(*run)[i], &(*one)[i], sizeof(float)), 0) << what << " at " << i;
        // Storage the list was given holds what Add would have left in it.
        if (storage && c.capacity > 0)
        {
            for (int i = c.size; i < c.capacity && i < c.size + c.count; ++i)
                EXPECT_EQ(std::memcmp(&(*storage)[i], &values[size_t(i - c.size)], sizeof(float)), 0) << what;
        }
    }
}

TEST(Variant, BoxesAndUnboxesScriptValues)
{
    EXPECT_EQ(vx::Variant::kInt32, vx::Variant(vx::Variant(int32_t(5)).ToObject()).GetType());
    EXPECT_EQ(5, vx::Variant(vx::Variant(int32_t(5)).ToObject()).ToInt32());
    EXPECT_TRUE(vx::Variant(vx::Variant(true).ToObject()).GetBoolean());
    EXPECT_EQ("hi", vx::Variant(vx::Variant("hi").ToObject()).GetString().ToUTF8());
    EXPECT_TRUE(vx::Variant(vx::String()).IsNull());
    EXPECT_FALSE(vx::Variant(vx::String("")).IsNull());
    EXPECT_EQ(nullptr, vx::Variant().ToObject().Get());
    vx::Ref<Token> token = vx::New<Token>();
    EXPECT_EQ(token.Get(), vx::Variant(vx::Ref<vx::ScriptObject>(token)).ToObject().Get());
}

TEST(Variant, NumbersConvertTowardZeroAndSaturate)
{
    EXPECT_EQ(-2, vx::Variant(-2.9f).ToInt32());
    EXPECT_EQ(2, vx::Variant(2.9).ToInt32());
    EXPECT_EQ(0, vx::Variant(std::nan("")).ToInt32());
    EXPECT_EQ(INT32_MAX, vx::Variant(1e20).ToInt32());
    EXPECT_EQ(INT64_MIN, vx::Variant(-1e30).ToInt64());
    EXPECT_DOUBLE_EQ(3.0, vx::Variant(int32_t(3)).ToDouble());
    EXPECT_EQ(0, vx::Variant("12").ToInt32());
}

TEST(GCHandles, KeepTheirObjectUntilFreed)
{
    const int before = Token::live;
    const int handles = vx::GCHandleCount();
    uint32_t handle = vx::GCHandleNew(vx::New<Token>());
    EXPECT_NE(0u, handle);
    EXPECT_EQ(before + 1, Token::live);
    EXPECT_TRUE(vx::RefCast<Token>(vx::GCHandleGetTarget(handle)));
    vx::GCHandleFree(handle);
    EXPECT_EQ(before, Token::live);
    EXPECT_EQ(nullptr, vx::GCHandleGetTarget(handle).Get());
    // Freeing twice or freeing nonsense changes nothing.
    vx::GCHandleFree(handle);
    uint32_t other = vx::GCHandleNew(vx::New<Token>());
    vx::GCHandleFree(0);
    vx::GCHandleFree(123456);
    EXPECT_TRUE(vx::GCHandleGetTarget(other));
    EXPECT_EQ(handles + 1, vx::GCHandleCount());
    vx::GCHandleFree(other);
}
