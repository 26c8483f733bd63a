// The library's vector, quaternion and transform operations, linear-scale
// blending, and copying values between two value arrays through an index
// map.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Kinetra/generic/LinearScaleBlending.h"
#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Kinetra/generic/valuearray.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Kinetra_KinetraMathTests
{
using namespace Kinetra;
using math::float4;
using math::xform;

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

void ExpectNear4(const float4& expected, const float4& actual, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// A rotation of degrees about a unit axis.
float4 AxisAngle(float x, float y, float z, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    const float s = std::sin(half);
    return float4(x * s, y * s, z * s, std::cos(half));
}
}

TEST(KinetraMath, QuaternionsRotateVectorsAndCompose)
{
    const float4 z90 = AxisAngle(0, 0, 1, 90);
    const float4 x90 = AxisAngle(1, 0, 0, 90);
    ExpectNear4(float4(0, 1, 0, 0), math::quatMulVec(z90, float4(1, 0, 0, 0)));
    ExpectNear4(float4(-2, 0, 3, 0), math::quatMulVec(z90, float4(0, 2, 3, 0)));
    // x90·z90 applies z90 first: x goes to y, then y goes to z.
    ExpectNear4(float4(0, 0, 1, 0), math::quatMulVec(math::quatMul(x90, z90), float4(1, 0, 0, 0)));
    ExpectNear4(float4(1, 0, 0, 0), math::quatMulVec(math::quatConj(z90), float4(0, 1, 0, 0)));
    ExpectNear4(float4(0.5f, 0.25f, 2.0f, -1.0f), math::rcp(float4(2, 4, 0.5f, -1)));
    EXPECT_EQ(kInf, math::rcp(float4(0, 1, 1, 1)).x);
    ExpectNear4(float4(0.6f, 0, 0, 0.8f), math::normalize(float4(3, 0, 0, 4)));
    EXPECT_TRUE(std::isnan(math::normalize(float4(0, 0, 0, 0)).x));
}

TEST(KinetraMath, LerpWeightAndArcRotate)
{
    const float4 q = AxisAngle(0, 1, 0, 70);
    const float4 minus = -q;
    for (float w : {0.0f, 0.3f, 1.0f})
        ExpectNear4(q, math::quatLerp(q, minus, w));
    const float4 a = AxisAngle(1, 0, 0, 0);
    const float4 b = AxisAngle(1, 0, 0, 90);
    // Halfway by normalised lerp is halfway by angle for equal weights.
    ExpectNear4(AxisAngle(1, 0, 0, 45), math::quatLerp(a, b, 0.5f));
    ExpectNear4(AxisAngle(1, 0, 0, 45), math::quatLerp(a, -b, 0.5f));

    ExpectNear4(float4(0, 0, 0, 1), math::quatWeight(q, 0.0f));
    ExpectNear4(q, math::quatWeight(q, 1.0f));
    ExpectNear4(float4(0, 0, 0, -1), math::quatWeight(minus, 0.0f));
    // Weighting scales the tangent of the half angle: half of 90° turns
    // 2·atan(tan(45°) / 2), about 53.13°, not 45°.
    const float4 half = math::quatWeight(b, 0.5f);
    EXPECT_NEAR(2.0f * std::atan2(half.x, half.w), 53.13f * 3.14159265f / 180.0f, 1e-3f);

    ExpectNear4(float4(0, 0, 0, 1), math::quatArcRotate(float4(0, 2, 0, 0), float4(0, 5, 0, 0)));
    ExpectNear4(AxisAngle(0, 0, 1, 90), math::quatArcRotate(float4(1, 0, 0, 0), float4(0, 3, 0, 0)), 1e-6f);
    // Not normalised inputs point the same way.
    const float4 u(1, 1, 0, 0), v(0, 0, -4, 0);
    ExpectNear4(math::normalize(math::quatArcRotate(u, v)), math::quatArcRotate(u, v));
    const float4 turned = math::quatMulVec(math::quatArcRotate(u, v), float4(1, 1, 0, 0));
    ExpectNear4(float4(0, 0, -std::sqrt(2.0f), 0), turned, 1e-5f);
}

TEST(KinetraMath, TransformsComposeAndInvert)
{
    xform parent;
    parent.t = float4(1, 2, 3, 0);
    parent.q = AxisAngle(0, 0, 1, 90);
    parent.s = float4(2, 2, 0.5f, 1);
    xform child;
    child.t = float4(1, 0, 4, 0);
    child.q = AxisAngle(1, 0, 0, 30);
    child.s = float4(1, 3, 1, 1);
    const xform global = math::xformMul(parent, child);
    // The child's offset is scaled by the parent, then turned 90° about z.
    ExpectNear4(float4(1, 4, 5, 0), global.t, 1e-5f);
    ExpectNear4(math::normalize(math::quatMul(parent.q, child.q)), global.q);
    ExpectNear4(float4(2, 6, 0.5f, 1), global.s);
    const xform back = math::xformInvMul(parent, global);
    ExpectNear4(child.t, back.t, 1e-5f);
    ExpectNear4(child.q, back.q, 1e-6f);
    ExpectNear4(child.s, back.s, 1e-6f);
    // A parent with a zero scale lane has no inverse there.
    parent.s.y = 0.0f;
    const xform flat = math::xformInvMul(parent, global);
    EXPECT_TRUE(std::isinf(flat.s.y));
    const xform identity;
    EXPECT_TRUE(math::xformMul(identity, child) == child);
}

TEST(KinetraLinearScaleBlending, ScalesMixLinearlyFromAZeroAccumulator)
{
    EXPECT_TRUE(lsb::scaleInit() == float4(0, 0, 0, 0));
    // No weight and no default leaves a zero scale.
    EXPECT_TRUE(lsb::scaleAdd(lsb::scaleInit(), float4(2, 2, 2, 1), 0.0f) == float4(0, 0, 0, 0));
    float4 acc = lsb::scaleInit();
    acc = lsb::scaleAdd(acc, float4(2, 1, 1, 1), 0.25f);
    acc = lsb::scaleAdd(acc, float4(4, 1, 3, 1), 0.75f);
    ExpectNear4(float4(3.5f, 1, 2.5f, 1), acc);
    ExpectNear4(float4(1, -1, 0.5f, 0), lsb::scaleSub(float4(2, 1, 1, 1), float4(1, 2, 0.5f, 1)));
    float4 stop(1, 1, 2, 1);
    math::float1 half(0.5f);
    ExpectNear4(float4(1.5f, 1, 0, 1), lsb::scaleLoop(float4(1, 1, 1, 1), float4(2, 1, 0, 1), stop, half));
    ExpectNear4(float4(1.25f, 1, 1.5f, 1), lsb::scaleLerp(float4(1, 1, 1, 1), float4(2, 1, 3, 1), 0.25f));
}

TEST(KinetraLinearScaleBlending, TransformWeightAndBlend)
{
    xform x;
    x.t = float4(2, 4, 6, 0);
    x.q = AxisAngle(0, 1, 0, 40);
    x.s = float4(3, 3, 3, 1);
    const xform none = lsb::xformWeight(x, 0.0f);
    EXPECT_TRUE(none.t == float4(0, 0, 0, 0));
    ExpectNear4(float4(0, 0, 0, 1), none.q);
    EXPECT_TRUE(none.s == float4(1, 1, 1, 1));
    const xform half = lsb::xformWeight(x, 0.5f);
    ExpectNear4(float4(1, 2, 3, 0), half.t);
    EXPECT_TRUE(half.s == float4(1, 1, 1, 1));
    x.q = -x.q;
    ExpectNear4(float4(0, 0, 0, -1), lsb::xformWeight(x, 0.0f).q);

    xform a;
    a.t = float4(0, 0, 0, 0);
    a.q = float4(0, 0, 0, 2);
    a.s = float4(1, 1, 1, 1);
    xform b;
    b.t = float4(4, 0, -2, 0);
    b.q = -AxisAngle(0, 0, 1, 60);
    b.s = float4(3, 1, 1, 1);
    const xform start = lsb::xformBlend(a, b, 0.0f);
    ExpectNear4(float4(0, 0, 0, 1), start.q);
    EXPECT_TRUE(start.t == a.t && start.s == a.s);
    // b's rotation is on the far side of a's: the blend ends at −b.q.
    const xform end = lsb::xformBlend(a, b, 1.0f);
    ExpectNear4(-b.q, end.q);
    EXPECT_TRUE(end.t == b.t && end.s == b.s);
    const xform mid = lsb::xformBlend(a, b, 0.25f);
    ExpectNear4(float4(1, 0, -0.5f, 0), mid.t);
    ExpectNear4(float4(1.5f, 1, 1, 1), mid.s);
}

TEST(KinetraValues, ReverseCopyFollowsTheMapBySourceValue)
{
    memory::ChainedAllocator alloc;
    // Source: float, quaternion, float, integer, boolean.
    ValueArrayConstant* source = CreateValueArrayConstant(kFloatType, 5, alloc);
    ValueConstant* s = source->m_ValueArray.Get();
    s[1] = {0, 0, kQuaternionType, 0};
    s[2] = {0, 0, kFloatType, 1};
    s[3] = {0, 0, kInt32Type, 0};
    s[4] = {0, 0, kBoolType, 0};
    // Target: quaternion, float, float, integer, trigger.
    ValueArrayConstant* target = CreateValueArrayConstant(kFloatType, 5, alloc);
    ValueConstant* t = target->m_ValueArray.Get();
    t[0] = {0, 0, kQuaternionType, 0};
    t[1] = {0, 0, kFloatType, 0};
    t[2] = {0, 0, kFloatType, 1};
    t[3] = {0, 0, kInt32Type, 0};
    t[4] = {0, 0, kTriggerType, 0};
    ValueArray* from = CreateValueArray(source, alloc);
    ValueArray* to = CreateValueArray(target, alloc);
    from->m_FloatValues[0] = 1.5f;
    from->m_FloatValues[1] = 2.5f;
    from->m_QuaternionValues[0] = float4(0, 1, 0, 0);
    from->m_IntValues[0] = 7;
    from->m_BoolValues[0] = true;
    to->m_FloatValues[0] = -1.0f;
    to->m_FloatValues[1] = -2.0f;
    // Source 0 → target 2, 1 → 0, 2 has none, 3 → the float target 1 (kinds
    // differ: skipped), 4 → the trigger (kinds differ: skipped).
    const int32_t map[5] = {2, 0, -1, 1, 4};
    ValueArrayReverseCopy(source, from, target, to, map);
    EXPECT_EQ(-1.0f, to->m_FloatValues[0]);
    EXPECT_EQ(1.5f, to->m_FloatValues[1]);
    EXPECT_TRUE(to->m_QuaternionValues[0] == float4(0, 1, 0, 0));
    EXPECT_EQ(0, to->m_IntValues[0]);
    EXPECT_FALSE(to->m_BoolValues[0]);
    // Map entries and slots outside the constants and arrays are passed
    // over.
    const int32_t wild[5] = {99, -7, 1, 3, 4};
    t[2].m_Index = 50;
    s[3].m_Index = 60;
    ValueArrayReverseCopy(source, from, target, to, wild);
    EXPECT_EQ(2.5f, to->m_FloatValues[0]);
    EXPECT_EQ(0, to->m_IntValues[0]);
    ValueArrayReverseCopy(nullptr, from, target, to, wild);
    DestroyValueArray(to, alloc);
    DestroyValueArray(from, alloc);
    DestroyValueArrayConstant(target, alloc);
    DestroyValueArrayConstant(source, alloc);
}
}  // namespace file_Runtime_Kinetra_KinetraMathTests
