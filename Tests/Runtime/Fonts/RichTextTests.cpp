// Rich-text markup: tags, colours, image quads, nesting, and markup that
// comes from outside (unbalanced, unknown, huge, deep).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Runtime/Fonts/RichText.h"

namespace
{
// One change the parser should report. The start is an index into the source text with its tags
// still counted, so the closing tag of "<b>a</b>" starts at 4: three units of "<b>" and one
// letter.
struct Expected
{
    // Table rows fill these by position. A flags value is the tag's own bit, with 0x8000 added
    // where the format is popped, so 0x8001 ends what 0x1 began.
    int start, skip, flags;
};

struct MarkupCase
{
    const char* markup;
    // Empty for plain text and for rejected markup alike: both must yield no change, so a row
    // cannot tell which of the two happened.
    std::vector<Expected> changes;
};

TEST(RichTextTest, ChangesOfMarkup)
{
    // A quad has no closing tag, so it reports its pop itself. "a<quad width=0.5>b" gives a change
    // at 1 that skips the tag's 16 units, then a pop at the same index that skips 0, since the tag
    // was already passed over.
    const MarkupCase cases[] = {
        {"plain", {}},
        {"<b>a</b>", {{0, 3, 0x1}, {4, 4, 0x8001}}},
        {"<B>a</B>", {{0, 3, 0x1}, {4, 4, 0x8001}}},
        {"<b>a<i>b</i></b>", {{0, 3, 0x1}, {4, 3, 0x2}, {8, 4, 0x8002}, {12, 4, 0x8001}}},
        {"<color=red>x</color>", {{0, 11, 0x4}, {12, 8, 0x8004}}},
        {"<size=30>x</size>", {{0, 9, 0x8}, {10, 7, 0x8008}}},
        {"<material=2>x</material>", {{0, 12, 0x10}, {13, 11, 0x8010}}},
        {"a<quad width=0.5>b", {{1, 16, 0x20}, {1, 0, 0x8020}}},
        {"<quad=1>", {{0, 8, 0x20}, {0, 0, 0x8020}}},
        {"<bold>x</bold>", {}},                // "b" followed by "o" is no tag: plain
        {"<b=1>x</b>", {{0, 3, 0x1}, {6, 4, 0x8001}}},  // span ends at "="
        // Mis-nested, unbalanced, stray and invalid tags drop all markup.
        {"<b><i>x</b></i>", {}},
        {"<b>a</i>", {}},
        {"<b>a", {}},
        {"</b>", {}},
        {"<color=red>ok</color><x>", {}},
        {"<width>x</width>", {}},
        {"</quad>", {}},
        {"<color=red>x</color=red>", {}},
        // Not tags at all: plain text.
        {"<color =red>x", {}},
        {"a<", {}},
        {"<b", {}},
        {"<>", {}},
        {"<unknown>x</unknown>", {}},
    };
    for (const MarkupCase& c : cases)
    {
        UTF16String text(c.markup);
        TextFormatChanges changes;
        GetFormatString(text, changes);
        // Fatal on a mismatch because the loop indexes both lists by the parsed count; a longer
        // result would read past the expected ones.
        ASSERT_EQ(changes.size(), c.changes.size()) << c.markup;
        for (size_t i = 0; i < changes.size(); ++i)
        {
            EXPECT_EQ(changes[i].startPosition, c.changes[i].start) << c.markup << " #" << i;
            EXPECT_EQ(changes[i].skipCharacters, c.changes[i].skip) << c.markup << " #" << i;
            EXPECT_EQ(changes[i].flags, c.changes[i].flags) << c.markup << " #" << i;
        }
    }
}

TEST(RichTextTest, ColourValues)
{
    struct Case
    {
        const char* value;
        ColorRGBA32 color;
    };
    // Short forms double each digit: "#ff00" is four digits, so green is 255 and alpha 0. White is
    // the result for a wrong digit count, an unlisted name or an empty value, while a digit that
    // is not hexadecimal counts as 0, which makes "#zz0000" black.
    const Case cases[] = {
        {"#f00", {255, 0, 0, 255}},        {"#ff000080", {255, 0, 0, 128}}, {"#ff00", {255, 255, 0, 0}},
        {"#00FF7f", {0, 255, 127, 255}},   {"#12345", {255, 255, 255, 255}}, {"#", {255, 255, 255, 255}},
        {"Red", {255, 0, 0, 255}},         {"RED", {255, 0, 0, 255}},       {"gray", {255, 255, 255, 255}},
        {"grey", {128, 128, 128, 255}},    {"darkblue", {0, 0, 160, 255}},  {"magenta", {255, 0, 255, 255}},
        {"", {255, 255, 255, 255}},        {"redd", {255, 255, 255, 255}},  {"#zz0000", {0, 0, 0, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHTMLColor(c.value), c.color) << c.value;
}

TEST(RichTextTest, ParameterQuotesAndValues)
{
    struct Case
    {
        const char* markup;
        ColorRGBA32 color;
    };
    // Quotes of either kind are dropped before the name is looked up, and tag names match in
    // either case. Empty quotes leave no name, hence white.
    const Case cases[] = {
        {"<color='blue'>x</color>", {0, 0, 255, 255}},
        {"<color=\"blue\">x</color>", {0, 0, 255, 255}},
        {"<color=''>x</color>", {255, 255, 255, 255}},
        {"<COLOR=red>x</color>", {255, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        TextFormatChanges changes;
        GetFormatString(UTF16String(c.markup), changes);
        ASSERT_EQ(changes.size(), 2u) << c.markup;
        // Entry 0 is the opening tag, the one that carries the parsed value.
        EXPECT_EQ(changes[0].format.color, c.color) << c.markup;
    }
}

TEST(RichTextTest, SizesAreIntegersThatCannotOverflow)
{
    struct Case
    {
        const char* markup;
        int size;
    };
    // Leading spaces and a sign are accepted and reading stops at the first other character, so "
    // -12px" is -12; no digits at all give 0. The twenty nines exceed even 64 bits, so the limit
    // has to hold while digits are read, not only at the end.
    const Case cases[] = {
        {"<size=30>x</size>", 30},
        {"<size=>x</size>", 0},
        {"<size= -12px>x</size>", -12},
        {"<size=+7>x</size>", 7},
        {"<size=abc>x</size>", 0},
        {"<size=99999999999999999999>x</size>", INT_MAX},
        {"<size=-99999999999999999999>x</size>", INT_MIN},
        {"<size=2147483647>x</size>", INT_MAX},
    };
    for (const Case& c : cases)
    {
        TextFormatChanges changes;
        GetFormatString(UTF16String(c.markup), changes);
        ASSERT_EQ(changes.size(), 2u) << c.markup;
        EXPECT_EQ(changes[0].format.size, c.size) << c.markup;
    }
}

TEST(RichTextTest, ImageQuadParameters)
{
    TextFormatChanges changes;
    GetFormatString(UTF16String("<quad material=1 size=20 x=0.1 y=0.2 width=0.5 height=abc color=#00ff00>"), changes);
    ASSERT_EQ(changes.size(), 2u);
    const TextFormatChange& quad = changes[0];
    // Only material, size and colour add bits to the image's own; x, y, width and height fill the
    // rectangle without a flag.
    EXPECT_EQ(quad.flags, kFormatImage | kFormatMaterial | kFormatSize | kFormatColor);
    EXPECT_EQ(quad.format.material, 1);
    EXPECT_EQ(quad.format.size, 20);
    EXPECT_FLOAT_EQ(quad.format.imageRect.x, 0.1f);
    EXPECT_FLOAT_EQ(quad.format.imageRect.y, 0.2f);
    EXPECT_FLOAT_EQ(quad.format.imageRect.width, 0.5f);
    EXPECT_FLOAT_EQ(quad.format.imageRect.height, 1.0f);  // unreadable: unchanged
    EXPECT_EQ(quad.format.color, ColorRGBA32(0, 255, 0, 255));
    // The pop repeats all of the quad's bits, not just the image bit.
    EXPECT_EQ(changes[1].flags, quad.flags | kFormatPop);
    EXPECT_EQ(changes[1].skipCharacters, 0);
}

TEST(RichTextTest, ImageQuadNumbersThatAreNotFiniteAreIgnored)
{
    struct Case
    {
        const char* markup;
        Rectf expected;
    };
    // An ignored number leaves its field at the default rectangle (0, 0, 1, 1) and does not spoil
    // its neighbours: height=2 is still taken next to width=1e39.
    const Case cases[] = {
        {"<quad width=inf height=-inf>", Rectf(0.0f, 0.0f, 1.0f, 1.0f)},
        {"<quad width=nan height=NaN x=INFINITY y=-nan>", Rectf(0.0f, 0.0f, 1.0f, 1.0f)},
        // Beyond a float's range: read as infinite, so ignored too.
        {"<quad width=1e39 height=2 x=-1e300>", Rectf(0.0f, 0.0f, 1.0f, 2.0f)},
        {"<quad width=1e30 height=0.25>", Rectf(0.0f, 0.0f, 1e30f, 0.25f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.markup);
        TextFormatChanges changes;
        GetFormatString(UTF16String(c.markup), changes);
        ASSERT_EQ(changes.size(), 2u);
        const Rectf& r = changes[0].format.imageRect;
        // Exact comparison also catches a NaN that slipped through, as NaN equals nothing.
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

TEST(RichTextTest, FormatStackAccumulatesAndPops)
{
    TextFormatChanges changes;
    GetFormatString(UTF16String("<b>a<i><color=red><size=40>b</size></color></i></b>"), changes);
    ASSERT_EQ(changes.size(), 8u);
    FormatStack stack(ColorRGBA32(1, 2, 3, 4), 12, 0);
    // Bold is 1 and italic adds 2, giving 3; the colour and size tags that follow must carry the
    // style over unchanged.
    const int expectedStyles[] = {1, 3, 3, 3};
    for (int i = 0; i < 4; ++i)
    {
        stack.PushFormat(changes[size_t(i)]);
        EXPECT_EQ(stack.Top().style, expectedStyles[i]);
    }
    EXPECT_EQ(stack.Top().color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(stack.Top().size, 40);
    // Changes 4 to 7 are the closing tags, innermost first, and undo the four pushes.
    for (int i = 4; i < 8; ++i)
        stack.PushFormat(changes[size_t(i)]);
    EXPECT_EQ(stack.Depth(), 1u);
    EXPECT_EQ(stack.Top().size, 12);
    EXPECT_EQ(stack.Top().color, ColorRGBA32(1, 2, 3, 4));
    // The base format is never removed.
    TextFormatChange pop;
    // Built by hand, since the parser reports nothing for a stray "</b>" and so never hands over a
    // pop without its push.
    pop.flags = kFormatPop | kFormatBold;
    stack.PushFormat(pop);
    EXPECT_EQ(stack.Depth(), 1u);
}

TEST(RichTextTest, DeepNestingAndLongTextsStayLinear)
{
    // Makes 140,001 units of text. No time is asserted: work that grows with the square of the
    // depth would show as a slow run, and recursion per tag as an exhausted stack.
    const int depth = 20000;
    std::string markup;
    for (int i = 0; i < depth; ++i)
        markup += "<b>";
    markup += "x";
    for (int i = 0; i < depth; ++i)
        markup += "</b>";
    TextFormatChanges changes;
    GetFormatString(UTF16String(markup.c_str()), changes);
    ASSERT_EQ(changes.size(), size_t(2 * depth));
    FormatStack stack(ColorRGBA32(255, 255, 255, 255), 0, 0);
    for (const TextFormatChange& change : changes)
        stack.PushFormat(change);
    EXPECT_EQ(stack.Depth(), 1u);

    // One unclosed tag at the very end drops everything.
    markup += "<i>";
    // Still holds 40,000 entries from the first parse; emptied so that the check below speaks for
    // the second parse alone.
    changes.clear();
    GetFormatString(UTF16String(markup.c_str()), changes);
    EXPECT_TRUE(changes.empty());
}

TEST(RichTextTest, TagAndParameterScanners)
{
    UTF16String text("</color>");
    int position = 0;
    bool closing = false;
    EXPECT_EQ(GetTag(text, position, closing), kTagColor);
    EXPECT_TRUE(closing);
    // On success the position moves to the character that ended the name, here the ">" at index 7.
    // It can also be "=", which is why "<b=1>" above skips 3 units and not 5.
    EXPECT_EQ(position, 7);

    UTF16String notTag("<colour>");
    position = 0;
    EXPECT_EQ(GetTag(notTag, position, closing), -1);
    // A failed match must leave the position alone, so that the caller can go on from the same
    // "<".
    EXPECT_EQ(position, 0);

    UTF16String parameter("=abc def>");
    position = 0;
    // The scan starts on the "=". With true a space ends the value, at index 4, as the several
    // parameters of a quad need; with false it runs on to the ">" at index 8.
    EXPECT_EQ(GetParameter(parameter, position, true), "abc");
    EXPECT_EQ(position, 4);
    position = 0;
    EXPECT_EQ(GetParameter(parameter, position, false), "abc def");
    EXPECT_EQ(position, 8);
    UTF16String quotes("=''>");
    position = 0;
    // Called this way, the scanner hands the quotes back as part of the value.
    EXPECT_EQ(GetParameter(quotes, position, false), "''");
}
}
