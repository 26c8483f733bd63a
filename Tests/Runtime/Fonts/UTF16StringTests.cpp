// UTF16String: conversion from UTF-8, copies, borrowing and equality.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Fonts/UTF16String.h"

namespace
{
struct ConversionCase
{
    const char* utf8;
    std::u16string units;
};

TEST(UTF16StringTest, ConvertsUTF8IntoOwnedUnits)
{
    const ConversionCase cases[] = {
        {"", u""},
        {"A", u"A"},
        {"Race 1", u"Race 1"},
        {"\xE8\xB3\xBD\xE9\xA6\xAC", u"\u8CFD\u99AC"},               // two CJK letters: 6 bytes, 2 units
        {"\xE3\x82\xAC\xE3\x83\xA9", u"\u30AC\u30E9"},               // kana
        {"\xF0\x9F\x90\x8E", u"\xD83D\xDC0E"},                       // outside the basic plane: a pair
        {"caf\xC3\xA9", u"caf\u00E9"},
    };
    for (const ConversionCase& c : cases)
    {
        UTF16String text(c.utf8);
        ASSERT_EQ(text.length, int32_t(c.units.size())) << c.utf8;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.text), size_t(text.length)), c.units);
        EXPECT_EQ(text.owns, !c.units.empty());
        EXPECT_EQ(text.text == nullptr, c.units.empty());
    }
}

// Text from scripts and data may be malformed: a script string holding a
// lone surrogate (a name cut inside a pair) reaches layout in its
// three-byte form. Each malformed byte is one U+FFFD and the text goes on,
// as script strings read UTF-8; a sequence cut off at the end is left out.
// The whole text used to come out empty.
TEST(UTF16StringTest, MalformedBytesBecomeReplacementsAndTheRestIsKept)
{
    const ConversionCase cases[] = {
        {"Jo\xED\xA0\xBD!", u"Jo\uFFFD\uFFFD\uFFFD!"},  // a lone high surrogate
        {"\xC0\xAF" "x", u"\uFFFD\uFFFDx"},               // an overlong '/'
        {"a\x80\x80" "b", u"a\uFFFD\uFFFDb"},              // continuations alone
        {"Race \xE3\x82", u"Race "},                       // cut off at the end
    };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        UTF16String text(c.utf8);
        const std::u16string units(reinterpret_cast<const char16_t*>(text.text), size_t(text.length));
        EXPECT_EQ(units, c.units);
        EXPECT_EQ(units, vx::UTF8ToUTF16(c.utf8, strlen(c.utf8)));
    }
}

TEST(UTF16StringTest, CopiesAreOwnedAndEqual)
{
    UTF16String source("\xE8\xB3\xBD horse");
    UTF16String copy(source);
    EXPECT_TRUE(copy.owns);
    EXPECT_NE(copy.text, source.text);
    EXPECT_TRUE(copy == source);

    UTF16String empty;
    UTF16String emptyCopy(empty);
    EXPECT_EQ(emptyCopy.text, nullptr);
    EXPECT_FALSE(emptyCopy.owns);
    EXPECT_TRUE(emptyCopy == empty);
    EXPECT_FALSE(emptyCopy == source);
}

TEST(UTF16StringTest, BorrowedAndOwnedCompareByUnits)
{
    vx::String script(u"Gate 3");
    UTF16String borrowed;
    borrowed.BorrowString(script.Object());
    EXPECT_FALSE(borrowed.owns);
    EXPECT_EQ(borrowed.length, 6);
    EXPECT_EQ(reinterpret_cast<const char16_t*>(borrowed.text), script.Object()->Units().data());

    UTF16String owned("Gate 3");
    EXPECT_TRUE(owned == borrowed);
    UTF16String other("Gate 4");
    EXPECT_FALSE(other == borrowed);

    // Copying over a borrowed string frees nothing and makes an owned copy.
    borrowed.CopyString(other);
    EXPECT_TRUE(borrowed.owns);
    EXPECT_TRUE(borrowed == other);
    EXPECT_EQ(script.Object()->Units(), u"Gate 3");
}

TEST(UTF16StringTest, BorrowingNullOrEmptyGivesTheEmptyString)
{
    UTF16String text("owned before");
    text.BorrowString(vx::String(u"").Object());
    EXPECT_EQ(text.length, 0);
    EXPECT_EQ(text.text, nullptr);
    EXPECT_FALSE(text.owns);

    UTF16String other("x");
    other.BorrowString(ScriptingStringPtr());
    EXPECT_EQ(other.length, 0);
    EXPECT_EQ(other.text, nullptr);
}

TEST(UTF16StringTest, SelfCopyKeepsTheText)
{
    UTF16String text("keep");
    text.CopyString(text);
    EXPECT_TRUE(text == UTF16String("keep"));
}
}
