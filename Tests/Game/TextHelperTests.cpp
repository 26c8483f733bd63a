// The one-based text helpers, Val's number grammar, CStr's text forms and
// the rounding helpers, from the worked examples.
#include <cmath>
#include <limits>

#include "Game/GameExceptions.h"
#include "GameTestSupport.h"

namespace
{
// Five code units, so the one-based positions 1 to 5 lie inside it; the cases use 6 and 9 as
// starts past its end.
const vx::String kFive = "abcde";

// One row shape serves the Left, Right and Mid tables; the Left and Right loops never read start,
// so their rows put 0 there.
struct SubCase
{
    const char* name;
    // A row given nullptr holds an absent text, which is a different value from the empty text "".
    vx::String text;
    int32_t start;  // Mid only
    int32_t count;
    const char* expected;
};

TEST(PubFText, LeftAndRightCutCountsBack)
{
    const SubCase cases[] = {
        {"count past the end", kFive, 0, 9, "abcde"}, {"zero", kFive, 0, 0, ""},     {"negative", kFive, 0, -3, ""},
        {"inside", kFive, 0, 2, "ab"},                {"empty text", "", 0, 3, ""}, {"absent text", nullptr, 0, 3, ""},
    };
    for (const SubCase& c : cases)
        EXPECT_EQ(U8(PubF::Left(c.text, c.count)), c.expected) << c.name;
    // Right shares Left's limits, but a count inside the text is taken from the end: 2 of "abcde"
    // is "de".
    const SubCase right[] = {
        {"count past the end", kFive, 0, 9, "abcde"}, {"zero", kFive, 0, 0, ""}, {"negative", kFive, 0, -3, ""},
        {"inside", kFive, 0, 2, "de"},                {"absent", nullptr, 0, 1, ""},
    };
    for (const SubCase& c : right)
        EXPECT_EQ(U8(PubF::Right(c.text, c.count)), c.expected) << c.name;
}

TEST(PubFText, ResultsOfTheCutHelpersAreEmptyNotAbsent)
{
    // An absent input still yields a present, empty text, so a caller can compare the result with
    // "" whatever went in.
    EXPECT_FALSE(PubF::Left(nullptr, 3).IsNull());
    EXPECT_FALSE(PubF::Mid(kFive, 9, 1).IsNull());
}

TEST(PubFText, MidIsOneBasedAndCutsTheCount)
{
    // A count is cut to what is left from the start: from position 4 only two units remain, so a
    // count of 10 gives "de". A start of 0 or below is not moved up to 1; it gives the empty text.
    const SubCase cases[] = {
        {"last two", kFive, 4, 10, "de"},  {"start past the end", kFive, 6, 1, ""}, {"start zero", kFive, 0, 2, ""},
        {"middle", kFive, 2, 3, "bcd"},    {"count zero", kFive, 3, 0, ""},         {"whole", kFive, 1, 5, "abcde"},
        {"absent", nullptr, 1, 1, ""},     {"negative start", kFive, -1, 2, ""},
    };
    for (const SubCase& c : cases)
        EXPECT_EQ(U8(PubF::Mid(c.text, c.start, c.count)), c.expected) << c.name;
}

TEST(PubFText, MidRejectsANegativeCountWithinTheText)
{
    // Start 2 lies inside the text, so the negative count is refused here, whereas Left and Right
    // answer -3 with an empty text.
    EXPECT_THROW(PubF::Mid(kFive, 2, -1), vx::ArgumentOutOfRangeException);
}

TEST(PubFText, LengthsCountCodeUnits)
{
    EXPECT_EQ(PubF::Len(nullptr), 0);
    EXPECT_EQ(PubF::Len(""), 0);
    EXPECT_EQ(PubF::Len(kFive), 5);
    // A character outside the basic plane is two code units.
    EXPECT_EQ(PubF::Len(vx::String(u"a\U0001F40Eb")), 4);
}

TEST(PubFText, InStrGivesOneBasedPositionOrMinusOne)
{
    // Positions count from 1 ("ca" begins at index 2, hence 3), yet a miss is -1 and not 0. An
    // empty or absent delimiter counts as a miss.
    struct Case
    {
        vx::String text, delimiter;
        int32_t expected;
    } cases[] = {
        {"abcabc", "", -1}, {"abcabc", "ab", 1}, {"abcabc", "ca", 3}, {"abcabc", "x", -1},
        {"", "a", -1},      {nullptr, "a", -1},  {"abc", nullptr, -1}, {"abc", "abcd", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PubF::inStr(c.text, c.delimiter), c.expected) << U8(c.text) << " / " << U8(c.delimiter);
}

TEST(PubFText, ValReadsTheWholeTextOrGivesZero)
{
    // Commas are skipped once a digit has come, without regard to groups of three, so "1,2,3,4" is
    // 1234 but ",5" is 0. A point needs a digit after it, an exponent needs digits, and outer
    // white space is dropped. A number too large for a double gives 0, not infinity.
    struct Case
    {
        vx::String text;
        double expected;
    } cases[] = {
        {"1,234", 1234},     {"12abc", 0},         {"  42  ", 42},     {"1e3", 1000},       {"", 0},
        {nullptr, 0},        {".5", 0.5},          {"-2.25", -2.25},   {"+7", 7},           {"1,2,3,4", 1234},
        {"3.", 0},           {"1e", 0},            {"E5", 0},          {"1E-2", 0.01},      {"- 1", 0},
        {",5", 0},           {"1.5e+2", 150},      {"1e400", 0},       {"\t9\n", 9},        {"007", 7},
        {"12 34", 0},        {"0x10", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PubF::Val(c.text), c.expected) << "'" << U8(c.text) << "'";
}

TEST(PubFText, ValReadsTheNamedSpecialValues)
{
    // NaN is unequal even to itself, so only isnan can check it.
    EXPECT_TRUE(std::isnan(PubF::Val("NaN")));
    EXPECT_EQ(PubF::Val("Infinity"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(PubF::Val("-Infinity"), -std::numeric_limits<double>::infinity());
    // The names are case-sensitive: "nan" is ordinary unreadable text and gives 0.
    EXPECT_EQ(PubF::Val("nan"), 0);
}

TEST(PubFText, CStrWritesTheStandardForms)
{
    // A float shows at most 7 significant digits and a double 15. Whole values with more digits
    // than that turn to exponent form: 1234567 stays plain while 12345678 becomes 1.234568E+07.
    // Small values switch between 0.0001 and 0.00001. The smallest int64_t is written as a
    // subtraction because its magnitude does not fit a signed literal.
    struct Case
    {
        vx::Variant value;
        const char* expected;
    } cases[] = {
        {int32_t(0), "0"},
        {int32_t(-42), "-42"},
        {int64_t(-9223372036854775807LL - 1), "-9223372036854775808"},
        {1.0f / 3.0f, "0.3333333"},
        {123456789.0f, "1.234568E+08"},
        {0.00001f, "1E-05"},
        {0.0001f, "0.0001"},
        {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"},
        {2.5f, "2.5"},
        {-0.5f, "-0.5"},
        {100.0f, "100"},
        {0.0f, "0"},
        {12345665.0f, "1.234567E+07"},  // a half at the 8th digit goes away from zero
        {1e-10f, "1E-10"},
        {3e38f, "3E+38"},
        {9999999.0f, "9999999"},
        {0.99999994f, "0.9999999"},
        {0.9999999999999999, "1"},  // rounding carries into a new leading digit
        {9999999.9e3f, "1E+10"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.1, "0.1"},
        {1e15, "1E+15"},
        {123456789012345.0, "123456789012345"},
        {-1e-5, "-1E-05"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {true, "True"},
        {false, "False"},
        {vx::Variant(vx::String("text")), "text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(PubF::CStr(c.value)), c.expected);
}

TEST(PubFText, CStrOfAnAbsentValueFails)
{
    EXPECT_THROW(PubF::CStr(vx::Variant()), vx::NullReferenceException);
}

TEST(PubFText, IntRoundsDownInSinglePrecision)
{
    EXPECT_EQ(PubF::Int(2.7), 2.0f);
    EXPECT_EQ(PubF::Int(-2.2f), -3.0f);
    // 16777217 is 2^24 + 1, which a float cannot hold; the conversion lands on 16777216.
    EXPECT_EQ(PubF::Int(int32_t(16777217)), 16777216.0f);
    EXPECT_EQ(PubF::Int(int64_t(-5)), -5.0f);
    // Text is not parsed, even when it reads as a number, and a bool is not taken as 0 or 1.
    EXPECT_THROW(PubF::Int(vx::Variant(vx::String("2"))), vx::InvalidCastException);
    EXPECT_THROW(PubF::Int(true), vx::InvalidCastException);
}

TEST(PubFText, RoundSendsHalvesAwayFromZero)
{
    // 0.125, 1.25 and 2.5 are exact in binary, so these are true halves; rounding to even would
    // give 0.12, 1.2 and 2 instead.
    EXPECT_EQ(PubF::Round(0.125f, 2), 0.13f);
    EXPECT_EQ(PubF::Round(1.25f, 1), 1.3f);
    EXPECT_EQ(PubF::Round(2.5f, 0), 3.0f);
    EXPECT_EQ(PubF::Round(-2.5f, 0), -3.0f);
    EXPECT_EQ(PubF::Round(3.14159f, 5), 3.14159f);
    // Digit counts of 6 and -1 yield NaN rather than an exception, while 0 and 5 still round.
    EXPECT_TRUE(std::isnan(PubF::Round(1.5f, 6)));
    EXPECT_TRUE(std::isnan(PubF::Round(1.5f, -1)));
}

TEST(PubFText, ChrAndAscConvertCodeUnits)
{
    EXPECT_EQ(PubF::Chr(65), vx::String("A"));
    EXPECT_EQ(PubF::Chr(0xFFFF).View(), std::u16string_view(u"\xFFFF"));
    // The accepted codes run from 0 to 0xFFFF, one code unit; the values just outside either end
    // throw.
    EXPECT_THROW(PubF::Chr(-1), vx::OverflowException);
    EXPECT_THROW(PubF::Chr(65536), vx::OverflowException);
    EXPECT_EQ(PubF::Asc("Ab"), 65);
    EXPECT_THROW(PubF::Asc(""), vx::IndexOutOfRangeException);
}

TEST(PubFText, StrToAscSumsTheCodes)
{
    EXPECT_EQ(PubF::StrToAsc(""), 0);
    // 97 + 98 + 99 = 294, and the order of the characters makes no difference.
    EXPECT_EQ(PubF::StrToAsc("abc"), 294);
    EXPECT_EQ(PubF::StrToAsc("cba"), 294);
    // The sum is 6,553,500,000, beyond 32 bits, so the total must be kept in 64 bits; the cast
    // widens the expected product before it is multiplied.
    EXPECT_EQ(PubF::StrToAsc(vx::String(std::u16string(100000, char16_t(0xFFFF)))), int64_t(100000) * 0xFFFF);
}

TEST(PubFText, InArrayFindsTheFirstEqualValue)
{
    auto array = vx::New<GameArray>();
    EXPECT_EQ(PubF::InArray(array, int32_t(1)), -1);
    // 7 stands at indexes 2 and 5 to show that the first match wins. The indexes are zero-based,
    // unlike the text positions.
    const vx::Variant values[] = {int32_t(1), vx::Variant(vx::String("x")), int32_t(7), true, 2.5, int32_t(7)};
    for (const vx::Variant& value : values)
        array->Add(value.ToObject());
    EXPECT_EQ(PubF::InArray(array, int32_t(7)), 2);
    // Numbers match across types, so the double 7.0 finds the integer 7, but true passes over the
    // integer 1 at index 0 and the text "7" matches no number.
    EXPECT_EQ(PubF::InArray(array, 7.0), 2);
    EXPECT_EQ(PubF::InArray(array, vx::Variant(vx::String("x"))), 1);
    EXPECT_EQ(PubF::InArray(array, true), 3);
    EXPECT_EQ(PubF::InArray(array, vx::Variant(vx::String("7"))), -1);
    EXPECT_EQ(PubF::InArray(array, vx::Variant()), -1);
}

TEST(PubFText, TextJoiningAndComparingFollowTheGameRules)
{
    // An absent text joins like an empty one but does not equal it; it equals another absent text.
    const vx::String absent;
    EXPECT_EQ(U8(absent + vx::String("a")), "a");
    EXPECT_FALSE(absent == vx::String(""));
    EXPECT_TRUE(absent == vx::String());
    EXPECT_EQ(U8(vx::String("n=") + PubF::CStr(0.5f)), "n=0.5");
}
}
