// Calling registered methods through their generated thunks: argument
// reading and conversion, results, references, the shadow stack.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace ThunkTest
{
// Registers a few small script classes and calls their methods by name through MethodInfo::invoke,
// checking what the method receives and what comes back. A test fills a Pack with tagged
// arguments, Call looks the method up on Stable and runs its thunk on a given target, and Unbox
// takes the value out of the boxed result. Args() only points into the Pack, so the Pack must live
// until the call returns; a temporary built inside the call expression does. The last tests read
// the shadow stack, both through a thrown exception and from frames pushed by hand.
struct Point
{
    VX_SCRIPT_STRUCT(Point)
    float x = 0;
    float y = 0;
};

class Rider : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Rider, vx::ScriptObject)
};

class Stable : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Stable, vx::ScriptObject)
    int32_t Add(int32_t a, int32_t b) { return a + b; }
    float Half(float value) { return value / 2; }
    double Twice(double value) { return value * 2; }
    bool Not(bool value) { return !value; }
    vx::String Greet(const vx::String& name) { return vx::String("Hello ") + name; }
    vx::Ref<Rider> Echo(vx::Ref<Rider> rider) { return rider; }
    vx::Ref<vx::ScriptObject> Keep(vx::Ref<vx::ScriptObject> anything) { return anything; }
    Point Swap(Point point) { return Point{point.y, point.x}; }
    static void Split(const vx::String& text, vx::String& first, int32_t& length)
    {
        // For an empty text, substr(0, 1) gives an empty view instead of throwing, because
        // position 0 is valid for every length.
        first = vx::String(std::u16string(text.View().substr(0, 1)));
        length = text.Length();
    }
    void Throw() { throw vx::ArgumentException(vx::String("bad")); }
    int32_t Stalls() { return stalls; }
    int32_t stalls = 0;
};

// A derived class whose script part does not start the object.
struct Paddock
{
    // The virtual destructor and acres give this first base a size of its own, so in the common
    // object layouts the Stable part of a Barn starts at a nonzero offset.
    virtual ~Paddock() = default;
    int64_t acres = 7;
};
class Barn : public Paddock, public Stable
{
    VX_SCRIPT_CLASS(Barn, Stable)
    int32_t Acres() { return int32_t(acres); }
};

VX_REGISTER_CLASS(Point, "Yard", "ThunkTests.dll") {}
VX_REGISTER_CLASS(Barn, "Yard", "ThunkTests.dll")
{
    VX_METHOD(Acres);
}
VX_REGISTER_CLASS(Rider, "Yard", "ThunkTests.dll") {}
// The namespace given here is the prefix the stack trace tests expect, as in
// "Yard.Stable:Throw()".
VX_REGISTER_CLASS(Stable, "Yard", "ThunkTests.dll")
{
    VX_METHOD(Add);
    VX_METHOD(Half);
    VX_METHOD(Twice);
    VX_METHOD(Not);
    VX_METHOD(Greet);
    VX_METHOD(Echo);
    VX_METHOD(Keep);
    VX_METHOD(Swap);
    VX_METHOD(Split);
    VX_METHOD(Throw);
    VX_METHOD(Stalls);
}
}

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Platform_ScriptRuntime_InvokeThunkTests
{
using namespace ThunkTest;

namespace
{
// A hand-made argument pack: cells for numbers, pointers for the rest.
struct Pack
{
    // There is room for ten arguments, and count is the next free index in all three arrays.
    uint32_t cells[10] = {};
    void* pointers[10] = {};
    int32_t tags[10] = {};
    int count = 0;
    // Holds a reference to each object passed, since pointers keeps bare addresses: a
    // vx::New<Stable>() written inside the call would otherwise be gone before the thunk reads it.
    std::vector<vx::Ref<vx::ScriptObject>> held;

    Pack& Int(int32_t value) { return Cell(&value, vx::kArgumentInt); }
    Pack& Float(float value) { return Cell(&value, vx::kArgumentFloat); }
    Pack& Bool(bool value)
    {
        // Widened to four bytes because Cell copies exactly four; a bool is usually only one.
        int32_t word = value ? 1 : 0;
        return Cell(&word, vx::kArgumentBoolean);
    }
    // A null object is allowed and still takes a place, as a null pointer with its tag. Strings
    // come through here too, with kArgumentString as the tag.
    Pack& Object(vx::Ref<vx::ScriptObject> object, vx::ArgumentTag tag = vx::kArgumentObject)
    {
        held.push_back(object);
        pointers[count] = object.Get();
        tags[count++] = tag;
        return *this;
    }
    // Stores the caller's address without copying, so the variable must outlive the call. That
    // serves values too big for a cell, such as a double, and also out parameters, whose writes
    // land in the caller's variable.
    Pack& Struct(void* value)
    {
        pointers[count] = value;
        tags[count++] = vx::kArgumentStruct;
        return *this;
    }
    vx::InvokeArguments Args(bool convert = false) const { return {pointers, tags, count, convert}; }

private:
    Pack& Cell(const void* value, vx::ArgumentTag tag)
    {
        std::memcpy(&cells[count], value, 4);
        // The pointer leads into this very Pack, so a copied Pack would still refer to the cells
        // of the one it came from.
        pointers[count] = &cells[count];
        tags[count++] = tag;
        return *this;
    }
};

// Hands self on unchecked, so a test can pass null or an object of another class and see how the
// thunk itself reacts.
vx::Ref<vx::ScriptObject> Call(vx::ScriptObject* self, const char* name, const vx::InvokeArguments& args)
{
    const vx::MethodInfo* method = Stable::StaticScriptClass().FindMethod(name, -1);
    EXPECT_NE(nullptr, method) << name;
    return method->invoke(*method, self, args);
}

template <class T>
T Unbox(const vx::Ref<vx::ScriptObject>& result)
{
    // The box must hold exactly T: an int result read as float fails here, and so does a null
    // result. The test then goes on with T().
    auto* boxed = dynamic_cast<vx::Boxed<T>*>(result.Get());
    EXPECT_NE(nullptr, boxed);
    return boxed != nullptr ? boxed->value : T();
}
}

class InvokeThunk : public ::testing::Test
{
protected:
    vx::Ref<Stable> stable = vx::New<Stable>();
};

TEST_F(InvokeThunk, ReadsArgumentsOfTheirOwnKind)
{
    EXPECT_EQ(7, Unbox<int32_t>(Call(stable.Get(), "Add", Pack().Int(3).Int(4).Args())));
    EXPECT_FLOAT_EQ(1.25f, Unbox<float>(Call(stable.Get(), "Half", Pack().Float(2.5f).Args())));
    EXPECT_FALSE(Unbox<bool>(Call(stable.Get(), "Not", Pack().Bool(true).Args())));
    // A double takes eight bytes and a cell has four, so it goes by address.
    double value = 1.5;
    EXPECT_DOUBLE_EQ(3.0, Unbox<double>(Call(stable.Get(), "Twice", Pack().Struct(&value).Args())));
    Point point{1, 2};
    Point swapped = Unbox<Point>(Call(stable.Get(), "Swap", Pack().Struct(&point).Args()));
    EXPECT_EQ(2, swapped.x);
    EXPECT_EQ(1, swapped.y);
}

TEST_F(InvokeThunk, ConvertsNumbersOnlyWhenAsked)
{
    EXPECT_FLOAT_EQ(1.5f, Unbox<float>(Call(stable.Get(), "Half", Pack().Int(3).Args(true))));
    EXPECT_DOUBLE_EQ(6.0, Unbox<double>(Call(stable.Get(), "Twice", Pack().Int(3).Args(true))));
    // Float to int truncates toward zero.
    EXPECT_EQ(-1, Unbox<int32_t>(Call(stable.Get(), "Add", Pack().Float(-2.7f).Int(1).Args(true))));
    // The same call as the first one of this test, but without convert, so the int tag is refused
    // for a float parameter.
    EXPECT_THROW(Call(stable.Get(), "Half", Pack().Int(3).Args(false)), vx::ArgumentException);
    // Even with convert set, an int does not become a bool.
    EXPECT_THROW(Call(stable.Get(), "Not", Pack().Int(1).Args(true)), vx::ArgumentException);
}

TEST_F(InvokeThunk, StringsAndObjectsKeepTheirIdentity)
{
    vx::Ref<vx::ScriptObject> greeting =
        Call(stable.Get(), "Greet", Pack().Object(vx::String("Ann").Object(), vx::kArgumentString).Args());
    EXPECT_EQ("Hello Ann", vx::String(vx::RefCast<vx::StringObject>(greeting)).ToUTF8());

    vx::Ref<Rider> rider = vx::New<Rider>();
    EXPECT_EQ(rider.Get(), Call(stable.Get(), "Echo", Pack().Object(rider).Args()).Get());
    EXPECT_EQ(nullptr, Call(stable.Get(), "Echo", Pack().Object(nullptr).Args()).Get());
    // An object of the wrong class is refused, not reinterpreted.
    EXPECT_THROW(Call(stable.Get(), "Echo", Pack().Object(vx::New<Stable>()).Args()), vx::ArgumentException);
}

TEST_F(InvokeThunk, AnObjectParameterTakesConvertedNumbersBoxed)
{
    // The tag decides the type of the box: an int cell arrives as Boxed<int32_t>, a float cell as
    // Boxed<float>.
    vx::Ref<vx::ScriptObject> kept = Call(stable.Get(), "Keep", Pack().Int(3).Args(true));
    EXPECT_EQ(3, Unbox<int32_t>(kept));
    EXPECT_FLOAT_EQ(0.25f, Unbox<float>(Call(stable.Get(), "Keep", Pack().Float(0.25f).Args(true))));
    EXPECT_TRUE(Unbox<bool>(Call(stable.Get(), "Keep", Pack().Bool(true).Args(true))));
    EXPECT_THROW(Call(stable.Get(), "Keep", Pack().Int(3).Args(false)), vx::ArgumentException);
    double value = 2;
    // A struct argument is a bare address and nothing in the pack names its type, so it is refused
    // even with convert set.
    EXPECT_THROW(Call(stable.Get(), "Keep", Pack().Struct(&value).Args(true)), vx::ArgumentException);
}

TEST_F(InvokeThunk, OutParametersWriteTheCallersVariables)
{
    vx::String first;
    int32_t length = 0;
    Pack pack;
    pack.Object(vx::String("Derby").Object(), vx::kArgumentString).Struct(&first).Struct(&length);
    // Split is static, so a null target is fine here, and as it returns void the result is a null
    // reference.
    EXPECT_EQ(nullptr, Call(nullptr, "Split", pack.Args()).Get());
    EXPECT_EQ("D", first.ToUTF8());
    EXPECT_EQ(5, length);
}

TEST_F(InvokeThunk, RefusesMissingArgumentsAndForeignOrNullTargets)
{
    EXPECT_THROW(Call(stable.Get(), "Add", Pack().Int(1).Args()), vx::ArgumentException);
    // A null target and a target of the wrong class fail with different exception types; the Rider
    // below gives an ArgumentException.
    EXPECT_THROW(Call(nullptr, "Add", Pack().Int(1).Int(2).Args()), vx::NullReferenceException);
    vx::Ref<Rider> rider = vx::New<Rider>();
    EXPECT_THROW(Call(rider.Get(), "Add", Pack().Int(1).Int(2).Args()), vx::ArgumentException);
    // Extra arguments are ignored.
    EXPECT_EQ(3, Unbox<int32_t>(Call(stable.Get(), "Add", Pack().Int(1).Int(2).Int(9).Args())));
}

TEST_F(InvokeThunk, RunsAMethodOnObjectsOfDerivedClasses)
{
    // The method runs on the object's own Stable part, wherever it sits.
    vx::Ref<Barn> barn = vx::New<Barn>();
    // 12 differs from both defaults, 0 for stalls and 7 for acres, so reading the wrong part of
    // the object would show.
    barn->stalls = 12;
    EXPECT_EQ(12, Unbox<int32_t>(Call(barn.Get(), "Stalls", Pack().Args())));
    EXPECT_EQ(5, Unbox<int32_t>(Call(barn.Get(), "Add", Pack().Int(2).Int(3).Args())));
    stable->stalls = 3;
    EXPECT_EQ(3, Unbox<int32_t>(Call(stable.Get(), "Stalls", Pack().Args())));
    // And a method of the object's own class finds its whole object.
    const vx::MethodInfo* acres = Barn::StaticScriptClass().FindMethod("Acres", -1);
    ASSERT_NE(nullptr, acres);
    barn->acres = 40;
    EXPECT_EQ(40, Unbox<int32_t>(acres->invoke(*acres, barn.Get(), Pack().Args())));
    // A plain Stable has no Paddock part, so running Acres on it would read outside the object; it
    // has to be refused.
    EXPECT_THROW(acres->invoke(*acres, stable.Get(), Pack().Args()), vx::ArgumentException);
}

TEST_F(InvokeThunk, ExceptionsCarryTheScriptStack)
{
    try
    {
        Call(stable.Get(), "Throw", Pack().Args());
        FAIL() << "no exception";
    }
    catch (const vx::ArgumentException& thrown)
    {
        // The frame of Throw is gone by the time the handler runs, so the trace must have been
        // stored in the exception beforehand.
        EXPECT_EQ("Yard.Stable:Throw()\n", thrown.GetStackTrace());
        EXPECT_STREQ("bad", thrown.what());
    }
    // Unwinding has to pop the thunk's frame as well; one left behind would appear in every later
    // trace on this thread.
    EXPECT_EQ(0, vx::ShadowStackDepth());
}

TEST(ShadowStack, FormatsFramesInnermostFirstWithParameterTypes)
{
    const vx::MethodInfo& greet = *Stable::StaticScriptClass().FindMethod("Greet", 1);
    const vx::MethodInfo& split = *Stable::StaticScriptClass().FindMethod("Split", 3);
    // A frame counts while its variable lives, so the order of these two declarations sets the
    // order of the trace: the later one, Split, is printed first.
    vx::ShadowStackFrame outer(greet);
    vx::ShadowStackFrame inner(split);
    // The & marks parameters taken by non-const reference; the const reference text prints as
    // plain String.
    EXPECT_EQ("Yard.Stable:Split(String, String&, Int32&)\nYard.Stable:Greet(String)\n",
              vx::FormatStackTrace(vx::CaptureShadowStack()));
}
}  // namespace file_Platform_ScriptRuntime_InvokeThunkTests
