// Keyframed curves against hand-computed values: Hermite segments, stepped
// keys, the three wrap modes, the key search and the two caches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Math/AnimationCurve.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

AnimationCurve::Keyframe Key(float t, float v, float in = 0.0f, float out = 0.0f)
{
    AnimationCurve::Keyframe k(t, v);
    k.inSlope = in;
    k.outSlope = out;
    return k;
}

AnimationCurve Curve(std::initializer_list<AnimationCurve::Keyframe> keys, int pre = kCurveClamp, int post = kCurveClamp)
{
    AnimationCurve curve;
    for (const auto& k : keys)
        EXPECT_GE(curve.AddKey(k), 0);
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// The cubic Hermite value between two keys, written out.
float Hermite(float t, const AnimationCurve::Keyframe& l, const AnimationCurve::Keyframe& r)
{
    const float dx = r.time - l.time;
    const float u = (t - l.time) / dx;
    const float h00 = 2 * u * u * u - 3 * u * u + 1;
    const float h10 = u * u * u - 2 * u * u + u;
    const float h01 = -2 * u * u * u + 3 * u * u;
    const float h11 = u * u * u - u * u;
    return h00 * l.value + h10 * dx * l.outSlope + h01 * r.value + h11 * dx * r.inSlope;
}
}

TEST(AnimationCurve, ZeroTangentsFollowTheSmoothStep)
{
    AnimationCurve curve = Curve({Key(0, 0), Key(1, 1)});
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f})
    {
        SCOPED_TRACE(t);
        EXPECT_NEAR(3 * t * t - 2 * t * t * t, curve.Evaluate(t), 1e-6f);
        EXPECT_NEAR(3 * t * t - 2 * t * t * t, curve.EvaluateClamp(t), 1e-6f);
    }
    EXPECT_FLOAT_EQ(0.5f, curve.Evaluate(0.5f));
}

TEST(AnimationCurve, TangentsEnterTheSegmentAsHermiteSlopes)
{
    const auto a = Key(1.0f, 2.0f, 0.0f, 3.0f);
    const auto b = Key(3.0f, -1.0f, -2.0f, 0.5f);
    const auto c = Key(3.5f, 4.0f, 8.0f, 0.0f);
    AnimationCurve curve = Curve({a, b, c});
    // Forward, then backward, then jumping: the cache and the key search
    // must give the same values from any hint.
    const float times[] = {1.0f, 1.3f, 2.0f, 2.99f, 3.0f, 3.2f, 3.49f, 1.7f, 3.1f, 1.01f};
    for (float t : times)
    {
        SCOPED_TRACE(t);
        const float expected = t < 3.0f ? Hermite(t, a, b) : Hermite(t, b, c);
        EXPECT_NEAR(expected, curve.Evaluate(t), 2e-5f);
        EXPECT_NEAR(expected, curve.EvaluateClamp(t), 2e-5f);
        float uncached = 0;
        curve.EvaluateWithoutCache(t, uncached);
        EXPECT_NEAR(expected, uncached, 2e-5f);
    }
}

TEST(AnimationCurve, OneKeyNoKeysAndTheRange)
{
    AnimationCurve empty;
    EXPECT_EQ(0.0f, empty.Evaluate(3.0f));
    EXPECT_EQ(kInf, empty.GetRange().first);
    EXPECT_EQ(-kInf, empty.GetRange().second);
    AnimationCurve one = Curve({Key(2, 7)}, kCurveRepeat, kCurvePingPong);
    for (float t : {-10.0f, 0.0f, 2.0f, 9.0f})
        EXPECT_EQ(7.0f, one.Evaluate(t));
}

TEST(AnimationCurve, WrapModesOutsideTheKeys)
{
    const auto a = Key(0, 1, 0, 0.5f);
    const auto b = Key(2, 3, 1.5f, 0);
    struct Case
    {
        int mode;
        float t;
        float sameAs;  // the time inside the keys it must equal; NaN: an end key
        float end;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {kCurveRepeat, 2.5f, 0.5f, 0},   {kCurveRepeat, 5.25f, 1.25f, 0}, {kCurveRepeat, -0.5f, 1.5f, 0},
        {kCurveRepeat, 2.0f, 0.0f, 0},   {kCurvePingPong, 3.0f, 1.0f, 0}, {kCurvePingPong, 2.5f, 1.5f, 0},
        {kCurvePingPong, -1.0f, 1.0f, 0}, {kCurvePingPong, 4.5f, 0.5f, 0}, {kCurveClamp, -5.0f, nan, 1},
        {kCurveClamp, 10.0f, nan, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " t " << c.t);
        AnimationCurve curve = Curve({a, b}, c.mode, c.mode);
        const float expected = std::isnan(c.sameAs) ? c.end : Hermite(c.sameAs, a, b);
        EXPECT_NEAR(expected, curve.Evaluate(c.t), 2e-5f);
        // Again, now that the cache holds the wrapped segment.
        EXPECT_NEAR(expected, curve.Evaluate(c.t), 2e-5f);
        // Uncached, a time exactly on the last key counts as inside.
        float uncached = 0;
        curve.EvaluateWithoutCache(c.t, uncached);
        EXPECT_NEAR(c.t == 2.0f ? 3.0f : expected, uncached, 2e-5f);
    }
}

TEST(AnimationCurve, ClampedEvaluationIgnoresTheWrapModes)
{
    AnimationCurve curve = Curve({Key(0, 1), Key(2, 3)}, kCurveRepeat, kCurvePingPong);
    EXPECT_EQ(1.0f, curve.EvaluateClamp(-5.0f));
    EXPECT_EQ(3.0f, curve.EvaluateClamp(10.0f));
    EXPECT_EQ(3.0f, curve.EvaluateClamp(2.0f));
    // The wrapped and the clamped evaluation keep separate caches: after
    // the end the curve ping-pongs, before the start it repeats.
    EXPECT_NEAR(Hermite(1.5f, Key(0, 1), Key(2, 3)), curve.Evaluate(2.5f), 2e-5f);
    EXPECT_NEAR(Hermite(1.5f, Key(0, 1), Key(2, 3)), curve.Evaluate(-0.5f), 2e-5f);
    EXPECT_EQ(3.0f, curve.EvaluateClamp(10.0f));
}

TEST(AnimationCurve, SteppedKeysHoldTheLeftValue)
{
    AnimationCurve curve = Curve({Key(0, 0, 0, kInf), Key(1, 1)});
    EXPECT_EQ(0.0f, curve.Evaluate(0.0f));
    EXPECT_EQ(0.0f, curve.Evaluate(0.99f));
    EXPECT_EQ(1.0f, curve.Evaluate(1.0f));
    float uncached = -1;
    curve.EvaluateWithoutCache(0.5f, uncached);
    EXPECT_EQ(0.0f, uncached);
    // A step on the right key's in-tangent steps the segment too.
    AnimationCurve right = Curve({Key(0, 0), Key(1, 1, kInf, 0)});
    EXPECT_EQ(0.0f, right.Evaluate(0.7f));
}

TEST(AnimationCurve, VectorsStepPerComponentAndRotationsAsAWhole)
{
    AnimationCurveVec3 vec;
    KeyframeTpl<Vector3f> v0(0.0f, Vector3f(0, 0, 0));
    KeyframeTpl<Vector3f> v1(1.0f, Vector3f(1, 1, 1));
    v0.outSlope.y = kInf;
    vec.GetKeys() = {v0, v1};
    vec.InvalidateCache();
    const Vector3f mid = vec.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(0.5f, mid.x);
    EXPECT_FLOAT_EQ(0.0f, mid.y);
    EXPECT_FLOAT_EQ(0.5f, mid.z);

    AnimationCurveQuat quat;
    KeyframeTpl<Quaternionf> q0(0.0f, Quaternionf(0, 0, 0, 1));
    KeyframeTpl<Quaternionf> q1(1.0f, Quaternionf(1, 0, 0, 0));
    q1.inSlope.z = kInf;
    quat.GetKeys() = {q0, q1};
    quat.InvalidateCache();
    const Quaternionf q = quat.EvaluateClamp(0.5f);
    EXPECT_EQ(0.0f, q.x);
    EXPECT_EQ(1.0f, q.w);
}

TEST(AnimationCurve, AddKeyKeepsTheKeysSortedAndRefusesEqualTimes)
{
    AnimationCurve curve;
    EXPECT_EQ(0, curve.AddKey(Key(1, 1)));
    EXPECT_EQ(0, curve.AddKey(Key(0, 0)));
    EXPECT_EQ(2, curve.AddKey(Key(3, 3)));
    EXPECT_EQ(2, curve.AddKey(Key(2, 2)));
    EXPECT_EQ(-1, curve.AddKey(Key(2, 9)));
    ASSERT_EQ(4, curve.GetKeyCount());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(float(i), curve.GetKey(i).value);
    // A change after an evaluation is seen: AddKey drops the caches.
    EXPECT_NEAR(2.5f, curve.Evaluate(2.5f), 0.2f);
    curve.AddKey(Key(2.5f, 10));
    EXPECT_EQ(10.0f, curve.Evaluate(2.5f));
}

TEST(AnimationCurve, ScaleCurveTimeStretchesTheShape)
{
    AnimationCurve curve = Curve({Key(0, 0, 0, 2), Key(1, 1, 4, 0)});
    const float before = curve.Evaluate(0.3f);
    ScaleCurveTime(curve, 2.0f);
    EXPECT_EQ(2.0f, curve.GetKey(1).time);
    EXPECT_EQ(1.0f, curve.GetKey(0).outSlope);
    EXPECT_EQ(2.0f, curve.GetKey(1).inSlope);
    EXPECT_NEAR(before, curve.Evaluate(0.6f), 1e-5f);
}

TEST(AnimationCurve, EqualKeyTimesMakeAShortSegmentNotADivisionByZero)
{
    AnimationCurve curve;
    curve.GetKeys() = {Key(0, 0), Key(1, 5), Key(1, 7), Key(2, 9)};
    curve.InvalidateCache();
    for (float t : {0.5f, 1.0f, 1.5f})
    {
        const float v = curve.Evaluate(t);
        EXPECT_TRUE(std::isfinite(v)) << t;
    }
    float uncached = 0;
    curve.EvaluateWithoutCache(1.0f, uncached);
    EXPECT_TRUE(std::isfinite(uncached));
}

// Repeat and ping-pong over a curve whose keys all stand at one time would
// divide by a zero span; such a curve holds its value instead.
TEST(AnimationCurve, ZeroSpanCurvesHoldUnderEveryWrapMode)
{
    for (int mode : {int(kCurvePingPong), int(kCurveRepeat), int(kCurveClamp), 7})
    {
        AnimationCurve curve;
        curve.GetKeys() = {Key(1, 4), Key(1, 6)};
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        for (float t : {-3.0f, 0.5f, 1.0f, 4.0f})
        {
            const float v = curve.Evaluate(t);
            EXPECT_TRUE(std::isfinite(v)) << mode << " " << t;
            float uncached = 0;
            curve.EvaluateWithoutCache(t, uncached);
            EXPECT_TRUE(std::isfinite(uncached)) << mode << " " << t;
        }
    }
}

// Times from data or scripts that are not numbers or infinite read an end key
// under every wrap mode (they once searched to the key before the first),
// and a later finite time still evaluates normally.
TEST(AnimationCurve, NonFiniteTimesReadAnEndKey)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto a = Key(0, 1, 0, 0.5f);
    const auto b = Key(2, 3, 1.5f, 0);
    for (int mode : {int(kCurveRepeat), int(kCurvePingPong), int(kCurveClamp)})
    {
        SCOPED_TRACE(mode);
        AnimationCurve curve = Curve({a, b}, mode, mode);
        EXPECT_EQ(1.0f, curve.Evaluate(nan));
        EXPECT_EQ(1.0f, curve.Evaluate(-kInf));
        EXPECT_EQ(3.0f, curve.Evaluate(kInf));
        EXPECT_EQ(1.0f, curve.EvaluateClamp(nan));
        float uncached = 0;
        curve.EvaluateWithoutCache(nan, uncached);
        EXPECT_EQ(1.0f, uncached);
        curve.EvaluateWithoutCache(kInf, uncached);
        EXPECT_EQ(3.0f, uncached);
        EXPECT_NEAR(Hermite(0.5f, a, b), curve.Evaluate(0.5f), 2e-5f);
    }
    AnimationCurve empty;
    EXPECT_EQ(0.0f, empty.EvaluateClamp(1.0f));
}
