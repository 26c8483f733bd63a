// VexelString.Format as scripts call it, and the value types' text forms
// built on it.
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/Delegate.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/Bounds.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Matrix4x4.h"
#include "ScriptAPI/VexelEngine/Quaternion.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/VexelString.h"
#include "Tests/ScriptAPI/VexelEngine/ValueTypeTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_VexelStringTests
{
using namespace VexelEngine;
using namespace valuetypetest;

namespace
{
typedef vx::Array<vx::Ref<vx::ScriptObject>> ObjectArray;

vx::Ref<ObjectArray> Objects(std::initializer_list<vx::Ref<vx::ScriptObject>> items)
{
    vx::Ref<ObjectArray> array = vx::New<ObjectArray>(int(items.size()));
    int i = 0;
    for (const vx::Ref<vx::ScriptObject>& item : items)
        (*array)[i++] = item;
    return array;
}

// Calls VexelEngine.VexelString.Format by name, as script code does.
vx::String CallFormat(const vx::String& fmt, const vx::Ref<ObjectArray>& args)
{
    const vx::ScriptClass* klass = vx::ClassRegistry::FindClassByFullName("VexelEngine", "VexelString");
    if (klass == nullptr)
        throw std::runtime_error("VexelEngine.VexelString is not registered");
    const vx::MethodInfo* method = klass->FindMethod("Format", 2, vx::kMethodStaticOnly);
    if (method == nullptr)
        throw std::runtime_error("VexelString.Format(string, object[]) is not registered");
    void* pointers[] = {fmt.Object().Get(), static_cast<vx::ScriptObject*>(args.Get())};
    const int32_t tags[] = {vx::kArgumentString, vx::kArgumentArray};
    vx::InvokeArguments arguments;
    arguments.pointers = pointers;
    arguments.tags = tags;
    arguments.count = 2;
    return vx::String(vx::RefCast<vx::StringObject>(method->invoke(*method, nullptr, arguments)));
}

std::string ParamNameOfNullArgument(const vx::String& fmt, const vx::Ref<ObjectArray>& args)
{
    try
    {
        CallFormat(fmt, args);
    }
    catch (const vx::ArgumentNullException& thrown)
    {
        return thrown.GetParamName().ToUTF8();
    }
    return "(no exception)";
}
}

TEST(VexelString, FormatsBoxedArgumentsForScripts)
{
    const vx::Ref<ObjectArray> args =
        Objects({vx::ToObject(1.0f), vx::ToObject(int32_t(2)), vx::String("horse").Object(), nullptr, vx::ToObject(true)});
    EXPECT_EQ(CallFormat("({0:F1}, {1}, {2}, [{3}], {4}, {1:D3})", args), "(1.0, 2, horse, [], True, 002)");
    EXPECT_EQ(CallFormat("no items", Objects({})), "no items");
}

TEST(VexelString, RaisesForNullArgumentsAndBadItems)
{
    EXPECT_EQ(ParamNameOfNullArgument(vx::String(), Objects({})), "format");
    EXPECT_EQ(ParamNameOfNullArgument(vx::String("{0}"), nullptr), "args");
    EXPECT_EQ(ParamNameOfNullArgument(vx::String(), nullptr), "format");
    EXPECT_THROW(CallFormat("{1}", Objects({vx::ToObject(1.0f)})), vx::FormatException);
    EXPECT_THROW(CallFormat("{0:Z}", Objects({vx::ToObject(1.0f)})), vx::FormatException);
    EXPECT_THROW(CallFormat("{0", Objects({vx::ToObject(1.0f)})), vx::FormatException);
}

TEST(VexelString, NativeCallersPassValueTypesByTheirText)
{
    // A value type has no number formatting: the item's format string is
    // not applied to it.
    EXPECT_EQ(VexelString::Format("{0} | {0:F3} | {1,12}|", Vector2(1, 2), Color32(1, 2, 3, 4)),
              "(1.0, 2.0) | (1.0, 2.0) | RGBA(1, 2, 3, 4)|");
    EXPECT_EQ(VexelString::Format("{0}{1}", vx::String("a"), 3), "a3");
}

TEST(ValueTypeText, FormatOverloadsApplyTheFloatFormatToEachComponent)
{
    struct Case
    {
        vx::String text;
        const char* expected;
    };
    const Case cases[] = {
        // A null or empty format is the float's default text.
        {Vector3(0.1f, 1, -2.5f).ToString(vx::String()), "(0.1, 1, -2.5)"},
        {Vector3(1.0f / 3.0f, 0, 0).ToString(""), "(0.333333343, 0, 0)"},
        {Vector3(0.5f, 0, 1234.5f).ToString("N1"), "(0.5, 0.0, 1,234.5)"},
        {Vector3(0.5f, -1, 2).ToString("P0"), "(50 %, -100 %, 200 %)"},
        {Bounds(Vector3(0.25f, 0, 0), Vector3(1, 1, 1)).ToString("F1"),
         "Center: (0.3, 0.0, 0.0), Extents: (0.5, 0.5, 0.5)"},
        {Bounds(Vector3(0.25f, 0, 0), Vector3(1, 1, 1)).ToString(vx::String()),
         "Center: (0.25, 0, 0), Extents: (0.5, 0.5, 0.5)"},
        {Matrix4x4::identity().ToString(vx::String()), "1\t0\t0\t0\n0\t1\t0\t0\n0\t0\t1\t0\n0\t0\t0\t1\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.ToUTF8(), c.expected);
}

TEST(ValueTypeText, DefaultFormsRoundHalvesAwayFromZero)
{
    struct Case
    {
        vx::String text;
        const char* expected;
    };
    const Case cases[] = {
        {Vector2(0.25f, -0.25f).ToString(), "(0.3, -0.3)"},
        {Vector4(-0.04f, 0.05f, 1e6f, kNaN).ToString(), "(0.0, 0.1, 1000000.0, NaN)"},
        {Quaternion(0.35f, -kInfinity, 2.5f, 0.0f).ToString(), "(0.4, -Infinity, 2.5, 0.0)"},
        {Color(0.0005f, 0.0015f, -0.0005f, 1).ToString(), "RGBA(0.001, 0.002, -0.001, 1.000)"},
        {Rect(0.005f, -0.005f, 1e9f, 0).ToString(), "(x:0.01, y:-0.01, width:1000000000.00, height:0.00)"},
        {VexelEngine::Ray(Vector3(0.25f, 0, 0), Vector3(0, 3, 4)).ToString(), "Origin: (0.3, 0.0, 0.0), Dir: (0.0, 0.6, 0.8)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.ToUTF8(), c.expected);
}

TEST(ValueTypeText, UnknownFormatsRaiseFormatException)
{
    EXPECT_THROW(Vector3(1, 2, 3).ToString("X"), vx::FormatException);
    EXPECT_THROW(Matrix4x4::identity().ToString("0.00"), vx::FormatException);
    EXPECT_THROW(Bounds().ToString("D2"), vx::FormatException);
}
}  // namespace file_ScriptAPI_VexelEngine_VexelStringTests
