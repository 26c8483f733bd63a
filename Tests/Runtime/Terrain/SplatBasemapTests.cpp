// The base map: layers weighted by the alpha maps, sampled nearest-texel
// at their tiling; a missing layer texture bakes as white.
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class SplatBasemapTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        Texture2D::InitializeClass();
    }
    void TearDown() override
    {
        Texture2D::CleanupClass();
        TerrainTest::TearDown();
    }

    // An RGBA32 texture without mip maps filled by colour(x, y).
    Texture2D& MakeTexture(int width, int height, const std::function<ColorRGBA32(int, int)>& colour)
    {
        Texture2D& texture = *CreateObjectFromCode<Texture2D>();
        texture.InitTexture(width, height, kTexFormatRGBA32, 0, 1);
        uint8_t* bytes = texture.GetRawImageData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const ColorRGBA32 c = colour(x, y);
                uint8_t* p = bytes + 4 * (y * width + x);
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        texture.UpdateImageDataDontTouchMipmap();
        return texture;
    }

    // A 16 × 16 terrain with the given layers and a base map of side 8.
    TerrainData& MakeTerrain(std::vector<SplatPrototype> splats, int alphamapResolution)
    {
        TerrainData& terrain = *NewObject<TerrainData>();
        terrain.GetHeightmap().SetHeights(17, MakeHeights(17, [](int, int) { return 0; }), Vector3f(1, 1, 1));
        SplatDatabase& database = terrain.GetSplatDatabase();
        database.m_Splats = std::move(splats);
        database.m_AlphamapResolution = alphamapResolution;
        database.m_BaseMapResolution = 8;
        return terrain;
    }

    static ColorRGBA32 BasemapPixel(Texture2D& basemap, int x, int y)
    {
        const uint8_t* p = basemap.GetRawImageData() + 4 * (y * basemap.GetDataWidth() + x);
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    }
};
}

TEST_F(SplatBasemapTest, LayersBlendByTheirAlphaMapChannels)
{
    Texture2D& red = MakeTexture(4, 4, [](int, int) { return ColorRGBA32(255, 0, 0, 255); });
    Texture2D& blue = MakeTexture(4, 4, [](int, int) { return ColorRGBA32(0, 0, 255, 255); });
    SplatPrototype a, b;
    a.texture = PPtr<Texture2D>(&red);
    b.texture = PPtr<Texture2D>(&blue);
    TerrainData& terrain = MakeTerrain({a, b}, 16);
    // Alpha map in ARGB bytes: red channel layer 0, green channel layer 1.
    // Left half all layer 0, right half all layer 1, top rows mixed half
    // and half.
    Texture2D& alpha = *CreateObjectFromCode<Texture2D>();
    alpha.InitTexture(16, 16, kTexFormatARGB32, 0, 1);
    uint8_t* bytes = alpha.GetRawImageData();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            uint8_t* p = bytes + 4 * (y * 16 + x);
            const bool mixed = y >= 12;
            p[0] = 255;
            p[1] = mixed ? 128 : (x < 8 ? 255 : 0);
            p[2] = mixed ? 127 : (x < 8 ? 0 : 255);
            p[3] = 0;
        }
    alpha.UpdateImageDataDontTouchMipmap();
    terrain.GetSplatDatabase().m_AlphaTextures = {PPtr<Texture2D>(&alpha)};
    terrain.GetSplatDatabase().RecalculateBasemap(false);
    Texture2D* basemap = terrain.GetSplatDatabase().GetBasemap();
    ASSERT_NE(basemap, nullptr);
    EXPECT_EQ(basemap->GetDataWidth(), 8);
    EXPECT_EQ(basemap->GetHideFlags(), 13);
    // (255 · 255) >> 8 = 254; alpha stays 0 where layers exist.
    EXPECT_EQ(BasemapPixel(*basemap, 1, 2), ColorRGBA32(254, 0, 0, 0));
    EXPECT_EQ(BasemapPixel(*basemap, 6, 2), ColorRGBA32(0, 0, 254, 0));
    // Alpha-map rows 12..15 are base-map rows 6..7: (128·255)>>8, (127·255)>>8.
    EXPECT_EQ(BasemapPixel(*basemap, 3, 7), ColorRGBA32(127, 0, 126, 0));
}

TEST_F(SplatBasemapTest, TilingRepeatsTheTextureAndMissingTexturesBakeWhite)
{
    // Two columns, green then white, repeated twice over the terrain.
    Texture2D& stripes = MakeTexture(2, 2, [](int x, int) {
        return x == 0 ? ColorRGBA32(0, 255, 0, 255) : ColorRGBA32(255, 255, 255, 255);
    });
    SplatPrototype layer;
    layer.texture = PPtr<Texture2D>(&stripes);
    layer.tileSize = Vector2f(8.0f, 8.0f);
    TerrainData& terrain = MakeTerrain({layer}, 8);
    terrain.GetSplatDatabase().AwakeFromLoad(kDidLoadFromDisk);
    terrain.GetSplatDatabase().RecalculateBasemap(false);
    Texture2D& basemap = *terrain.GetSplatDatabase().GetBasemap();
    const int expected[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(BasemapPixel(basemap, c, 3).r, expected[c] ? 254 : 0) << "column " << c;
    EXPECT_EQ(BasemapPixel(basemap, 0, 3).g, 254);

    // The layer's texture goes: it bakes white, with a message.
    SplatPrototype missing;
    TerrainData& bare = MakeTerrain({missing}, 8);
    bare.GetSplatDatabase().AwakeFromLoad(kDidLoadFromDisk);
    ScopedLogCapture log;
    bare.GetSplatDatabase().RecalculateBasemap(false);
    EXPECT_EQ(log.Count("Terrain splat 0 is null."), 1);
    EXPECT_EQ(BasemapPixel(*bare.GetSplatDatabase().GetBasemap(), 5, 5), ColorRGBA32(254, 254, 254, 0));
    // Without layers it is opaque white, and a rerun reuses the texture.
    TerrainData& none = MakeTerrain({}, 8);
    none.GetSplatDatabase().RecalculateBasemap(false);
    Texture2D* first = none.GetSplatDatabase().GetBasemap();
    EXPECT_EQ(BasemapPixel(*first, 2, 2), ColorRGBA32(255, 255, 255, 255));
    none.GetSplatDatabase().RecalculateBasemap(false);
    EXPECT_EQ(none.GetSplatDatabase().GetBasemap(), first);
}

TEST_F(SplatBasemapTest, LoadingThreadBakesAndTheMainThreadOnlyUploads)
{
    Texture2D& red = MakeTexture(4, 4, [](int, int) { return ColorRGBA32(255, 0, 0, 255); });
    SplatPrototype layer;
    layer.texture = PPtr<Texture2D>(&red);
    TerrainData& terrain = MakeTerrain({layer}, 8);
    terrain.GetSplatDatabase().AwakeFromLoad(kDidLoadFromDisk);  // the alpha map a file would hold

    terrain.AwakeFromLoadThreaded();
    Texture2D* baked = terrain.GetSplatDatabase().GetBasemap();
    ASSERT_NE(baked, nullptr);
    // Made on the loading thread: not in the object table yet.
    EXPECT_EQ(baked->GetInstanceID(), 0);
    EXPECT_EQ(BasemapPixel(*baked, 4, 4), ColorRGBA32(254, 0, 0, 0));
    // A mark the main-thread awake must keep: it uploads, it does not bake.
    baked->GetRawImageData()[0] = 9;
    terrain.AwakeFromLoad(kDidLoadThreaded);
    EXPECT_EQ(terrain.GetSplatDatabase().GetBasemap(), baked);
    EXPECT_NE(baked->GetInstanceID(), 0);
    EXPECT_EQ(static_cast<Texture2D*>(PPtr<Texture2D>(baked->GetInstanceID())), baked);
    EXPECT_EQ(baked->GetRawImageData()[0], 9);
    // A main-thread load bakes again, into the same texture.
    terrain.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(terrain.GetSplatDatabase().GetBasemap(), baked);
    EXPECT_EQ(baked->GetRawImageData()[0], 254);
}

TEST_F(SplatBasemapTest, ABaseMapNeverUploadedGoesWithItsTerrain)
{
    TerrainData& terrain = MakeTerrain({}, 8);
    terrain.AwakeFromLoadThreaded();
    ASSERT_NE(terrain.GetSplatDatabase().GetBasemap(), nullptr);
    EXPECT_EQ(terrain.GetSplatDatabase().GetBasemap()->GetInstanceID(), 0);
    ScopedLogCapture log;
    DestroySingleObject(&terrain);
    EXPECT_TRUE(log.lines.empty()) << ::testing::PrintToString(log.Lines());
}

TEST_F(SplatBasemapTest, TheWeightReadNamesEveryBadAlphaMapEvenPastTheLayers)
{
    SplatPrototype a, b;
    TerrainData& terrain = MakeTerrain({a, b}, 8);
    SplatDatabase& splats = terrain.GetSplatDatabase();
    Texture2D& alpha = MakeTexture(8, 8, [](int, int) { return ColorRGBA32(10, 20, 30, 40); });
    Texture2D& small = MakeTexture(4, 4, [](int, int) { return ColorRGBA32(0, 0, 0, 0); });
    // Two layers read one map; a missing and a mis-sized map after it
    // weigh nothing but are still named.
    splats.m_AlphaTextures = {PPtr<Texture2D>(&alpha), PPtr<Texture2D>(), PPtr<Texture2D>(&small)};
    ScopedLogCapture log;
    std::vector<uint8_t> weights;
    splats.GetAlphamaps(weights);
    EXPECT_EQ(log.Count("splatdatabase alphamap 1 is null"), 1);
    EXPECT_EQ(log.Count("splatdatabase alphamap 1 is invalid"), 1);
    EXPECT_EQ(log.Count("splatdatabase alphamap 2 texture size doesn't match to other alphamap textures."), 1);
    EXPECT_EQ(log.Count("splatdatabase alphamap 2 is invalid"), 1);
    EXPECT_EQ(log.Count("splatdatabase alphamap 0 is invalid"), 0);
    ASSERT_EQ(weights.size(), 2u * 8 * 8);
    EXPECT_EQ(weights[0], 10);
    EXPECT_EQ(weights[1], 20);
    EXPECT_EQ(weights[2 * 63 + 1], 20);
}

TEST_F(SplatBasemapTest, ABakeIfDirtySaysWhetherItBaked)
{
    TerrainData& terrain = MakeTerrain({}, 8);
    SplatDatabase& splats = terrain.GetSplatDatabase();
    // Constructed terrain data starts dirty.
    EXPECT_TRUE(splats.RecalculateBasemapIfDirty());
    ASSERT_NE(splats.GetBasemap(), nullptr);
    EXPECT_FALSE(splats.RecalculateBasemapIfDirty());
    splats.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(splats.RecalculateBasemapIfDirty());
    EXPECT_FALSE(splats.RecalculateBasemapIfDirty());
}
