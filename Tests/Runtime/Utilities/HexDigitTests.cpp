// The one reader of hex digits: every digit of either case, the
// characters beside the digit ranges, and bytes of two digits.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Utilities/HexDigit.h"

TEST(HexDigit, EveryCharacterReadsAsItsDigitOrAsNone)
{
    const std::string digits = "0123456789abcdef";
    for (int c = -128; c < 128; ++c)
    {
        const char character = char(c);
        const size_t lower = digits.find(char(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c));
        const int expected = c != 0 && lower != std::string::npos ? int(lower) : -1;
        EXPECT_EQ(HexDigitValue(character), expected) << "character " << c;
    }
}

TEST(HexDigit, BytesOfTwoDigits)
{
    struct Case
    {
        char high, low;
        int value;
    };
    const Case cases[] = {{'0', '0', 0},    {'0', 'a', 10},  {'F', 'f', 255}, {'7', 'E', 126}, {'g', '0', -1},
                          {'0', 'G', -1},   {'/', '0', -1},  {':', '0', -1},  {'@', '0', -1}, {'`', '1', -1},
                          {'\0', '0', -1}, {'0', '\0', -1}, {' ', 'f', -1}};
    for (const Case& c : cases)
        EXPECT_EQ(HexByteValue(c.high, c.low), c.value) << c.high << c.low;
}
