// The font asset: glyph lookups of static fonts, case conversion, line
// spacing, size and style overrides, and the dynamic set-up at awake.
#include "Tests/Runtime/Fonts/FontObjectSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Entry makes glyphs with just enough data for lookups, and the tests put them straight into
// m_CharacterRects. Such entries are found only after CacheRects or an awake has built the lookup
// cache from them.
class FontTest : public FontObjectTest
{
protected:
    static Font::CharacterInfo Entry(unsigned index, float width, int size = 0, unsigned style = 0)
    {
        Font::CharacterInfo entry;
        entry.index = index;
        entry.width = width;
        entry.size = size;
        entry.style = style;
        entry.vert = Rectf(0, 0, width, -10);
        // Masking the index with 7 keeps the left edge between 0 and 0.7, so the rectangle stays
        // inside the texture for large indices too.
        entry.uv = Rectf(0.1f * float(index & 7), 0, 0.1f, 0.1f);
        return entry;
    }
};

TEST_F(FontTest, ResetRestoresTheDefaultsOfANewFont)
{
    Font* font = objects.New<Font>();
    EXPECT_EQ(font->m_CharacterSpacing, 1);
    EXPECT_EQ(font->m_PixelScale, 0.1f);
    EXPECT_EQ(font->m_AtlasWidth, 256u);
    EXPECT_EQ(font->m_BlockSize, 1u);
    // A font changed by its data goes back to the new font's values.
    font->m_Kerning = 3.0f;
    font->m_LineSpacing = 40.0f;
    font->m_AsciiStartOffset = 32;
    font->m_ConvertCase = Font::kDynamicFont;
    // Must also clear the dynamic mark, or the font would still answer IsDynamic after losing its
    // other settings.
    font->Reset();
    EXPECT_EQ(font->m_Kerning, 1.0f);
    EXPECT_EQ(font->m_LineSpacing, 0.1f);
    EXPECT_EQ(font->m_AsciiStartOffset, 0);
    EXPECT_EQ(font->m_ConvertCase, 0);
    EXPECT_FALSE(font->IsDynamic());
    // No glyphs yet: nothing is present or has a width, and the atlas
    // packing starts at the origin.
    EXPECT_FALSE(font->HasCharacter('a', 0, 0));
    EXPECT_EQ(font->GetCharacterWidth('a', 0, 0), 0.0f);
    ASSERT_EQ(font->m_FreePositions.size(), 1u);
    EXPECT_EQ(font->m_FreePositions.begin()->x, 0);
    EXPECT_EQ(font->m_FreePositions.begin()->y, 0);
}

TEST_F(FontTest, EntriesWithoutNumberTakeTheirPosition)
{
    Font* font = objects.New<Font>();
    // Nine entries carry the numbers 100 to 109 without 107; the one at position 7 has none.
    // Widths are 5 plus the position, so a width tells which entry was found: 12 is position 7,
    // and 8 is position 3.
    for (unsigned i = 0; i < 10; ++i)
        font->m_CharacterRects.push_back(Entry(i == 7 ? 0xFFFFFFFFu : 100 + i, 5.0f + float(i)));
    font->AwakeFromLoad(kDidLoadFromDisk);
    Rectf vert, uv;
    // Starts as true so that the check for false shows the call wrote it.
    bool flipped = true;
    font->GetCharacterRenderInfo(7, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert.width, 12.0f);
    EXPECT_FALSE(flipped);
    EXPECT_EQ(font->GetCharacterWidth(7), 12.0f);
    EXPECT_EQ(font->GetCharacterWidth(103), 8.0f);
    // Absent: zero rectangles, zero width.
    font->GetCharacterRenderInfo(50, 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert.width, 0.0f);
    EXPECT_EQ(uv.height, 0.0f);
    EXPECT_EQ(font->GetCharacterWidth(50), 0.0f);
}

TEST_F(FontTest, CaseConversionAppliesToASCIILettersOnly)
{
    struct Case
    {
        int convertCase;
        unsigned code;
        int glyph;
    };
    // 1 converts to upper case, 2 to lower, 0 not at all. 0x141 and 0xE9 have counterparts in
    // Unicode but lie outside ASCII and stay, as does '[', the character right after 'Z'.
    const Case cases[] = {
        {0, 'A', 'A'},       {0, 'a', 'a'},       {2, 'A', 'a'},       {2, 'a', 'a'},       {1, 'a', 'A'},
        {1, 'Z', 'Z'},       {1, 'z', 'Z'},       {2, 0x141, 0x141},   {1, 0xE9, 0xE9},     {2, '[', '['},
    };
    for (const Case& c : cases)
    {
        Font* font = objects.New<Font>();
        font->m_ConvertCase = c.convertCase;
        EXPECT_EQ(font->GetGlyphNo(c.code), c.glyph) << c.convertCase << " " << c.code;
    }
    Font* offset = objects.New<Font>();
    offset->m_AsciiStartOffset = 32;
    // The start offset is subtracted from the code: 65 - 32 = 33.
    EXPECT_EQ(offset->GetGlyphNo('A'), 'A' - 32);
}

TEST_F(FontTest, LineSpacingScalesWithSize)
{
    Font* font = objects.New<Font>();
    font->m_FontSize = 16;
    font->m_LineSpacing = 20.0f;
    EXPECT_EQ(font->GetLineSpacing(0), 20.0f);
    // 20 * 32 / 16 = 40, and the next check goes back the other way: 40 * 16 / 20 = 32. A size of
    // 0 stands for the font's own.
    EXPECT_EQ(font->GetLineSpacing(32), 40.0f);
    EXPECT_EQ(font->GetFontSizeFromSpacing(40.0f), 32.0f);
    font->m_FontSize = 0;
    // With no size of its own the font has nothing to scale by, so the spacing comes back
    // unchanged instead of being divided by zero.
    EXPECT_EQ(font->GetLineSpacing(32), 20.0f);
}

TEST_F(FontTest, StaticFontsRefuseSizeAndStyleOverrides)
{
    Font* font = objects.New<Font>();
    font->m_FontSize = 16;
    font->m_CharacterRects.push_back(Entry('A', 9.0f));
    font->CacheRects();
    {
        ScopedLogCapture log;
        // Size 16 is the font's own and style 0 is the default, so nothing is overridden and
        // nothing is logged.
        EXPECT_TRUE(font->HasCharacterInTexture('A', 16, 0));
        EXPECT_EQ(log.lines.size(), 0u);
    }
    ScopedLogCapture log;
    // The unsupported size and style are reported in a single message and then ignored: the one
    // entry for 'A' still answers.
    EXPECT_EQ(font->GetCharacterWidth('A', 30, 1), 9.0f);
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1);
}

TEST_F(FontTest, PresenceNeedsAnAdvanceAndStampsTheEntry)
{
    Font* font = objects.New<Font>();
    font->m_CharacterRects.push_back(Entry('a', 0.0f));
    font->m_CharacterRects.push_back(Entry('b', 6.0f));
    font->CacheRects();
    Font::s_FrameCount = 9;
    // Zero width counts as absent, and an absent glyph is not stamped: its frame stays 0 while 'b'
    // gets 9.
    EXPECT_FALSE(font->HasCharacterInTexture('a', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('b', 0, 0));
    EXPECT_EQ(font->m_CharacterRects[1].usedInFrame, 9);
    EXPECT_EQ(font->m_CharacterRects[0].usedInFrame, 0);
}

TEST_F(FontTest, CacheKeepsStylesApartAndTheFirstOfEqualKeys)
{
    Font* font = objects.New<Font>();
    font->m_ConvertCase = Font::kDynamicFont;
    font->AddCharacterInfoEntry(Rectf(), Rectf(), 10.0f, 0x99AC, false, 20, 2);
    font->AddCharacterInfoEntry(Rectf(), Rectf(), 11.0f, 0x99AC, false, 20, 1);
    // Repeats code, size and style of the line before. The first one keeps its place, so four
    // additions give three cached glyphs and the width stays 11.
    font->AddCharacterInfoEntry(Rectf(), Rectf(), 12.0f, 0x99AC, false, 20, 1);
    font->AddCharacterInfoEntry(Rectf(), Rectf(), 13.0f, 'x', false, 30, 0);
    ASSERT_EQ(font->m_GlyphCache.size(), 3u);
    // The cache is sorted by code first: 'x' leads in spite of its larger size. The two equal
    // codes then follow by style, 1 before 2.
    EXPECT_EQ(font->m_GlyphCache[0].index, unsigned('x'));
    EXPECT_EQ(font->m_GlyphCache[1].style, 1u);
    EXPECT_EQ(font->m_GlyphCache[2].style, 2u);
    EXPECT_EQ(font->GetCharacterWidth(0x99AC, 20, 1), 11.0f);
    EXPECT_EQ(font->GetCharacterWidth(0x99AC, 20, 2), 10.0f);
    EXPECT_EQ(font->GetCharacterWidth('x', 30, 0), 13.0f);
    // Size is part of the key, and 'x' is cached only at 30.
    EXPECT_EQ(font->GetCharacterWidth('x', 0, 0), 0.0f);
}

TEST_F(FontTest, LegacyScaleIsConvertedAtLoad)
{
    Font* font = objects.New<Font>();
    font->m_PixelScale = -2.0f;
    font->m_LineSpacing = 4.0f;
    font->m_CharacterRects.push_back(Entry('A', 3.0f));
    font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(font->m_PixelScale, 1.0f);  // no texture: scale 1
    Texture2D* texture = objects.New<Texture2D>();
    // The texture needs its dimensions before the awake below, because the conversion divides by
    // them.
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatAlpha8, 0, 1));
    Font* scaled = objects.New<Font>();
    scaled->m_Texture = texture;
    scaled->m_PixelScale = -16.0f;
    scaled->m_LineSpacing = 4.0f;
    scaled->m_CharacterRects.push_back(Entry('A', 3.0f));
    scaled->AwakeFromLoad(kDidLoadFromDisk);
    // A negative scale marks the old form. Here 16 / 64 gives 0.25, and dividing by that turns the
    // advance 3 into 12 and the line spacing 4 into 16. The glyph rectangle does not follow this
    // factor: 3 by -10 becomes 4 by -4.
    EXPECT_EQ(scaled->m_PixelScale, 0.25f);
    EXPECT_EQ(scaled->m_CharacterRects[0].width, 12.0f);
    EXPECT_EQ(scaled->m_CharacterRects[0].vert.width, 4.0f);
    EXPECT_EQ(scaled->m_CharacterRects[0].vert.height, -4.0f);
    EXPECT_EQ(scaled->m_LineSpacing, 16.0f);
}

TEST_F(FontTest, DynamicFontSetsUpItsFaceAndNames)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    // The family name read from the font data goes in front of the names given, which stay behind
    // it.
    EXPECT_EQ(font->m_FontNames, (std::vector<std::string>{"Liberation Sans", "Arial"}));
    EXPECT_EQ(font->m_DynamicData.GetEntryCount(), 1u);
    EXPECT_TRUE(font->HasCharacter('A'));
    EXPECT_FALSE(font->HasCharacter('\n'));

    // Starts only now, so messages from the first font do not enter the count.
    ScopedLogCapture log;
    Font* unnamed = objects.New<Font>();
    unnamed->m_ConvertCase = Font::kDynamicFont;
    unnamed->m_Texture = objects.New<Texture2D>();
    unnamed->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(log.Count("Font does not contain font names!"), 1);
    // A font without names gets "Arial" after the message, so the list is not left empty.
    EXPECT_EQ(unnamed->m_FontNames, std::vector<std::string>{"Arial"});
}

TEST_F(FontTest, DamagedFontDataFallsBackToTheNamedFamily)
{
    SetFontDirs({kLiberationFolder});
    ScopedLogCapture log;
    Font* font = objects.New<Font>();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontSize = 16;
    std::vector<uint8_t> bytes = ReadFileBytes(kSansRegular);
    // The first fiftieth keeps the start of a real font but loses most of the data its tables
    // point to.
    bytes.resize(bytes.size() / 50);
    font->m_FontData = bytes;
    font->m_FontNames = {"Liberation Sans"};
    font->m_Texture = objects.New<Texture2D>();
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(log.Count("Failed to load font from memory"), 1);
    const uint16_t text[] = {'O', 'K'};
    ASSERT_TRUE(font->CacheFontForText(text, 2, 0, 0, {}));
    // A width above 5 at size 16 means a real glyph was rendered from the installed family, not
    // merely that no error came up.
    EXPECT_GT(font->GetCharacterWidth('O'), 5.0f);
}
// The atlas texture a glyph look-up found is remembered: never believed
// once that texture is destroyed, and another texture set is looked up.
TEST_F(FontTest, AGlyphLookUpNeverBelievesAnAtlasTextureGone)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    const uint16_t text[] = {'O', 'K'};
    ASSERT_TRUE(font->CacheFontForText(text, 2, 0, 0, {}));
    int positions[2] = {-1, -1};
    // The glyphs must be cached first, as done above, and a successful look-up is what makes the
    // font remember its atlas texture.
    ASSERT_TRUE(font->FindTextGlyphs(text, 2, 0, 0, positions));
    ASSERT_TRUE(font->HasGlyphAtlas());

    // The texture is destroyed behind the font's back: m_Texture is not cleared, so the remembered
    // answer has to be checked against the object itself.
    DestroySingleObject(static_cast<Texture*>(font->m_Texture));
    EXPECT_FALSE(font->HasGlyphAtlas());
    EXPECT_FALSE(font->FindTextGlyphs(text, 2, 0, 0, positions));

    Texture2D* other = objects.New<Texture2D>();
    font->m_Texture = other;
    // The field was set directly, with no call that tells the font, so each query has to compare
    // the current texture with the remembered one.
    EXPECT_TRUE(font->HasGlyphAtlas());
    font->m_Texture = PPtr<Texture>();
    EXPECT_FALSE(font->HasGlyphAtlas());
    // The same texture returns after an empty reference, so the negative answer in between must
    // not stick either.
    font->m_Texture = other;
    EXPECT_TRUE(font->HasGlyphAtlas());
    DestroySingleObject(other);
    EXPECT_FALSE(font->HasGlyphAtlas());
}
}
