// String and formatting utilities: comparison, number conversion,
// formatting, hexadecimal and version packing.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Runtime/Utilities/Word.h"

// Checks the string helpers mostly through tables of input and expected result, each row naming
// its input on failure. The tests share no state and can run in any order. The expected values pin
// exact results, such as byte differences, consumed character counts and packed bits, so a change
// in an edge case shows up here.
TEST(Word, BeginsWith)
{
    struct Case { const char* text; const char* prefix; bool expected; };
    const Case cases[] = {
        {"m_LocalPosition.x", "m_LocalPosition", true},
        {"m_LocalPosition", "m_LocalPosition.x", false},
        {"anything", "", true},
        {"", "", true},
        {"", "a", false},
        {"Abc", "abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BeginsWith(c.text, c.prefix), c.expected) << c.text << " / " << c.prefix;
    EXPECT_TRUE(BeginsWith(std::string("m_LocalPosition.x"), std::string("m_LocalPosition")));
}

TEST(Word, StrICmpAndStrCmp)
{
    // The two signs differ where case decides: "Hello World" equals "hELLO wORLD" once folded, but
    // as raw bytes 'H' (72) comes before 'h' (104), giving -1.
    struct Case { const char* a; const char* b; int icmpSign; int cmpSign; };
    const Case cases[] = {
        {"Hello World", "hELLO wORLD", 0, -1},
        {"abc", "abcd", -1, -1},
        {"abcd", "abc", 1, 1},
        {"", "", 0, 0},
        {"a", "B", -1, 1},
        {"[", "a", -1, -1},  // '[' lies between 'Z' and 'a': folding changes the order
        {"[", "A", -1, 1},
    };
    // Reduces a result to -1, 0 or 1, since the comparisons return byte differences of varying
    // size.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases)
    {
        EXPECT_EQ(sign(StrICmp(c.a, c.b)), c.icmpSign) << c.a << " / " << c.b;
        EXPECT_EQ(sign(StrCmp(c.a, c.b)), c.cmpSign) << c.a << " / " << c.b;
    }
    // The result is the difference of the folded bytes taken as signed bytes.
    EXPECT_EQ(StrICmp("abc", "abcd"), -'d');
    EXPECT_EQ(StrICmp("aB", "Ad"), 'b' - 'd');
    // 0xC3 is 195, or -61 as a signed byte, so the result is -61 - 97 = -158. Unsigned bytes would
    // give +98 and reverse the order.
    EXPECT_EQ(StrCmp("\xC3", "a"), -61 - 'a');
}

TEST(Word, ToLowerFoldsOnlyAsciiLetters)
{
    // The characters next to the letter ranges, '[' and '@', stay as they are, and so do the two
    // bytes above 127, which keeps UTF-8 text intact.
    EXPECT_EQ(ToLower("MiXeD 123 [Z]@\xC3\x84"), "mixed 123 [z]@\xC3\x84");
}

TEST(Word, IntegerText)
{
    // INT_MIN has no positive counterpart in an int, so a conversion that simply negates its input
    // would overflow here.
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(IntToString(INT_MAX), "2147483647");
    EXPECT_EQ(IntToString(0), "0");
    struct Case { const char* text; int value; };
    // Leading spaces and a sign are accepted, parsing ends at the first character that is no
    // digit, and text without a number gives 0.
    const Case cases[] = {{"  -42x", -42}, {"+7", 7}, {"abc", 0}, {"", 0}, {"2147483647", INT_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(StringToInt(c.text), c.value) << c.text;
}

TEST(Word, SimpleStringToFloat)
{
    // count is the number of characters consumed, sign and point included: "-12.5x" gives 5 and
    // "7." gives 2. Exponents are not read, so "1e3" ends after the 1, and a lone "-" consumes one
    // character yet yields 0.
    struct Case { const char* text; float value; int count; };
    const Case cases[] = {
        {"-12.5x", -12.5f, 5},
        {"7.", 7.0f, 2},
        {"1e3", 1.0f, 1},
        {"+0.25", 0.25f, 5},
        {"", 0.0f, 0},
        {"-", 0.0f, 1},
        {".5", 0.5f, 2},
        {"3.14159", 3.14159f, 7},
    };
    for (const Case& c : cases)
    {
        // No row expects -1, so a count that was never written fails the check.
        int count = -1;
        EXPECT_FLOAT_EQ(SimpleStringToFloat(c.text, &count), c.value) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
        EXPECT_FLOAT_EQ(SimpleStringToFloat(c.text), c.value) << c.text;
    }
}

TEST(Word, FormatCutsAtTheBufferSize)
{
    EXPECT_EQ(Format("%s-%d-%04x", "a", -3, 255), "a--3-00ff");

    const std::string longText(kFormatBufferSize + 500, 'q');
    const std::string formatted = Format("%s", longText.c_str());
    EXPECT_EQ(formatted.size(), size_t(kFormatBufferSize - 1));
    // The literal 10239 fixes the buffer size at 10240: one byte goes to the terminator.
    EXPECT_EQ(formatted, longText.substr(0, 10239));

    // The longest text that still comes back whole, one character short of the buffer size.
    const std::string fits(kFormatBufferSize - 1, 'w');
    EXPECT_EQ(Format("%s", fits.c_str()), fits);
}

namespace
{
// Turns variable arguments into the va_list that VFormatBuffer takes. The attribute has the
// compiler check the arguments from the fourth on against the format in the third.
int CallVFormatBuffer(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int CallVFormatBuffer(char* buffer, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = VFormatBuffer(buffer, size, format, args);
    va_end(args);
    return result;
}
}

TEST(Word, VFormatBufferReturnsTheFullLengthAndTerminates)
{
    char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    // With size 4 there is room for three digits and the terminator, yet the result is 6, the
    // length of the whole text. A caller can detect a cut by comparing the result with the size.
    EXPECT_EQ(CallVFormatBuffer(buffer, 4, "%d", 123456), 6);
    EXPECT_STREQ(buffer, "123");
    // The byte past the given size keeps its fill, so nothing was written beyond the limit.
    EXPECT_EQ(buffer[4], 'x');
}

TEST(Word, HexRoundTrip)
{
    unsigned char bytes[2] = {0, 0};
    // The count is in bytes, not digits: 2 bytes use up four characters.
    HexStringToBytes("0aFf", 2, bytes);
    EXPECT_EQ(bytes[0], 0x0a);
    EXPECT_EQ(bytes[1], 0xff);

    char text[5] = {'#', '#', '#', '#', '#'};
    BytesToHexString(bytes, 2, text);
    // The length is passed explicitly because the text has no terminator to stop at.
    EXPECT_EQ(std::string(text, 4), "0aff");
    EXPECT_EQ(text[4], '#') << "no terminator is written";

    const unsigned char all[] = {0x00, 0x12, 0x9A, 0xBC, 0xEF, 0xFF};
    const std::string hex = BytesToHexString(all, sizeof(all));
    EXPECT_EQ(hex, "00129abcefff");
    unsigned char back[sizeof(all)] = {};
    HexStringToBytes(hex.c_str(), sizeof(back), back);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), sizeof(back)),
              std::string(reinterpret_cast<const char*>(all), sizeof(all)));

    HexStringToBytes("ABCDEF", 3, back);
    EXPECT_EQ(back[0], 0xAB);
    EXPECT_EQ(back[1], 0xCD);
    EXPECT_EQ(back[2], 0xEF);
    EXPECT_EQ(BytesToHexString(all, 0), "");

    // Nothing is validated: a letter past F counts on from 10 (a lower-case
    // one from 'a', an upper-case one from 'A') and may carry into the high
    // nibble; every other character counts from 'a' too.
    HexStringToBytes("g1zZ1g ~", 4, back);
    // 'g' counts as 16, so 16 * 16 + 1 = 257, which is cut to the byte 1.
    EXPECT_EQ(back[0], (16 * 16 + 1) & 0xFF);
    EXPECT_EQ(back[1], (35 * 16 + 35) & 0xFF);
    // The low digit 16 carries: 16 + 16 = 32, so the high nibble becomes 2 instead of 1.
    EXPECT_EQ(back[2], (1 * 16 + 16) & 0xFF);
    // 87 is 'a' - 10. The space gives -55 and '~' gives 39, so -55 * 16 + 39 = -841, whose low
    // byte is 183.
    EXPECT_EQ(back[3], ((' ' - 87) * 16 + ('~' - 87)) & 0xFF);
}

TEST(Word, Append)
{
    EXPECT_EQ(Append("Temp", "/x"), "Temp/x");
    EXPECT_EQ(Append(std::string("a"), ""), "a");
    EXPECT_EQ(Append("", ""), "");
    EXPECT_EQ(Append(std::string("abc"), "def"), "abcdef");
}

TEST(Word, GetNumericVersion)
{
    // The layout, from the top: two digits of major version, one of minor, one of patch, a type
    // code and three build digits, each decimal digit in its own nibble. "2.1.3b4" becomes 02, 1,
    // 3, 6 for 'b' and 004. Missing numbers are 0, and a version without a type letter gets the
    // code of 'f', 8, but an empty string gives plain 0.
    struct Case { const char* version; unsigned expected; };
    const Case cases[] = {
        {"2.1.3b4", 0x02136004u},
        {"10.2.0a12", 0x10204012u},
        {"3", 0x03008000u},
        {"", 0u},
        {"3.1.0f2", 0x03108002u},
        {"4.6.2p3", 0x0462a003u},
        {"1.0.0d1", 0x01002001u},
        {"3.5", 0x03508000u},
        {"3b2", 0x03006002u},
        {"2.1.3r1234", 0x02138123u},  // at most three build digits
        {"5.0.0x7", 0x05000007u},     // an unknown type letter has code 0
        {"19.1.0", 0x01000000u},      // a second digit 9 is the type letter
        {"88.8.8R888", 0x88888888u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unsigned(GetNumericVersion(c.version)), c.expected) << c.version;

    // Packed versions compare as plain numbers: the code of 'b' (6) is below that of 'f' (8),
    // whatever the build digits after it.
    EXPECT_LT(GetNumericVersion("3.1.0b9"), GetNumericVersion("3.1.0f1"));
    // The patch digit sits above the type code, so 3.1.1a1 (0x03114001) is later than 3.1.0f2
    // (0x03108002).
    EXPECT_LT(GetNumericVersion("3.1.0f2"), GetNumericVersion("3.1.1a1"));
}
