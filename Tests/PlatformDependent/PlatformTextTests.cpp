// Platform text conversions and the MD5 digest.
#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/CommonApple/PlatformText.h"
#include "Runtime/Misc/DigestText.h"

namespace
{
// The length is passed explicitly, so a NUL inside the text is hashed like any other byte.
std::string MD5Hex(const std::string& text)
{
    uint8_t digest[16] = {};
    EXPECT_TRUE(ComputeMD5Hash(text.data(), text.size(), digest));
    return DigestToLowerHex(digest, sizeof(digest));
}
}

TEST(PlatformTextTest, MD5GivesTheStandardDigests)
{
    struct Case
    {
        std::string text;
        const char* digest;
    };
    // The 80-digit text is longer than MD5's 64-byte block, so it exercises the carry into a
    // second block. The last case needs its explicit length of 2, or the string would end at its
    // leading NUL.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("\0\x01", 2), "441077cc9e57554dd476bdfb8b8b8102"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.digest, MD5Hex(c.text)) << c.text;
}

// Invalid input is refused whole: one bad sequence gives an empty string, and the valid text
// around it is not kept.
TEST(PlatformTextTest, ConversionsNeverGiveAMissingStringAndRefuseInvalidUTF8)
{
    struct Case
    {
        const char* bytes;
        const char* expected;
    };
    // The valid cases cover sequences of one to four bytes. The literal is split before "e"
    // because a hex escape takes every hex digit after it, and would swallow that letter.
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"plain", "plain"},
        {"Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5 \xF0\x9F\x90\x8E", "Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5 \xF0\x9F\x90\x8E"},
        {"cut \xE6\x97", ""},             // a sequence cut off at the end
        {"lone \x80 byte", ""},           // a continuation byte without a lead
        {"over \xC0\xAF long", ""},       // an overlong form of '/'
        {"half \xED\xA0\x80 pair", ""},   // an encoded surrogate
        {"\xF4\x90\x80\x80 big", ""},     // above U+10FFFF
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes != nullptr ? c.bytes : "(null)");
        EXPECT_EQ(c.expected, MakeNSString(c.bytes));
    }
    // The text form stops at its first NUL.
    EXPECT_EQ("ab", MakeNSString(std::string("ab\0cd", 5)));
    // This conversion takes a pointer, and null gives empty text.
    EXPECT_EQ("", MakeString(nullptr));
    const PlatformString text = "x\xC3\xA9";
    EXPECT_EQ(text, MakeString(&text));
}
