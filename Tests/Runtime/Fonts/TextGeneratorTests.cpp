// Text layout: line breaking and wrapping, tabs, alignment, kerning, the
// height limit, rich-text colour, size and image quads, bounds and block
// placement, and text, sizes and arrays from outside.
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Fonts/GlyphRasterizer.h"
#include "Tests/Runtime/Fonts/TextLayoutSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
struct LineCase
{
    const char* text;
    float wrapWidth;
    std::vector<int> lineStarts;
    Rectf bounds;
};

class TextGeneratorTest : public TextLayoutTest
{
};

TEST_F(TextGeneratorTest, LinesAndWrapping)
{
    Font* font = NewGridFont();
    const LineCase cases[] = {
        {"ab\ncd", 0.0f, {0, 3}, Rectf(0, 0, 20, 24)},
        {"", 0.0f, {0}, Rectf(0, 0, 0, 12)},
        // The word moves whole; the width of the closed line keeps its space.
        {"abc def", 50.0f, {0, 4}, Rectf(0, 0, 35, 24)},
        // One word wider than the line breaks before the unit that overflows.
        {"abcdefgh", 35.0f, {0, 3, 6}, Rectf(0, 0, 30, 36)},
        // A first unit wider than the line leaves the closed line empty.
        {"abc", 5.0f, {0, 0, 1, 2}, Rectf(0, 0, 10, 48)},
        {"ab cd", 0.0f, {0}, Rectf(0, 0, 45, 12)},
        // Spaces never wrap.
        {"ab      ", 20.0f, {0}, Rectf(0, 0, 20, 12)},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        LayoutSettings settings;
        settings.extents.x = c.wrapWidth;
        Layout layout = Run(font, c.text, settings);
        EXPECT_TRUE(layout.fits);
        EXPECT_EQ(layout.generator->GetLineStartIndices(), c.lineStarts);
        EXPECT_EQ(layout.bounds, c.bounds);
        EXPECT_EQ(layout.generator->GetLineHeights().size(), c.lineStarts.size());
        EXPECT_EQ(layout.generator->GetCharCount(), UTF16String(c.text).length);
        EXPECT_EQ(layout.generator->GetCursorPositions().size(), size_t(layout.generator->GetCharCount() + 1));
    }
}

TEST_F(TextGeneratorTest, WrappedWordMovesToTheNextLine)
{
    Font* font = NewGridFont();
    LayoutSettings settings;
    settings.extents.x = 50.0f;
    Layout layout = Run(font, "abc def", settings);
    EXPECT_EQ(layout.QuadX(4), 0.0f);
    EXPECT_EQ(layout.QuadTop(4), 12.0f);
    EXPECT_EQ(layout.QuadX(6), 20.0f);
    EXPECT_EQ(layout.generator->GetCursorPositions()[4], Vector2f(0.0f, 12.0f));
    EXPECT_EQ(layout.generator->GetCursorPositions()[7], Vector2f(30.0f, 12.0f));
    // Six indices per visible unit, none for the space.
    EXPECT_EQ(layout.generator->GetIndices(0).size(), 36u);
}

struct TabCase
{
    const char* text;
    int tabSize;
    float wrapWidth;
    int unit;
    float x;
    float top;
};

TEST_F(TextGeneratorTest, TabStops)
{
    Font* font = NewGridFont();
    // Tab width = 4 spaces of 5 = 20.
    const TabCase cases[] = {
        {"\tA", 4, 0.0f, 1, 20.0f, 0.0f},      {"ab\tA", 4, 0.0f, 3, 40.0f, 0.0f},
        {"abc\tA", 4, 0.0f, 4, 40.0f, 0.0f},   {"\t\tA", 4, 0.0f, 2, 40.0f, 0.0f},
        {"ab\tA", 4, 30.0f, 3, 0.0f, 12.0f},  // the stop is past the wrap width: a new line
        {"a\tb", 0, 0.0f, 2, 10.0f, 0.0f},    // no stops: the tab keeps the pen
        {"a\tb", 2, 0.0f, 2, 20.0f, 0.0f},
    };
    for (const TabCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        LayoutSettings settings;
        settings.tabSize = c.tabSize;
        settings.extents.x = c.wrapWidth;
        Layout layout = Run(font, c.text, settings);
        EXPECT_EQ(layout.QuadX(c.unit), c.x);
        EXPECT_EQ(layout.QuadTop(c.unit), c.top);
    }
}

struct AlignCase
{
    const char* text;
    int alignment;
    std::vector<std::pair<int, float>> quadX;
    Rectf bounds;
};

TEST_F(TextGeneratorTest, AlignmentWithPixelCorrection)
{
    Font* font = NewGridFont();
    const AlignCase cases[] = {
        {"ab", 1, {{0, -10.0f}, {1, 0.0f}}, Rectf(-10, 0, 20, 12)},
        {"ab", 2, {{0, -20.0f}}, Rectf(-20, 0, 20, 12)},
        // Trailing spaces do not count toward the width.
        {"ab   ", 1, {{0, -10.0f}}, Rectf(-10, 0, 20, 12)},
        {"ab   ", 2, {{0, -20.0f}}, Rectf(-20, 0, 20, 12)},
        // Half of 15 rounds up as floor(v + 0.5).
        {"ai", 1, {{0, -7.0f}}, Rectf(-8, 0, 15, 12)},
        {"ab\nabcd", 1, {{0, -10.0f}, {3, -20.0f}}, Rectf(-20, 0, 40, 24)},
        {"ab\nabcd", 2, {{0, -20.0f}, {3, -40.0f}}, Rectf(-40, 0, 40, 24)},
        {"ab", 0, {{0, 0.0f}}, Rectf(0, 0, 20, 12)},
        {"ab", 5, {{0, 0.0f}}, Rectf(0, 0, 0, 12)},
    };
    for (const AlignCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " alignment " + std::to_string(c.alignment));
        LayoutSettings settings;
        settings.alignment = c.alignment;
        settings.pixelCorrect = true;
        Layout layout = Run(font, c.text, settings);
        for (const auto& [unit, x] : c.quadX)
            EXPECT_EQ(layout.QuadX(unit), x) << "unit " << unit;
        EXPECT_EQ(layout.bounds, c.bounds);
    }
}

TEST_F(TextGeneratorTest, CenterWithoutPixelCorrectionKeepsHalves)
{
    Font* font = NewGridFont();
    LayoutSettings settings;
    settings.alignment = 1;
    Layout layout = Run(font, "ai", settings);
    EXPECT_EQ(layout.QuadX(0), -7.5f);
    EXPECT_EQ(layout.bounds, Rectf(-7.5f, 0, 15, 12));
}

struct KerningCase
{
    const char* text;
    int unit;
    float x;
};

TEST_F(TextGeneratorTest, KerningBetweenVisibleCharacters)
{
    Font* font = NewGridFont();
    font->m_KerningValues[std::make_pair(uint16_t('A'), uint16_t('V'))] = -2.0f;
    const KerningCase cases[] = {
        {"AV", 1, 8.0f},
        {"VA", 1, 10.0f},
        // The previous visible character counts across spaces and line feeds.
        {"A V", 2, 13.0f},
        {"A\nV", 2, -2.0f},
        {"AAV", 2, 18.0f},
    };
    for (const KerningCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        Layout layout = Run(font, c.text);
        EXPECT_EQ(layout.QuadX(c.unit), c.x);
    }
}

TEST_F(TextGeneratorTest, HeightLimit)
{
    Font* font = NewGridFont();
    struct Case
    {
        const char* text;
        Vector2f extents;
        bool outOfBounds;
        bool setup;
        bool fits;
        std::vector<int> lineStarts;
        int vertices;
    };
    const Case cases[] = {
        {"a\nb\nc", {0.0f, 30.0f}, false, true, false, {0, 2}, 16},
        {"a\nb\nc", {0.0f, 30.0f}, true, true, false, {0, 2, 4}, 24},
        {"a\nb\nc", {0.0f, 36.0f}, false, true, true, {0, 2, 4}, 24},
        // The wrapping unit that overflows is withdrawn.
        {"abcd", {25.0f, 20.0f}, false, true, false, {0}, 8},
        {"abcd", {25.0f, 20.0f}, true, true, false, {0, 2}, 20},
        {"a", {0.0f, 5.0f}, false, false, false, {0}, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + (c.outOfBounds ? " out of bounds" : ""));
        LayoutSettings settings;
        settings.extents = c.extents;
        settings.generateOutOfBounds = c.outOfBounds;
        Layout layout = Run(font, c.text, settings);
        EXPECT_EQ(layout.setup, c.setup);
        EXPECT_EQ(layout.fits, c.fits);
        EXPECT_EQ(layout.generator->GetLineStartIndices(), c.lineStarts);
        EXPECT_EQ(layout.generator->GetVertexCount(), c.vertices);
        // Every index refers to a vertex that was written.
        for (uint16_t index : layout.generator->GetIndices(0))
            EXPECT_LT(int(index), layout.generator->GetVertexCount());
    }
}

// Markup is found wherever it starts, also among the last units of a text
// that are not a whole group of eight (the scan for it takes eight at a
// time): each tag is parsed, its units draw nothing.
TEST_F(TextGeneratorTest, MarkupAmongTheLastUnitsOfALongerTextIsParsed)
{
    Font* font = NewGridFont();
    for (int letters = 1; letters <= 17; ++letters)
    {
        const std::string text = std::string(size_t(letters), 'a') + "<b></b>";
        Layout layout = Run(font, text);
        EXPECT_EQ(layout.generator->GetFormats().size(), 2u) << text;
        EXPECT_EQ(layout.generator->GetIndices(0).size(), 6u * size_t(letters)) << text;
    }
}

TEST_F(TextGeneratorTest, RichTextColourKeepsMarkupQuadsDegenerate)
{
    Font* font = NewGridFont();
    Layout layout = Run(font, "<color=#ff0000>a</color>b");
    const int a = 15, b = 24;
    EXPECT_EQ(layout.generator->GetFormats().size(), 2u);
    EXPECT_EQ(layout.vertices[size_t(4 * a)].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(layout.vertices[size_t(4 * b)].color, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(layout.QuadX(a), 0.0f);
    EXPECT_EQ(layout.QuadX(b), 10.0f);
    for (int k = 0; k < a; ++k)
        for (int j = 1; j < 4; ++j)
            EXPECT_EQ(layout.vertices[size_t(4 * k + j)].position, layout.vertices[size_t(4 * k)].position);
    const TextIndices expected = {4 * a + 1, 4 * a + 2, 4 * a, 4 * a + 2, 4 * a + 3, 4 * a,
                                            4 * b + 1, 4 * b + 2, 4 * b, 4 * b + 2, 4 * b + 3, 4 * b};
    EXPECT_EQ(layout.generator->GetIndices(0), expected);
    EXPECT_EQ(layout.generator->GetVertexCount(), 4 * 26);

    // Without rich text the tags are plain characters.
    LayoutSettings plain;
    plain.richText = false;
    Layout shown = Run(font, "<color=#ff0000>a</color>b", plain);
    EXPECT_TRUE(shown.generator->GetFormats().empty());
    EXPECT_EQ(shown.generator->GetIndices(0).size(), 6u * 25u);
}

TEST_F(TextGeneratorTest, ImageQuadTakesTheTagsLastUnit)
{
    Font* font = NewGridFont();
    const std::string tag = "<quad material=1 width=1 height=0.5>";
    Layout layout = Run(font, "a" + tag + "b");
    const int k = int(tag.size());  // last unit of the tag
    EXPECT_EQ(layout.generator->GetMaterialCount(), 2);
    const TextIndices expected = {uint16_t(4 * k + 1), uint16_t(4 * k + 2), uint16_t(4 * k),
                                 uint16_t(4 * k + 2), uint16_t(4 * k + 3), uint16_t(4 * k)};
    EXPECT_EQ(layout.generator->GetIndices(1), expected);
    // Height = ascent 8 at the base size; width = 8 x (1 / 0.5). The line,
    // raised to 16 by the image, moves down by 16 - 12.
    const UI::UIVertex* quad = &layout.vertices[size_t(4 * k)];
    EXPECT_EQ(quad[0].position, Vector3f(10.0f, 4.0f, 0.0f));
    EXPECT_EQ(quad[2].position, Vector3f(26.0f, 12.0f, 0.0f));
    EXPECT_EQ(quad[0].uv0, Vector2f(0.0f, 0.5f));
    EXPECT_EQ(quad[2].uv0, Vector2f(1.0f, 0.0f));
    EXPECT_EQ(layout.QuadX(k + 1), 26.0f);
    // An image wider than the line height raises it.
    EXPECT_EQ(layout.generator->GetLineHeights(), std::vector<float>{16.0f});
}

TEST_F(TextGeneratorTest, ImageQuadSizesFromMarkupStayFinite)
{
    Font* font = NewGridFont();
    // Height = ascent 8; the width follows the markup's aspect, held to the
    // largest glyph size (and never below zero).
    struct Case
    {
        const char* tag;
        float width;
    };
    const Case cases[] = {
        {"<quad width=1e30 height=1>", 1024.0f},   {"<quad width=1 height=1e-30>", 1024.0f},
        {"<quad width=inf height=1>", 8.0f},       {"<quad width=nan height=nan>", 8.0f},
        {"<quad width=-3e38 height=1e-38>", 0.0f}, {"<quad width=-1 height=1>", 0.0f},
        {"<quad width=2 height=1>", 16.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        LayoutSettings settings;
        settings.extents = Vector2f(0.0f, 3.402823466e+38f);
        Layout layout = Run(font, std::string(c.tag) + "b", settings);
        const int k = int(strlen(c.tag)) - 1;
        const UI::UIVertex* quad = &layout.vertices[size_t(4 * k)];
        EXPECT_EQ(quad[1].position.x - quad[0].position.x, c.width);
        EXPECT_EQ(layout.QuadX(k + 1), c.width);
        EXPECT_TRUE(std::isfinite(layout.bounds.width));
        EXPECT_TRUE(std::isfinite(layout.bounds.height));
        for (const UI::UIVertex& v : layout.vertices)
            EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y)) << v.position.x;
    }
}

TEST_F(TextGeneratorTest, MaterialsOutsideTheEightAreWarnedAndUseTheFirst)
{
    Font* font = NewGridFont();
    ScopedLogCapture log;
    Layout layout = Run(font, "<material=9>a</material><material=-1>b</material>");
    EXPECT_EQ(log.Count("Only 8 materials are allowed per TextMesh."), 2);
    EXPECT_EQ(layout.generator->GetMaterialCount(), 1);
    EXPECT_EQ(layout.generator->GetIndices(0).size(), 12u);
    Layout ok = Run(font, "<material=7>a</material>");
    EXPECT_EQ(ok.generator->GetMaterialCount(), 8);
    EXPECT_EQ(ok.generator->GetIndices(7).size(), 6u);
}

TEST_F(TextGeneratorTest, MarkupAndTextFromOutside)
{
    Font* font = NewGridFont();
    // Unbalanced markup shows plain.
    Layout unbalanced = Run(font, "<b>a");
    EXPECT_EQ(unbalanced.generator->GetIndices(0).size(), 24u);
    // Deep nesting lays out without growing anything but the format stack.
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "<color=#00ff00>";
    deep += "x";
    for (int i = 0; i < 600; ++i)
        deep += "</color>";
    Layout nested = Run(font, deep);
    const int x = 600 * 15;
    EXPECT_EQ(nested.vertices[size_t(4 * x)].color, ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(nested.generator->GetIndices(0).size(), 6u);
    // Markup cut by the laid-out length keeps one line entry per unit.
    Layout cut = Run(font, "ab<color=#ff0000>c</color>", LayoutSettings(), 4 * 5);
    EXPECT_EQ(cut.generator->GetCharCount(), 4);
    EXPECT_EQ(cut.generator->GetVertexCount(), 20);
    EXPECT_EQ(cut.generator->GetLineStartIndices(), std::vector<int>{0});
}

TEST_F(TextGeneratorTest, LengthsAndArraysFromOutside)
{
    Font* font = NewGridFont();
    // Longer than 16-bit indices allow: the tail is not laid out.
    const std::string huge(20000, 'a');
    Layout big = Run(font, huge);
    EXPECT_EQ(big.generator->GetCharCount(), NativeTextGenerator::kMaxCharacters);
    EXPECT_EQ(big.generator->GetVertexCount(), 4 * (NativeTextGenerator::kMaxCharacters + 1));
    for (uint16_t index : big.generator->GetIndices(0))
        ASSERT_LT(int(index), big.generator->GetVertexCount());
    // A short vertex array limits the units.
    Layout shortArray = Run(font, "abcdef", LayoutSettings(), 12);
    EXPECT_EQ(shortArray.generator->GetCharCount(), 2);
    EXPECT_EQ(shortArray.generator->GetVertexCount(), 12);
    Layout noArray = Run(font, "abcdef", LayoutSettings(), 0);
    EXPECT_EQ(noArray.generator->GetVertexCount(), 0);
    // No font: nothing is laid out.
    Layout noFont = Run(nullptr, "abc");
    EXPECT_FALSE(noFont.setup);
    EXPECT_EQ(noFont.generator->GetVertexCount(), 0);
}

TEST_F(TextGeneratorTest, SizesAndWidthsFromOutside)
{
    Font* font = NewGridFont();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        LayoutSettings settings;
        bool setup;
        int lines;
    };
    LayoutSettings nanWidth, nanHeight, negWidth, hugeWidth, nanSpacing, nanScale, negSize, infScale;
    nanWidth.extents.x = nan;
    nanHeight.extents.y = nan;
    negWidth.extents.x = -100.0f;
    hugeWidth.extents.x = 3e38f;
    nanSpacing.lineSpacing = nan;
    nanScale.fontSizeScale = nan;
    negSize.fontSize = -20;
    infScale.fontSizeScale = inf;
    const Case cases[] = {
        {"NaN width: no wrapping", nanWidth, true, 1},
        {"NaN height: nothing fits", nanHeight, false, 1},
        {"negative width: no wrapping", negWidth, true, 1},
        {"huge width", hugeWidth, true, 1},
        {"NaN line spacing counts as 1", nanSpacing, true, 1},
        {"NaN size scale counts as 1", nanScale, true, 1},
        {"negative size", negSize, true, 1},
        {"infinite size scale counts as 1", infScale, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Layout layout = Run(font, "abc def ghi", c.settings);
        EXPECT_EQ(layout.setup, c.setup);
        EXPECT_EQ(int(layout.generator->GetLineStartIndices().size()), c.lines);
        EXPECT_GE(layout.generator->GetScaledFontSize(), 0);
        EXPECT_LE(layout.generator->GetScaledFontSize(), kMaxGlyphPixelSize);
        for (const UI::UIVertex& v : layout.vertices)
            EXPECT_FALSE(std::isnan(v.position.x));
    }
    EXPECT_EQ(SaturatingInt(std::nan("")), 0);
    EXPECT_EQ(SaturatingInt(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(SaturatingInt(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(SaturatingInt(-2.7), -2);
}

class DynamicTextGeneratorTest : public TextLayoutTest
{
protected:
    Font* NewSans20()
    {
        Font* font = NewDynamicFont(kSansRegular, 20);
        font->m_LineSpacing = 23.0f;
        font->m_Ascent = 18.0f;
        return font;
    }
};

TEST_F(DynamicTextGeneratorTest, LargerSizeTagRaisesTheLineAndMovesItDown)
{
    SetFontDirs({});
    Font* font = NewSans20();
    Layout plain = Run(font, "Ab");
    Layout sized = Run(font, "<size=40>A</size>b");
    const int b = 17;
    EXPECT_EQ(plain.generator->GetBaseLineHeight(), 23.0f);
    EXPECT_EQ(sized.generator->GetBaseLineHeight(), 23.0f);
    EXPECT_EQ(sized.generator->GetLineHeights(), std::vector<float>{46.0f});
    EXPECT_EQ(sized.bounds.height, 46.0f);
    // Vertical correction: ascent 18 x (40 / 20 - 1).
    EXPECT_FLOAT_EQ(sized.QuadTop(b) - plain.QuadTop(1), 18.0f);
    // The larger glyph is wider than the base one.
    EXPECT_GT(sized.generator->GetCharWidths()[9], plain.generator->GetCharWidths()[0]);
    // A smaller size tag lowers the base line height.
    Layout small = Run(font, "<size=10>a</size>b");
    EXPECT_EQ(small.generator->GetBaseLineHeight(), 11.5f);
}

TEST_F(DynamicTextGeneratorTest, SizeTagsAreScaledAndHugeOnesClamped)
{
    SetFontDirs({});
    Font* font = NewSans20();
    LayoutSettings settings;
    settings.scaleFactor = 2.0f;
    Layout scaled = Run(font, "<size=10>a</size>", settings);
    // Tag sizes take the scale factor; the base size does not.
    EXPECT_EQ(scaled.generator->GetScaledFontSize(), 20);
    EXPECT_EQ(scaled.generator->GetBaseLineHeight(), 23.0f);
    ASSERT_FALSE(scaled.generator->GetFormats().empty());
    EXPECT_EQ(scaled.generator->GetFormats()[0].format.size, 20);
    // Sizes are scaled first and then held to the largest glyph size.
    struct Case
    {
        const char* text;
        int size;
    };
    const Case cases[] = {{"<size=300>a</size>", 600},
                          {"<size=600>a</size>", 1024},
                          {"<size=100000>a</size>", 1024},
                          {"<size=2147483647>a</size>", 1024},
                          {"<size=-7>a</size>", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Layout huge = Run(font, c.text, settings);
        ASSERT_FALSE(huge.generator->GetFormats().empty());
        EXPECT_EQ(huge.generator->GetFormats()[0].format.size, c.size);
        for (const UI::UIVertex& v : huge.vertices)
            EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
    }
}

TEST_F(DynamicTextGeneratorTest, AGlyphSizeIsHeldToWhatTheAtlasHoldsWithOthers)
{
    SetFontDirs({});
    Font* font = NewDynamicFont(kCJKCollection, 20);
    // Six CJK characters at the size of the whole atlas: they are laid out
    // and packed at the largest size that leaves room for others.
    const std::u16string characters = u"\u99AC\u540D\u767B\u9332\u9A0E\u624B";
    std::string text = "<size=4096>";
    for (char16_t c : characters)
    {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
    text += "</size>";
    Layout layout = Run(font, text);
    ASSERT_EQ(layout.generator->GetFormats().size(), 2u);
    EXPECT_EQ(layout.generator->GetFormats()[0].format.size, 1024);
    EXPECT_LE(font->m_AtlasWidth, Font::kAtlasSizeCap);
    for (size_t i = 0; i < characters.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(font->HasCharacterInTexture(characters[i], 1024, 0));
        const int k = 11 + int(i);
        const UI::UIVertex* quad = &layout.vertices[size_t(4 * k)];
        EXPECT_GT(quad[1].position.x - quad[0].position.x, 500.0f);
    }
}

// A face whose height is 0 gives its font a line spacing of 0: every line
// is 0 high, and the lines of larger size tags are not moved for their
// ascent (no size follows from a spacing then), where every quad of the
// layout used to land at a position that is not a number.
TEST_F(DynamicTextGeneratorTest, AFontWithoutLineSpacingLaysOutItsGlyphs)
{
    SetFontDirs({});
    Font* font = NewSans20();
    font->m_LineSpacing = 0.0f;
    Layout layout = Run(font, "Ab\n<size=40>c</size>d");
    Layout spaced = Run(NewSans20(), "Ab\n<size=40>c</size>d");
    ASSERT_EQ(layout.generator->GetVertexCount(), spaced.generator->GetVertexCount());
    for (int i = 0; i < layout.generator->GetVertexCount(); ++i)
    {
        SCOPED_TRACE(i);
        const Vector3f& p = layout.vertices[size_t(i)].position;
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        // The same glyphs at the same places across, all on the first line.
        EXPECT_EQ(p.x, spaced.vertices[size_t(i)].position.x);
    }
    EXPECT_EQ(layout.bounds.height, 0.0f);
    EXPECT_EQ(layout.QuadTop(1), layout.QuadTop(20));  // 'b' and 'd'
}

TEST_F(TextGeneratorTest, HugeSizeTagsAreClamped)
{
    Font* font = NewGridFont();
    ScopedLogCapture log;  // a static font refuses size overrides, with an error
    Layout huge = Run(font, "<size=2147483647>a</size>");
    EXPECT_EQ(huge.generator->GetBaseLineHeight(), 12.0f);
    EXPECT_FLOAT_EQ(huge.generator->GetLineHeights()[0], 12.0f * 1024.0f / 10.0f);
}

struct OffsetCase
{
    int anchor;
    Vector2f pivot;
    Vector3f expected;
};

TEST(TextOffsetTest, NineAnchorsAndPivot)
{
    const Vector2f extents(101.0f, 50.0f);
    const OffsetCase cases[] = {
        {0, {0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},     {1, {0.0f, 1.0f}, {51.0f, 0.0f, 0.0f}},
        {2, {0.0f, 1.0f}, {101.0f, 0.0f, 0.0f}},   {3, {0.0f, 1.0f}, {0.0f, 15.0f, 0.0f}},
        {4, {0.0f, 1.0f}, {51.0f, 15.0f, 0.0f}},   {8, {0.0f, 1.0f}, {101.0f, 29.0f, 0.0f}},
        {9, {0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},     {-1, {0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        {4, {0.5f, 0.5f}, {0.5f, -10.0f, 0.0f}},
    };
    for (const OffsetCase& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        EXPECT_EQ(GetTextOffset(extents, 29.0f, c.anchor, c.pivot, true), c.expected);
    }
    EXPECT_EQ(GetTextOffset(extents, 29.0f, 4, Vector2f(0.0f, 1.0f), false), Vector3f(50.5f, 14.5f, 0.0f));
}
}

namespace
{
TEST_F(DynamicTextGeneratorTest, DamagedFontBytesAreRefusedAndTheFallbackDraws)
{
    SetFontDirs({kLiberationFolder});
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> truncated = ReadFileBytes(kSansRegular);
    truncated.resize(1000);
    const Case cases[] = {{"truncated", truncated}, {"garbage", std::vector<uint8_t>(4096, 0x5A)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        Font* font = objects.New<Font>();
        font->m_ConvertCase = Font::kDynamicFont;
        font->m_FontSize = 20;
        font->m_LineSpacing = 23.0f;
        font->m_Ascent = 18.0f;
        font->m_FontData = c.bytes;
        font->m_FontNames = {"Arial"};
        font->m_Texture = objects.New<Texture2D>();
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(log.Count("Failed to load font from memory"), 1);
        Layout layout = Run(font, "Ab");
        // The family's installed face stands in: real glyphs with advances.
        EXPECT_GT(layout.generator->GetCharWidths()[0], 5.0f);
        EXPECT_GT(layout.vertices[1].position.x - layout.vertices[0].position.x, 5.0f);
    }
}
}
