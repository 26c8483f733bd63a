// Atlases packed, uploaded and drawn on both OpenGL ES devices, read back
// from the driver: blitted and block-copied sets land where their
// rectangles say, and a non-readable atlas drops its memory copy.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/PackTextureAtlas.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Graphics/GLES/TextureDeviceFixture.h"
#include "Tests/Runtime/Graphics/TextureAtlasTestSupport.h"

namespace
{
class AtlasDeviceTest : public TextureDeviceTest
{
protected:
    // The uploaded atlas drawn texel for pixel; it must fit the back buffer.
    std::vector<ColorRGBA32> DrawnAtlas(Texture2D& atlas)
    {
        const int width = atlas.GetGLWidth(), height = atlas.GetGLHeight();
        // Only an EXPECT is possible here, as the ASSERT macros need a function that returns void.
        EXPECT_TRUE(width <= kBackBufferSize && height <= kBackBufferSize);
        const std::vector<PixelRGBA> drawn =
            DrawAndRead(atlas.GetTextureID(), float(width) / kBackBufferSize, float(height) / kBackBufferSize);
        std::vector<ColorRGBA32> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows are a whole back buffer apart, not an atlas width; the pixels right of the
                // atlas are skipped.
                const PixelRGBA& p = drawn[static_cast<size_t>(y) * kBackBufferSize + x];
                pixels.emplace_back(p.r, p.g, p.b, p.a);
            }
        return pixels;
    }
};

struct DeviceCase
{
    // Shown by SCOPED_TRACE when a case fails.
    const char* name;
    int padding;
    std::vector<AtlasSourceShape> sources;
    // The format the packing is expected to choose, not one it is given.
    TextureFormat atlasFormat;
};

// Sources in mixed formats end up in ARGB32, DXT1 alone stays DXT1, and DXT1 beside DXT5 becomes
// DXT5.
const std::vector<DeviceCase> kDeviceCases = {
    {"blitted", 1,
     {{24, 20, kTexFormatRGBA32}, {16, 16, kTexFormatARGB4444}, {8, 8, kTexFormatETC2_RGB}, {8, 24, kTexFormatRGB24}},
     kTexFormatARGB32},
    // No decoder for DXT: the source's rectangle of a blitted atlas stays
    // empty.
    {"blitted without a decoder", 0, {{16, 16, kTexFormatRGBA32}, {8, 8, kTexFormatDXT1}}, kTexFormatARGB32},
    {"block copies", 0, {{16, 16, kTexFormatDXT1}, {8, 8, kTexFormatDXT1}, {8, 12, kTexFormatDXT1}}, kTexFormatDXT1},
    {"converted blocks", 0, {{16, 16, kTexFormatDXT5}, {8, 8, kTexFormatDXT1}}, kTexFormatDXT5},
};

TEST_P(AtlasDeviceTest, UploadedAtlasesDrawTheSourcesWhereTheRectanglesSay)
{
    for (const DeviceCase& test : kDeviceCases)
    {
        SCOPED_TRACE(test.name);
        std::vector<Texture2D*> sources;
        for (size_t i = 0; i < test.sources.size(); ++i)
            sources.push_back(MakeAtlasSource(objects, test.sources[i], static_cast<int>(i) + 1));
        Texture2D* atlas = objects.New<Texture2D>();
        // Filtering between texels would blend neighbouring sources at their edges.
        atlas->GetSettings().m_FilterMode = kTexFilterNearest;
        // Sized beforehand, since the packing writes the rectangles through a plain pointer.
        std::vector<Rectf> rects(sources.size());
        // The limit of 64 keeps the atlas small enough for DrawnAtlas.
        ASSERT_TRUE(PackTextureAtlasSimple(atlas, 64, static_cast<int>(sources.size()), sources.data(),
                                           rects.data(), test.padding, true, true));
        EXPECT_EQ(test.atlasFormat, atlas->GetTextureFormat());
        ASSERT_TRUE(atlas->IsUploaded());
        // With the memory copy gone, drawing the atlas is how the test gets at its pixels.
        EXPECT_FALSE(atlas->HasMemoryCopy());
        EXPECT_FALSE(atlas->GetIsReadable());
        const std::vector<ColorRGBA32> drawn = DrawnAtlas(*atlas);
        // Checked before the comparison, so a failed draw is reported as such and not as misplaced
        // sources.
        ASSERT_TRUE(CheckNoGLErrors());
        ExpectSourcesWhereRectanglesSay(drawn, atlas->GetGLWidth(), atlas->GetGLHeight(), test.atlasFormat, sources,
                                        test.sources, rects);
    }
}

// Packs and draws every case on both versions.
INSTANTIATE_TEST_SUITE_P(Versions, AtlasDeviceTest, ::testing::Values(2, 3), GLESVersionName);
} // namespace
