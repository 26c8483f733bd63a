// Atlas filling: packed atlases decoded back pixel by pixel for a table of
// source sets (sizes, formats, oversized and empty sources, block copies
// and blits), the returned rectangles against where the pixels landed, the
// format choice, mip levels, shared and null entries, and the failures
// that leave the atlas as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Graphics/PackTextureAtlas.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Graphics/TextureAtlasTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Packs small generated textures into an atlas and decodes the atlas again, so that a rectangle is
// judged by the pixels found under it. A test makes its sources, packs them through one of the two
// packing functions, and scales the returned rectangles, which are fractions of the atlas, back to
// pixels. The shared state is the global device capabilities, which decide the size limit and the
// 16-bit formats. They are saved before each test and restored after it, even when an assertion
// ends the test early, so a test may change them freely.
class AtlasFillTest : public TextureObjectTest
{
protected:
    // Fixed limits keep the expected sizes and formats independent of the machine. The copy has to
    // be taken before the first change, or TearDown would restore the altered values.
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        m_Caps = gGraphicsCaps;
        gGraphicsCaps.maxTextureSize = 4096;
        gGraphicsCaps.supportsTextureFormat[kTexFormatARGB4444] = false;
        gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA4444] = false;
    }
    void TearDown() override
    {
        gGraphicsCaps = m_Caps;
        TextureObjectTest::TearDown();
    }

    Texture2D* Make(const AtlasSourceShape& shape, int seed) { return MakeAtlasSource(objects, shape, seed); }

private:
    GraphicsCaps m_Caps;
};

struct FillCase
{
    const char* name;
    int maxSize;
    int padding;
    std::vector<AtlasSourceShape> sources;
    TextureFormat atlasFormat;
    int atlasWidth, atlasHeight;  // 0: not checked
};

// The rows pin down the format rule. DXT sources give a DXT atlas, DXT5 as soon as one source is
// DXT5, but an uncompressed source, a source above the size cap or a mix of sources with and
// without mips leads to ARGB32. Sizes follow from area: four 64 x 64 squares fill 128 x 128
// exactly, while three 32 x 32 sources need 3072 pixels and a 32 x 32 atlas has 1024, so they fit
// only when scaled down.
const std::vector<FillCase> kFillCases = {
    {"four equal squares fill the quadrants", 256, 0,
     {{64, 64, kTexFormatRGBA32}, {64, 64, kTexFormatRGBA32}, {64, 64, kTexFormatRGBA32}, {64, 64, kTexFormatRGBA32}},
     kTexFormatARGB32, 128, 128},
    {"mixed sizes and formats are blitted", 256, 2,
     {{30, 20, kTexFormatRGBA32},
      {16, 16, kTexFormatARGB32},
      {8, 40, kTexFormatRGB24},
      {12, 12, kTexFormatAlpha8},
      {20, 10, kTexFormatARGB4444},
      {8, 8, kTexFormatETC2_RGB},
      {16, 4, kTexFormatETC2_RGBA8}},
     kTexFormatARGB32, 0, 0},
    {"DXT sources in an uncompressed atlas have no decoder and leave their rectangles empty", 256, 1,
     {{16, 16, kTexFormatRGBA32}, {8, 8, kTexFormatDXT1}, {8, 4, kTexFormatDXT5}}, kTexFormatARGB32, 0, 0},
    {"a source above the cap is halved until it fits", 32, 0, {{128, 64, kTexFormatRGBA32, false, true}},
     kTexFormatARGB32, 32, 32},
    {"a compressed source above the cap makes the atlas uncompressed", 16, 0,
     {{64, 64, kTexFormatDXT1, false, true}}, kTexFormatARGB32, 16, 16},
    {"shrink passes scale every source down", 32, 0,
     {{32, 32, kTexFormatRGBA32, false, true, true},
      {32, 32, kTexFormatRGBA32, false, true, true},
      {32, 32, kTexFormatRGBA32, false, true, true}},
     kTexFormatARGB32, 32, 32},
    {"a zero-size source takes no room", 64, 1, {{0, 0, kTexFormatRGBA32}, {8, 8, kTexFormatRGBA32}},
     kTexFormatARGB32, 0, 0},
    {"a zero-size source among block copies takes no room", 64, 0, {{8, 8, kTexFormatDXT1}, {0, 0, kTexFormatDXT1}},
     kTexFormatDXT1, 0, 0},
    {"all DXT1 sources make a DXT1 atlas on blocks", 256, 0,
     {{16, 16, kTexFormatDXT1}, {8, 8, kTexFormatDXT1}, {12, 4, kTexFormatDXT1}, {4, 8, kTexFormatDXT1}},
     kTexFormatDXT1, 0, 0},
    {"one DXT5 among DXT1 makes a DXT5 atlas with the DXT1 blocks converted", 256, 1,
     {{16, 16, kTexFormatDXT1}, {8, 8, kTexFormatDXT5}, {8, 4, kTexFormatDXT1}}, kTexFormatDXT5, 0, 0},
    {"16-bit sources without device support make a 32-bit atlas", 64, 0,
     {{8, 8, kTexFormatARGB4444}, {16, 8, kTexFormatRGBA4444}}, kTexFormatARGB32, 0, 0},
    {"mip-less and mipmapped sources make an uncompressed mipmapped atlas", 256, 0,
     {{16, 16, kTexFormatDXT1, true}, {16, 16, kTexFormatDXT1}}, kTexFormatARGB32, 0, 0},
};

TEST_F(AtlasFillTest, PackedAtlasesReadBackWhereTheRectanglesSay)
{
    for (const FillCase& test : kFillCases)
    {
        SCOPED_TRACE(test.name);
        std::vector<Texture2D*> sources;
        // The index serves as the seed, so that each source of a case is made with a different
        // one.
        for (size_t i = 0; i < test.sources.size(); ++i)
            sources.push_back(Make(test.sources[i], static_cast<int>(i)));
        Texture2D* atlas = objects.New<Texture2D>();
        std::vector<Rectf> rects(sources.size());
        ASSERT_TRUE(PackTextureAtlas(atlas, test.maxSize, static_cast<int>(sources.size()), sources.data(),
                                     rects.data(), test.padding, 0));
        EXPECT_EQ(test.atlasFormat, atlas->GetTextureFormat());
        if (test.atlasWidth != 0)
        {
            EXPECT_EQ(test.atlasWidth, atlas->GetDataWidth());
            EXPECT_EQ(test.atlasHeight, atlas->GetDataHeight());
        }
        const std::vector<ColorRGBA32> pixels = AtlasPixels(*atlas, 0);
        ExpectSourcesWhereRectanglesSay(pixels, atlas->GetDataWidth(), atlas->GetDataHeight(),
                                        atlas->GetTextureFormat(), sources, test.sources, rects);
        // Blocks of 4 x 4 pixels can be copied only to block corners, with padding as well, so
        // each rectangle must start at a multiple of 4. Rounding is needed because a fraction
        // times the size may land just below the whole number, and truncation would then be off by
        // one.
        if (IsCompressedTextureFormat(atlas->GetTextureFormat()))
            for (const Rectf& r : rects)
            {
                EXPECT_EQ(0, static_cast<int>(std::lround(r.x * atlas->GetDataWidth())) % 4);
                EXPECT_EQ(0, static_cast<int>(std::lround(r.y * atlas->GetDataHeight())) % 4);
            }
    }
}

// ARGB4444 is preferred when the device takes both formats, RGBA4444 is used when it is the one
// supported, and ARGB32 is the fallback. The sources mix both layouts, so with a 16-bit atlas one
// of them has to be converted.
TEST_F(AtlasFillTest, SixteenBitSourcesMakeTheSixteenBitFormatTheDeviceTakes)
{
    struct Support
    {
        bool argb, rgba;
        TextureFormat expected;
    };
    for (const Support& s : {Support{true, true, kTexFormatARGB4444}, Support{false, true, kTexFormatRGBA4444},
                             Support{false, false, kTexFormatARGB32}})
    {
        SCOPED_TRACE(s.expected);
        gGraphicsCaps.supportsTextureFormat[kTexFormatARGB4444] = s.argb;
        gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA4444] = s.rgba;
        const std::vector<AtlasSourceShape> shapes = {{8, 8, kTexFormatARGB4444}, {16, 8, kTexFormatRGBA4444}};
        std::vector<Texture2D*> sources = {Make(shapes[0], 0), Make(shapes[1], 1)};
        Texture2D* atlas = objects.New<Texture2D>();
        std::vector<Rectf> rects(2);
        ASSERT_TRUE(PackTextureAtlas(atlas, 64, 2, sources.data(), rects.data(), 0, 0));
        EXPECT_EQ(s.expected, atlas->GetTextureFormat());
        ExpectSourcesWhereRectanglesSay(AtlasPixels(*atlas, 0), atlas->GetDataWidth(), atlas->GetDataHeight(),
                                        atlas->GetTextureFormat(), sources, shapes, rects);
    }
}

TEST_F(AtlasFillTest, MipLevelsAreCopiedAtHalvedPlaces)
{
    // Compressed: the blocks of level 1 land at the halved block offsets;
    // uncompressed: each level is blitted from the source's own level.
    for (TextureFormat format : {kTexFormatDXT1, kTexFormatRGBA32})
    {
        SCOPED_TRACE(format);
        const std::vector<AtlasSourceShape> shapes = {{32, 32, format, true}, {16, 16, format, true},
                                                    {16, 16, format, true}, {16, 16, format, true}};
        std::vector<Texture2D*> sources;
        for (size_t i = 0; i < shapes.size(); ++i)
            sources.push_back(Make(shapes[i], static_cast<int>(i) + 5));
        Texture2D* atlas = objects.New<Texture2D>();
        std::vector<Rectf> rects(shapes.size());
        ASSERT_TRUE(PackTextureAtlas(atlas, 256, static_cast<int>(shapes.size()), sources.data(), rects.data(), 0, 0));
        ASSERT_TRUE(atlas->HasMipMap());
        // RGBA32 sources do not keep their layout: the uncompressed atlas is ARGB32.
        EXPECT_EQ(format == kTexFormatDXT1 ? kTexFormatDXT1 : kTexFormatARGB32, atlas->GetTextureFormat());
        const int width = atlas->GetDataWidth() / 2, height = atlas->GetDataHeight() / 2;
        const std::vector<ColorRGBA32> level1 = AtlasPixels(*atlas, 1);
        for (size_t i = 0; i < shapes.size(); ++i)
        {
            const std::vector<ColorRGBA32> source = AtlasPixels(*sources[i], 1);
            const int sw = shapes[i].width / 2, sh = shapes[i].height / 2;
            // A rectangle is a fraction, so it holds for each level once multiplied by that
            // level's size: 0.5 is pixel 32 in a 64 wide atlas and pixel 16 in its 32 wide level
            // 1.
            const int x0 = static_cast<int>(std::lround(rects[i].x * width));
            const int y0 = static_cast<int>(std::lround(rects[i].y * height));
            // Counting first gives one failure for a source instead of one for each wrong pixel.
            int mismatches = 0;
            for (int y = 0; y < sh; ++y)
                for (int x = 0; x < sw; ++x)
                    mismatches += !(level1[static_cast<size_t>(y0 + y) * width + x0 + x] ==
                                    source[static_cast<size_t>(y) * sw + x]);
            EXPECT_EQ(0, mismatches) << "source " << i;
        }
    }
}

// A texture listed twice is packed once and both entries get the same rectangle; counted twice it
// would need 256 + 256 + 64 = 576 pixels, more than the 512 of a 32 x 16 atlas. A null entry gets
// an all-zero rectangle. The rectangles start at 9 so that a missed write shows.
TEST_F(AtlasFillTest, SharedAndNullEntriesAndEmptySets)
{
    Texture2D* a = Make({16, 16, kTexFormatRGBA32}, 1);
    Texture2D* b = Make({8, 8, kTexFormatRGBA32}, 2);
    Texture2D* atlas = objects.New<Texture2D>();
    std::vector<Texture2D*> list = {a, nullptr, b, a};
    std::vector<Rectf> rects(4, Rectf(9, 9, 9, 9));
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 64, 4, list.data(), rects.data(), 0, false, false));
    EXPECT_EQ(rects[0].x, rects[3].x);
    EXPECT_EQ(rects[0].y, rects[3].y);
    EXPECT_EQ(rects[0].width, rects[3].width);
    EXPECT_EQ(16.0f / atlas->GetDataWidth(), rects[0].width);
    EXPECT_EQ(0.0f, rects[1].x + rects[1].y + rects[1].width + rects[1].height);
    EXPECT_EQ(8.0f / atlas->GetDataWidth(), rects[2].width);
    // Two unique sources of 256 + 64 pixels: 32 x 16.
    EXPECT_EQ(32, atlas->GetDataWidth());
    EXPECT_EQ(16, atlas->GetDataHeight());
    // Without upload the previous device texture is kept.
    EXPECT_NE(0, atlas->GetCreationFlags() & Texture2D::kKeepPreviousData);

    // No sources, or only null ones: nothing is packed, the atlas is kept.
    const int width = atlas->GetDataWidth();
    const std::vector<ColorRGBA32> before = AtlasPixels(*atlas, 0);
    std::vector<Texture2D*> nulls = {nullptr, nullptr};
    std::vector<Rectf> nullRects(2, Rectf(9, 9, 9, 9));
    // Nothing to pack counts as success, and the null entries still get their zero rectangles.
    // With a count of zero the two arrays may be null.
    EXPECT_TRUE(PackTextureAtlasSimple(atlas, 64, 2, nulls.data(), nullRects.data(), 0, false, false));
    EXPECT_TRUE(PackTextureAtlasSimple(atlas, 64, 0, nullptr, nullptr, 0, false, false));
    EXPECT_EQ(0.0f, nullRects[0].width + nullRects[1].width + nullRects[0].x + nullRects[1].y);
    EXPECT_EQ(width, atlas->GetDataWidth());
    EXPECT_TRUE(before == AtlasPixels(*atlas, 0));
}

TEST_F(AtlasFillTest, TheMaximumIsLimitedByTheDeviceAndRaisedToEight)
{
    Texture2D* big = Make({64, 64, kTexFormatRGBA32, false, true}, 3);
    Texture2D* atlas = objects.New<Texture2D>();
    Rectf rect;
    // The device limit of 16 wins over the requested 1024, so the 64 x 64 source is shrunk to 16 x
    // 16 and fills the atlas, hence a width of 1.
    gGraphicsCaps.maxTextureSize = 16;
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 1024, 1, &big, &rect, 0, false, false));
    EXPECT_EQ(16, atlas->GetDataWidth());
    EXPECT_EQ(1.0f, rect.width);
    gGraphicsCaps.maxTextureSize = 4096;
    // The device limit is high again, so the result of 8 comes from the lower bound on the
    // requested maximum of 2.
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2, 1, &big, &rect, 0, false, false));
    EXPECT_EQ(8, atlas->GetDataWidth());
    EXPECT_EQ(8, atlas->GetDataHeight());
}

TEST_F(AtlasFillTest, SourcesThatNeverFitLeaveAtlasAndRectanglesAlone)
{
    // Five 4 x 4 sources cannot shrink (sides below 5) and never fit 8 x 8.
    std::vector<Texture2D*> sources;
    for (int i = 0; i < 5; ++i)
        sources.push_back(Make({4, 4, kTexFormatRGBA32}, i));
    Texture2D* atlas = Make({4, 4, kTexFormatRGBA32}, 9);
    const std::vector<ColorRGBA32> before = AtlasPixels(*atlas, 0);
    std::vector<Rectf> rects(5, Rectf(9, 9, 9, 9));
    // The sources need 5 * 16 = 80 pixels and the atlas has 64. Upload and dropping the memory
    // copy are both requested, so the atlas staying readable shows that the failure is found
    // before the atlas is touched. Callers must not use the rectangles after a false result.
    EXPECT_FALSE(PackTextureAtlasSimple(atlas, 8, 5, sources.data(), rects.data(), 0, true, true));
    EXPECT_FALSE(PackTextureAtlas(atlas, 8, 5, sources.data(), rects.data(), 0, 0));
    for (const Rectf& r : rects)
        EXPECT_EQ(9.0f, r.x);
    EXPECT_EQ(4, atlas->GetDataWidth());
    EXPECT_TRUE(atlas->GetIsReadable());
    EXPECT_TRUE(before == AtlasPixels(*atlas, 0));
}

// One unreadable source does not fail the packing: it keeps its rectangle, whose pixels stay
// empty, and a message is logged. The two formats cover the two ways of filling, since a DXT1
// atlas copies blocks and names the texture in its message, while an RGBA32 source is blitted and
// gets a general one.
TEST_F(AtlasFillTest, SourcesWithoutMemoryCopiesAreReportedAndLeftEmpty)
{
    for (TextureFormat format : {kTexFormatDXT1, kTexFormatRGBA32})
    {
        SCOPED_TRACE(format);
        Texture2D* readable = Make({8, 8, format}, 1);
        Texture2D* deviceOnly = objects.New<Texture2D>();
        deviceOnly->SetName("Grass");
        ASSERT_TRUE(deviceOnly->InitTexture(8, 8, format, 0, 1, 1));
        ASSERT_FALSE(deviceOnly->HasMemoryCopy());
        std::vector<Texture2D*> sources = {readable, deviceOnly};
        Texture2D* atlas = objects.New<Texture2D>();
        std::vector<Rectf> rects(2);
        ScopedLogCapture log;
        ASSERT_TRUE(PackTextureAtlas(atlas, 64, 2, sources.data(), rects.data(), 0, 0));
        if (format == kTexFormatDXT1)
            EXPECT_EQ(1, log.Count("Could not read texture data for texture 'Grass'. Make sure that Read/Write access "
                                   "is enabled in the texture importer advanced settings"));
        else
            EXPECT_EQ(1, log.Count("Texture is not accessible."));
        const std::vector<ColorRGBA32> pixels = AtlasPixels(*atlas, 0);
        // What an untouched pixel decodes to depends on the format of the atlas, so it is asked
        // for and not assumed to be zero.
        const ColorRGBA32 empty = EmptyAtlasColor(atlas->GetTextureFormat());
        const int w = atlas->GetDataWidth();
        const int x0 = static_cast<int>(std::lround(rects[1].x * w));
        const int y0 = static_cast<int>(std::lround(rects[1].y * atlas->GetDataHeight()));
        int filled = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                filled += !(pixels[static_cast<size_t>(y0 + y) * w + x0 + x] == empty);
        EXPECT_EQ(0, filled);
    }
}

TEST_F(AtlasFillTest, UploadRebuildsMipsAndMayDropTheMemoryCopy)
{
    // Without a device the upload is a no-op, so what shows is the rebuilt
    // chain and the readability.
    Texture2D* mipmapped = Make({16, 16, kTexFormatRGBA32, true}, 1);
    Texture2D* plain = Make({16, 16, kTexFormatRGBA32}, 2);
    std::vector<Texture2D*> sources = {mipmapped, plain};
    Texture2D* atlas = objects.New<Texture2D>();
    std::vector<Rectf> rects(2);
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 64, 2, sources.data(), rects.data(), 0, true, false));
    ASSERT_TRUE(atlas->HasMipMap());
    EXPECT_EQ(0, atlas->GetCreationFlags() & Texture2D::kKeepPreviousData);
    // The mip-less source had nothing at level 1; the rebuilt chain has its
    // colours there.
    const int w1 = atlas->GetDataWidth() / 2;
    const std::vector<ColorRGBA32> level1 = AtlasPixels(*atlas, 1);
    // The pixel position is halved for level 1, where the 16 x 16 source covers 8 x 8 pixels; the
    // sample 2 pixels in from its corner is therefore inside it.
    const int x = static_cast<int>(std::lround(rects[1].x * atlas->GetDataWidth())) / 2;
    const int y = static_cast<int>(std::lround(rects[1].y * atlas->GetDataHeight())) / 2;
    EXPECT_NE(0, level1[static_cast<size_t>(y + 2) * w1 + x + 2].a);
    EXPECT_TRUE(atlas->GetIsReadable());

    // Dropping the memory copy comes last, because reading the pixels above needs that copy. The
    // same atlas is simply packed again; its earlier content does not matter.
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 64, 2, sources.data(), rects.data(), 0, true, true));
    EXPECT_FALSE(atlas->GetIsReadable());
    EXPECT_TRUE(atlas->IsDeviceOnly());
}
} // namespace
