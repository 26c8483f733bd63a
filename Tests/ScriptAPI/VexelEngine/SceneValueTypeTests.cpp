// The scene's small value records as scripts see them: the bone weight's
// hash and its two equalities, and the legacy particle's and gradient
// keys' members reached by name on boxed values.
#include <gtest/gtest.h>

#include <limits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/BoneWeight.h"
#include "ScriptAPI/VexelEngine/GradientKey.h"
#include "ScriptAPI/VexelEngine/Particle.h"
#include "Tests/ScriptAPI/VexelEngine/ValueTypeTestSupport.h"

namespace file_ScriptAPI_VexelEngine_SceneValueTypeTests
{
using namespace VexelEngine;

namespace
{
// Takes the four weights first and then the four bone indices, so a test can set a single field by
// its position and leave the rest zero.
BoneWeight Weight(float w0, float w1, float w2, float w3, int32_t i0, int32_t i1, int32_t i2, int32_t i3)
{
    BoneWeight w;
    w.set_weight0(w0);
    w.set_weight1(w1);
    w.set_weight2(w2);
    w.set_weight3(w3);
    w.set_boneIndex0(i0);
    w.set_boneIndex1(i1);
    w.set_boneIndex2(i2);
    w.set_boneIndex3(i3);
    return w;
}

// Looks the method up by name and argument count, as script code would, and invokes it on the box.
// The argument is the address of the caller's variable and the tag gives its type. A null address
// means "no argument", so a null value cannot be passed this way.
vx::Ref<vx::ScriptObject> CallOn(const vx::Ref<vx::ScriptObject>& boxed, const char* name, void* argument = nullptr,
                                 int32_t tag = 0)
{
    const vx::MethodInfo* method =
        boxed->GetScriptClass().FindMethod(name, argument != nullptr ? 1 : 0, vx::kMethodInstanceOnly);
    // Throwing here makes a misspelt or unregistered name fail the test with that name, where the
    // invoke below would go through a null pointer.
    if (method == nullptr)
        throw std::runtime_error(std::string("no method ") + name);
    void* pointers[] = {argument};
    int32_t tags[] = {tag};
    return method->invoke(*method, boxed.Get(),
                          argument != nullptr ? vx::InvokeArguments{pointers, tags, 1} : vx::InvokeArguments{});
}

// Reads the box's storage as T without checking the type, so T must be exactly what was boxed. The
// reference points into the box: with a temporary from CallOn it holds until the end of the full
// expression, so it must not be kept.
template <class T>
const T& Unboxed(const vx::Ref<vx::ScriptObject>& object)
{
    return *static_cast<const T*>(vx::RefCast<vx::BoxedObject>(object)->Data());
}
}

TEST(BoneWeight, AllZeroHashesToZeroAndTheHashMixesEachFieldByItsShift)
{
    EXPECT_EQ(0, BoneWeight().GetHashCode());
    // One field at a time: its value (a float by its bit pattern) shifted
    // as the record's hash shifts it; right shifts keep the sign.
    EXPECT_EQ(7, Weight(0, 0, 0, 0, 7, 0, 0, 0).GetHashCode());
    EXPECT_EQ(7 << 2, Weight(0, 0, 0, 0, 0, 7, 0, 0).GetHashCode());
    // -8 >> 2 is -2, and -8 >> 1 below is -4. Negative values are used because a shift that filled
    // with zeros would give large positive numbers instead.
    EXPECT_EQ(-8 >> 2, Weight(0, 0, 0, 0, 0, 0, -8, 0).GetHashCode());
    EXPECT_EQ(-8 >> 1, Weight(0, 0, 0, 0, 0, 0, 0, -8).GetHashCode());
    EXPECT_EQ(FloatHash(1.0f) << 5, Weight(1, 0, 0, 0, 0, 0, 0, 0).GetHashCode());
    EXPECT_EQ(FloatHash(1.0f) << 4, Weight(0, 1, 0, 0, 0, 0, 0, 0).GetHashCode());
    // The bit pattern of -1.0f has its top bit set, so it tests the sign-keeping shift for the
    // weights too; 1.0f would not tell the two kinds of shift apart.
    EXPECT_EQ(FloatHash(-1.0f) >> 4, Weight(0, 0, -1, 0, 0, 0, 0, 0).GetHashCode());
    EXPECT_EQ(FloatHash(-1.0f) >> 3, Weight(0, 0, 0, -1, 0, 0, 0, 0).GetHashCode());
    const BoneWeight all = Weight(0.5f, 0.25f, 0.125f, 0.125f, 1, 2, 3, 4);
    // The fields are combined by exclusive or. The index part is 1 ^ 8 ^ 0 ^ 2 = 11; the third
    // index adds nothing, since 3 >> 2 is 0.
    EXPECT_EQ(1 ^ (2 << 2) ^ (3 >> 2) ^ (4 >> 1) ^ (FloatHash(0.5f) << 5) ^ (FloatHash(0.25f) << 4) ^
                  (FloatHash(0.125f) >> 4) ^ (FloatHash(0.125f) >> 3),
              all.GetHashCode());
    // The script side reaches the same hash on a boxed value.
    EXPECT_EQ(all.GetHashCode(), Unboxed<int32_t>(CallOn(vx::ToObject(all), "GetHashCode")));
}

TEST(BoneWeight, TheOperatorIsApproximateAndEqualsExact)
{
    const BoneWeight a = Weight(0.5f, 0.25f, 0.25f, 0.0f, 1, 2, 3, 0);
    BoneWeight near = a;
    // The step of 1e-6 is large enough to change the stored float at 0.25, yet small enough for
    // the operator's tolerance.
    near.set_weight1(0.25f + 1e-6f);
    EXPECT_TRUE(BoneWeight::op_Equality(a, near));
    EXPECT_FALSE(BoneWeight::op_Inequality(a, near));
    EXPECT_FALSE(a.Equals(near));
    EXPECT_TRUE(a.Equals(a));
    // The indices count exactly for both.
    BoneWeight other = a;
    other.set_boneIndex3(9);
    EXPECT_FALSE(BoneWeight::op_Equality(a, other));
    EXPECT_TRUE(BoneWeight::op_Inequality(a, other));
    EXPECT_FALSE(a.Equals(other));
    // Equals of an object: only a boxed bone weight can be equal.
    EXPECT_TRUE(a.Equals(vx::ToObject(a)));
    EXPECT_FALSE(a.Equals(vx::ToObject(near)));
    // The vector holds the same four numbers as the weights, so it is the type that makes the
    // result false.
    EXPECT_FALSE(a.Equals(vx::ToObject(Vector4(0.5f, 0.25f, 0.25f, 0.0f))));
    EXPECT_FALSE(a.Equals(vx::Ref<vx::ScriptObject>()));
    // NaN weights: Equals takes them as equal, the operator does not.
    const BoneWeight nan = Weight(valuetypetest::kNaN, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(nan.Equals(nan));
    // Comparisons with NaN are false, so a check against a tolerance cannot succeed, even for a
    // value compared with itself.
    EXPECT_FALSE(BoneWeight::op_Equality(nan, nan));
}

TEST(BoneWeight, AccessorsReachTheirOwnFieldsByName)
{
    vx::Ref<vx::ScriptObject> boxed = vx::ToObject(BoneWeight());
    float weight = 0.75f;
    CallOn(boxed, "set_weight2", &weight, vx::kArgumentFloat);
    int32_t index = 12;
    CallOn(boxed, "set_boneIndex1", &index, vx::kArgumentInt);
    // The setters write into the box itself, so its data shows the change. The neighbouring weight
    // staying at 0 shows that the write did not land in the wrong field.
    EXPECT_EQ(0.75f, Unboxed<BoneWeight>(boxed).m_Weight2);
    EXPECT_EQ(0.0f, Unboxed<BoneWeight>(boxed).m_Weight1);
    EXPECT_EQ(12, Unboxed<BoneWeight>(boxed).m_BoneIndex1);
    EXPECT_EQ(0.75f, Unboxed<float>(CallOn(boxed, "get_weight2")));
    EXPECT_EQ(12, Unboxed<int32_t>(CallOn(boxed, "get_boneIndex1")));
}

TEST(Particle, AccessorsReadAndWriteTheirOwnFields)
{
    // The float members get different values, so an accessor wired to a neighbour's field would
    // show up in the checks.
    Particle p;
    p.set_position(Vector3(1, 2, 3));
    p.set_velocity(Vector3(-1, 0, 4));
    p.set_size(0.5f);
    p.set_rotation(90.0f);
    p.set_angularVelocity(-3.0f);
    p.set_energy(2.0f);
    p.set_startEnergy(5.0f);
    p.set_color(Color(1, 0.5f, 0, 1));
    valuetypetest::ExpectBits(p.m_Position, 1, 2, 3);
    valuetypetest::ExpectBits(p.m_Velocity, -1, 0, 4);
    EXPECT_EQ(0.5f, p.m_Size);
    EXPECT_EQ(90.0f, p.m_Rotation);
    EXPECT_EQ(-3.0f, p.m_AngularVelocity);
    EXPECT_EQ(2.0f, p.m_Energy);
    EXPECT_EQ(5.0f, p.m_StartEnergy);
    EXPECT_EQ(0.5f, p.m_Color.g);
    // Through the script class, on a boxed value.
    vx::Ref<vx::ScriptObject> boxed = vx::ToObject(p);
    EXPECT_EQ(5.0f, Unboxed<float>(CallOn(boxed, "get_startEnergy")));
    EXPECT_EQ(-3.0f, Unboxed<float>(CallOn(boxed, "get_angularVelocity")));
    float energy = 1.25f;
    CallOn(boxed, "set_energy", &energy, vx::kArgumentFloat);
    EXPECT_EQ(1.25f, Unboxed<Particle>(boxed).m_Energy);
    // The names energy and startEnergy are easily mixed up: setting the first to 1.25 must leave
    // the second at 5.
    EXPECT_EQ(5.0f, Unboxed<Particle>(boxed).m_StartEnergy);
}

TEST(GradientKeys, ConstructorsStoreBothValues)
{
    // The value comes first and the time second. The two differ in both keys, so swapped arguments
    // would be noticed.
    const GradientColorKey color(Color(0, 1, 0, 1), 0.25f);
    EXPECT_EQ(1.0f, color.color.g);
    EXPECT_EQ(0.25f, color.time);
    const GradientAlphaKey alpha(0.5f, 0.75f);
    EXPECT_EQ(0.5f, alpha.alpha);
    EXPECT_EQ(0.75f, alpha.time);
}
}
