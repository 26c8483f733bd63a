// The value types as script classes: found by name, laid out as their
// fields say, and callable on a boxed value the way reflection calls them.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/StringFormat.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/BoneWeight.h"
#include "ScriptAPI/VexelEngine/Bounds.h"
#include "ScriptAPI/VexelEngine/CacheIndex.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Display.h"
#include "ScriptAPI/VexelEngine/GradientKey.h"
#include "ScriptAPI/VexelEngine/LayerMask.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/Matrix4x4.h"
#include "ScriptAPI/VexelEngine/Particle.h"
#include "ScriptAPI/VexelEngine/Plane.h"
#include "ScriptAPI/VexelEngine/Quaternion.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/WebCamDevice.h"
#include "Tests/ScriptAPI/VexelEngine/ValueTypeTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_ValueTypeClassesTests
{
using namespace VexelEngine;

namespace
{
// One row of the layout table. The class is held as a function to call, so it is fetched only when
// its row is checked. The field list may leave fields out, as the Matrix4x4 row does with four of
// its elements, but those it names must keep their declared order.
struct LayoutCase
{
    const char* name;
    const vx::ScriptClass& (*klass)();
    size_t size;
    // Field names in declaration order, with their byte offsets.
    std::vector<std::pair<const char*, size_t>> fields;
};

// Invokes an instance method on a boxed value by name, as reflection would. The count only takes
// part in the lookup: the argument list handed over is empty, so this suits getters and a plain
// ToString. A missing method throws, which makes the test fail with the method's name instead of
// going through a null pointer.
vx::Ref<vx::ScriptObject> Call(const vx::Ref<vx::ScriptObject>& boxed, const char* name, int arguments = 0)
{
    const vx::MethodInfo* method = boxed->GetScriptClass().FindMethod(name, arguments, vx::kMethodInstanceOnly);
    if (method == nullptr)
        throw std::runtime_error(std::string("no method ") + name);
    return method->invoke(*method, boxed.Get(), vx::InvokeArguments{});
}

// Reads the value inside a box in place. The cast to T is not checked, so the caller must name the
// type that was really boxed. The reference points into the box and is good only while something
// holds it; in Unboxed<bool>(Call(...)) the temporary lasts to the end of the full expression,
// which is long enough for a comparison.
template <class T>
const T& Unboxed(const vx::Ref<vx::ScriptObject>& object)
{
    return *static_cast<const T*>(vx::RefCast<vx::BoxedObject>(object)->Data());
}
}

TEST(ValueTypeClasses, AreFoundByNameWithTheirNativeLayout)
{
    // Most rows state sizes and offsets as plain numbers, so a change of layout shows up even if
    // the struct and its script class change together. In Particle, for instance, the colour
    // starts at 44 and its 16 bytes end at the size of 60. RenderBuffer has its second field at 8,
    // after four bytes of padding. CacheIndex and WebCamDevice take sizeof and offsetof instead,
    // so their rows only check that the script class agrees with the C++ struct.
    const LayoutCase cases[] = {
        {"Vector2", &Vector2::StaticScriptClass, 8, {{"x", 0}, {"y", 4}}},
        {"Vector3", &Vector3::StaticScriptClass, 12, {{"x", 0}, {"y", 4}, {"z", 8}}},
        {"Vector4", &Vector4::StaticScriptClass, 16, {{"x", 0}, {"y", 4}, {"z", 8}, {"w", 12}}},
        {"Quaternion", &Quaternion::StaticScriptClass, 16, {{"x", 0}, {"y", 4}, {"z", 8}, {"w", 12}}},
        {"Color", &Color::StaticScriptClass, 16, {{"r", 0}, {"g", 4}, {"b", 8}, {"a", 12}}},
        {"Color32", &Color32::StaticScriptClass, 4, {{"r", 0}, {"g", 1}, {"b", 2}, {"a", 3}}},
        {"Rect", &Rect::StaticScriptClass, 16, {{"m_XMin", 0}, {"m_YMin", 4}, {"m_Width", 8}, {"m_Height", 12}}},
        {"Matrix4x4", &Matrix4x4::StaticScriptClass, 64, {{"m00", 0}, {"m10", 4}, {"m01", 16}, {"m33", 60}}},
        {"Bounds", &Bounds::StaticScriptClass, 24, {{"m_Center", 0}, {"m_Extents", 12}}},
        {"Ray", &VexelEngine::Ray::StaticScriptClass, 24, {{"m_Origin", 0}, {"m_Direction", 12}}},
        {"Plane", &VexelEngine::Plane::StaticScriptClass, 16, {{"m_Normal", 0}, {"m_Distance", 12}}},
        {"LayerMask", &LayerMask::StaticScriptClass, 4, {{"m_Mask", 0}}},
        {"Resolution", &Resolution::StaticScriptClass, 12, {{"m_Width", 0}, {"m_Height", 4}, {"m_RefreshRate", 8}}},
        {"RenderBuffer", &RenderBuffer::StaticScriptClass, 16, {{"m_RenderTextureInstanceID", 0}, {"m_BufferPtr", 8}}},
        {"BoneWeight", &BoneWeight::StaticScriptClass, 32,
         {{"m_Weight0", 0}, {"m_Weight1", 4}, {"m_Weight2", 8}, {"m_Weight3", 12},
          {"m_BoneIndex0", 16}, {"m_BoneIndex1", 20}, {"m_BoneIndex2", 24}, {"m_BoneIndex3", 28}}},
        {"Particle", &Particle::StaticScriptClass, 60,
         {{"m_Position", 0}, {"m_Velocity", 12}, {"m_Size", 24}, {"m_Rotation", 28}, {"m_AngularVelocity", 32},
          {"m_Energy", 36}, {"m_StartEnergy", 40}, {"m_Color", 44}}},
        {"GradientColorKey", &GradientColorKey::StaticScriptClass, 20, {{"color", 0}, {"time", 16}}},
        {"GradientAlphaKey", &GradientAlphaKey::StaticScriptClass, 8, {{"alpha", 0}, {"time", 4}}},
        {"CacheIndex", &CacheIndex::StaticScriptClass, sizeof(CacheIndex),
         {{"name", offsetof(CacheIndex, name)}, {"bytesUsed", offsetof(CacheIndex, bytesUsed)},
          {"expires", offsetof(CacheIndex, expires)}}},
        {"WebCamDevice", &WebCamDevice::StaticScriptClass, sizeof(WebCamDevice),
         {{"m_Name", offsetof(WebCamDevice, m_Name)}, {"m_Flags", offsetof(WebCamDevice, m_Flags)}}},
    };
    // No value is ever built here: the bytes only give the fields a base address to be measured
    // from.
    alignas(16) unsigned char storage[64] = {};
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const vx::ScriptClass& klass = c.klass();
        // The addresses are compared, so the registry must hand out the very same class object and
        // not an equal copy.
        EXPECT_EQ(&klass, vx::ClassRegistry::FindClassByFullName("VexelEngine", c.name));
        EXPECT_EQ(vx::kEngineAssemblyName, klass.image->name);
        EXPECT_TRUE(klass.IsValueType());
        EXPECT_EQ(c.size, klass.instanceSize);
        size_t index = 0;
        for (const auto& [fieldName, offset] : c.fields)
        {
            const vx::FieldInfo* field = klass.FindField(fieldName);
            // The field is dereferenced on the next line, so a missing one ends the test here.
            ASSERT_NE(nullptr, field) << fieldName;
            EXPECT_EQ(static_cast<void*>(storage + offset), field->address(storage)) << fieldName;
            // Listed fields come in declaration order.
            size_t position = 0;
            // FindField gives a pointer, so the field's position is found by comparing addresses
            // within the class's own list.
            while (position < klass.fields.size() && &klass.fields[position] != field)
                ++position;
            // Positions may skip ahead but not go back. For Matrix4x4 this lets m01 follow m10
            // with other elements between them, and fails if m01 were declared before m10.
            EXPECT_GE(position, index) << fieldName;
            index = position;
        }
    }
}

// A camera's record: its name, and bit 0 of its flags for facing the
// user; across the native boundary a C string of the name (UTF-8, null for
// a null name) and the flags, and back to the same record.
TEST(ValueTypeClasses, WebCamDeviceTellsItsNameAndFacingAndCrossesTheNativeBoundary)
{
    struct Case
    {
        vx::String name;
        int32_t flags;
        bool frontFacing;
        const char* native;
    };
    // Flags 3 and 2 differ only in bit 0, and only 3 faces the user; -1 has every bit set, so it
    // does too. The accented name checks real UTF-8: U+00E9 becomes the two bytes C3 A9, and each
    // of the two Chinese characters becomes three. The last two rows keep an empty name apart from
    // a null one.
    const Case cases[] = {
        {vx::String("FaceTime HD"), 3, true, "FaceTime HD"},
        {vx::String("Back"), 2, false, "Back"},
        {vx::String(u"Cam\u00e9ra \u6444\u50cf 1"), 1, true, "Cam\xc3\xa9ra \xe6\x91\x84\xe5\x83\x8f 1"},
        {vx::String(""), 0, false, ""},
        {vx::String(), -1, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        WebCamDevice device;
        device.m_Name = c.name;
        device.m_Flags = c.flags;
        const vx::Ref<vx::ScriptObject> boxed = vx::ToObject(device);
        const vx::String name(vx::RefCast<vx::StringObject>(Call(boxed, "get_name")));
        EXPECT_EQ(c.name, name);
        // Checked apart from the text, so that a null name turned into an empty one is noticed
        // whatever the string comparison makes of the two.
        EXPECT_EQ(c.name.IsNull(), name.IsNull());
        EXPECT_EQ(c.frontFacing, Unboxed<bool>(Call(boxed, "get_isFrontFacing")));

        // From here the native record has to be given to FreeNative, which comes last because the
        // checks and FromNative still read its string. Freeing also sets the name to null, and it
        // must cope with a record whose name was null from the start.
        WebCamDeviceNative native = ToNative(device);
        if (c.native == nullptr)
            EXPECT_EQ(nullptr, native.m_Name);
        else
        {
            ASSERT_NE(nullptr, native.m_Name);
            EXPECT_STREQ(c.native, native.m_Name);
        }
        EXPECT_EQ(c.flags, native.m_Flags);
        const WebCamDevice back = FromNative(native);
        EXPECT_EQ(c.name, back.m_Name);
        EXPECT_EQ(c.name.IsNull(), back.m_Name.IsNull());
        EXPECT_EQ(c.flags, back.m_Flags);
        FreeNative(native);
        EXPECT_EQ(nullptr, native.m_Name);
    }
}

TEST(ValueTypeClasses, BoxedValuesShowTheirOwnTextWhenFormatted)
{
    struct Case
    {
        vx::Ref<vx::ScriptObject> boxed;
        const char* text;
    };
    // The number of decimals belongs to the type: one for vectors and rays, two for Rect, three
    // for Color. The ray is given the direction (0, 0, 5) and shows (0, 0, 1), since it stores its
    // direction normalised.
    const Case cases[] = {
        {vx::ToObject(Vector2(1, 2)), "(1.0, 2.0)"},
        {vx::ToObject(Vector3(1, 2, 3)), "(1.0, 2.0, 3.0)"},
        {vx::ToObject(Color(1, 0, 0, 1)), "RGBA(1.000, 0.000, 0.000, 1.000)"},
        {vx::ToObject(Rect(1, 2, 3, 4)), "(x:1.00, y:2.00, width:3.00, height:4.00)"},
        {vx::ToObject(VexelEngine::Ray(Vector3(1, 2, 3), Vector3(0, 0, 5))), "Origin: (1.0, 2.0, 3.0), Dir: (0.0, 0.0, 1.0)"},
    };
    for (const Case& c : cases)
    {
        // The text is asked for in two ways, through the formatter's handling of a boxed argument
        // and through ToString looked up by name; both must reach the type's own version.
        EXPECT_EQ(vx::FormatComposite(vx::String("{0}"), {vx::Variant(c.boxed)}), vx::String(c.text));
        EXPECT_EQ(vx::String(vx::RefCast<vx::StringObject>(Call(c.boxed, "ToString"))), vx::String(c.text));
    }
}

// The receiver handed to invoke is the box itself, so a getter reads the stored value and a setter
// writes to it. The first check is the 3-4-5 triangle.
TEST(ValueTypeClasses, ReflectionCallsReadAndChangeTheBoxedValue)
{
    vx::Ref<vx::ScriptObject> vector = vx::ToObject(Vector2(3, 4));
    EXPECT_EQ(5.0f, Unboxed<float>(Call(vector, "get_magnitude")));

    // A setter changes the value inside the box, as a call on a boxed
    // struct does.
    vx::Ref<vx::ScriptObject> rect = vx::ToObject(Rect(1, 2, 3, 4));
    const vx::MethodInfo* setX = rect->GetScriptClass().FindMethod("set_x", 1, vx::kMethodInstanceOnly);
    ASSERT_NE(nullptr, setX);
    // An argument travels as the address of a variable, with a tag in a parallel array that tells
    // its type, and then the count. The variable must stay alive until invoke returns.
    float value = 7.5f;
    void* pointers[] = {&value};
    int32_t tags[] = {vx::kArgumentFloat};
    setX->invoke(*setX, rect.Get(), vx::InvokeArguments{pointers, tags, 1});
    EXPECT_EQ(7.5f, Unboxed<Rect>(rect).x());
    // The width of 3 is untouched by the setter, so the right edge moves along to 7.5 + 3 = 10.5.
    EXPECT_EQ(10.5f, Unboxed<float>(Call(rect, "get_xMax")));

    // The same method on a box of another type, or on nothing, is refused.
    const vx::MethodInfo* magnitude = Vector2::StaticScriptClass().FindMethod("get_magnitude", 0);
    ASSERT_NE(nullptr, magnitude);
    // A Vector3 of (3, 4, 0) begins with the same two floats as the Vector2 above, so without a
    // check of the type the call would quietly return 5.
    EXPECT_THROW(magnitude->invoke(*magnitude, vx::ToObject(Vector3(3, 4, 0)).Get(), vx::InvokeArguments{}),
                 vx::ArgumentException);
    EXPECT_THROW(magnitude->invoke(*magnitude, nullptr, vx::InvokeArguments{}), vx::NullReferenceException);
}

// A static method takes a null receiver, and what it returns by value comes back in a new box
// whose class is that of the returned type.
TEST(ValueTypeClasses, StaticMembersReturnBoxedValues)
{
    const vx::MethodInfo* identity = Quaternion::StaticScriptClass().FindMethod("get_identity", 0, vx::kMethodStaticOnly);
    ASSERT_NE(nullptr, identity);
    vx::Ref<vx::ScriptObject> result = identity->invoke(*identity, nullptr, vx::InvokeArguments{});
    EXPECT_EQ(&Quaternion::StaticScriptClass(), &result->GetScriptClass());
    EXPECT_EQ(1.0f, Unboxed<Quaternion>(result).w);

    const vx::MethodInfo* fromInt = LayerMask::StaticScriptClass().FindMethod("FromInt", 1, vx::kMethodStaticOnly);
    ASSERT_NE(nullptr, fromInt);
    // 0x28 has bits 3 and 5 set; it must come back as the same mask, not be read as a layer
    // number.
    int32_t mask = 0x28;
    void* pointers[] = {&mask};
    int32_t tags[] = {vx::kArgumentInt};
    EXPECT_EQ(0x28, Unboxed<LayerMask>(fromInt->invoke(*fromInt, nullptr, vx::InvokeArguments{pointers, tags, 1})).value());
}

// Equals is called through the script class with an object argument, so it has to check for null
// and for the type before it compares components. The comparison is that of the typed Equals: a
// NaN equals a NaN and 0 equals -0, but there is no tolerance.
TEST(ValueTypeClasses, EqualsOfObjectTakesOnlyABoxOfTheSameTypeAndComparesExactly)
{
    struct Case
    {
        const char* what;
        vx::Ref<vx::ScriptObject> receiver;
        vx::Ref<vx::ScriptObject> other;
        bool expected;
    };
    const float nan = valuetypetest::kNaN;
    // One element is off by 1e-6, which == on matrices forgives and Equals does not.
    Matrix4x4 nearlyIdentity = Matrix4x4::identity();
    nearlyIdentity.m01 = 1e-6f;
    // Rows marked "within ==" hold pairs that the approximate operator accepts. For the Vector3
    // pair, the difference of about 1e-6 squares to 1e-12, well under the threshold near 1e-10.
    // The rows that set one type against another use equal leading floats, as with Quaternion and
    // Vector4 of (1, 2, 3, 4), so only the type can make them differ.
    const Case cases[] = {
        {"Vector2 same", vx::ToObject(Vector2(1, 2)), vx::ToObject(Vector2(1, 2)), true},
        {"Vector2 signed zeros", vx::ToObject(Vector2(0, 0)), vx::ToObject(Vector2(-0.0f, 0)), true},
        {"Vector2 NaN", vx::ToObject(Vector2(nan, 0)), vx::ToObject(Vector2(nan, 0)), true},
        {"Vector2 null", vx::ToObject(Vector2(0, 0)), nullptr, false},
        {"Vector3 against Vector2", vx::ToObject(Vector3(1, 2, 0)), vx::ToObject(Vector2(1, 2)), false},
        {"Vector3 within ==", vx::ToObject(Vector3(1, 2, 3)), vx::ToObject(Vector3(1, 2, 3.000001f)), false},
        {"Vector4 same", vx::ToObject(Vector4(1, 2, 3, 4)), vx::ToObject(Vector4(1, 2, 3, 4)), true},
        {"Quaternion against Vector4", vx::ToObject(Quaternion(1, 2, 3, 4)), vx::ToObject(Vector4(1, 2, 3, 4)), false},
        {"Quaternion NaN", vx::ToObject(Quaternion(nan, nan, nan, nan)), vx::ToObject(Quaternion(nan, nan, nan, nan)), true},
        {"Quaternion null", vx::ToObject(Quaternion::identity()), nullptr, false},
        {"Color within ==", vx::ToObject(Color(1, 1, 1, 1)), vx::ToObject(Color(1, 1, 1, 0.999999f)), false},
        {"Color same", vx::ToObject(Color::gray()), vx::ToObject(Color::grey()), true},
        {"Rect NaN width", vx::ToObject(Rect(0, 0, nan, 1)), vx::ToObject(Rect(0, 0, nan, 1)), true},
        {"Rect against Vector4", vx::ToObject(Rect(1, 2, 3, 4)), vx::ToObject(Vector4(1, 2, 3, 4)), false},
        {"Matrix4x4 same", vx::ToObject(Matrix4x4::identity()), vx::ToObject(Matrix4x4::identity()), true},
        {"Matrix4x4 within ==", vx::ToObject(Matrix4x4::identity()), vx::ToObject(nearlyIdentity), false},
        {"Bounds same", vx::ToObject(Bounds(Vector3(1, 2, 3), Vector3(2, 4, 6))),
         vx::ToObject(Bounds(Vector3(1, 2, 3), Vector3(2, 4, 6))), true},
        {"Bounds against Ray", vx::ToObject(Bounds()), vx::ToObject(VexelEngine::Ray()), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const vx::MethodInfo* equals = c.receiver->GetScriptClass().FindMethod("Equals", 1, vx::kMethodInstanceOnly);
        ASSERT_NE(nullptr, equals);
        // An object argument is passed as the object pointer itself, unlike a float or a struct,
        // for which the array holds the address of the value. A null object is therefore a null
        // entry.
        void* pointers[] = {c.other.Get()};
        int32_t tags[] = {vx::kArgumentObject};
        EXPECT_EQ(c.expected,
                  Unboxed<bool>(equals->invoke(*equals, c.receiver.Get(), vx::InvokeArguments{pointers, tags, 1})));
    }
}

TEST(ValueTypeClasses, MathfIsAStaticScriptClassWithEveryFunction)
{
    const vx::ScriptClass& mathf = Mathf::StaticScriptClass();
    EXPECT_EQ(&mathf, vx::ClassRegistry::FindClassByFullName("VexelEngine", "Mathf"));
    // With neither a value type's layout nor a factory, the class has no way to be instantiated
    // from a script.
    EXPECT_FALSE(mathf.IsValueType());
    EXPECT_EQ(nullptr, mathf.factory);

    struct Member
    {
        const char* name;
        int parameters;
        int overloads;
    };
    // Each row gives a name, its number of parameters and how many overloads have that number. Of
    // the 21 names, Min, Max and Clamp have two overloads, which makes 24 methods.
    const Member members[] = {
        {"Sin", 1, 1},        {"Cos", 1, 1},        {"Sqrt", 1, 1},         {"Abs", 1, 1},
        {"Min", 2, 2},        {"Max", 2, 2},        {"Pow", 2, 1},          {"Log", 2, 1},
        {"Floor", 1, 1},      {"Round", 1, 1},      {"CeilToInt", 1, 1},    {"FloorToInt", 1, 1},
        {"RoundToInt", 1, 1}, {"Sign", 1, 1},       {"Clamp", 3, 2},        {"Clamp01", 1, 1},
        {"Lerp", 3, 1},       {"Approximately", 2, 1}, {"SmoothDamp", 6, 1}, {"Repeat", 2, 1},
        {"InverseLerp", 3, 1},
    };
    std::vector<const vx::MethodInfo*> methods;
    // Methods inherited from a base class are left out, as they would spoil the exact total
    // checked below.
    mathf.AllMethods(methods, vx::kMethodStaticOnly | vx::kMethodDontSearchBase);
    size_t total = 0;
    for (const Member& member : members)
    {
        int found = 0;
        // The parameter count is part of the match, so an overload with another number of
        // parameters is not found by any row and shows only as a wrong total. A new Mathf function
        // needs a row here for the same reason.
        for (const vx::MethodInfo* method : methods)
            if (method->name == member.name && method->ParameterCount() == member.parameters && method->isStatic)
                ++found;
        EXPECT_EQ(member.overloads, found) << member.name;
        total += size_t(member.overloads);
    }
    // Nothing beyond the listed functions: no constants, angles or extra
    // trigonometry.
    EXPECT_EQ(total, methods.size());

    // Called as a script would: the NaN rule of Clamp01 holds on this path.
    const vx::MethodInfo* clamp01 = mathf.FindMethod("Clamp01", 1, vx::kMethodStaticOnly);
    ASSERT_NE(nullptr, clamp01);
    float value = valuetypetest::kNaN;
    void* pointers[] = {&value};
    int32_t tags[] = {vx::kArgumentFloat};
    EXPECT_EQ(0.0f, Unboxed<float>(clamp01->invoke(*clamp01, nullptr, vx::InvokeArguments{pointers, tags, 1})));
}

// The three natives are looked up by name and parameter count, so renaming one or changing its
// signature fails here. Only the distance is also called; the other two are just shown to exist.
TEST(ValueTypeClasses, BoundsReachesItsBoxNativesThroughPrivateStatics)
{
    const vx::ScriptClass& bounds = Bounds::StaticScriptClass();
    struct Member
    {
        const char* name;
        int parameters;
    };
    for (const Member& member : {Member{"Internal_Contains", 2}, Member{"Internal_SqrDistance", 2},
                                 Member{"Internal_IntersectRay", 3}})
    {
        const vx::MethodInfo* method = bounds.FindMethod(member.name, member.parameters, vx::kMethodStaticOnly);
        EXPECT_NE(nullptr, method) << member.name;
    }
    // The box (0, 1, 0)-(2, 2, 2) and a point 3 beyond its +x face.
    Bounds box(Vector3(1, 1.5f, 1), Vector3(2, 1, 2));
    Vector3 point(5, 1.5f, 1);
    const vx::MethodInfo* sqrDistance = bounds.FindMethod("Internal_SqrDistance", 2, vx::kMethodStaticOnly);
    ASSERT_NE(nullptr, sqrDistance);
    // Structs are passed by address, each with its own tag. Here the box takes the place of the
    // receiver as the first argument, since the method is static.
    void* pointers[] = {&box, &point};
    int32_t tags[] = {vx::kArgumentStruct, vx::kArgumentStruct};
    // Only x lies outside, by 5 - 2 = 3; y and z are within the box and add nothing, which leaves
    // 3 squared.
    EXPECT_EQ(9.0f, Unboxed<float>(sqrDistance->invoke(*sqrDistance, nullptr, vx::InvokeArguments{pointers, tags, 2})));
}
}  // namespace file_ScriptAPI_VexelEngine_ValueTypeClassesTests
