// Terrains drawn by the cameras' own culling: the terrain manager makes one
// renderer set per camera that sees a terrain, keeps it while that camera
// culls, and the near patches show the layers blended by their alpha map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A first-pass splat shader that draws four layers: the alpha map weighs
// the layer textures, which are sampled at the terrain's own 0..1 over
// its 16 × 16 metres (the tests' layer textures are one colour).
std::string TestSplatShaderText()
{
    std::string programs;
    for (bool es3 : {true, false})
    {
        const std::string tex = es3 ? "texture" : "texture2D";
        const std::string uniforms = "uniform lowp sampler2D _Control;\nuniform lowp sampler2D _Splat0;\n"
                                     "uniform lowp sampler2D _Splat1;\nuniform lowp sampler2D _Splat2;\n"
                                     "uniform lowp sampler2D _Splat3;\n";
        const std::string body = "highp vec2 uv = xlv_world.xz / 16.0;\nlowp vec4 c = " + tex +
                                 "(_Control, uv);\nOUT = vec4((c.r * " + tex + "(_Splat0, uv) + c.g * " + tex +
                                 "(_Splat1, uv) + c.b * " + tex + "(_Splat2, uv) + c.a * " + tex +
                                 "(_Splat3, uv)).rgb, 1.0);\n";
        programs += PositionSubProgram(es3, "", uniforms, "", body, true);
    }
    return "Shader \"Test/TerrainSplat\" { Properties { _Control (\"C\", 2D) = \"black\" {} "
           "_Splat0 (\"0\", 2D) = \"white\" {} _Splat1 (\"1\", 2D) = \"white\" {} "
           "_Splat2 (\"2\", 2D) = \"white\" {} _Splat3 (\"3\", 2D) = \"white\" {} } "
           "SubShader { Tags { \"SplatCount\" = \"4\" } Pass {\nProgram \"vp\" {\n" +
           programs + "} } } Fallback Off }";
}

class TerrainDrawingTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        QuadTreeNodeRenderer::StaticInitialize();
        MeshIntermediateRenderer::StaticInitialize();
        m_Time = m_Objects->Make<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Manager = GetITerrainManager();
        m_Template = MaterialFromText(TestSplatShaderText(), ColorRGBAf(1, 1, 1, 1));
    }
    void TearDown() override
    {
        if (m_Instance != nullptr)
        {
            m_Manager->RemoveTerrain(m_Instance.get());
            m_Instance->OnDisable();
            m_Instance->Flush();
        }
        m_Instance.reset();
        if (m_Camera != nullptr)
            m_Camera->GetIntermediateRenderers().Clear();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        MeshIntermediateRenderer::StaticDestroy();
        QuadTreeNodeRenderer::StaticDestroy();
        RenderSceneTest::TearDown();
    }

    Texture2D& SolidTexture(const ColorRGBA32& colour)
    {
        Texture2D& texture = *m_Objects->Make<Texture2D>();
        texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
        uint8_t* bytes = texture.GetRawImageData();
        for (int i = 0; i < 16; ++i)
            bytes[4 * i] = colour.r, bytes[4 * i + 1] = colour.g, bytes[4 * i + 2] = colour.b, bytes[4 * i + 3] = 255;
        texture.UpdateImageDataDontTouchMipmap();
        return texture;
    }

    // Alpha map in ARGB bytes weighing layer 0 (red channel) where
    // firstLayer(x) holds, else layer 1 (green channel).
    Texture2D& AlphaMap(const std::function<bool(int)>& firstLayer)
    {
        Texture2D& alpha = *m_Objects->Make<Texture2D>();
        alpha.InitTexture(16, 16, kTexFormatARGB32, 0, 1);
        uint8_t* bytes = alpha.GetRawImageData();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                uint8_t* p = bytes + 4 * (y * 16 + x);
                p[0] = 0;
                p[1] = firstLayer(x) ? 255 : 0;
                p[2] = firstLayer(x) ? 0 : 255;
                p[3] = 0;
            }
        alpha.UpdateImageDataDontTouchMipmap();
        return alpha;
    }

    // A flat 16 × 16 terrain at the origin with a red and a blue layer,
    // in a game object of the given layer, enabled with the manager.
    TerrainInstance& MakeTerrain(Texture2D& alpha, int layer = 0)
    {
        m_Data = m_Objects->Make<TerrainData>();
        m_Data->GetHeightmap().SetHeights(17, MakeFlatHeights(), Vector3f(1.0f, 1.0f, 1.0f));
        SplatDatabase& splats = m_Data->GetSplatDatabase();
        SplatPrototype red, blue;
        red.texture = PPtr<Texture2D>(&SolidTexture(ColorRGBA32(255, 0, 0, 255)));
        blue.texture = PPtr<Texture2D>(&SolidTexture(ColorRGBA32(0, 0, 255, 255)));
        red.tileSize = blue.tileSize = Vector2f(16.0f, 16.0f);
        splats.m_Splats = {red, blue};
        splats.m_AlphamapResolution = 16;
        splats.m_BaseMapResolution = 16;
        splats.m_AlphaTextures = {PPtr<Texture2D>(&alpha)};
        Vexel::GameObject& go = Vexel::CreateGameObject("terrain", "Transform", nullptr);
        go.SetLayer(layer);
        m_Instance = std::make_unique<TerrainInstance>(&go);
        m_Instance->SetTerrainData(PPtr<TerrainData>(m_Data));
        m_Instance->materialTemplate = PPtr<Vexel::Material>(m_Template);
        m_Instance->OnEnable();
        m_Manager->AddTerrainAndSetActive(m_Instance.get());
        return *m_Instance;
    }
    static std::vector<int16_t> MakeFlatHeights() { return std::vector<int16_t>(17 * 17, 0); }

    // Straight down over the terrain's centre, the whole terrain in view.
    Camera& MakeTopCamera()
    {
        m_Camera = &MakeCamera("terrain camera", Vector3f(8.0f, 20.0f, 8.0f), Vector3f(90.0f, 0.0f, 0.0f));
        m_Camera->SetFov(60.0f);
        return *m_Camera;
    }

    struct Counts
    {
        int red = 0, blue = 0, mixed = 0, other = 0;
        double redX = 0, blueX = 0;
    };
    Counts CountColours()
    {
        Counts counts;
        const std::vector<PixelRGBA> pixels = ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize);
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            const PixelRGBA& p = pixels[i];
            const int x = static_cast<int>(i % kBackBufferSize);
            if (p.r > 240 && p.g < 16 && p.b < 16)
                ++counts.red, counts.redX += x;
            else if (p.b > 240 && p.r < 16 && p.g < 16)
                ++counts.blue, counts.blueX += x;
            else if (p.g < 16 && p.r + p.b > 240 && p.r + p.b < 272)
                ++counts.mixed;
            else if (p.r != 0 || p.g != 0 || p.b != 0)
                ++counts.other;
        }
        return counts;
    }

    TimeManager* m_Time = nullptr;
    ITerrainManager* m_Manager = nullptr;
    Vexel::Material* m_Template = nullptr;
    TerrainData* m_Data = nullptr;
    Camera* m_Camera = nullptr;
    std::unique_ptr<TerrainInstance> m_Instance;
};

TEST_P(TerrainDrawingTest, TheCameraDrawsTheLayersBlendedByTheirAlphaMap)
{
    ASSERT_NE(m_Manager, nullptr) << "the terrain manager is installed with the terrain classes";
    MakeTopCamera();
    TerrainInstance& terrain = MakeTerrain(AlphaMap([](int x) { return x < 8; }));
    RenderFrame();
    ASSERT_EQ(terrain.GetRenderers().size(), 1u);
    EXPECT_EQ(terrain.GetRenderers()[0].camera, m_Camera);
    const Counts split = CountColours();
    // Half the terrain each, on opposite sides of the picture, weights that
    // sum to one where the alpha map's filtering mixes the halves (a band
    // along the border), and no colour from anywhere else (a layer bound to
    // the wrong slot, the base map's blend or the error shader).
    EXPECT_GT(split.red, kBackBufferSize * kBackBufferSize / 8);
    EXPECT_GT(split.blue, kBackBufferSize * kBackBufferSize / 8);
    EXPECT_LT(std::abs(split.red - split.blue), (split.red + split.blue) / 10);
    EXPECT_GT(split.mixed, 0);
    EXPECT_LT(split.mixed, (split.red + split.blue) / 5);
    EXPECT_LT(split.other, (split.red + split.blue) / 50);
    EXPECT_NE(split.redX / split.red < split.blueX / split.blue, split.redX / split.red > split.blueX / split.blue);

    // The whole alpha map on layer 0: the same pixels all red.
    m_Instance->OnDisable();
    m_Manager->RemoveTerrain(m_Instance.get());
    m_Instance->Flush();
    m_Camera->GetIntermediateRenderers().Clear();
    MakeTerrain(AlphaMap([](int) { return true; }));
    RenderFrame();
    const Counts red = CountColours();
    EXPECT_EQ(red.blue, 0);
    EXPECT_EQ(red.mixed, 0);
    const int terrainPixels = split.red + split.blue + split.mixed;
    EXPECT_NEAR(red.red, terrainPixels, terrainPixels / 50);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(TerrainDrawingTest, RendererSetsFollowTheCameraTheLayerAndThePosition)
{
    MakeTopCamera();
    TerrainInstance& terrain = MakeTerrain(AlphaMap([](int) { return true; }), 3);
    // A camera that does not render the terrain's layer makes no set and
    // draws no terrain.
    m_Camera->SetCullingMask(~(1u << 3));
    RenderFrame();
    EXPECT_TRUE(terrain.GetRenderers().empty());
    EXPECT_EQ(CountColours().red, 0);

    m_Camera->SetCullingMask(~0u);
    RenderFrame();
    ASSERT_EQ(terrain.GetRenderers().size(), 1u);
    const TerrainRenderer* first = terrain.GetRenderers()[0].terrain;
    // The next frame keeps the set.
    m_Time->Update();
    RenderFrame();
    ASSERT_EQ(terrain.GetRenderers().size(), 1u);
    EXPECT_EQ(terrain.GetRenderers()[0].terrain, first);
    EXPECT_EQ(terrain.GetRenderers()[0].lastUsedFrame, m_Time->GetFrameCount());

    // Moved, the terrain rebuilds its set for the new place.
    terrain.GetGameObject()->QueryComponent<Transform>()->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    RenderFrame();
    ASSERT_EQ(terrain.GetRenderers().size(), 1u);
    EXPECT_EQ(terrain.cachedPosition.x, 1.0f);
    EXPECT_GT(CountColours().red, 0);

    // Everything flushed at once by the terrain data's own notice.
    terrain.OnTerrainChanged(TerrainData::FlushEverythingImmediately);
    EXPECT_TRUE(terrain.GetRenderers().empty());
    EXPECT_EQ(terrain.GetDirtyFlags(), 0);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(TerrainDrawingTest, ASetUnusedForMoreThanAHundredFramesIsCollected)
{
    MakeTopCamera();
    TerrainInstance& terrain = MakeTerrain(AlphaMap([](int) { return true; }));
    RenderFrame();
    ASSERT_EQ(terrain.GetRenderers().size(), 1u);
    const int made = m_Time->GetFrameCount();
    // Its camera stops culling; the collection runs when the terrain is
    // culled, here by itself with no set asked for afterwards.
    struct Case
    {
        int frames;
        size_t kept;
    };
    for (const Case& c : {Case{100, 1u}, Case{101, 0u}})
    {
        while (m_Time->GetFrameCount() < made + c.frames)
            m_Time->Update();
        terrain.GarbageCollectRenderers();
        EXPECT_EQ(terrain.GetRenderers().size(), c.kept) << c.frames << " frames";
    }
}

TEST_P(TerrainDrawingTest, WithoutTheHeightMapFlagNoPatchIsHandedToTheCamera)
{
    MakeTopCamera();
    TerrainInstance& terrain = MakeTerrain(AlphaMap([](int) { return true; }));
    terrain.editorRenderFlags = 6;
    RenderFrame();
    // The set is made (trees and details would use it); the patches are not.
    EXPECT_EQ(terrain.GetRenderers().size(), 1u);
    EXPECT_EQ(CountColours().red, 0);
    terrain.editorRenderFlags = 1;
    RenderFrame();
    EXPECT_GT(CountColours().red, 0);
}

TEST_P(TerrainDrawingTest, DamagedLayersDrawWithAMessageAndNoDeviceError)
{
    MakeTopCamera();
    TerrainInstance& terrain = MakeTerrain(AlphaMap([](int) { return true; }));
    // Both layer textures and the alpha map gone.
    SplatDatabase& splats = m_Data->GetSplatDatabase();
    for (SplatPrototype& layer : splats.m_Splats)
        layer.texture = PPtr<Texture2D>();
    splats.m_AlphaTextures = {PPtr<Texture2D>()};
    splats.SetBasemapDirty(true);
    // A green background tells the drawn patches from the empty view.
    m_Camera->SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
    ScopedLogCapture log;
    RenderFrame();
    RenderFrame();
    ASSERT_EQ(terrain.GetRenderers().size(), 1u);
    // Baked once with both layers white, then left alone.
    EXPECT_EQ(log.Count("Terrain splat 0 is null."), 1);
    EXPECT_EQ(log.Count("Terrain splat 1 is null."), 1);
    EXPECT_EQ(log.Count("splatdatabase alphamap 0 is null"), 1);
    // No alpha map weighs nothing: the patches draw black, not a layer.
    const Counts counts = CountColours();
    EXPECT_EQ(counts.red + counts.blue + counts.mixed, 0);
    int black = 0;
    for (const PixelRGBA& p : ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize))
        black += p == Pixel(0, 0, 0, 255) ? 1 : 0;
    EXPECT_GT(black, kBackBufferSize * kBackBufferSize / 4);
    EXPECT_EQ(black + counts.other, kBackBufferSize * kBackBufferSize) << "black terrain on green, nothing else";
    EXPECT_TRUE(CheckNoGLErrors());
}

// A shader text under another name.
std::string Renamed(std::string text, const std::string& name)
{
    const size_t open = text.find('"');
    const size_t close = text.find('"', open + 1);
    return text.replace(open + 1, close - open - 1, name);
}

TEST_P(TerrainDrawingTest, EachGroupOfFourLayersHasAMaterialDrawnAfterTheOneBefore)
{
    // The shaders found by name, as the data folder would hold them.
    Shader* first = m_Library->RegisterShader(Renamed(TestSplatShaderText(), "Nature/Terrain/Diffuse"));
    Shader* add =
        m_Library->RegisterShader(Renamed(TestSplatShaderText(), "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"));
    MakeTerrain(AlphaMap([](int) { return true; }));
    SplatDatabase& splats = m_Data->GetSplatDatabase();
    std::vector<Texture2D*> textures;
    for (int k = 0; k < 5; ++k)
        textures.push_back(&SolidTexture(ColorRGBA32(static_cast<uint8_t>(40 * k), 0, 0, 255)));
    splats.m_Splats.resize(5);
    for (int k = 0; k < 5; ++k)
        splats.m_Splats[k].texture = PPtr<Texture2D>(textures[k]);
    Texture2D& secondAlpha = AlphaMap([](int) { return false; });
    splats.m_AlphaTextures.push_back(PPtr<Texture2D>(&secondAlpha));

    const Facetry::FastPropertyName control("_Control"), splat0("_Splat0"), splat1("_Splat1"), splat3("_Splat3");
    SplatMaterials materials{PPtr<TerrainData>(m_Data)};
    int count = 0;
    Vexel::Material* const* made = materials.GetMaterials(nullptr, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(materials.GetFirstPassShader(), first);
    EXPECT_EQ(materials.GetAddPassShader(), add);
    EXPECT_EQ(made[0]->GetShader(), first);
    EXPECT_EQ(made[1]->GetShader(), add);
    EXPECT_EQ(made[1]->GetActualRenderQueue(), made[0]->GetActualRenderQueue() + 1);
    EXPECT_EQ(made[0]->GetTexture(control), splats.GetAlphaTexture(0));
    EXPECT_EQ(made[1]->GetTexture(control), &secondAlpha);
    EXPECT_EQ(made[0]->GetTexture(splat1), textures[1]);
    EXPECT_EQ(made[0]->GetTexture(splat3), textures[3]);
    // Layer 4 is slot 0 of the second group; its other slots hold nothing.
    EXPECT_EQ(made[1]->GetTexture(splat0), textures[4]);
    EXPECT_EQ(made[1]->GetTexture(splat1), nullptr);
    EXPECT_EQ(made[1]->GetTexture(splat3), nullptr);
    // Asked again, the same materials come back.
    Vexel::Material* const firstMade = made[0];
    EXPECT_EQ(materials.GetMaterials(nullptr, count)[0], firstMade);

    // Without layers: one first-pass material, no alpha map, slot 0 empty.
    splats.m_Splats.clear();
    SplatMaterials bare{PPtr<TerrainData>(m_Data)};
    made = bare.GetMaterials(nullptr, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(made[0]->GetShader(), first);
    EXPECT_EQ(made[0]->GetTexture(control), nullptr);
    EXPECT_EQ(made[0]->GetTexture(splat0), nullptr);
}

namespace
{
// The grass-mesh detail shader of the tests: every blade pure green, both
// faces drawn, so the blades stand out against the red terrain.
std::string TestDetailShaderText()
{
    std::string programs;
    for (bool es3 : {true, false})
        programs += PositionSubProgram(es3, "", "", "", "OUT = vec4(0.0, 1.0, 0.0, 1.0);\n");
    return "Shader \"Hidden/TerrainEngine/Details/WavingDoublePass\" { SubShader { Pass { Cull Off\nProgram \"vp\" "
           "{\n" +
           programs + "} } } Fallback Off }";
}

int CountGreen(const std::vector<PixelRGBA>& pixels)
{
    int green = 0;
    for (const PixelRGBA& p : pixels)
        green += p.g > 240 && p.r < 16 && p.b < 16 ? 1 : 0;
    return green;
}
}

TEST_P(TerrainDrawingTest, GrassStandsOnTheTerrainUpToTheDetailDistance)
{
    Shader* grassShader = m_Library->RegisterShader(TestDetailShaderText());
    ScopedLogCapture log;
    TerrainInstance& terrain = MakeTerrain(AlphaMap([](int) { return true; }));
    DetailDatabase& details = m_Data->GetDetailDatabase();
    DetailPrototype grass;
    grass.prototypeTexture = PPtr<Texture2D>(&SolidTexture(ColorRGBA32(0, 255, 0, 255)));
    grass.renderMode = DetailDatabase::kGrassMesh;
    grass.minWidth = grass.maxWidth = 0.4f;
    grass.minHeight = grass.maxHeight = 0.6f;
    details.m_DetailPrototypes = {grass};
    details.m_PatchCount = 2;
    details.m_PatchSamples = 8;
    DetailPatch patch;
    patch.layerIndices = {0};
    patch.numberOfObjects.assign(64, 2);
    details.m_Patches.assign(4, patch);
    details.SetDetailPrototypesDirty();

    // Low over the terrain's near edge, looking across it.
    m_Camera = &MakeCamera("grass camera", Vector3f(8.0f, 1.5f, -2.0f), Vector3f(15.0f, 0.0f, 0.0f));
    m_Camera->SetFov(60.0f);
    terrain.detailObjectDistance = 100.0f;
    RenderFrame();
    const int near = CountGreen(ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize));
EXPECT_TRUE(CheckNoGLErrors());
    ASSERT_EQ(terrain.GetRenderers().size(), 1u);
    const DetailRenderer& renderer = *terrain.GetRenderers()[0].details;
    EXPECT_EQ(renderer.GetPatches(DetailDatabase::kGrassMesh).size(), 4u);
    EXPECT_GT(near, kBackBufferSize * kBackBufferSize / 50);
    // Every patch lies within reach and in view.
    for (const auto& entry : renderer.GetPatches(DetailDatabase::kGrassMesh))
        EXPECT_TRUE(entry.second.isCulledVisible);

    // The far patches beyond the distance are not drawn: fewer blades.
    m_Camera->GetIntermediateRenderers().Clear();
    terrain.detailObjectDistance = 5.0f;
    RenderFrame();
    const int shortRange = CountGreen(ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize));
    EXPECT_GT(shortRange, 0);
    EXPECT_LT(shortRange, near);

    // Without the details' render flag nothing green is drawn.
    m_Camera->GetIntermediateRenderers().Clear();
    terrain.editorRenderFlags = 3;
    RenderFrame();
    EXPECT_EQ(CountGreen(ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize)), 0);
    EXPECT_TRUE(CheckNoGLErrors());

    // Only the grass-mesh shader is there: the other two modes fall back,
    // and say so.
    ScopedLogCapture fallback;
    DetailRenderer bare(PPtr<TerrainData>(m_Data), Vector3f(0.0f, 0.0f, 0.0f), -1);
    EXPECT_EQ(fallback.Count("Unable to find shaders used for the terrain engine."), 1);
    EXPECT_EQ(bare.GetMaterial(DetailDatabase::kGrassMesh)->GetShader(), grassShader);
    EXPECT_NE(bare.GetMaterial(DetailDatabase::kVertexLit)->GetShader(), grassShader);
}

TEST_P(TerrainDrawingTest, DetailPatchesAreCachedNearTheCameraAndCollectedWhenLeft)
{
    m_Library->RegisterShader(TestDetailShaderText());
    ScopedLogCapture log;
    MakeTerrain(AlphaMap([](int) { return true; }));
    MakeTopCamera();
    DetailDatabase& details = m_Data->GetDetailDatabase();
    DetailPrototype grass;
    grass.prototypeTexture = PPtr<Texture2D>(&SolidTexture(ColorRGBA32(0, 255, 0, 255)));
    grass.renderMode = DetailDatabase::kGrassMesh;
    details.m_DetailPrototypes = {grass};
    details.m_PatchCount = 4;
    details.m_PatchSamples = 8;
    DetailPatch patch;
    patch.layerIndices = {0};
    patch.numberOfObjects.assign(64, 1);
    details.m_Patches.assign(16, patch);
    details.m_Patches[5] = DetailPatch();

    DetailRenderer renderer(PPtr<TerrainData>(m_Data), Vector3f(0.0f, 0.0f, 0.0f), -1);
    const auto& cache = renderer.GetPatches(DetailDatabase::kGrassMesh);
    // Collecting off: every non-empty patch is built at once and kept.
    renderer.Render(m_Camera, 2.0f, 0, 1.0f, false);
    EXPECT_EQ(cache.size(), 15u);
    EXPECT_EQ(cache.count(5), 0u);
    EXPECT_EQ(renderer.GetRenderCount(), 1);

    // Collecting on, the camera over the corner patch (0, 0): only patches
    // within reach stay; the rest lose their meshes.
    static_cast<Transform*>(m_Camera->GetGameObject().QueryComponentTransform())
        ->SetPosition(Vector3f(0.5f, 20.0f, 0.5f));
    renderer.Render(m_Camera, 2.0f, 0, 1.0f, true);
    // Reach: ceil(2 * 4 / 16) + 1 = 2 patches around patch (0, 0).
    EXPECT_EQ(cache.size(), 8u);
    EXPECT_EQ(cache.count(3), 0u);
    ASSERT_EQ(cache.count(0), 1u);
    // Twenty metres above: the distance keeps even the nearest patch out.
    EXPECT_FALSE(cache.at(0).isCulledVisible);
    const uint32_t vertices = cache.at(0).mesh->GetVertexCount();

    // A changed density does not rebuild what is cached; a reload does.
    renderer.Render(m_Camera, 25.0f, 0, 0.25f, true);
    EXPECT_EQ(cache.at(0).mesh->GetVertexCount(), vertices);
    EXPECT_TRUE(cache.at(0).isCulledVisible);
    renderer.ReloadAllDetails();
    EXPECT_TRUE(cache.empty());
    renderer.Render(m_Camera, 25.0f, 0, 0.25f, true);
    ASSERT_EQ(cache.count(0), 1u);
    EXPECT_LT(cache.at(0).mesh->GetVertexCount(), vertices);

    // A camera far outside still visits the nearest border patches; the
    // distance keeps them from being drawn.
    static_cast<Transform*>(m_Camera->GetGameObject().QueryComponentTransform())
        ->SetPosition(Vector3f(-500.0f, 20.0f, -500.0f));
    renderer.Render(m_Camera, 2.0f, 0, 1.0f, true);
    ASSERT_EQ(cache.count(0), 1u);
    EXPECT_FALSE(cache.at(0).isCulledVisible);

    // Dirty patches go at once; no patches at all builds nothing but
    // still counts the frame.
    details.m_Patches[0].dirty = true;
    renderer.ReloadDirtyDetails();
    EXPECT_EQ(cache.count(0), 0u);
    details.m_Patches.clear();
    details.m_PatchCount = 0;
    renderer.ReloadAllDetails();
    const int before = renderer.GetRenderCount();
    const float waveBefore = renderer.GetWaveTime();
    details.m_WavingGrassStrength = 2.0f;
    renderer.Render(m_Camera, 2.0f, 0, 1.0f, true);
    EXPECT_EQ(renderer.GetRenderCount(), before + 1);
    EXPECT_TRUE(cache.empty());
    // The wave clock runs while the world plays, at the strength's pace.
    ASSERT_TRUE(IsWorldPlaying());
    EXPECT_GT(m_Time->GetDeltaTime(), 0.0f);
    EXPECT_NEAR(renderer.GetWaveTime() - waveBefore, m_Time->GetDeltaTime() * 2.0f * 0.05f, 1e-6f);
    m_Camera->GetIntermediateRenderers().Clear();
}

TEST_P(TerrainDrawingTest, GrassShowsItsPictureInTheGroundsLight)
{
    // The data folder's grass shader over a grey blade picture, the blades
    // untinted, under the sun straight above and the scene's ambient: the
    // blades' tops are lit as the terrain's layers are (the device holds
    // half the ambient, the shaders double it and the sun), not darker.
    m_Library->RegisterShader(FindDataFolderShader("TerrainEngine-Details-WavingDoublePass.shader")->text);
    Light& sun = MakeLight("sun", kLightDirectional, Vector3f(90.0f, 0.0f, 0.0f), Vector3f(0.0f, 10.0f, 0.0f));
    sun.SetIntensity(0.42f);
    sun.Precalc();
    m_Settings->SetAmbientLight(ColorRGBAf(0.26f, 0.26f, 0.26f, 1.0f));
    TerrainInstance& terrain = MakeTerrain(AlphaMap([](int) { return true; }));
    terrain.editorRenderFlags = 4;
    DetailDatabase& details = m_Data->GetDetailDatabase();
    DetailPrototype grass;
    grass.prototypeTexture = PPtr<Texture2D>(&SolidTexture(ColorRGBA32(100, 100, 100, 255)));
    grass.renderMode = DetailDatabase::kGrassMesh;
    grass.minWidth = grass.maxWidth = 3.0f;
    grass.minHeight = grass.maxHeight = 3.0f;
    grass.noiseSpread = 0.0f;
    grass.healthyColor = grass.dryColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    details.m_DetailPrototypes = {grass};
    details.m_PatchCount = 1;
    details.m_PatchSamples = 8;
    DetailPatch patch;
    patch.layerIndices = {0};
    patch.numberOfObjects.assign(64, 0);
    patch.numberOfObjects[8 * 4 + 4] = 1;
    details.m_Patches.assign(1, patch);
    details.SetDetailPrototypesDirty();
    m_Camera = &MakeCamera("grass camera", Vector3f(8.0f, 2.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    m_Camera->SetFov(60.0f);
    terrain.detailObjectDistance = 100.0f;
    RenderFrame();
    int brightest = 0;
    for (const PixelRGBA& p : ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize))
        brightest = std::max(brightest, static_cast<int>(p.r));
    EXPECT_TRUE(CheckNoGLErrors());
    // 100 x (0.26 + 0.42 x 2): the picture's grey in the ground's light.
    EXPECT_NEAR(brightest, 100.0f * (0.26f + 0.84f), 4.0f);

    // A picture that is all clear background draws no blade at all.
    Texture2D& clear = SolidTexture(ColorRGBA32(100, 100, 100, 255));
    uint8_t* bytes = clear.GetRawImageData();
    for (int i = 0; i < 16; ++i)
        bytes[4 * i + 3] = 0;
    clear.UpdateImageDataDontTouchMipmap();
    details.m_DetailPrototypes[0].prototypeTexture = PPtr<Texture2D>(&clear);
    details.SetDetailPrototypesDirty();
    terrain.Flush();
    m_Camera->GetIntermediateRenderers().Clear();
    RenderFrame();
    brightest = 0;
    for (const PixelRGBA& p : ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize))
        brightest = std::max(brightest, static_cast<int>(p.r));
    EXPECT_EQ(brightest, 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, TerrainDrawingTest, ::testing::Values(2, 3), GLESVersionName);
}
