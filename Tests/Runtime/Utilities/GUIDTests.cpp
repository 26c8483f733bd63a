// VexelGUID: text form and creation from random bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Runtime/Utilities/GUID.h"

// The tests fix the text form of a VexelGUID: four 32-bit words in order, each written as eight
// lowercase hex digits starting from the lowest. They check it from whole words, from raw bytes
// and through the overload that fills a caller's buffer. The last test checks that Init yields
// non-zero identifiers that do not repeat.
TEST(GUID, TextIsEachWordLowDigitFirst)
{
    struct Case { uint32_t words[4]; const char* text; };
    const Case cases[] = {
        {{0x12345678u, 0, 0, 0}, "87654321000000000000000000000000"},
        {{0, 0, 0, 0}, "00000000000000000000000000000000"},
        {{0xFFFFFFFFu, 0xABCDEF01u, 0x0000000Fu, 0xF0000000u}, "ffffffff10fedcbaf00000000000000f"},
    };
    for (const Case& c : cases)
    {
        VexelGUID guid;
        memcpy(guid.data, c.words, sizeof(guid.data));
        EXPECT_EQ(GUIDToString(guid), c.text);
    }
}

TEST(GUID, TextEqualsTheBytesInOrderEachLowDigitFirst)
{
    const unsigned char bytes[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                     0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
    VexelGUID guid;
    memcpy(guid.data, bytes, sizeof(bytes));
    std::string expected;
    const char* digits = "0123456789abcdef";
    // On a little-endian machine this agrees with the word form: bytes 01 23 45 67 load as
    // 0x67452301, and both ways give "10325476".
    for (unsigned char b : bytes)
    {
        expected += digits[b & 0xF];
        expected += digits[b >> 4];
    }
    EXPECT_EQ(GUIDToString(guid), expected);
}

TEST(GUID, BufferFormWritesExactly32Characters)
{
    // Words 1 and 2 are left as constructed, and the expected text needs them to be zero.
    VexelGUID guid;
    guid.data[0] = 0x12345678u;
    guid.data[3] = 0x9u;
    // Two bytes beyond the 32 digits show that no terminator or other character is written after
    // them.
    char buffer[34];
    memset(buffer, '#', sizeof(buffer));
    GUIDToString(guid, buffer);
    EXPECT_EQ(std::string(buffer, 32), "87654321000000000000000090000000");
    EXPECT_EQ(buffer[32], '#');
    EXPECT_EQ(buffer[33], '#');
}

TEST(GUID, InitGivesFreshIdentifiers)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        VexelGUID guid;
        guid.Init();
        const std::string text = GUIDToString(guid);
        EXPECT_NE(text, std::string(32, '0'));
        // insert reports false in second when the text is already in the set.
        EXPECT_TRUE(seen.insert(text).second) << "repeated " << text;
    }
}
