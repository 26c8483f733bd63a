// The glyph atlas: reset and blocks, cell placement and transposed glyphs,
// growth up to the size cap, and caching texts with re-pack and grow.
#include <set>

#include "Tests/Runtime/Fonts/FontObjectSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
int s_Flushes = 0;
void CountFlush()
{
    ++s_Flushes;
}

class FontAtlasTest : public FontObjectTest
{
protected:
    void SetUp() override
    {
        FontObjectTest::SetUp();
        SetFontDirs({});
        s_Flushes = 0;
        SetFontRebuildHooks(&CountFlush, nullptr);
    }
    void TearDown() override
    {
        SetFontRebuildHooks(nullptr, nullptr);
        FontObjectTest::TearDown();
    }
    static std::u16string CJKRun(int count, char16_t first = 0x4E00)
    {
        std::u16string text;
        for (int i = 0; i < count; ++i)
            text.push_back(char16_t(first + i * 3));
        return text;
    }
    static bool Cache(Font& font, const std::u16string& text, int size = 0, unsigned style = 0,
                      const TextFormatChanges& changes = {})
    {
        return font.CacheFontForText(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), size, style,
                                     changes);
    }
};

TEST_F(FontAtlasTest, ResetClearsTheAtlasAndSizesTheBlocks)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    EXPECT_EQ(font->m_BlockSize, 128u);
    EXPECT_EQ(font->m_BlockIndex, 0u);
    ASSERT_FALSE(device.uploads.empty());
    const AtlasRecordingDevice::Upload& clear = device.uploads.back();
    EXPECT_EQ(clear.width, 256);
    EXPECT_EQ(clear.height, 256);
    EXPECT_EQ(std::set<uint8_t>(clear.bytes.begin(), clear.bytes.end()), std::set<uint8_t>{0});
    Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(font->m_Texture));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_TRUE(texture->IsDeviceOnly());

    // Four blocks of 128: a cell nearly as large as a block takes one each,
    // and a fifth is refused.
    font->m_CharacterSpacing = 0;
    font->m_CharacterPadding = 60;
    int placed = 0;
    while (placed < 6 && font->AddCharacterToTexture(' ', 0, 0))
        ++placed;
    EXPECT_EQ(placed, 4);
    EXPECT_EQ(font->m_BlockIndex, 3u);
    font->m_CharacterPadding = 0;
}

TEST_F(FontAtlasTest, FirstCellAndItsTextureRectangle)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    device.uploads.clear();
    ASSERT_TRUE(font->AddCharacterToTexture('H', 0, 0));
    ASSERT_EQ(font->m_BlockRects.size(), 1u);
    const Font::IntRect cell = font->m_BlockRects[0];
    const Font::CharacterInfo& entry = font->m_CharacterRects.back();
    ASSERT_FALSE(entry.flipped);
    const int w = int(entry.vert.width), h = int(-entry.vert.height);
    EXPECT_EQ(cell.x, 0);
    EXPECT_EQ(cell.y, 0);
    EXPECT_EQ(cell.width, w + 1);
    EXPECT_EQ(cell.height, h + 1);
    EXPECT_EQ(font->m_FreePositions, (std::set<Font::TexturePosition>{{w + 1, 0}, {0, h + 1}}));
    EXPECT_FLOAT_EQ(entry.uv.width, float(w) / 256.0f);
    EXPECT_FLOAT_EQ(entry.uv.height, -float(h) / 256.0f);
    EXPECT_FLOAT_EQ(entry.uv.y, float(h) / 256.0f);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, w);
    EXPECT_EQ(device.uploads[0].height, h);
    int full = 0;
    for (uint8_t b : device.uploads[0].bytes)
        full += b == 255;
    EXPECT_GT(full, 10);
}

// A cell slides toward the block's first column and row while it stays
// free, but never into column 0 or row 0 from a candidate elsewhere.
TEST_F(FontAtlasTest, CellsSlideButNotIntoTheFirstColumnOrRow)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    // The block's corner is taken; the next candidate lies at (1, 9), with
    // column 0 free beside it.
    font->m_BlockRects = {Font::IntRect{0, 0, 1, 1}};
    font->m_FreePositions.insert(Font::TexturePosition{1, 9});
    ASSERT_TRUE(font->AddCharacterToTexture(' ', 0, 0));
    ASSERT_EQ(font->m_BlockRects.size(), 2u);
    EXPECT_EQ(font->m_BlockRects[1].x, 1);
    EXPECT_EQ(font->m_BlockRects[1].y, 1);
    // The next candidates come from the slid cell (a 1 by 1 space).
    EXPECT_EQ(font->m_FreePositions, (std::set<Font::TexturePosition>{{0, 0}, {2, 1}, {1, 2}}));
}

TEST_F(FontAtlasTest, WideGlyphsAreStoredTransposed)
{
    Font* font = NewDynamicFont(kSansRegular, 24);
    device.uploads.clear();
    ASSERT_TRUE(font->AddCharacterToTexture(0x2014, 0, 0));  // a dash: wide and flat
    const Font::CharacterInfo& entry = font->m_CharacterRects.back();
    EXPECT_TRUE(entry.flipped);
    EXPECT_GT(entry.vert.width, -entry.vert.height);  // the quad keeps its own orientation
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_LT(device.uploads[0].width, device.uploads[0].height);
    EXPECT_EQ(device.uploads[0].width, int(-entry.vert.height));
}

TEST_F(FontAtlasTest, BlankTakesACellAndUploadsNothing)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    device.uploads.clear();
    ASSERT_TRUE(font->AddCharacterToTexture(' ', 0, 0));
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_GT(font->GetCharacterWidth(' '), 0.0f);
    ASSERT_EQ(font->m_BlockRects.size(), 1u);
    EXPECT_EQ(font->m_BlockRects[0].width, 1);
    EXPECT_EQ(font->m_BlockRects[0].height, 1);
}

TEST_F(FontAtlasTest, PaddingWidensCellsAndQuads)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    font->m_CharacterPadding = 2;
    device.uploads.clear();
    ASSERT_TRUE(font->AddCharacterToTexture('I', 0, 0));
    const Font::CharacterInfo& entry = font->m_CharacterRects.back();
    ASSERT_EQ(device.uploads.size(), 1u);
    const int w = device.uploads[0].width, h = device.uploads[0].height;
    EXPECT_EQ(device.uploads[0].x, 2);
    EXPECT_EQ(device.uploads[0].y, 2);
    EXPECT_EQ(entry.vert.width, float(w + 4));
    EXPECT_EQ(entry.vert.height, -float(h + 4));
    EXPECT_EQ(font->m_BlockRects[0].width, w + 5);
}

TEST_F(FontAtlasTest, FreeRectangleTests)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    font->m_BlockRects = {{10, 10, 5, 5}};
    struct Case
    {
        Font::IntRect rect;
        bool free;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, true},   {{5, 5, 6, 6}, false},   {{15, 10, 3, 3}, true},  {{14, 14, 3, 3}, false},
        {{-1, 0, 2, 2}, false},   {{0, -1, 2, 2}, false},  {{120, 0, 8, 8}, true},  {{121, 0, 8, 8}, false},
        {{0, 0, 128, 128}, false}, {{20, 20, 108, 108}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->IsRectFree(c.rect), c.free) << c.rect.x << "," << c.rect.y << " " << c.rect.width;
}

TEST_F(FontAtlasTest, GrowthAlternatesAxesAndTheCapHolds)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    const std::pair<unsigned, unsigned> sizes[] = {{256, 512}, {512, 512}, {512, 1024}, {1024, 1024}};
    for (const auto& size : sizes)
    {
        font->GrowTexture(16);
        EXPECT_EQ(font->m_AtlasWidth, size.first);
        EXPECT_EQ(font->m_AtlasHeight, size.second);
    }
    font->m_AtlasWidth = 8192;
    ScopedLogCapture log;
    EXPECT_FALSE(font->ResetCachedTexture());
    EXPECT_EQ(log.Count("Failed to generate dynamic font texture"), 1);
    EXPECT_EQ(font->m_AtlasWidth, 4096u);
    EXPECT_EQ(font->m_AtlasHeight, 4096u);
    EXPECT_TRUE(font->m_CharacterRects.empty());
}

TEST_F(FontAtlasTest, StaticFontResetChangesNothing)
{
    Font* font = objects.New<Font>();
    font->m_AtlasWidth = 9999;
    EXPECT_TRUE(font->ResetCachedTexture());
    EXPECT_EQ(font->m_AtlasWidth, 9999u);
    const std::u16string text = u"abc";
    EXPECT_TRUE(Cache(*font, text));
    EXPECT_TRUE(font->m_CharacterRects.empty());
}

TEST_F(FontAtlasTest, CachingAddsEachGlyphOnce)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    EXPECT_TRUE(Cache(*font, u"\n\t\r"));
    EXPECT_TRUE(font->m_CharacterRects.empty());
    EXPECT_TRUE(Cache(*font, u"aa"));
    EXPECT_EQ(font->m_CharacterRects.size(), 1u);
    EXPECT_TRUE(Cache(*font, u"aab"));
    EXPECT_EQ(font->m_CharacterRects.size(), 2u);
    EXPECT_EQ(s_Flushes, 0);
}

// A code no face has (here a delete and two C1 controls) is entered once,
// without advance, like any glyph: asked again, in this frame or a later
// one, it is found. Below U+0100 such an entry was taken for missing, so
// every text holding it entered it again, a new cell and a new entry each
// time, until the atlas filled with them.
TEST_F(FontAtlasTest, ACodeNoFaceHasIsEnteredOnce)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    const std::u16string text = u"a\u007F\u0085\u009F";
    ASSERT_TRUE(Cache(*font, text));
    ASSERT_EQ(font->m_CharacterRects.size(), 4u);
    EXPECT_EQ(font->GetCharacterWidth(0x85), 0.0f);
    for (int frame = 1; frame <= 3; ++frame)
    {
        Font::s_FrameCount = frame;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(Cache(*font, text));
    }
    EXPECT_EQ(font->m_CharacterRects.size(), 4u);
    EXPECT_EQ(font->m_BlockRects.size(), 4u);
    EXPECT_EQ(font->m_CharacterRects[2].usedInFrame, 3);
    EXPECT_EQ(s_Flushes, 0);
}

TEST_F(FontAtlasTest, MarkupSizesAndStylesAreCached)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    const std::u16string text = u"a<size=30>b</size><b>c</b>";
    TextFormatChanges changes;
    UTF16String units;
    units.InitFromCharPointer("a<size=30>b</size><b>c</b>");
    GetFormatString(units, changes);
    ASSERT_EQ(changes.size(), 4u);
    ASSERT_TRUE(Cache(*font, text, 0, 0, changes));
    EXPECT_TRUE(font->HasCharacterInTexture('a', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('b', 30, 0));
    EXPECT_FALSE(font->HasCharacterInTexture('b', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('c', 16, 1));
    EXPECT_EQ(font->m_CharacterRects.size(), 3u);
}

TEST_F(FontAtlasTest, HugeAndNegativeMarkupSizesCacheEmptyGlyphs)
{
    Font* font = NewDynamicFont(kSansRegular, 16);
    const char* markup = "<size=100000>A</size><size=-5>B</size><size=99999999999>C</size>";
    UTF16String units(markup);
    TextFormatChanges changes;
    GetFormatString(units, changes);
    ASSERT_EQ(changes.size(), 6u);
    const std::u16string text(reinterpret_cast<const char16_t*>(units.text), size_t(units.length));
    device.uploads.clear();
    ASSERT_TRUE(Cache(*font, text, 0, 0, changes));
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_EQ(font->GetCharacterWidth('A', 100000, 0), 0.0f);
    EXPECT_EQ(font->m_AtlasWidth, 256u);
}

TEST_F(FontAtlasTest, FullAtlasRepacksThenGrowsWithOneNotification)
{
    Font* font = NewDynamicFont(kCJKCollection, 40);
    ASSERT_TRUE(Cache(*font, CJKRun(60)));
    EXPECT_GT(font->m_AtlasWidth * font->m_AtlasHeight, 256u * 256u);
    EXPECT_EQ(s_Flushes, 1);
    for (char16_t c : CJKRun(60))
        EXPECT_TRUE(font->HasCharacterInTexture(c, 0, 0)) << int(c);
}

TEST_F(FontAtlasTest, RepackKeepsOnlyThisFramesGlyphs)
{
    Font* font = NewDynamicFont(kCJKCollection, 40);
    gGraphicsCaps.maxTextureSize = 512;
    const std::u16string old = CJKRun(12, 0x5000);
    ASSERT_TRUE(Cache(*font, old));
    Font::s_FrameCount = 2;
    const std::u16string shown = CJKRun(8, 0x6000);
    ASSERT_TRUE(Cache(*font, shown));
    // Enough new glyphs to fill the atlas: the re-pack keeps this frame's.
    ASSERT_TRUE(Cache(*font, CJKRun(20, 0x7000)));
    EXPECT_EQ(s_Flushes, 1);
    EXPECT_EQ(font->m_AtlasWidth * font->m_AtlasHeight, 256u * 256u);
    for (char16_t c : shown)
        EXPECT_TRUE(font->HasCharacterInTexture(c, 0, 0)) << int(c);
    int oldKept = 0;
    for (char16_t c : old)
        oldKept += font->HasCharacterInTexture(c, 0, 0);
    EXPECT_EQ(oldKept, 0);
}

TEST_F(FontAtlasTest, TextThatCannotFitAtTheLimitFails)
{
    Font* font = NewDynamicFont(kCJKCollection, 40);
    gGraphicsCaps.maxTextureSize = 512;
    ScopedLogCapture log;
    EXPECT_FALSE(Cache(*font, CJKRun(400)));
    EXPECT_EQ(log.Count("Failed to generate dynamic font texture"), 1);
    EXPECT_EQ(font->m_AtlasWidth, 512u);
    // The font recovers: a small text caches again.
    Font::s_FrameCount = 5;
    EXPECT_TRUE(Cache(*font, u"\u4E00\u4E8C"));
}
}
