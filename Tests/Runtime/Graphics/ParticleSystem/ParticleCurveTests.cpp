// The particle generator's sequences, the cubic curve forms, their
// integration and ranges, cubic roots and the gradient colour arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Graphics/ParticleSystem/Rand.h"

namespace
{
// Keys keep the order given and take whatever slopes the keyframe constructor sets; the range test
// below relies on those being zero. An empty list gives a curve with no keys.
AnimationCurveTpl<float> CurveOfKeys(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurveTpl<float> curve;
    for (const auto& [time, value] : keys)
        curve.GetKeys().push_back(KeyframeTpl<float>(time, value));
    // The keys were pushed straight into the array that GetKeys exposes, so the curve has to be
    // told that anything it cached from the old keys is stale.
    curve.InvalidateCache();
    return curve;
}

// A curve whose tangents make each segment a straight line between keys.
AnimationCurveTpl<float> LinearCurve(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurveTpl<float> curve = CurveOfKeys(keys);
    auto& k = curve.GetKeys();
    // Written as i + 1 < size rather than i < size - 1 because size_t would wrap round for an
    // empty curve.
    for (size_t i = 0; i + 1 < k.size(); ++i)
    {
        // Neighbouring keys need different times or this divides by zero. For keys (0, 2) and
        // (0.5, 0) the slope is -2 / 0.5 = -4.
        const float slope = (k[i + 1].value - k[i].value) / (k[i + 1].time - k[i].time);
        // A Hermite segment whose two end tangents both equal the chord slope has no quadratic or
        // cubic part left. The in-slope of the first key and the out-slope of the last one stay as
        // constructed, since no segment uses them.
        k[i].outSlope = slope;
        k[i + 1].inSlope = slope;
    }
    curve.InvalidateCache();
    return curve;
}
}  // namespace

TEST(ParticleRand, SeedsAndSequenceFollowTheXorshiftRule)
{
    // Each word is the previous one times 1812433253 plus 1, so seed 0 gives 0, then 1, then
    // 1812433254.
    Rand zero(0);
    EXPECT_EQ(0u, zero.x);
    EXPECT_EQ(1u, zero.y);
    EXPECT_EQ(1812433254u, zero.z);
    // Stepped by hand from the rule: t = x ^ (x << 11); w' = w ^ (w >> 19) ^ t ^ (t >> 8).
    Rand one(1);
    // Unsigned arithmetic wraps modulo 2^32, which the seeding depends on; signed integers would
    // overflow here.
    uint32_t x = 1, y = 1812433254u, z = 1812433253u * y + 1u, w = 1812433253u * z + 1u;
    for (int i = 0; i < 5; ++i)
    {
        // t has to be taken before the shift below overwrites x. The new w then mixes t with the
        // old w, which by that time has also been copied to z.
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        EXPECT_EQ(w, one.Get()) << "draw " << i;
    }
    // Two separate generators with one seed must stay in step; ASSERT ends the test at the first
    // difference instead of reporting every later draw.
    Rand a(12345), b(12345);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.Get(), b.Get());
}

TEST(ParticleRand, FloatDrawReachesBothEnds)
{
    // The low 23 bits alone count, and they are divided by their own maximum, so the range
    // includes 1.0. Setting the upper nine bits as well changes nothing, and setting just those
    // gives 0.
    EXPECT_EQ(1.0f, Rand::GetFloatFromInt(0x007FFFFFu));
    EXPECT_EQ(1.0f, Rand::GetFloatFromInt(0xFFFFFFFFu));
    EXPECT_EQ(0.0f, Rand::GetFloatFromInt(0xFF800000u));
    // The byte comes from bits 15 to 22: with exactly these set it is 0xFF, and with just the
    // fifteen bits below them it is 0.
    EXPECT_EQ(0xFFu, Rand::GetByteFromInt(0x007F8000u));
    EXPECT_EQ(0x00u, Rand::GetByteFromInt(0x00007FFFu));
    Rand r(7);
    for (int i = 0; i < 1000; ++i)
    {
        const float f = r.GetFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
}

TEST(ParticleCurves, ValidityOfTheOptimizedForm)
{
    // The optimized form has two segments with one split time, which decides the table: no key or
    // one key passes at any time, two or three keys pass if they start at 0 and end at 1, and four
    // keys fail. The ends have a small tolerance, so 0.00005 is accepted and 0.1 is not.
    struct Case
    {
        AnimationCurveTpl<float> curve;
        bool valid;
    } cases[] = {
        {CurveOfKeys({}), true},
        {CurveOfKeys({{0.3f, 2.0f}}), true},
        {CurveOfKeys({{0.0f, 0.0f}, {1.0f, 1.0f}}), true},
        {CurveOfKeys({{0.00005f, 0.0f}, {0.99995f, 1.0f}}), true},
        {CurveOfKeys({{0.1f, 0.0f}, {1.0f, 1.0f}}), false},
        {CurveOfKeys({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}), true},
        {CurveOfKeys({{0.0f, 0.0f}, {0.2f, 1.0f}, {0.6f, 1.0f}, {1.0f, 0.0f}}), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].valid, IsValidPolynomialCurve(cases[i].curve)) << "case " << i;
}

TEST(ParticleCurves, OptimizedCurveMatchesTheKeyframedCurve)
{
    // Three keys use both segments, and uneven values and slopes keep the coefficients from
    // cancelling, so a swapped term or segment would show.
    AnimationCurveTpl<float> curve = CurveOfKeys({{0.0f, 1.0f}, {0.5f, 3.0f}, {1.0f, -2.0f}});
    curve.GetKeys()[0].outSlope = 2.0f;
    curve.GetKeys()[1].inSlope = curve.GetKeys()[1].outSlope = -1.0f;
    curve.InvalidateCache();
    OptimizedPolynomialCurve poly;
    // The scale is baked into the coefficients, which is why the keyframed value is doubled in the
    // comparison: at t = 0 the curve gives 1 and the polynomial 2.
    ASSERT_TRUE(poly.BuildOptimizedCurve(curve, 2.0f));
    EXPECT_EQ(0.5f, poly.timeValue);
    // The samples cover both ends and the split at 0.5, where picking the wrong segment or local
    // time would show first.
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.6f, 0.9f, 1.0f})
        EXPECT_NEAR(curve.Evaluate(t) * 2.0f, poly.Evaluate(t), 1e-4f) << "t " << t;

    OptimizedPolynomialCurve untouched;
    // A marker value in one coefficient shows that a refused build returns before it writes to the
    // target. PolynomialCurve behaves differently and replaces its contents on failure.
    untouched.segments[0][3] = 42.0f;
    EXPECT_FALSE(untouched.BuildOptimizedCurve(CurveOfKeys({{0.1f, 0.0f}, {1.0f, 1.0f}}), 1.0f));
    EXPECT_EQ(42.0f, untouched.segments[0][3]);
}

TEST(ParticleCurves, DefaultCurveIntegratesToTAndHalfTSquared)
{
    MinMaxCurve curve;
    // Integration rewrites the coefficients in place, so each order of integral starts from its
    // own copy of the plain curve. An integrated copy must then be read with the matching
    // evaluator.
    OptimizedPolynomialCurve once = curve.polyCurves.max;
    once.Integrate();
    OptimizedPolynomialCurve twice = curve.polyCurves.max;
    twice.DoubleIntegrate();
    for (float t : {0.0f, 0.3f, 0.75f, 1.0f})
    {
        // The expected values follow from a default curve that is the constant 1: its integral is
        // t and its double integral is t * t / 2.
        EXPECT_NEAR(t, once.EvaluateIntegrated(t), 1e-6f);
        EXPECT_NEAR(t * t / 2.0f, twice.EvaluateDoubleIntegrated(t), 1e-6f);
    }
}

TEST(ParticleCurves, IntegrationOfBothFormsAgreesWithTheAnalyticIntegral)
{
    // v(t) = 2 - 4t on [0, 0.5] then 4(t - 0.5) on (0.5, 1]: a V shape.
    const AnimationCurveTpl<float> curve = LinearCurve({{0.0f, 2.0f}, {0.5f, 0.0f}, {1.0f, 2.0f}});
    // The first half ends at 2 * 0.5 - 2 * 0.25 = 0.5, which the second half carries as its
    // constant. At t = 1 the total is 0.5 + 0.5 = 1.
    const auto integral = [](float t) {
        return t <= 0.5f ? 2.0f * t - 2.0f * t * t : 0.5f + 2.0f * (t - 0.5f) * (t - 0.5f);
    };
    const auto doubleIntegral = [](float t) {
        if (t <= 0.5f)
            return t * t - 2.0f * t * t * t / 3.0f;
        // With u measured from the split, the bracket is the double integral reached there, 0.25 -
        // 0.0833 = 0.1667. The term 0.5 * u comes from the single integral of 0.5 already
        // gathered, and at t = 1 the sum is 0.5.
        const float u = t - 0.5f;
        return (0.25f - 2.0f * 0.125f / 3.0f) + 0.5f * u + 2.0f * u * u * u / 3.0f;
    };
    OptimizedPolynomialCurve opt, opt2;
    ASSERT_TRUE(opt.BuildOptimizedCurve(curve, 1.0f));
    // The copy is taken before either object integrates; copying afterwards would integrate an
    // already integrated curve.
    opt2 = opt;
    opt.Integrate();
    opt2.DoubleIntegrate();
    PolynomialCurve poly, poly2;
    ASSERT_TRUE(poly.BuildCurve(curve, 1.0f));
    // The keys lie exactly at 0 and 1, so no constant segments are added at the ends and just the
    // two between the keys remain.
    EXPECT_EQ(2, poly.segmentCount);
    poly2 = poly;
    poly.Integrate();
    poly2.DoubleIntegrate();
    for (float t : {0.0f, 0.2f, 0.5f, 0.7f, 1.0f})
    {
        EXPECT_NEAR(integral(t), opt.EvaluateIntegrated(t), 1e-5f) << t;
        EXPECT_NEAR(integral(t), poly.EvaluateIntegrated(t), 1e-5f) << t;
        EXPECT_NEAR(doubleIntegral(t), opt2.EvaluateDoubleIntegrated(t), 1e-5f) << t;
        EXPECT_NEAR(doubleIntegral(t), poly2.EvaluateDoubleIntegrated(t), 1e-5f) << t;
    }
    // Past the end the integral holds its final value of 1. Running the last segment's formula on
    // to 1.5 would give 0.5 + 2 * 1 = 2.5.
    EXPECT_EQ(1.0f, poly.EvaluateIntegrated(1.5f));
}

TEST(ParticleCurves, PolynomialCurveAddsLeadingAndTrailingConstants)
{
    PolynomialCurve poly;
    // One segment joins the keys, a constant fills 0 to 0.1 and another follows 0.6, which makes
    // three.
    ASSERT_TRUE(poly.BuildCurve(LinearCurve({{0.1f, 1.0f}, {0.6f, 2.0f}}), 3.0f));
    ASSERT_EQ(3, poly.segmentCount);
    // Each entry of times is the end of its segment. The last one lies a little past 1, so t = 1
    // still falls inside the final segment.
    EXPECT_FLOAT_EQ(0.1f, poly.times[0]);
    EXPECT_FLOAT_EQ(0.6f, poly.times[1]);
    EXPECT_FLOAT_EQ(1.01f, poly.times[2]);
    // Before the first key the value is 1 * 3, halfway between the keys it is 1.5 * 3 = 4.5, and
    // after the last key it is 2 * 3.
    EXPECT_NEAR(3.0f, poly.Evaluate(0.05f), 1e-5f);
    EXPECT_NEAR(4.5f, poly.Evaluate(0.35f), 1e-5f);
    EXPECT_NEAR(6.0f, poly.Evaluate(0.9f), 1e-5f);
}

TEST(ParticleCurves, CurvesNeedingMoreThanEightSegmentsBuildTheZeroCurve)
{
    AnimationCurveTpl<float> curve;
    // Ten keys from 0.05 to 0.95 need nine segments between them, plus a constant at each end:
    // eleven, over the limit of eight.
    for (int i = 0; i < 10; ++i)
        curve.GetKeys().push_back(KeyframeTpl<float>(0.05f + 0.1f * i, 1.0f));
    curve.InvalidateCache();
    PolynomialCurve poly;
    EXPECT_FALSE(poly.BuildCurve(curve, 1.0f));
    // A failed build still leaves a usable curve, one segment of zero, so evaluating it is defined
    // even when the caller ignores the result.
    EXPECT_EQ(1, poly.segmentCount);
    EXPECT_EQ(0.0f, poly.Evaluate(0.5f));
}

TEST(ParticleCurves, FindMinMaxScalesAndKeepsTheOrderOfTheScaledEnds)
{
    MinMaxCurve curve;
    curve.minMaxState = kMMCTwoCurves;
    curve.editorCurves.max = CurveOfKeys({{0.0f, 1.0f}, {1.0f, 3.0f}});
    curve.editorCurves.min = CurveOfKeys({{0.0f, -1.0f}, {1.0f, 0.5f}});
    curve.scalar = 2.0f;
    // The low end is -1 from the min curve and the high end 3 from the max curve, each times 2.
    Vector2f range = curve.FindMinMax();
    EXPECT_FLOAT_EQ(-2.0f, range.x);
    EXPECT_FLOAT_EQ(6.0f, range.y);
    // A negative scalar turns the ends round without swapping them, so x is the larger one here:
    // -1 * -2 = 2 and 3 * -2 = -6. Callers cannot assume x <= y.
    curve.scalar = -2.0f;
    range = curve.FindMinMax();
    EXPECT_FLOAT_EQ(2.0f, range.x);
    EXPECT_FLOAT_EQ(-6.0f, range.y);
}

TEST(ParticleCurves, CurveRangeFindsTheExtremumInsideASegment)
{
    // Zero slopes at both keys of 0: the Hermite segment stays at 0; with
    // an out-slope of 4 it rises inside and falls back to 0 at the end.
    AnimationCurveTpl<float> curve = CurveOfKeys({{0.0f, 0.0f}, {1.0f, 0.0f}});
    // With these slopes the segment is 4t - 4t^2, which peaks at 1 for t = 0.5. Looking at the
    // keys alone would report a flat range of 0.
    curve.GetKeys()[0].outSlope = 4.0f;
    curve.GetKeys()[1].inSlope = -4.0f;
    curve.InvalidateCache();
    // The range starts inverted because values are merged into it; any first value then replaces
    // both ends.
    Vector2f range(INFINITY, -INFINITY);
    CalculateCurveRangesValue(range, curve);
    EXPECT_FLOAT_EQ(0.0f, range.x);
    EXPECT_NEAR(curve.Evaluate(0.5f), range.y, 1e-4f);
    EXPECT_GT(range.y, 0.9f);
}

TEST(ParticleCurves, IntegratedRangeOfAConstantAndASignChange)
{
    MinMaxCurve constant;
    // The baked curve is the constant -3, so the integral runs from 0 down to -3 at t = 1. The
    // starting 0 belongs to the range, which makes it the maximum.
    constant.scalar = -3.0f;
    constant.minMaxState = kMMCCurve;
    constant.BuildOptimized();
    ASSERT_TRUE(constant.isOptimizedCurve);
    Vector2f range = constant.FindMinMaxIntegrated();
    EXPECT_NEAR(-3.0f, range.x, 1e-5f);
    EXPECT_NEAR(0.0f, range.y, 1e-5f);
    // Integrating twice gives -3 * t * t / 2, that is -1.5 at the end.
    range = constant.FindMinMaxDoubleIntegrated();
    EXPECT_NEAR(-1.5f, range.x, 1e-5f);

    // v = 1 - 2t: the displacement peaks at t = 0.5 with 0.25 and is 0 at 1.
    MinMaxCurve change;
    change.minMaxState = kMMCCurve;
    change.editorCurves.max = LinearCurve({{0.0f, 1.0f}, {1.0f, -1.0f}});
    // An integral can have its extremes where the curve crosses zero as well as at the ends. Here
    // t - t^2 is 0 at both ends, so a check of the ends alone would miss the 0.25. No
    // BuildOptimized call comes first.
    range = change.FindMinMaxIntegrated();
    EXPECT_NEAR(0.0f, range.x, 1e-5f);
    EXPECT_NEAR(0.25f, range.y, 1e-4f);
}

TEST(ParticleCurves, EvaluationModes)
{
    MinMaxCurve curve;
    curve.scalar = 2.0f;
    EXPECT_EQ(kEMScalar, curve.GetEvalMode());
    // In scalar mode neither the time nor the random fraction plays a part.
    EXPECT_EQ(2.0f, Evaluate(curve, 0.5f, 0.3f));

    curve.minMaxState = kMMCTwoCurves;
    curve.editorCurves.max = LinearCurve({{0.0f, 0.0f}, {1.0f, 4.0f}});
    curve.editorCurves.min = LinearCurve({{0.0f, 0.0f}, {1.0f, 2.0f}});
    // New editor curves are evaluated from their keys until BuildOptimized bakes them; the result
    // must be the same either way.
    EXPECT_EQ(kEMSlow, curve.GetEvalMode());
    // min 2 * 0.5 * 2 = 2, max 4 * 0.5 * 2 = 4; a quarter of the way: 2.5.
    EXPECT_NEAR(2.5f, Evaluate(curve, 0.5f, 0.25f), 1e-5f);
    curve.BuildOptimized();
    EXPECT_EQ(kEMOptimizedMinMax, curve.GetEvalMode());
    EXPECT_NEAR(2.5f, Evaluate(curve, 0.5f, 0.25f), 1e-5f);

    curve.minMaxState = kMMCTwoConstants;
    curve.editorCurves.max = CurveOfKeys({{0.0f, 10.0f}, {1.0f, 10.0f}});
    curve.editorCurves.min = CurveOfKeys({{0.0f, 20.0f}, {1.0f, 20.0f}});
    curve.BuildOptimized();
    // The fraction 0.25 runs from min towards max, even though min holds the larger value: 0.75 *
    // 20 + 0.25 * 10 = 17.5, times the scalar gives 35. Both curves are flat, so the time 0.9 has
    // no effect.
    EXPECT_NEAR(2.0f * (0.75f * 20.0f + 0.25f * 10.0f), EvaluateStartValue(curve, 0.9f, 0.25f), 1e-4f);
}

TEST(ParticleCurves, CubicRoots)
{
    float roots[3];
    // With all coefficients zero every x is a solution; the function reports no roots, so callers
    // have nothing to loop over.
    EXPECT_EQ(0, CubicPolynomialRootsGeneric(roots, 0, 0, 0, 0));
    // Coefficients go from the highest power down and leading zeros lower the degree: this is 2x -
    // 1. Dividing by the cubic coefficient without that check would fail here.
    ASSERT_EQ(1, CubicPolynomialRootsGeneric(roots, 0, 0, 2, -1));
    EXPECT_FLOAT_EQ(0.5f, roots[0]);
    EXPECT_EQ(0, CubicPolynomialRootsGeneric(roots, 0, 1, 0, 1));
    // (x - 1)(x - 2)(x - 3) = x^3 - 6x^2 + 11x - 6.
    ASSERT_EQ(3, CubicPolynomialRootsGeneric(roots, 1, -6, 11, -6));
    // The test does not depend on the order in which the roots are written.
    std::sort(roots, roots + 3);
    EXPECT_NEAR(1.0f, roots[0], 1e-4f);
    EXPECT_NEAR(2.0f, roots[1], 1e-4f);
    EXPECT_NEAR(3.0f, roots[2], 1e-4f);
    // x^3 + x + 2 = (x + 1)(x^2 - x + 2): one real root.
    ASSERT_EQ(1, CubicPolynomialRootsGeneric(roots, 1, 0, 1, 2));
    EXPECT_NEAR(-1.0f, roots[0], 1e-5f);
}

TEST(ParticleGradients, TintLerpAndGradientEvaluation)
{
    // Each channel is multiplied and divided by 255, dropping the fraction: 200 * 128 / 255 =
    // 100.39 becomes 100, while 255 leaves a channel unchanged.
    EXPECT_EQ(ColorRGBA32(100, 100, 0, 255), ColorTint(ColorRGBA32(200, 100, 50, 255), ColorRGBA32(128, 255, 0, 255)));
    // The weight counts in 256ths, so 0 returns the first colour and 256 the second one exactly. A
    // weight held in a byte stops at 255.
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), ColorLerpBytes(ColorRGBA32(10, 20, 30, 40), ColorRGBA32(0, 0, 0, 0), 0));
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), ColorLerpBytes(ColorRGBA32(10, 20, 30, 40), ColorRGBA32(0, 0, 0, 0), 256));
    // Negative differences floor: 10 + floor(-10 * 1 / 256) = 9.
    EXPECT_EQ(9, ColorLerpBytes(ColorRGBA32(10, 0, 0, 0), ColorRGBA32(0, 0, 0, 0), 1).r);

    GradientNEW gradient;
    gradient.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
    gradient.m_Keys[1] = ColorRGBA32(0, 0, 255, 255);
    OptimizedGradient baked;
    gradient.InitializeOptimized(baked);
    // Gradient time is a 16-bit word, 0 to 65535 for the whole lifetime. The two evaluators may
    // round differently, hence the tolerance of one step per channel.
    for (unsigned t : {0u, 16384u, 32768u, 65535u})
    {
        const ColorRGBA32 direct = EvaluateGradient(gradient, t);
        const ColorRGBA32 fast = EvaluateOptimizedGradient(baked, t);
        EXPECT_NEAR(direct.r, fast.r, 1) << t;
        EXPECT_NEAR(direct.b, fast.b, 1) << t;
    }
    const ColorRGBA32 half = EvaluateGradient(gradient, 32768);
    EXPECT_NEAR(128, half.r, 1);
    EXPECT_NEAR(127, half.b, 1);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), EvaluateGradient(gradient, 0));
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), EvaluateGradient(gradient, 65535));

    // The clamp comes before the conversion to an integer, since converting an out-of-range float
    // or a NaN is undefined. NaN goes to 0, and 0.5 * 65535 = 32767.5 rounds up to 32768.
    EXPECT_EQ(65535u, NormalizedToWord(2.0f));
    EXPECT_EQ(0u, NormalizedToWord(-1.0f));
    EXPECT_EQ(0u, NormalizedToWord(NAN));
    EXPECT_EQ(32768u, NormalizedToWord(0.5f));
}
