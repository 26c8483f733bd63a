// Mathf: NaN rules, rounding and saturation, interpolation, Approximately,
// Repeat, InverseLerp, Log and SmoothDamp.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptAPI/VexelEngine/Mathf.h"
#include "Tests/ScriptAPI/VexelEngine/ValueTypeTestSupport.h"

using VexelEngine::Mathf;
// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_MathfTests
{
using namespace valuetypetest;

namespace
{
// Pins down the edge behaviour of the Mathf functions and the spring step of SmoothDamp. Most
// tests list FloatCase rows, which ExpectBitExact compares by bit pattern, so a changed sign of
// zero fails even though 0 == -0. Integer results use plain equality, and results that carry
// rounding error use a tolerance. SmoothDamp also writes to the velocity passed in, so its tests
// check that value next to the returned position.
struct FloatCase
{
    const char* what;
    float actual;
    float expected;
};

// Bit-exact, so -0 differs from 0 and NaN matches NaN.
void ExpectBitExact(std::initializer_list<FloatCase> cases)
{
    for (const FloatCase& c : cases)
        EXPECT_EQ(Bits(c.actual), Bits(c.expected)) << c.what << ": " << c.actual << " vs " << c.expected;
}
}

TEST(Mathf, ClampFamilyNaNAndOrderRules)
{
    // The results fit a lower bound that is tested first: a value that is not at least min gives
    // min. NaN therefore becomes 0, and a NaN min is itself returned. With swapped bounds,
    // Clamp(2, 3, 1) stops at the lower test and gives 3, while 5 passes it and is cut to 1.
    ExpectBitExact({{"Clamp01(NaN)", Mathf::Clamp01(kNaN), 0.0f},
                    {"Clamp01(-0)", Mathf::Clamp01(-0.0f), -0.0f},
                    {"Clamp01(1.5)", Mathf::Clamp01(1.5f), 1.0f},
                    {"Clamp01(-2)", Mathf::Clamp01(-2.0f), 0.0f},
                    {"Clamp01(0.25)", Mathf::Clamp01(0.25f), 0.25f},
                    {"Clamp(NaN, 0, 1)", Mathf::Clamp(kNaN, 0.0f, 1.0f), 0.0f},
                    {"Clamp(5, 3, 1)", Mathf::Clamp(5.0f, 3.0f, 1.0f), 1.0f},
                    {"Clamp(2, 3, 1)", Mathf::Clamp(2.0f, 3.0f, 1.0f), 3.0f},
                    {"Clamp(0.5, NaN, 1)", Mathf::Clamp(0.5f, kNaN, 1.0f), kNaN}});
    EXPECT_EQ(Mathf::Clamp(5, 3, 1), 1);
    EXPECT_EQ(Mathf::Clamp(2, 3, 1), 3);
    EXPECT_EQ(Mathf::Clamp(-7, -10, 10), -7);
}

TEST(Mathf, MinMaxKeepTheFirstArgumentOnNaN)
{
    // Comparisons with NaN are false, so the second argument never displaces the first when either
    // one is NaN. Swapping the arguments therefore changes the answer.
    ExpectBitExact({{"Min(NaN, 1)", Mathf::Min(kNaN, 1.0f), kNaN},
                    {"Min(1, NaN)", Mathf::Min(1.0f, kNaN), 1.0f},
                    {"Max(NaN, 1)", Mathf::Max(kNaN, 1.0f), kNaN},
                    {"Max(1, NaN)", Mathf::Max(1.0f, kNaN), 1.0f},
                    {"Min(2, -3)", Mathf::Min(2.0f, -3.0f), -3.0f},
                    {"Max(2, -3)", Mathf::Max(2.0f, -3.0f), 2.0f}});
    EXPECT_EQ(Mathf::Min(-5, 4), -5);
    EXPECT_EQ(Mathf::Max(-5, 4), 4);
}

TEST(Mathf, SignIsNeverZero)
{
    // Only a value below zero gives -1. Neither -0 nor NaN compares below zero, so both give 1.
    ExpectBitExact({{"Sign(0)", Mathf::Sign(0.0f), 1.0f},
                    {"Sign(-0)", Mathf::Sign(-0.0f), 1.0f},
                    {"Sign(NaN)", Mathf::Sign(kNaN), 1.0f},
                    {"Sign(-0.5)", Mathf::Sign(-0.5f), -1.0f},
                    {"Sign(-inf)", Mathf::Sign(-kInfinity), -1.0f}});
}

TEST(Mathf, RoundingHalvesAwayFromZero)
{
    // Rounding halves to even would give 2 for 2.5 and 0 for 0.5, so these rows tell the two rules
    // apart.
    ExpectBitExact({{"Round(2.5)", Mathf::Round(2.5f), 3.0f},
                    {"Round(-2.5)", Mathf::Round(-2.5f), -3.0f},
                    {"Round(0.5)", Mathf::Round(0.5f), 1.0f},
                    {"Round(2.4)", Mathf::Round(2.4f), 2.0f},
                    {"Floor(-0.5)", Mathf::Floor(-0.5f), -1.0f}});
    EXPECT_EQ(Mathf::RoundToInt(0.5f), 1);
    EXPECT_EQ(Mathf::RoundToInt(1.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(-1.5f), -2);
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    // Rounding up gives -0 as a float; the integer result has no signed zero.
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(2.1f), 3);
}

TEST(Mathf, IntegerConversionsSaturate)
{
    // Casting an out-of-range float to int is undefined in C++, so the limits have to be applied
    // before the cast.
    EXPECT_EQ(Mathf::CeilToInt(3e9f), INT32_MAX);
    // This is 2^31, one above INT32_MAX. INT32_MAX has no exact float and rounds to this same
    // value, so the upper limit must include it.
    EXPECT_EQ(Mathf::FloorToInt(2147483648.0f), INT32_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-3e9f), INT32_MIN);
    // -2^31 is exactly INT32_MIN, so this value fits without saturating.
    EXPECT_EQ(Mathf::RoundToInt(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(Mathf::FloorToInt(kNaN), 0);
    EXPECT_EQ(Mathf::RoundToInt(kInfinity), INT32_MAX);
    EXPECT_EQ(Mathf::CeilToInt(-kInfinity), INT32_MIN);
}

TEST(Mathf, LerpClampsT)
{
    // t is limited to 0..1 before use and NaN counts as 0, as in Clamp01. Inside the range, 2 + (4
    // - 2) * 0.25 = 2.5.
    ExpectBitExact({{"Lerp(0, 10, 1.5)", Mathf::Lerp(0, 10, 1.5f), 10.0f},
                    {"Lerp(0, 10, -1)", Mathf::Lerp(0, 10, -1.0f), 0.0f},
                    {"Lerp(0, 10, NaN)", Mathf::Lerp(0, 10, kNaN), 0.0f},
                    {"Lerp(2, 4, 0.25)", Mathf::Lerp(2, 4, 0.25f), 2.5f}});
}

TEST(Mathf, ApproximatelyUsesRelativeToleranceWithAFloor)
{
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000001f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // Next to zero a purely relative tolerance would shrink to nothing, so a fixed floor takes
    // over. These two cases place it between 9e-38 and 1e-37.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-37f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 9e-38f));
    EXPECT_FALSE(Mathf::Approximately(kNaN, kNaN));
    // The tolerance grows with the larger magnitude: a gap of 0.5 passes at a million, and a gap
    // of 2 does not.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
}

TEST(Mathf, RepeatWrapsIntoTheLengthButMayReachIt)
{
    // The result is t - floor(t / length) * length. For -0.5 and 2 the floor is -1, giving 1.5;
    // for 3 and -2 it is -2, giving 3 - 4 = -1. For -1e-8 and 1 the sum 1 - 1e-8 rounds to 1, so
    // the length itself can come back.
    ExpectBitExact({{"Repeat(5.5, 2)", Mathf::Repeat(5.5f, 2.0f), 1.5f},
                    {"Repeat(-0.5, 2)", Mathf::Repeat(-0.5f, 2.0f), 1.5f},
                    {"Repeat(3, -2)", Mathf::Repeat(3.0f, -2.0f), -1.0f},
                    {"Repeat(-1e-8, 1)", Mathf::Repeat(-1e-8f, 1.0f), 1.0f}});
    EXPECT_TRUE(std::isnan(Mathf::Repeat(1.0f, 0.0f)));
}

TEST(Mathf, InverseLerpForBothDirectionsAndDegenerateBounds)
{
    // Reversed bounds answer one minus the forward result: 2.5 is 0.25 of the way from 0 to 10, so
    // 0.75 from 10 to 0. That also explains NaN giving 0 forwards and 1 backwards. Equal bounds
    // give 0 instead of dividing by zero.
    ExpectBitExact({{"InverseLerp(0, 10, 5)", Mathf::InverseLerp(0, 10, 5), 0.5f},
                    {"InverseLerp(10, 0, 2.5)", Mathf::InverseLerp(10, 0, 2.5f), 0.75f},
                    {"InverseLerp(3, 3, 7)", Mathf::InverseLerp(3, 3, 7), 0.0f},
                    {"InverseLerp(0, 10, -1)", Mathf::InverseLerp(0, 10, -1), 0.0f},
                    {"InverseLerp(0, 10, 11)", Mathf::InverseLerp(0, 10, 11), 1.0f},
                    {"InverseLerp(10, 0, 11)", Mathf::InverseLerp(10, 0, 11), 0.0f},
                    {"InverseLerp(10, 0, -1)", Mathf::InverseLerp(10, 0, -1), 1.0f},
                    {"InverseLerp(NaN, 10, 5)", Mathf::InverseLerp(kNaN, 10, 5), 0.0f},
                    {"InverseLerp(0, 10, NaN)", Mathf::InverseLerp(0, 10, kNaN), 0.0f},
                    {"InverseLerp(10, 0, NaN)", Mathf::InverseLerp(10, 0, kNaN), 1.0f}});
}

TEST(Mathf, LogReturnsPositiveZeroForZeroQuotients)
{
    // Log(1, 0.5) divides 0 by a negative logarithm, which would be -0; the bit comparison
    // requires +0.
    ExpectBitExact({{"Log(8, 2)", Mathf::Log(8, 2), 3.0f},
                    {"Log(1, 10)", Mathf::Log(1, 10), 0.0f},
                    {"Log(1, 0.5)", Mathf::Log(1, 0.5f), 0.0f},
                    {"Log(0.25, 2)", Mathf::Log(0.25f, 2), -2.0f}});
    EXPECT_TRUE(std::isnan(Mathf::Log(-1, 10)));
    EXPECT_EQ(Mathf::Log(0, 10), -kInfinity);
}

TEST(Mathf, TranscendentalsAndAbs)
{
    ExpectBitExact({{"Abs(-0)", Mathf::Abs(-0.0f), 0.0f},
                    {"Abs(-2)", Mathf::Abs(-2.0f), 2.0f},
                    {"Sqrt(16)", Mathf::Sqrt(16), 4.0f},
                    {"Pow(2, 10)", Mathf::Pow(2, 10), 1024.0f},
                    {"Cos(0)", Mathf::Cos(0), 1.0f},
                    {"Sin(0)", Mathf::Sin(0), 0.0f}});
    EXPECT_TRUE(std::isnan(Mathf::Abs(kNaN)));
    EXPECT_TRUE(std::isnan(Mathf::Sqrt(-1)));
    // sin of the float nearest pi: -(pi_float - pi) = -8.7422777e-08.
    EXPECT_FLOAT_EQ(Mathf::Sin(3.14159274f), -8.74227766e-08f);
    // 1.04719758 is pi / 3.
    EXPECT_FLOAT_EQ(Mathf::Cos(1.04719758f), 0.5f);
}

TEST(SmoothDamp, WorkedExamples)
{
    // omega = 2, x = 0.2, decay = 1 / 1.22108 = 0.8189472; change = -10,
    // temp = -2, velocity = 4 * decay, output = 10 - 12 * decay.
    float velocity = 0;
    // omega is 2 / smoothTime and x is omega * deltaTime. The divisor is 1 + x + 0.48x^2 +
    // 0.235x^3 = 1 + 0.2 + 0.0192 + 0.00188 = 1.22108.
    EXPECT_NEAR(Mathf::SmoothDamp(0, 10, velocity, 1, kInfinity, 0.1f), 0.172634, 2e-6);
    EXPECT_NEAR(velocity, 3.27579, 2e-5);

    // maxSpeed 1 clamps the change to -1: velocity = 0.4 * decay,
    // output = 1 - 1.2 * decay.
    velocity = 0;
    // The largest change allowed is maxSpeed * smoothTime = 1, so this step steers towards 1
    // instead of 10.
    EXPECT_NEAR(Mathf::SmoothDamp(0, 10, velocity, 1, 1, 0.1f), 0.0172634, 2e-7);
    EXPECT_NEAR(velocity, 0.327579, 2e-6);

    velocity = 0;
    EXPECT_EQ(Mathf::SmoothDamp(10, 10, velocity, 1, kInfinity, 0.1f), 10.0f);
    // Comparing bits also rules out a velocity of -0 at rest.
    EXPECT_EQ(Bits(velocity), Bits(0.0f));
}

TEST(SmoothDamp, OvershootSnapsToTheTargetAndStops)
{
    // change = -0.01, temp = (100 - 0.02) * 0.1 = 9.998: the spring would
    // land near 18.2, past the target 10.
    float velocity = 100;
    EXPECT_EQ(Mathf::SmoothDamp(9.99f, 10, velocity, 1, kInfinity, 0.1f), 10.0f);
    // The velocity has to stop with the position, or the next call would carry it past the target
    // again.
    EXPECT_EQ(velocity, 0.0f);

    // Moving down and overshooting below.
    velocity = -100;
    EXPECT_EQ(Mathf::SmoothDamp(0.01f, 0, velocity, 1, kInfinity, 0.1f), 0.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(SmoothDamp, SmoothTimeBelowTheMinimumActsAsTheMinimum)
{
    // Each of these acts as 0.0001, NaN included. With a time step of 0.00001, x is 20000 *
    // 0.00001 = 0.2, so the step is only partial and a different smooth time would change the
    // result.
    for (float smoothTime : {0.0f, -1.0f, kNaN, 0.00001f})
    {
        // Each call updates the velocity it is given, so the two runs need separate copies with
        // the same start.
        float v1 = 1, v2 = 1;
        const float a = Mathf::SmoothDamp(0, 1, v1, smoothTime, kInfinity, 0.00001f);
        const float b = Mathf::SmoothDamp(0, 1, v2, 0.0001f, kInfinity, 0.00001f);
        EXPECT_EQ(Bits(a), Bits(b)) << smoothTime;
        EXPECT_EQ(Bits(v1), Bits(v2)) << smoothTime;
    }
}
}  // namespace file_ScriptAPI_VexelEngine_MathfTests
