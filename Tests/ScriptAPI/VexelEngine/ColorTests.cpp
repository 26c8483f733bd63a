// Color and Color32: constants, approximate ==, exact Equals, hash codes,
// interpolation, byte conversions with truncation and text forms.
#include <gtest/gtest.h>

#include "ScriptAPI/VexelEngine/Color.h"
#include "Tests/ScriptAPI/VexelEngine/ValueTypeTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_ColorTests
{
using namespace VexelEngine;
using namespace valuetypetest;

namespace
{
// Takes a Color32 by value, so a test that passes a Color runs the implicit conversion it wants to
// check.
void ExpectBytes(Color32 c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

// An expression that does not compile makes the concept false instead of stopping the build, so
// the absence of an operator can be asserted.
template <class T>
concept Subtractable = requires(T a, T b) { a - b; };
template <class T>
concept Divisible = requires(T a, float d) { a / d; };
template <class T>
concept Scalable = requires(T a, float d) { a * d; };
}

// Colours scale by a number and nothing more: the conversions to Vector4
// and to Color must not lend them other arithmetic.
static_assert(Scalable<Color> && !Subtractable<Color> && !Divisible<Color>);
// Color32 converts implicitly to Color, so a free operator taking a Color and a float would let it
// scale as well; this rules that out.
static_assert(!Scalable<Color32> && !Subtractable<Color32> && !Divisible<Color32>);

TEST(Color, ThreeChannelConstructorSetsOpaqueAlpha)
{
    EXPECT_EQ(Color(1, 0, 0).a, 1.0f);
    EXPECT_TRUE(Color::red() == Color(1, 0, 0, 1));
    EXPECT_TRUE(Color::red().Equals(Color(1, 0, 0)));
}

TEST(Color, EqualityIsApproximateAndEqualsExact)
{
    // The tolerance of == lies between these differences: 1e-6 still counts as equal, 1e-5 does
    // not.
    EXPECT_TRUE(Color(1, 1, 1, 1) == Color(1, 1, 1, 0.999999f));
    EXPECT_FALSE(Color(1, 1, 1, 1).Equals(Color(1, 1, 1, 0.999999f)));
    EXPECT_FALSE(Color(1, 1, 1, 1) == Color(1, 1, 1, 0.99999f));
    // NaN compares unequal to itself under ==, but Equals treats two NaN channels as equal.
    EXPECT_FALSE(Color(kNaN, 0, 0, 1) == Color(kNaN, 0, 0, 1));
    EXPECT_TRUE(Color(kNaN, 0, 0, 1).Equals(Color(kNaN, 0, 0, 1)));
}

TEST(Color, ScalingTouchesAlphaToo)
{
    EXPECT_TRUE((Color::white() * 0.5f).Equals(Color(0.5f, 0.5f, 0.5f, 0.5f)));
}

TEST(Color, LerpClampsT)
{
    // t is clamped to the range 0 to 1, so 2 gives the end colour and -1 the start. A NaN t also
    // gives the start colour.
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 2).Equals(Color::white()));
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), kNaN).Equals(Color::black()));
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), -1).Equals(Color::black()));
    EXPECT_TRUE(Color::Lerp(Color(0, 0, 0, 0), Color(1, 0.5f, 0, 1), 0.5f).Equals(Color(0.5f, 0.25f, 0, 0.5f)));
}

TEST(Color, ConstantsHaveTheirValues)
{
    EXPECT_TRUE(Color::green().Equals(Color(0, 1, 0, 1)));
    EXPECT_TRUE(Color::blue().Equals(Color(0, 0, 1, 1)));
    EXPECT_TRUE(Color::black().Equals(Color(0, 0, 0, 1)));
    EXPECT_TRUE(Color::gray() == Color::grey());
    EXPECT_TRUE(Color::gray().Equals(Color(0.5f, 0.5f, 0.5f, 1)));
    EXPECT_TRUE(Color::grey().Equals(Color::gray()));
    // 235/255 and 4/255 rounded to float, not 0.92.
    EXPECT_EQ(Bits(Color::yellow().g), Bits(235.0f / 255.0f));
    EXPECT_EQ(Bits(Color::yellow().b), Bits(4.0f / 255.0f));
    EXPECT_NE(Color::yellow().g, 0.92f);
}

TEST(Color, HashIsTheVector4Hash)
{
    // 1.0 = 0x3F800000; alpha shifted right once gives 0x1FC00000.
    EXPECT_EQ(Color(1, 0, 0, 1).GetHashCode(), 0x20400000);
    // Going through Vector4 gives the same hash, so the channels must map in the order r, g, b, a
    // to x, y, z, w.
    EXPECT_EQ(Color(0.25f, 0.5f, -1, 2).GetHashCode(), Vector4(0.25f, 0.5f, -1, 2).GetHashCode());
    const Vector4 v = Color(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_TRUE(v.Equals(Vector4(0.1f, 0.2f, 0.3f, 0.4f)));
}

TEST(Color32, FromColorClampsScalesAndTruncates)
{
    // 0.5 * 255 = 127.5 becomes 127 and 0.999 * 255 = 254.745 becomes 254, as the fraction is cut
    // off. 1.5 is clamped to 1 first.
    ExpectBytes(Color(0.5f, 0.999f, 1, 1.5f), 127, 254, 255, 255);
    // Negative and NaN channels become 0, and 0.002 * 255 = 0.51 is truncated to 0.
    ExpectBytes(Color(-1, kNaN, 0.002f, 0), 0, 0, 0, 0);
    // 0.99999994 * 255 = 254.99998: only exactly 1 reaches 255.
    ExpectBytes(Color(0.99999994f, 0.2f, 0.6f, 0.8f), 254, 51, 153, 204);
}

TEST(Color32, ToColorDividesBy255)
{
    // 128 / 255 is about 0.50196, so byte 128 is not exactly one half. The bits are compared to
    // catch a division that is off by a single rounding step.
    const Color c = Color32(255, 128, 0, 1);
    EXPECT_EQ(Bits(c.r), Bits(1.0f));
    EXPECT_EQ(Bits(c.g), Bits(0.501960814f));
    EXPECT_EQ(Bits(c.b), Bits(0.0f));
    EXPECT_EQ(Bits(c.a), Bits(0.00392156886f));
    EXPECT_EQ(Bits(static_cast<Color>(Color32(127, 0, 0, 0)).r), Bits(0.498039216f));
}

TEST(Color32, RoundTripIsNotTheIdentity)
{
    // 0.5 truncates to byte 127, and 127 / 255 is about 0.498, so the way back loses a little.
    const Color back = Color32(Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Bits(back.r), Bits(0.498039216f));
}

TEST(ColorText, FixedPointForColorsAndIntegersForBytes)
{
    EXPECT_EQ(Color::white().ToString(), "RGBA(1.000, 1.000, 1.000, 1.000)");
    // Values are rounded to three decimals, not truncated: 0.0005 prints as 0.001.
    EXPECT_EQ(Color(0.1234f, 0.5f, 0.0005f, -0.25f).ToString(), "RGBA(0.123, 0.500, 0.001, -0.250)");
    EXPECT_EQ(Color32(255, 128, 0, 255).ToString(), "RGBA(255, 128, 0, 255)");
}
}  // namespace file_ScriptAPI_VexelEngine_ColorTests
