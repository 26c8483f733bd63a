// The class library's float formatting behind the value types' ToString.
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/NumberFormat.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptAPI/VexelEngine/ValueTypeSupport.h"
#include "Tests/ScriptAPI/VexelEngine/ValueTypeTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_FormatTests
{
using namespace valuetypetest;

namespace
{
// value.ToString(format) of a float.
std::string FormatFloat(float value, std::string_view format)
{
    // Each char of the format becomes one UTF-16 unit, which is right for the ASCII formats used
    // here.
    return vx::FormatNumber(value, std::u16string(format.begin(), format.end()));
}

// One row of the tables below: a value, the format applied to it and the text expected.
struct FormatCase
{
    float value;
    const char* format;
    const char* text;
};

class FloatFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FloatFormat, MatchesTheClassLibrarysText)
{
    const FormatCase& c = GetParam();
    // Parameterised cases are numbered rather than named, so the value and format are added to the
    // failure message.
    EXPECT_EQ(FormatFloat(c.value, c.format), c.text) << c.value << " with " << c.format;
}

// The value is first reduced to seven significant digits, then rounded to the places asked for:
// 123456789.0f is stored as 123456792 and prints as 123456800.00. A bare F means two places, and a
// carry may lengthen the number, as 9.99999 does in becoming 10.000.
INSTANTIATE_TEST_SUITE_P(
    FixedPoint, FloatFormat,
    ::testing::Values(FormatCase{1.0f, "F1", "1.0"}, FormatCase{0.26f, "F1", "0.3"}, FormatCase{-1.04f, "F1", "-1.0"},
                      FormatCase{0.97f, "F1", "1.0"}, FormatCase{3.0f, "F1", "3.0"},
                      // Halves round away from zero on the 7-digit decimal, not on the binary value.
                      FormatCase{0.25f, "F1", "0.3"}, FormatCase{-0.25f, "F1", "-0.3"}, FormatCase{0.05f, "F1", "0.1"},
                      FormatCase{2.5f, "F0", "3"}, FormatCase{0.125f, "F2", "0.13"},
                      // A value that shows only zeros drops its sign.
                      FormatCase{-0.04f, "F1", "0.0"}, FormatCase{-0.0f, "F1", "0.0"},
                      FormatCase{0.0f, "F5", "0.00000"}, FormatCase{9.99999f, "F3", "10.000"},
                      FormatCase{0.0005f, "F3", "0.001"}, FormatCase{0.0004f, "F3", "0.000"},
                      FormatCase{1e20f, "F1", "100000000000000000000.0"},
                      FormatCase{123456789.0f, "F2", "123456800.00"}, FormatCase{1.5f, "F", "1.50"},
                      FormatCase{1.5f, "f3", "1.500"}, FormatCase{0.001f, "F10", "0.0010000000"}));

// The seven digits hold here too: 1234567.5f becomes 1234568 before N1 groups it and adds a zero.
// E writes at least three exponent digits and G at least two. G turns to the exponent form at 1e7
// and at 0.00001, and an empty format acts as G. The case of the letter carries over to the
// exponent's e.
INSTANTIATE_TEST_SUITE_P(
    OtherStandardFormats, FloatFormat,
    ::testing::Values(FormatCase{1234567.5f, "N1", "1,234,568.0"}, FormatCase{-999.5f, "N0", "-1,000"},
                      FormatCase{12.0f, "N", "12.00"}, FormatCase{12345.678f, "E2", "1.23E+004"},
                      FormatCase{1.5f, "E", "1.500000E+000"}, FormatCase{-0.00012f, "e3", "-1.200e-004"},
                      FormatCase{0.0f, "E1", "0.0E+000"}, FormatCase{1e7f, "G", "1E+07"}, FormatCase{1e7f, "", "1E+07"},
                      FormatCase{0.0001f, "G", "0.0001"}, FormatCase{0.00001f, "G", "1E-05"},
                      FormatCase{123.456f, "G", "123.456"}, FormatCase{1.0f / 3.0f, "G", "0.3333333"},
                      FormatCase{1234.5f, "G3", "1.23E+03"}, FormatCase{100.0f, "G", "100"},
                      FormatCase{-2.5e-7f, "g", "-2.5e-07"}, FormatCase{0.0f, "G", "0"}));

// Infinities and NaN give fixed words; the format's letter and precision leave no trace.
INSTANTIATE_TEST_SUITE_P(NonFinite, FloatFormat,
                         ::testing::Values(FormatCase{kNaN, "F1", "NaN"}, FormatCase{kInfinity, "F1", "Infinity"},
                                           FormatCase{-kInfinity, "E2", "-Infinity"}));

// A plain TEST, so it runs once and apart from the tables. It covers an unknown letter, a
// three-digit precision, a non-digit precision, a custom picture and R.
TEST(FloatFormat, RejectsFormatsItDoesNotKnow)
{
    for (const char* format : {"X", "F123", "Fa", "0.00", "R"})
        EXPECT_THROW(FormatFloat(1.0f, format), vx::FormatException) << format;
}

TEST(FloatHash, IsTheBitPatternAsSignedInteger)
{
    EXPECT_EQ(VexelEngine::FloatHash(1.0f), 0x3F800000);
    EXPECT_EQ(VexelEngine::FloatHash(0.0f), 0);
    // Negative zero has just the sign bit set, which read as a signed integer is the smallest
    // int32_t.
    EXPECT_EQ(VexelEngine::FloatHash(-0.0f), INT32_MIN);
    EXPECT_EQ(VexelEngine::FloatHash(-1.0f), static_cast<int32_t>(0xBF800000u));
}

// This differs from the == operator, for which NaN is unequal even to itself.
TEST(FloatEquals, TreatsNaNAsEqualAndSignedZerosAsEqual)
{
    EXPECT_TRUE(VexelEngine::FloatEquals(kNaN, kNaN));
    EXPECT_TRUE(VexelEngine::FloatEquals(0.0f, -0.0f));
    EXPECT_FALSE(VexelEngine::FloatEquals(kNaN, 1.0f));
    EXPECT_FALSE(VexelEngine::FloatEquals(1.0f, kNaN));
    // 1.0000001f is the very next float after 1, so the comparison has no tolerance.
    EXPECT_FALSE(VexelEngine::FloatEquals(1.0f, 1.0000001f));
}
}
}  // namespace file_ScriptAPI_VexelEngine_FormatTests
