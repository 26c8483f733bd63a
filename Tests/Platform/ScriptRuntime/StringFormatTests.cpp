// Standard numeric format strings and composite formatting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Platform/ScriptRuntime/Delegate.h"
#include "Platform/ScriptRuntime/NumberFormat.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/StringFormat.h"

namespace FormatTest
{
// An object with its own script ToString.
class Horse : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Horse, vx::ScriptObject)
    vx::String ToString() { return vx::String("Horse ") + name; }
    // The default name is part of the expected texts. "Horse Comet" is 11 characters long, so the
    // alignment of -12 used for a Pony adds exactly one blank.
    vx::String name{"Comet"};
};
VX_REGISTER_CLASS(Horse, "Stable", "FormatTests.dll") { VX_METHOD(ToString); }

// A derived class finds the ToString of its base.
class Pony : public Horse
{
    VX_SCRIPT_CLASS(Pony, Horse)
};
// The body registers no method, so a Pony can only show "Horse Comet" if the lookup goes on to the
// methods registered for Horse.
VX_REGISTER_CLASS(Pony, "Stable", "FormatTests.dll") {}

// An object without one shows its type.
class Stone : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Stone, vx::ScriptObject)
};
// With no ToString registered, the text expected for a Stone is built from the two names given
// here: "Stable.Stone".
VX_REGISTER_CLASS(Stone, "Stable", "FormatTests.dll") {}

// A ToString that fails: the failure reaches the caller of the format.
class Broken : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Broken, vx::ScriptObject)
    vx::String ToString() { throw vx::InvalidOperationException(vx::String("no text")); }
};
// ToString throws an InvalidOperationException, not a FormatException, so a test can tell the
// object's own failure from a refused format.
VX_REGISTER_CLASS(Broken, "Stable", "FormatTests.dll") { VX_METHOD(ToString); }
}

namespace
{
// Widens byte by byte, one char to one char16_t, without decoding UTF-8. It is right for ASCII
// only; text beyond that needs a u"" literal.
std::u16string Wide(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

template <class T>
struct NumberCase
{
    T value;
    const char* format;
    const char* text;
};

// Callers must name T, because it can't be deduced from nested braces. T also picks the
// FormatNumber overload: -1 with "X" gives eight digits as int32_t and sixteen as int64_t.
template <class T>
void ExpectTexts(std::initializer_list<NumberCase<T>> cases)
{
    for (const NumberCase<T>& c : cases)
        EXPECT_EQ(vx::FormatNumber(c.value, Wide(c.format)), c.text) << c.value << " with \"" << c.format << "\"";
}

// Builds the format from a char pointer, so even "" arrives as an empty string and not as null.
// The test for a null format therefore calls FormatComposite itself. Exceptions pass through to
// the caller.
std::string Composite(const char* format, std::initializer_list<vx::Variant> args)
{
    return vx::FormatComposite(vx::String(format), args).ToUTF8();
}

std::string MessageOf(const vx::Exception& exception) { return exception.GetMessage().ToUTF8(); }

constexpr double kDoubleNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
}

TEST(NumberFormat, Int32InEveryStandardFormat)
{
    // The smallest int is spelled -2147483647 - 1 because 2147483648 does not fit an int. The
    // precision of D counts digits without the sign: -42 with "d5" is "-00042". G changes to an
    // exponent once the exponent reaches the precision: 100 is 1E2, so "G2" gives "1E+02". E
    // writes at least three exponent digits, G at least two. A half rounds up in size: 12355 is
    // 1.2355E4 and becomes 1.236 with three decimals.
    ExpectTexts<int32_t>({
        {0, "", "0"},
        {-123, "", "-123"},
        {2147483647, "G", "2147483647"},
        {42, "D5", "00042"},
        {-42, "d5", "-00042"},
        {-2147483647 - 1, "D", "-2147483648"},
        {7, "D0", "7"},
        {255, "X", "FF"},
        {255, "x4", "00ff"},
        {-1, "X", "FFFFFFFF"},
        {-2147483647 - 1, "X", "80000000"},
        {0, "X2", "00"},
        {5, "F", "5.00"},
        {-5, "F1", "-5.0"},
        {1234, "N", "1,234.00"},
        {1234567, "N0", "1,234,567"},
        {-999, "N0", "-999"},
        {1234, "E2", "1.23E+003"},
        {12355, "e3", "1.236e+004"},
        {0, "E", "0.000000E+000"},
        {12345, "G3", "1.23E+04"},
        {12355, "g4", "1.236e+04"},
        {100, "G2", "1E+02"},
        {1, "P", "100.00 %"},
        {-1, "P0", "-100 %"},
        {12, "p1", "1,200.0 %"},
    });
}

TEST(NumberFormat, Int64KeepsEveryDigitAndItsWidth)
{
    // The largest value has 19 digits, more than a double can hold: converted to one, it would end
    // in 808 instead of 807. The row fails if the digits ever take that way.
    ExpectTexts<int64_t>({
        {std::numeric_limits<int64_t>::min(), "", "-9223372036854775808"},
        {std::numeric_limits<int64_t>::max(), "N0", "9,223,372,036,854,775,807"},
        {-1, "X", "FFFFFFFFFFFFFFFF"},
        {4294967296, "X", "100000000"},
        {123456789012, "D15", "000123456789012"},
        {123456789012, "E1", "1.2E+011"},
    });
}

TEST(NumberFormat, FloatsRoundTheirSevenDigitsHalfAwayFromZero)
{
    // Rounding happens twice, first to seven significant digits and then to the decimals asked
    // for. 123456789.0f becomes 1.234568E8, hence "123456800.00". P scales by 100 before the
    // second step: -0.00125 is -0.125 percent, shown as "-0.1 %". A precision above seven, as in
    // "G9", brings out more digits. Infinity takes no percent sign.
    ExpectTexts<float>({
        {0.25f, "F1", "0.3"},
        {-0.25f, "F1", "-0.3"},
        {2.5f, "F0", "3"},
        {0.35f, "F1", "0.4"},  // 0.3499999940... is 0.3500000 to seven digits
        {123456789.0f, "F2", "123456800.00"},
        {-0.04f, "F1", "0.0"},  // shows only zeros: no sign
        {0.5f, "P", "50.00 %"},
        {0.125f, "P1", "12.5 %"},
        {-0.00125f, "P1", "-0.1 %"},
        {1234.5f, "N1", "1,234.5"},
        {1.5f, "E", "1.500000E+000"},
        {1.0f / 3.0f, "G", "0.3333333"},
        {1.0f / 3.0f, "G9", "0.333333343"},
        {kFloatInfinity, "P", "Infinity"},
        {-kFloatInfinity, "", "-Infinity"},
    });
}

TEST(NumberFormat, TheDefaultOfAFloatReadsBackAsTheSameFloat)
{
    // Seven digits are enough when they read back as the same float; otherwise nine are shown.
    // 16777216 cut to seven digits would be 16777220, a different float, so it appears in full.
    // 1e7 survives at seven digits, and its exponent of 7 reaches that precision, hence "1E+07".
    ExpectTexts<float>({
        {0.0f, "", "0"},
        {-0.0f, "", "0"},
        {1.0f, "", "1"},
        {0.1f, "", "0.1"},
        {-2.5f, "", "-2.5"},
        {1e7f, "", "1E+07"},
        {0.0001f, "", "0.0001"},
        {1.0f / 3.0f, "", "0.333333343"},
        {3.14159274f, "", "3.14159274"},
        {16777216.0f, "", "16777216"},
        {std::numeric_limits<float>::max(), "", "3.40282347E+38"},
        {std::numeric_limits<float>::denorm_min(), "", "1.401298E-45"},
    });
    // Exact equality is meant here. Keep subnormal values out of this list: std::stof may throw
    // out_of_range for them.
    for (float value : {0.1f, 1.0f / 3.0f, 3.14159274f, 16777216.0f, 123.456f, 1e-20f, 7.0e30f, 0.7f})
        EXPECT_EQ(std::stof(vx::FormatNumber(value, u"")), value) << value;
}

TEST(NumberFormat, DoublesUseFifteenDigitsAndReadBackByDefault)
{
    // The same scheme with 15 and 17 digits. F works from the 15 digits and fills up with zeros,
    // so 0.1 + 0.2 with "F20" shows no trace of the final 4 that "G17" shows. 1e15 has exponent 15
    // and gets the E form, while 123456789012345 has exponent 14 and is written out.
    ExpectTexts<double>({
        {0.1, "", "0.1"},
        {0.1 + 0.2, "", "0.30000000000000004"},
        {1.0 / 3.0, "", "0.33333333333333331"},
        {1e15, "", "1E+15"},
        {123456789012345.0, "", "123456789012345"},
        {-1.5e-7, "", "-1.5E-07"},
        {0.1 + 0.2, "F20", "0.30000000000000000000"},
        {0.1 + 0.2, "G", "0.3"},
        {0.1 + 0.2, "G17", "0.30000000000000004"},
        {2.5, "F0", "3"},
        {1e300, "E2", "1.00E+300"},
        {1234567.891, "N2", "1,234,567.89"},
        {0.125, "P1", "12.5 %"},
        {kDoubleNaN, "F2", "NaN"},
        {5e-324, "", "4.94065645841247E-324"},
    });
    for (double value : {0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0, 1e-300, 1.7976931348623157e308, 123.456})
        EXPECT_EQ(std::stod(vx::FormatNumber(value, u"")), value) << value;
}

TEST(NumberFormat, ALongGeneralPrecisionShowsTheExactBinaryValueThatFar)
{
    // Up to the 99 digits a format string can ask for, past what the
    // default forms show.
    ExpectTexts<double>({
        {0.1, "G60", "0.1000000000000000055511151231257827021181583404541015625"},
        {1.0 / 3.0, "G99", "0.333333333333333314829616256247390992939472198486328125"},
        {-1e23, "G60", "-99999999999999991611392"},
        {1e-300, "G59", "1.0000000000000000250590918352087596856961468077037052499253E-300"},
    });
    // The digits are those of the float itself, not of the double 0.1. They end where the exact
    // value ends, with no zeros added up to the precision.
    ExpectTexts<float>({
        {0.1f, "G99", "0.100000001490116119384765625"},
        {-2.5f, "G70", "-2.5"},
    });
}

TEST(NumberFormat, RejectsFormatsItDoesNotKnow)
{
    struct Case
    {
        const char* format;
        bool forIntegers;
        bool forFloats;
    };
    // D and X are refused for floats only, since integers accept them. "F100" is one past the
    // largest precision, 99.
    const Case cases[] = {
        {"D", false, true}, {"X2", false, true}, {"R", true, true},    {"C", true, true},  {"Q", true, true},
        {"0.00", true, true}, {"F100", true, true}, {"F-1", true, true}, {"#", true, true}, {"F 1", true, true},
    };
    for (const Case& c : cases)
    {
        if (c.forIntegers)
        {
            EXPECT_THROW(vx::FormatNumber(int32_t(1), Wide(c.format)), vx::FormatException) << c.format;
            EXPECT_THROW(vx::FormatNumber(int64_t(1), Wide(c.format)), vx::FormatException) << c.format;
        }
        if (c.forFloats)
        {
            EXPECT_THROW(vx::FormatNumber(1.0f, Wide(c.format)), vx::FormatException) << c.format;
            // The format is checked before the value is looked at.
            EXPECT_THROW(vx::FormatNumber(kDoubleNaN, Wide(c.format)), vx::FormatException) << c.format;
        }
    }
    // EXPECT_THROW checks only the type; the message needs a catch.
    try
    {
        vx::FormatNumber(1.0, u"D");
        FAIL() << "D on a double";
    }
    catch (const vx::FormatException& thrown)
    {
        EXPECT_EQ(MessageOf(thrown), "Format specifier was invalid.");
    }
}

TEST(StringFormat, ReplacesItemsWithAlignmentAndFormat)
{
    struct Case
    {
        const char* format;
        // An initializer_list only refers to its elements. They live as long as the cases array
        // because that is brace-initialised in place; a Case assigned later would be left pointing
        // at elements already gone.
        std::initializer_list<vx::Variant> args;
        const char* text;
    };
    // Formatting comes before alignment: 7 with "D3" is "007", then width -4 pads it on the right
    // to "007 ". Text wider than its alignment is not cut. A null shows as nothing but is still
    // padded. In "{{{0}}}" the first two braces make a literal one and the third opens the item.
    const Case cases[] = {
        {"({0:F1}, {1:F1})", {1.0f, 2.0f}, "(1.0, 2.0)"},
        {"RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", {1.0f, 1.0f, 1.0f, 1.0f}, "RGBA(1.000, 1.000, 1.000, 1.000)"},
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"plain text", {}, "plain text"},
        {"{{{0}}} {{}}", {5}, "{5} {}"},
        {"[{0,5}]", {42}, "[   42]"},
        {"[{0,-5}]", {42}, "[42   ]"},
        {"[{0,3}]", {"abcdef"}, "[abcdef]"},
        {"[{0 , -4 :D3}]", {7}, "[007 ]"},
        {"[{0,6:F1}]", {-2.25f}, "[  -2.3]"},
        {"{0:X}-{0:x8}", {255}, "FF-000000ff"},
        {"{0} {1}", {true, false}, "True False"},
        {"[{0}][{0,2}]", {vx::Variant()}, "[][  ]"},
        {"{0:F2}|{1:D9}", {"text", true}, "text|True"},  // only numbers read the format
        {"{0}", {int64_t(-5000000000)}, "-5000000000"},
        {"{0} {0:F1}", {0.1 + 0.2}, "0.30000000000000004 0.3"},
        {"{0}", {1.0f / 3.0f}, "0.333333343"},
        {"{0:P0}", {0.5}, "50 %"},
        {"{0:N0}{{", {1234567}, "1,234,567{"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Composite(c.format, c.args), c.text) << c.format;
}

TEST(StringFormat, KeepsTextOutsideAsciiAndBracesInsideFormatStrings)
{
    const vx::String text = vx::FormatComposite(vx::String(u"\u99ac {0} \u9a0e"), {vx::String(u"\U0001F40E")});
    EXPECT_EQ(text.View(), std::u16string_view(u"\u99ac \U0001F40E \u9a0e"));
    // A doubled "}" inside a format string belongs to it, and an unknown
    // format string is then refused by the number.
    EXPECT_THROW(Composite("{0:F}}}", {1}), vx::FormatException);
    EXPECT_EQ(Composite("{0:}", {12}), "12");  // an empty format string is the default
}

TEST(StringFormat, ShowsObjectsThroughTheirToString)
{
    using namespace FormatTest;
    EXPECT_EQ(Composite("{0}!", {vx::Ref<vx::ScriptObject>(vx::New<Horse>())}), "Horse Comet!");
    EXPECT_EQ(Composite("{0,-12}|", {vx::Ref<vx::ScriptObject>(vx::New<Pony>())}), "Horse Comet |");
    EXPECT_EQ(Composite("{0:F2}", {vx::Ref<vx::ScriptObject>(vx::New<Stone>())}), "Stable.Stone");
    EXPECT_EQ(Composite("{0}", {vx::Ref<vx::ScriptObject>(vx::New<vx::ArgumentException>(vx::String("bad")))}),
              "System.ArgumentException: bad");
    // Boxed numbers are numbers again.
    EXPECT_EQ(Composite("{0:F1}", {vx::ToObject(2.25f)}), "2.3");
    // D is refused for floats, so "009" also shows that the box gives back an integer.
    EXPECT_EQ(Composite("{0:D3}", {vx::ToObject(int32_t(9))}), "009");
    EXPECT_THROW(Composite("{0}", {vx::Ref<vx::ScriptObject>(vx::New<Broken>())}), vx::InvalidOperationException);
}

TEST(StringFormat, RejectsMalformedItems)
{
    // The one argument passed makes index 0 valid, so these fail by their form and not for a
    // missing argument, which has another message. "{0,10000000}" is well formed but its alignment
    // is too large.
    const char* const malformed[] = {
        "{",       "}",        "a}b",      "{0",        "{0,}",      "{0,-}",      "{a}",        "{ 0}",
        "{-1}",    "{0:F2",    "{0:{}",    "{0,x}",     "{0 1}",     "{0,5 x}",    "{0,10000000}", "{}",
    };
    for (const char* format : malformed)
    {
        try
        {
            Composite(format, {1});
            ADD_FAILURE() << "accepted " << format;
        }
        catch (const vx::FormatException& thrown)
        {
            EXPECT_EQ(MessageOf(thrown), "Input string was not in a correct format.") << format;
        }
    }
    // The largest alignment is still read (and padded to).
    EXPECT_EQ(vx::FormatComposite(vx::String("{0,1000000}"), {1}).Length(), 1000000);
}

TEST(StringFormat, RejectsIndicesPastTheArguments)
{
    // With one argument, only index 0 exists. "{0}{1}" must throw although its first item is fine,
    // and the huge indices must give this message, not the one for malformed input.
    for (const char* format : {"{1}", "{0}{1}", "{1000000}", "{99999999}"})
    {
        try
        {
            Composite(format, {1});
            ADD_FAILURE() << "accepted " << format;
        }
        catch (const vx::FormatException& thrown)
        {
            EXPECT_NE(MessageOf(thrown).find("less than the size of the argument list"), std::string::npos) << format;
        }
    }
    EXPECT_THROW(Composite("{0}", {}), vx::FormatException);
}

TEST(StringFormat, NullFormatRaisesArgumentNull)
{
    try
    {
        vx::FormatComposite(vx::String(), {1});
        FAIL() << "null format accepted";
    }
    catch (const vx::ArgumentNullException& thrown)
    {
        EXPECT_EQ(thrown.GetParamName().ToUTF8(), "format");
    }
    // An empty format is no error.
    EXPECT_EQ(Composite("", {1}), "");
}

TEST(StringFormat, FormatValueIsTheTextOfOneItem)
{
    EXPECT_EQ(vx::FormatValue(1.5f, u"F3").ToUTF8(), "1.500");
    EXPECT_EQ(vx::FormatValue(vx::String("x"), u"F3").ToUTF8(), "x");
    EXPECT_EQ(vx::FormatValue(vx::Variant()).ToUTF8(), "");
    // ToUTF8 gives "" for a null string too, so only this check shows that the result is empty and
    // not null.
    EXPECT_FALSE(vx::FormatValue(vx::Variant()).IsNull());
    EXPECT_THROW(vx::FormatValue(1.5f, u"X"), vx::FormatException);
}
