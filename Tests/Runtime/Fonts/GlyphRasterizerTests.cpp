// Glyph rasterisation: bitmaps, blanks, imitated styles, monochrome
// conversion, rendering modes and the built-in font fallback.
#include <cmath>
#include <set>

#include "Runtime/Fonts/GlyphRasterizer.h"
#include "Tests/Runtime/Fonts/FontTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Fixture that calls GetCharacterBitmap on a single sans face held in memory. m_Source keeps
// pointers to m_Faces and m_Names, so a test that changes either changes what the next Render
// sees.
class GlyphRasterizerTest : public FontClassTest
{
protected:
    void SetUp() override
    {
        FontClassTest::SetUp();
        // With no font folders there are no installed faces to fall back on, so a character the
        // sans face lacks is really missing.
        SetFontDirs({});
        m_Bytes = ReadFileBytes(kSansRegular);
        ASSERT_TRUE(m_Faces.SetupFromMemory(m_Bytes, m_Names));
        m_Source.faces = &m_Faces;
        m_Source.names = &m_Names;
        // The size used when a glyph is asked for at size 0.
        m_Source.fontSize = 16;
    }
    void TearDown() override
    {
        // Faces are released before the base teardown. Left to the member's destructor, they would
        // go only after it.
        m_Faces.Clear();
        FontClassTest::TearDown();
    }

    // Starts with values a successful call would not leave, such as an advance of -1, so a test
    // can tell whether the outputs were written at all. The bitmap is only looked at here and not
    // freed.
    struct Glyph
    {
        const uint8_t* bits = nullptr;
        unsigned width = 0, height = 0, pitch = 0;
        Rectf placement{-1, -1, -1, -1};
        float advance = -1;
    };
    Glyph Render(unsigned character, int size, unsigned style = 0)
    {
        Glyph glyph;
        glyph.bits = GetCharacterBitmap(m_Source, glyph.width, glyph.height, glyph.pitch, glyph.placement,
                                        glyph.advance, character, size, style);
        return glyph;
    }

    std::vector<uint8_t> m_Bytes;
    std::vector<std::string> m_Names = {"Arial"};
    DynamicFontData m_Faces;
    GlyphFontSource m_Source;
};

TEST_F(GlyphRasterizerTest, LetterHasCoverageAndPlacement)
{
    m_Source.ascent = 12.0f;
    Glyph glyph = Render('H', 32);
    ASSERT_NE(glyph.bits, nullptr);
    EXPECT_GT(glyph.width, 10u);
    EXPECT_GT(glyph.height, 15u);
    EXPECT_GE(glyph.pitch, glyph.width);
    EXPECT_EQ(glyph.placement.width, float(glyph.width));
    // The height is negative because y points up from the baseline and the rectangle runs down
    // from its top edge.
    EXPECT_EQ(glyph.placement.height, -float(glyph.height));
    // The top of an H at 32 px stands about 23 px above the baseline.
    EXPECT_NEAR(glyph.placement.y + 12.0f, 23.0f, 1.5f);
    EXPECT_EQ(glyph.advance, std::floor(glyph.advance));
    int full = 0;
    // Rows are pitch bytes apart, which may be more than width, so the index uses pitch and the
    // inner loop stops at width.
    for (unsigned row = 0; row < glyph.height; ++row)
        for (unsigned x = 0; x < glyph.width; ++x)
            full += glyph.bits[row * glyph.pitch + x] == 255;
    EXPECT_GT(full, 50);
}

TEST_F(GlyphRasterizerTest, BlankHasAdvanceAndNoBitmap)
{
    Glyph glyph = Render(' ', 20);
    EXPECT_EQ(glyph.bits, nullptr);
    // The advance is what tells a blank from a missing glyph: both return null, but a missing one
    // leaves the advance at -1.
    EXPECT_GT(glyph.advance, 0.0f);
    EXPECT_EQ(glyph.width * glyph.height, 0u);
}

TEST_F(GlyphRasterizerTest, SizeZeroIsTheFontSize)
{
    Glyph atZero = Render('W', 0);
    Glyph atSixteen = Render('W', 16);
    ASSERT_NE(atZero.bits, nullptr);
    EXPECT_EQ(atZero.width, atSixteen.width);
    EXPECT_EQ(atZero.advance, atSixteen.advance);
    // Shows that the size matters at all, without which the equalities above would prove little.
    EXPECT_LT(atZero.width, Render('W', 48).width);
}

TEST_F(GlyphRasterizerTest, MissingGlyphLeavesTheOutputsUntouched)
{
    // The sans face lacks this character, and neither folders nor a built-in font are set.
    // BuiltinFontSuppliesWhatTheChainLacks renders the same one with a fallback.
    Glyph glyph = Render(0x99AC, 16);
    EXPECT_EQ(glyph.bits, nullptr);
    EXPECT_EQ(glyph.advance, -1.0f);
    EXPECT_EQ(glyph.placement.x, -1.0f);
}

TEST_F(GlyphRasterizerTest, OutsideSizesGiveNoGlyph)
{
    // Negative sizes and sizes from 4097 up are refused. The largest would not fit 32 bits once
    // multiplied by 64 for FreeType's units. Zero is left out because it stands for the font size.
    const int sizes[] = {-1, -100, 4097, 100000, 1 << 30, 2147483647};
    for (int size : sizes)
        EXPECT_EQ(Render('A', size).advance, -1.0f) << size;
    EXPECT_NE(Render('A', 1).advance, -1.0f);
}

TEST_F(GlyphRasterizerTest, StylesTheFaceLacksAreImitated)
{
    struct Case
    {
        unsigned style;
        // 16.16 fixed point: 0x10000 is 1, 0x14000 is 1.25 and 0x4000 is 0.25. Bold is thus
        // imitated by stretching the width by a quarter, and italic by a slant that moves a point
        // 20 pixels up 5 pixels to the right.
        FT_Fixed xx, xy;
    };
    const Case cases[] = {
        {0, 0x10000, 0},
        {kStyleBold, 0x14000, 0},
        {kStyleItalic, 0x10000, 0x4000},
        {kStyleBoldAndItalic, 0x14000, 0x4000},
    };
    const unsigned plainWidth = Render('M', 40).width;
    for (const Case& c : cases)
    {
        Glyph glyph = Render('M', 40, c.style);
        ASSERT_NE(glyph.bits, nullptr);
        const GlyphTransform transform = GetLastGlyphTransform();
        EXPECT_EQ(transform.xx, c.xx) << c.style;
        EXPECT_EQ(transform.xy, c.xy) << c.style;
        EXPECT_EQ(transform.yy, 0x10000);
        if (c.style != 0)
        {
            EXPECT_GT(glyph.width, plainWidth) << c.style;
        }
    }
    // The transform does not linger: plain again after styled.
    EXPECT_EQ(Render('M', 40).width, plainWidth);
}

TEST_F(GlyphRasterizerTest, BoldFaceIsNotWidenedAgain)
{
    const std::vector<uint8_t> boldBytes = ReadFileBytes(kSansBold);
    DynamicFontData boldFaces;
    std::vector<std::string> names;
    ASSERT_TRUE(boldFaces.SetupFromMemory(boldBytes, names));
    // A copy, so the fixture's source keeps pointing at its own faces and not at locals that end
    // with the test.
    GlyphFontSource source = m_Source;
    source.faces = &boldFaces;
    source.names = &names;
    unsigned w, h, p;
    Rectf placement;
    float advance;
    ASSERT_NE(GetCharacterBitmap(source, w, h, p, placement, advance, 'M', 40, kStyleBold), nullptr);
    // The face is already bold, so the horizontal scale stays at 1 instead of the 1.25 used for
    // imitation.
    EXPECT_EQ(GetLastGlyphTransform().xx, 0x10000);
}

TEST_F(GlyphRasterizerTest, MonochromeIsConvertedToFullBytes)
{
    m_Source.renderingMode = 2;
    Glyph glyph = Render('B', 24);
    ASSERT_NE(glyph.bits, nullptr);
    EXPECT_EQ(glyph.pitch % 4, 0u);
    std::set<uint8_t> values;
    for (unsigned row = 0; row < glyph.height; ++row)
        for (unsigned x = 0; x < glyph.width; ++x)
            values.insert(glyph.bits[row * glyph.pitch + x]);
    // Both values have to occur: FreeType packs eight monochrome pixels into a byte, and each must
    // come out as a whole byte of 0 or 255 with no grey between.
    EXPECT_EQ(values, (std::set<uint8_t>{0, 255}));
}

TEST_F(GlyphRasterizerTest, RenderingModesChooseTheLoadFlags)
{
    struct Case
    {
        int mode;
        FT_Int32 flags;
        int errors;
    };
    const Case cases[] = {
        {0, FT_LOAD_NO_HINTING, 0}, {1, FT_LOAD_DEFAULT, 0}, {2, FT_LOAD_TARGET_MONO, 0},
        {3, FT_LOAD_NO_HINTING, 0}, {7, FT_LOAD_NO_HINTING, 1}, {-1, FT_LOAD_NO_HINTING, 1},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so the count covers that mode alone.
        ScopedLogCapture log;
        EXPECT_EQ(GetLoadTarget(0, c.mode), c.flags) << c.mode;
        EXPECT_EQ(log.Count("Unknown font rendering mode."), c.errors) << c.mode;
    }
    ScopedLogCapture log;
    m_Source.renderingMode = 7;
    // An unknown mode is logged once and still yields a glyph.
    EXPECT_NE(Render('A', 16).bits, nullptr);
    EXPECT_EQ(log.Count("Unknown font rendering mode."), 1);
}

TEST_F(GlyphRasterizerTest, BuiltinFontSuppliesWhatTheChainLacks)
{
    const std::vector<uint8_t> cjk = ReadFileBytes(kCJKCollection);
    DynamicFontData builtin;
    std::vector<std::string> builtinNames;
    ASSERT_TRUE(builtin.SetupFromMemory(cjk, builtinNames));
    m_Source.builtinFaces = &builtin;
    // The built-in font is searched with this font's names.
    m_Names.push_back(builtinNames.front());
    Glyph glyph = Render(0x99AC, 24);
    ASSERT_NE(glyph.bits, nullptr);
    EXPECT_GT(glyph.width, 10u);
    EXPECT_GT(glyph.advance, 20.0f);
    // builtin is a local that ends with this test, while m_Source lives on into TearDown, so the
    // pointer is cleared first.
    m_Source.builtinFaces = nullptr;
}
}
