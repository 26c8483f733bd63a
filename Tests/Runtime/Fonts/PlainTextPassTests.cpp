// The plain layout pass against the full one: a table of texts (spaces,
// line feeds, tabs, glyphs no face has, control units, CJK from a fallback
// face, the empty text) laid out at wrap widths, alignments, height limits,
// sizes and spacings (zero, huge and NaN among them) both ways, with every
// output compared byte for byte; and the texts the plain pass must leave to
// the full one.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Tests/Runtime/Fonts/TextLayoutSupport.h"

namespace
{
// Every output of a layout, as bytes.
std::vector<uint8_t> Outputs(const Layout& layout)
{
    std::vector<uint8_t> bytes;
    const auto add = [&](const void* data, size_t size) {
        const uint8_t* first = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + size);
    };
    const auto addValue = [&](const auto& value) { add(&value, sizeof(value)); };
    const auto addVector = [&](const auto& values) {
        addValue(values.size());
        if (!values.empty())
            add(values.data(), values.size() * sizeof(values[0]));
    };
    const NativeTextGenerator& g = *layout.generator;
    addValue(layout.setup);
    addValue(layout.fits);
    addValue(layout.bounds);
    addVector(layout.vertices);
    for (int m = 0; m < NativeTextGenerator::kMaxMaterials; ++m)
        addVector(g.GetIndices(m));
    addValue(g.GetMaterialCount());
    addValue(g.GetCharCount());
    addVector(g.GetCursorPositions());
    addVector(g.GetCharWidths());
    addVector(g.GetLineStartIndices());
    addVector(g.GetLineHeights());
    addValue(g.GetVertexCount());
    addValue(g.GetScaledFontSize());
    addValue(g.GetBaseLineHeight());
    addValue(g.GetLineHeight());
    addValue(g.GetTabWidth());
    return bytes;
}

const char* const kTexts[] = {
    "",
    " ",
    "Hello world",
    "  two leading, two trailing  ",
    "a\nb\n\nc",
    "\n",
    "tab\tstop\t\tend",
    "no face has \xee\x80\x80 this, nor \x01 that",
    "\xe8\xa9\x95\xe5\x88\x86 \xe3\x82\xb9\xe3\x82\xbf\xe3\x83\x9f\xe3\x83\x8a 130",
    "The quick brown fox jumps over the lazy dog and on",
    "WWWWWWWWWWWW WWW",
    "<b>markup</b> is shown as text without rich text",
};

struct Case
{
    float wrap;
    int alignment;
    float height;
    bool outOfBounds;
    int fontSize;
    float lineSpacing;
    int tabSize;
    bool pixelCorrect;
    float fontSizeScale;
};

const Case kCases[] = {
    {0.0f, 0, 1e30f, false, 0, 1.0f, 4, false, 1.0f},
    {0.0f, 1, 1e30f, false, 0, 1.0f, 4, true, 1.0f},
    {0.0f, 2, 1e30f, true, 24, 1.5f, 2, true, 1.0f},
    {1.0f, 0, 1e30f, false, 0, 1.0f, 4, true, 1.0f},
    {60.0f, 0, 1e30f, false, 0, 1.0f, 4, false, 1.0f},
    {60.0f, 1, 1e30f, false, 13, 0.75f, 4, true, 1.0f},
    {60.0f, 2, 40.0f, false, 0, 1.0f, 0, true, 1.0f},
    {60.0f, 2, 40.0f, true, 0, 1.0f, 0, true, 1.0f},
    {100.0f, 1, 1e30f, false, 0, 1.0f, 4, false, 1.5f},
    {0.0f, 0, 0.0f, false, 0, 1.0f, 4, true, 1.0f},
    {0.0f, 0, 0.0f, true, 0, 1.0f, 4, true, 1.0f},
    {NAN, 1, NAN, false, 0, NAN, 4, true, NAN},
    {-5.0f, 2, 1e30f, false, 0, 0.0f, -3, false, 1.0f},
};

// Sizes past what a glyph is rasterised at, which are pulled into range:
// for short texts only, as each glyph takes a large cell.
const Case kHugeCases[] = {
    {0.0f, 1, 1e30f, false, 100000, 1.0f, 4, true, 1.0f},
    {30.0f, 0, 1e30f, false, 0, 1.0f, 4, true, 1e9f},
};

class PlainTextPassTest : public TextLayoutTest
{
protected:
    void TearDown() override
    {
        NativeTextGenerator::s_PlainPassEnabled = true;
        TextLayoutTest::TearDown();
    }

    static LayoutSettings SettingsOf(const Case& c, bool richText)
    {
        LayoutSettings s;
        s.extents = Vector2f(c.wrap, c.height);
        s.alignment = c.alignment;
        s.generateOutOfBounds = c.outOfBounds;
        s.fontSize = c.fontSize;
        s.lineSpacing = c.lineSpacing;
        s.tabSize = c.tabSize;
        s.pixelCorrect = c.pixelCorrect;
        s.fontSizeScale = c.fontSizeScale;
        s.richText = richText;
        s.color = ColorRGBA32(10, 20, 30, 200);
        return s;
    }

    // Lays the text out the full way (which enters its glyphs), then plain
    // and full again: the two later layouts must agree in every byte. The
    // number of plain layouts among them is added to plainCount.
    void ExpectBothPassesAgree(Font* font, const std::string& text, const LayoutSettings& s, int vertexCount,
                               int& plainCount)
    {
        NativeTextGenerator::s_PlainPassEnabled = false;
        Run(font, text, s, vertexCount);
        NativeTextGenerator::s_PlainPassEnabled = true;
        const Layout plain = Run(font, text, s, vertexCount);
        NativeTextGenerator::s_PlainPassEnabled = false;
        const Layout full = Run(font, text, s, vertexCount);
        NativeTextGenerator::s_PlainPassEnabled = true;
        EXPECT_FALSE(full.generator->IsPlain());
        plainCount += plain.generator->IsPlain();
        EXPECT_TRUE(Outputs(plain) == Outputs(full))
            << "text \"" << text << "\", wrap " << s.extents.x << ", height " << s.extents.y << ", alignment "
            << s.alignment << ", size " << s.fontSize << ", vertices " << vertexCount;
    }
};

TEST_F(PlainTextPassTest, GivesWhatTheFullPassGivesForEveryTextAndSetting)
{
    SetFontDirs({kCJKFolder});
    Font* font = NewDynamicFont(kSansRegular, 16);
    font->m_LineSpacing = 18.0f;
    font->m_Ascent = 14.0f;
    int layouts = 0, plain = 0;
    for (const char* text : kTexts)
        for (const Case& c : kCases)
        {
            // Without markup parsing, and with it for the texts that have
            // none; the full array and one too short for the text.
            ExpectBothPassesAgree(font, text, SettingsOf(c, false), -1, plain);
            ExpectBothPassesAgree(font, text, SettingsOf(c, true), -1, plain);
            ExpectBothPassesAgree(font, text, SettingsOf(c, false), 4 * 5, plain);
            layouts += 3;
        }
    for (const char* text : {"", " ", "Ab c"})
        for (const Case& c : kHugeCases)
        {
            ExpectBothPassesAgree(font, text, SettingsOf(c, true), -1, plain);
            ++layouts;
        }
    // Only the markup text with rich text on takes the full pass.
    const int markup = int(std::size(kCases));
    EXPECT_EQ(plain, layouts - markup);
}

TEST_F(PlainTextPassTest, StaticFontsAgreeAndSizeOverridesOrKerningTakeTheFullPass)
{
    Font* grid = NewGridFont();
    int plain = 0, sized = 0;
    for (const char* text : {"Hello world", "a  b\tc\nd", ""})
        for (const Case& c : kCases)
        {
            ExpectBothPassesAgree(grid, text, SettingsOf(c, true), -1, plain);
            sized += c.fontSize != 0 || c.fontSizeScale == 1.5f;
        }
    // A size of its own (scaled or given) goes the full way, which refuses
    // it as a static font does.
    EXPECT_EQ(plain, 3 * int(std::size(kCases)) - sized);

    LayoutSettings twenty;
    twenty.fontSize = 20;
    EXPECT_FALSE(Run(grid, "Ab", twenty).generator->IsPlain());
    grid->m_KerningValues[std::make_pair(uint16_t('A'), uint16_t('b'))] = -2.0f;
    const Layout kerned = Run(grid, "Ab");
    EXPECT_FALSE(kerned.generator->IsPlain());
    EXPECT_EQ(kerned.QuadX(1), 8.0f);
}

TEST_F(PlainTextPassTest, AGlyphNotInTheAtlasYetTakesTheFullPassThatEntersIt)
{
    SetFontDirs({});
    Font* font = NewDynamicFont(kSansRegular, 16);
    const size_t before = font->m_CharacterRects.size();
    const Layout first = Run(font, "Zq");
    EXPECT_FALSE(first.generator->IsPlain());
    EXPECT_GT(font->m_CharacterRects.size(), before);
    const size_t entered = font->m_CharacterRects.size();
    const Layout again = Run(font, "Zq");
    EXPECT_TRUE(again.generator->IsPlain());
    EXPECT_EQ(font->m_CharacterRects.size(), entered);
    // Laid out again, the glyphs are stamped as used in the new frame, as
    // the full pass stamps them.
    Font::s_FrameCount = 7;
    Run(font, "Zq");
    int stamped = 0;
    for (const Font::CharacterInfo& entry : font->m_CharacterRects)
        stamped += entry.usedInFrame == 7;
    EXPECT_EQ(stamped, 3);  // Z, q and the space every layout enters
}

// A layout looks its units up in the glyph table as the font holds it
// then: one grown and moved since the last layout (many glyphs entered in
// between) is the one the next layout reads, plain as full.
TEST_F(PlainTextPassTest, AGlyphTableGrownSinceTheLastLayoutIsTheOneRead)
{
    SetFontDirs({kCJKFolder});
    Font* font = NewDynamicFont(kSansRegular, 16);
    const std::string text = "\xe8\xa9\x95\xe5\x88\x86 \xe9\xa8\x8e\xe5\xb8\xab 7";
    int plain = 0;
    ExpectBothPassesAgree(font, text, LayoutSettings(), -1, plain);
    std::vector<uint16_t> more;
    for (uint16_t c = 0x4E00; c < 0x4E00 + 160; ++c)
        more.push_back(c);
    const size_t before = font->m_CharacterRects.size();
    font->CacheFontForText(more.data(), int(more.size()), 0, 0, TextFormatChanges());
    ASSERT_GE(font->m_CharacterRects.size(), before + more.size());
    ExpectBothPassesAgree(font, text, LayoutSettings(), -1, plain);
    // And the units entered last are found too.
    const std::string entered = "\xe4\xb8\x80\xe4\xb8\x81 \xe4\xb9\x9f";
    ExpectBothPassesAgree(font, entered, LayoutSettings(), -1, plain);
    EXPECT_EQ(plain, 3);
}

// Setup alone, as a caller that stops where it fails (a first line that
// does not fit), or a layout with no room for a quad: the text's glyphs are
// entered all the same, and the ones past what the array holds too.
TEST_F(PlainTextPassTest, APlainTextsGlyphsAreEnteredWhereverTheLayoutStops)
{
    SetFontDirs({});
    Font* font = NewDynamicFont(kSansRegular, 16);
    Run(font, " ");
    struct Case
    {
        const char* text;
        float height;
        int vertexCount;
        size_t entered;
    };
    // A first line taller than the height (Setup fails and ProcessString is
    // not called); no room for a quad; room for the first unit only, whose
    // glyph is entered by then (the one past it is not); room for all.
    for (const Case& c : {Case{"Pb", -1.0f, 4 * 3, 2}, Case{"Wx", 1e30f, 3, 2}, Case{"WV", 1e30f, 8, 1},
                          Case{"Zq", 1e30f, 4 * 3, 2}})
    {
        const UTF16String text(c.text);
        const size_t before = font->m_CharacterRects.size();
        TextVertices vertices(size_t(c.vertexCount));
        NativeTextGenerator generator(text, font, ColorRGBA32(255, 255, 255, 255), 0, 1.0f, Vector2f(0.0f, c.height),
                                      true, 0, 1.0f, 0, 4, true, 1.0f, false, vertices);
        if (generator.Setup())
            generator.ProcessString();
        else
            EXPECT_LT(c.height, 0.0f);
        EXPECT_EQ(font->m_CharacterRects.size(), before + c.entered) << c.text;
    }
}

TEST_F(PlainTextPassTest, CachedMeshesAreTheSameEitherWay)
{
    SetFontDirs({kCJKFolder});
    Font* font = NewDynamicFont(kSansRegular, 16);
    // An ascent, by which a line of another size is moved.
    font->m_LineSpacing = 18.0f;
    font->m_Ascent = 14.0f;
    bool pixelCorrect = true;
    const auto meshBytes = [&](const char* text, float wrap, int alignment, float lineSpacing = 1.0f,
                               int fontSize = 0) {
        TextMeshGenerator2::Flush();
        const UTF16String units(text);
        TextMeshGenerator2* entry = TextMeshGenerator2::Get(units, font, 0, alignment, wrap, 4.0f, lineSpacing, true,
                                                            pixelCorrect, ColorRGBA32(255, 255, 255, 255), fontSize,
                                                            0);
        std::vector<uint8_t> bytes;
        const Mesh* mesh = entry->GetMesh();
        const VertexData& data = mesh->GetVertexData();
        const uint8_t* vertices = static_cast<const uint8_t*>(data.GetDataPtr());
        bytes.insert(bytes.end(), vertices, vertices + data.GetDataSize());
        const uint8_t* indices = reinterpret_cast<const uint8_t*>(mesh->GetIndexBuffer().data());
        bytes.insert(bytes.end(), indices, indices + mesh->GetIndexBuffer().size());
        const SubMesh& sub = mesh->GetSubMesh(0);
        const uint32_t range[3] = {sub.indexCount, sub.firstVertex, sub.vertexCount};
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(range), reinterpret_cast<const uint8_t*>(range + 3));
        const AABB& box = sub.localAABB;
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&box), reinterpret_cast<const uint8_t*>(&box + 1));
        Rectf extent;
        const void* vertexData = nullptr;
        const uint16_t* indexData = nullptr;
        uint32_t vertexCount = 0, indexCount = 0;
        entry->UseVertices(vertexData, vertexCount, indexData, indexCount, extent);
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&extent),
                     reinterpret_cast<const uint8_t*>(&extent + 1));
        return bytes;
    };
    // A size other than the font's moves every corner by the ascent after
    // the pass, besides alignment; a line spacing off the font's own, not
    // rounded to pixels, too.
    for (const char* text : kTexts)
        for (float wrap : {0.0f, 50.0f})
            for (int alignment : {0, 1, 2})
                for (const auto& [lineSpacing, fontSize] : {std::pair(1.0f, 0), std::pair(0.7f, 0), std::pair(1.0f, 24)})
                {
                    pixelCorrect = lineSpacing == 1.0f;
                    meshBytes(text, wrap, alignment, lineSpacing, fontSize);
                    const std::vector<uint8_t> plain = meshBytes(text, wrap, alignment, lineSpacing, fontSize);
                    NativeTextGenerator::s_PlainPassEnabled = false;
                    const std::vector<uint8_t> full = meshBytes(text, wrap, alignment, lineSpacing, fontSize);
                    NativeTextGenerator::s_PlainPassEnabled = true;
                    EXPECT_TRUE(plain == full) << "text \"" << text << "\", wrap " << wrap << ", alignment "
                                               << alignment << ", line spacing " << lineSpacing << ", size "
                                               << fontSize;
                }
    // A static font's stored glyphs may hold what no face gives: corners
    // that are not numbers, or at -0 (the corners' box and rectangle keep
    // the first of equal corners met and pass over those that are not
    // numbers, both ways alike); and one glyph stored flipped in its cell.
    font = NewGridFont();
    pixelCorrect = false;
    MakeOddGlyphs(*font);
    for (const char* text : {"anz", "nnn", "zaz", "z", "y", "yan", "n z y"})
        for (int alignment : {0, 1, 2})
        {
            meshBytes(text, 0.0f, alignment);
            const std::vector<uint8_t> plain = meshBytes(text, 0.0f, alignment);
            NativeTextGenerator::s_PlainPassEnabled = false;
            const std::vector<uint8_t> full = meshBytes(text, 0.0f, alignment);
            NativeTextGenerator::s_PlainPassEnabled = true;
            EXPECT_TRUE(plain == full) << "text \"" << text << "\", alignment " << alignment;
        }
}
}

// The line spacing and the ascent shift are remembered from layout to
// layout: a font whose fields change between two layouts is laid out with
// its new fields, as after another font's layout has replaced what was
// remembered.
TEST_F(PlainTextPassTest, ALayoutFollowsFontFieldsChangedSinceTheLast)
{
    SetFontDirs({kCJKFolder});
    Font* font = NewDynamicFont(kSansRegular, 16);
    Font* other = NewDynamicFont(kSansRegular, 16);
    font->m_LineSpacing = 18.0f;
    font->m_Ascent = 14.0f;
    other->m_LineSpacing = 30.0f;
    other->m_Ascent = 3.0f;
    // A line taller than the base one, so that its quads are shifted by
    // the ascent; a plain text, taken by the plain pass.
    for (const char* text : {"<size=32>A</size>b\ncd", "Ab cd"})
    {
        SCOPED_TRACE(text);
        font->m_LineSpacing = 18.0f;
        font->m_Ascent = 14.0f;
        const Layout before = Run(font, text);
        font->m_LineSpacing = 24.0f;
        font->m_Ascent = 20.0f;
        const Layout after = Run(font, text);
        Run(other, text);
        const Layout fresh = Run(font, text);
        EXPECT_FALSE(Outputs(before) == Outputs(after));
        EXPECT_TRUE(Outputs(after) == Outputs(fresh));
        EXPECT_EQ(after.generator->GetBaseLineHeight(), 24.0f);
    }
}
