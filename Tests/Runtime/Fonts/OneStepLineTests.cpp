// A cached text laid out on one line in one step against the same text laid
// out by the generator: a table of texts (empty, one unit, blanks only,
// glyphs no face has, CJK from a fallback face, long ones) at every
// alignment, size, spacing and style the step takes, with every output of
// the entry compared byte for byte; and the texts and fonts the step must
// leave to the generator.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Tests/Runtime/Fonts/TextLayoutSupport.h"

namespace
{
struct Request
{
    int anchor = 0;
    int alignment = 0;
    float wrap = 0.0f;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool pixelCorrect = true;
    int fontSize = 0;
    int fontStyle = 0;
    ColorRGBA32 color{255, 255, 255, 255};
};

class OneStepLineTest : public TextLayoutTest
{
protected:
    void TearDown() override
    {
        TextMeshGenerator2::s_OneStepLines = true;
        TextMeshGenerator2::Release();
        TextLayoutTest::TearDown();
    }

    // Every output of the entry the cache makes for the request, as bytes:
    // the mesh's vertices, indices, sub-mesh and bounds, the entry's
    // bounds, cursor positions (and what the cursor queries answer), the
    // rectangle of its corners and its glyph rectangles. fresh: no kept
    // mesh to lay out into, a new one.
    std::vector<uint8_t> EntryBytes(Font* font, const UTF16String& text, const Request& r, bool fresh)
    {
        if (fresh)
            TextMeshGenerator2::Release();
        else
            TextMeshGenerator2::Flush();
        TextMeshGenerator2* entry =
            TextMeshGenerator2::Get(text, font, r.anchor, r.alignment, r.wrap, 4.0f, r.lineSpacing, r.richText,
                                    r.pixelCorrect, r.color, r.fontSize, r.fontStyle);
        std::vector<uint8_t> bytes;
        const auto add = [&](const void* data, size_t size) {
            const uint8_t* first = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), first, first + size);
        };
        const auto addValue = [&](const auto& value) {
            add(&value, sizeof(value));
        };
        const Mesh* mesh = entry->GetMesh();
        if (mesh == nullptr)
        {
            ADD_FAILURE() << "no mesh";
            return bytes;
        }
        const VertexData& data = mesh->GetVertexData();
        addValue(mesh->GetVertexCount());
        add(data.GetDataPtr(), data.GetDataSize());
        addValue(mesh->GetIndexBuffer().size());
        add(mesh->GetIndexBuffer().data(), mesh->GetIndexBuffer().size());
        addValue(mesh->GetSubMeshCount());
        for (uint32_t s = 0; s < mesh->GetSubMeshCount(); ++s)
        {
            const SubMesh& sub = mesh->GetSubMesh(s);
            const uint32_t range[5] = {sub.firstByte, sub.indexCount, sub.firstVertex, sub.vertexCount,
                                       uint32_t(sub.topology)};
            addValue(range);
            addValue(sub.localAABB);
        }
        addValue(mesh->GetLocalAABB());
        addValue(entry->GetBounds());
        const std::vector<Vector2f>& cursors = entry->GetCursorPositions();
        addValue(cursors.size());
        add(cursors.data(), cursors.size() * sizeof(Vector2f));
        const Rectf place(10.0f, 20.0f, 300.0f, 40.0f);
        for (int i : {-1, 0, 1, text.length, text.length + 5})
            addValue(entry->GetCursorPosition(place, i));
        const void* vertices = nullptr;
        const uint16_t* indices = nullptr;
        uint32_t vertexCount = 0, indexCount = 0;
        Rectf extent;
        addValue(entry->UseVertices(vertices, vertexCount, indices, indexCount, extent));
        addValue(extent);
        TextGlyphQuads quads;
        const bool rectangles = entry->UseGlyphQuads(quads, extent);
        addValue(rectangles);
        if (rectangles)
        {
            addValue(quads.count);
            addValue(quads.depthAndColor);
            add(quads.quads, quads.count * sizeof(TextGlyphQuad));
        }
        return bytes;
    }

    // The text laid out by the generator first (which enters its glyphs),
    // then in one step and by the generator again, into a kept mesh and a
    // new one: the same bytes each way. Whether the step took the text.
    bool ExpectBothWaysAgree(Font* font, const std::string& utf8, const Request& r)
    {
        const UTF16String text(utf8.c_str());
        TextMeshGenerator2::s_OneStepLines = false;
        EntryBytes(font, text, r, false);
        bool took = false;
        for (bool fresh : {false, true})
        {
            TextMeshGenerator2::s_OneStepLines = true;
            const size_t before = TextMeshGenerator2::GetOneStepLayoutCount();
            const std::vector<uint8_t> oneStep = EntryBytes(font, text, r, fresh);
            took = TextMeshGenerator2::GetOneStepLayoutCount() != before;
            TextMeshGenerator2::s_OneStepLines = false;
            const std::vector<uint8_t> general = EntryBytes(font, text, r, fresh);
            EXPECT_TRUE(oneStep == general)
                << "text \"" << utf8 << "\", alignment " << r.alignment << ", anchor " << r.anchor << ", size "
                << r.fontSize << ", style " << r.fontStyle << ", spacing " << r.lineSpacing << ", pixel correct "
                << r.pixelCorrect << ", fresh mesh " << fresh << (took ? ", in one step" : ", not in one step");
        }
        TextMeshGenerator2::s_OneStepLines = true;
        return took;
    }
};

const char* const kLines[] = {
    "",
    "a",
    " ",
    "    ",
    "Hello world",
    "  two leading, two trailing  ",
    "no face has \xee\x80\x80 this, nor \x01 that",
    "\xe8\xa9\x95\xe5\x88\x86 \xe3\x82\xb9\xe3\x82\xbf\xe3\x83\x9f\xe3\x83\x8a 130",
    "The quick brown fox jumps over the lazy dog, and the one after it as well",
    "<b>markup</b> as text without rich text",
};

TEST_F(OneStepLineTest, ALineInOneStepIsTheGeneratorsLayout)
{
    SetFontDirs({kCJKFolder});
    Font* font = NewDynamicFont(kSansRegular, 16);
    // An ascent, by which a line of another size is moved.
    font->m_LineSpacing = 18.0f;
    font->m_Ascent = 14.0f;
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "Speed 130 ";
    // The markup text with rich text on is the one request of the table
    // the step must leave to the generator.
    int expected = 0, oneStep = 0;
    const auto both = [&](const std::string& text, const Request& r) {
        expected += !(r.richText && text.find('<') != std::string::npos);
        oneStep += ExpectBothWaysAgree(font, text, r);
    };
    for (const char* text : kLines)
        for (int alignment : {0, 1, 2, 3, 5})
            for (bool pixelCorrect : {true, false})
            {
                Request r;
                r.alignment = alignment;
                r.anchor = 4;
                r.pixelCorrect = pixelCorrect;
                r.richText = false;
                both(text, r);
                // Sizes other than the font's (moved by the ascent), a
                // style, spacings off the font's own (zero and not a
                // number among them), a colour.
                for (const auto& [size, spacing] : {std::pair(24, 1.0f), std::pair(13, 0.7f), std::pair(0, 0.0f),
                                                    std::pair(0, NAN), std::pair(0, 1e30f)})
                {
                    r.fontSize = size;
                    r.lineSpacing = spacing;
                    both(text, r);
                }
                r = Request();
                r.alignment = alignment;
                r.pixelCorrect = pixelCorrect;
                r.fontStyle = 1;
                r.color = ColorRGBA32(10, 20, 30, 200);
                r.wrap = NAN;  // not a wrap width
                both(text, r);
            }
    both(longText, Request());
    Request centred;
    centred.alignment = 1;
    both(longText, centred);
    EXPECT_EQ(oneStep, expected);
}

TEST_F(OneStepLineTest, StaticFontsGlyphsThatAreNoNumbersAndTurnedGlyphsAgree)
{
    Font* grid = NewGridFont();
    int oneStep = 0;
    for (const char* text : {"Hello world", "i W i", "", " "})
        for (int alignment : {0, 1, 2})
            oneStep += ExpectBothWaysAgree(grid, text, Request{0, alignment});
    EXPECT_EQ(oneStep, 12);
    // Corners that are not numbers or at -0, and a glyph stored turned in
    // its cell.
    Font* odd = NewGridFont();
    MakeOddGlyphs(*odd);
    for (const char* text : {"anz", "nnn", "zaz", "z", "y", "yan", "n z y"})
        for (int alignment : {0, 1, 2})
            for (bool pixelCorrect : {false, true})
            {
                Request r;
                r.alignment = alignment;
                r.pixelCorrect = pixelCorrect;
                EXPECT_TRUE(ExpectBothWaysAgree(odd, text, r)) << text;
            }
}

// What the step leaves to the generator, which lays it out as ever: markup
// with rich text, breaks, a wrap width, kerning pairs.
TEST_F(OneStepLineTest, TextsThatAreNoPlainLineGoTheGeneralWay)
{
    SetFontDirs({kCJKFolder});
    Font* font = NewDynamicFont(kSansRegular, 16);
    for (const char* text : {"<b>bold</b> text", "<color=#ff0000>red</color>", "a\nb", "tab\tstop", "\n"})
        EXPECT_FALSE(ExpectBothWaysAgree(font, text, Request())) << text;
    Request wrapped;
    wrapped.wrap = 40.0f;
    EXPECT_FALSE(ExpectBothWaysAgree(font, "wrapped into lines here", wrapped));
    EXPECT_TRUE(ExpectBothWaysAgree(font, "not wrapped", Request()));

    Font* grid = NewGridFont();
    grid->m_KerningValues[std::make_pair(uint16_t('A'), uint16_t('b'))] = -2.0f;
    EXPECT_FALSE(ExpectBothWaysAgree(grid, "Ab", Request()));
}

// A glyph the atlas does not hold yet: the step gives the text to the
// generator, which enters it, and the layout is what the generator gives
// once the glyphs are there.
TEST_F(OneStepLineTest, AGlyphNotInTheAtlasYetIsEnteredByTheGeneralWay)
{
    SetFontDirs({});
    Font* font = NewDynamicFont(kSansRegular, 16);
    const UTF16String text("Zq");
    const size_t glyphs = font->m_CharacterRects.size();
    const size_t before = TextMeshGenerator2::GetOneStepLayoutCount();
    TextMeshGenerator2::Flush();
    TextMeshGenerator2* entry =
        TextMeshGenerator2::Get(text, font, 0, 0, 0.0f, 4.0f, 1.0f, true, true, ColorRGBA32(255, 255, 255, 255), 0, 0);
    ASSERT_NE(entry->GetMesh(), nullptr);
    EXPECT_EQ(TextMeshGenerator2::GetOneStepLayoutCount(), before);
    EXPECT_GT(font->m_CharacterRects.size(), glyphs);
    EXPECT_EQ(entry->GetMesh()->GetTotalndexCount(), 12u);
    EXPECT_TRUE(ExpectBothWaysAgree(font, "Zq", Request{0, 0}));
}

// The quads no triangle names, a blank's and the one closing the line, on
// every way a text is laid out (in one step, the plain pass, unit by unit
// when wrapped, the full pass for markup): four corners at the unit's
// cursor position, in the text's colour, at depth 0 and with no texture
// coordinates. The ways share how such a quad is stored, so each is held
// to what it must be, not to another way.
TEST_F(OneStepLineTest, ABlanksQuadIsFourCornersAtItsCursorWithNoTextureCoordinates)
{
    SetFontDirs({kCJKFolder});
    Font* font = NewDynamicFont(kSansRegular, 16);
    const ColorRGBA32 colour(10, 20, 30, 200);
    struct Way
    {
        const char* text;
        bool oneStep;
        float wrap;
        bool richText;
    };
    const Way ways[] = {
        {"a b  c d", true, 0.0f, false},
        {"a b  c d", false, 0.0f, false},
        {"a b  c d", false, 1000.0f, false},
        {"<b>a</b> b  c d", false, 0.0f, true},
    };
    // A line is laid out in one step into a kept mesh and from glyphs the
    // atlas holds: the text is laid out once first, which enters them and
    // leaves its mesh kept.
    TextMeshGenerator2::Get(UTF16String(ways[0].text), font, 0, 0, 0.0f, 4.0f, 1.0f, false, true, colour, 0, 0);
    for (const Way& way : ways)
        for (int alignment : {0, 1, 2})
        {
            TextMeshGenerator2::s_OneStepLines = way.oneStep;
            TextMeshGenerator2::Flush();
            const UTF16String text(way.text);
            const size_t oneStepBefore = TextMeshGenerator2::GetOneStepLayoutCount();
            TextMeshGenerator2* entry = TextMeshGenerator2::Get(text, font, 0, alignment, way.wrap, 4.0f, 1.0f,
                                                                way.richText, true, colour, 0, 0);
            EXPECT_EQ(TextMeshGenerator2::GetOneStepLayoutCount() != oneStepBefore, way.oneStep)
                << way.text << ", alignment " << alignment;
            const Mesh* mesh = entry->GetMesh();
            ASSERT_NE(mesh, nullptr) << way.text;
            const std::vector<Vector2f>& cursors = entry->GetCursorPositions();
            ASSERT_EQ(mesh->GetVertexCount(), 4u * uint32_t(text.length + 1)) << way.text;
            ASSERT_EQ(cursors.size(), size_t(text.length) + 1) << way.text;
            const VertexData& data = mesh->GetVertexData();
            StrideIterator<Vector3f> position = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
            StrideIterator<ColorRGBA32> colours = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
            StrideIterator<Vector2f> uv = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
            int blanks = 0;
            for (int k = 0; k <= text.length; ++k)
            {
                if (k < text.length && text.text[k] != ' ')
                    continue;
                ++blanks;
                for (int corner = 0; corner < 4; ++corner)
                {
                    const int v = 4 * k + corner;
                    const std::string where = std::string(way.text) + ", alignment " + std::to_string(alignment) +
                                              ", unit " + std::to_string(k) + ", corner " + std::to_string(corner);
                    EXPECT_EQ(position[v].x, cursors[size_t(k)].x) << where;
                    EXPECT_EQ(position[v].y, cursors[size_t(k)].y) << where;
                    EXPECT_EQ(position[v].z, 0.0f) << where;
                    EXPECT_EQ(colours[v], colour) << where;
                    EXPECT_EQ(uv[v].x, 0.0f) << where;
                    EXPECT_EQ(uv[v].y, 0.0f) << where;
                }
            }
            EXPECT_EQ(blanks, 5) << way.text;
        }
    TextMeshGenerator2::s_OneStepLines = true;
}
}
