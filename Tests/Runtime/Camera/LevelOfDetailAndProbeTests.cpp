// Level-of-detail masks by distance and screen size, lightmap settings
// (append limit, keywords, stored form with one damaged record among good
// ones), and light probe interpolation against hand-computed weights.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Camera/CullingTestSupport.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The field of view is in degrees. Only the perspective inputs are set here; the orthographic
// tests fill their own parameters. The default height of 600 pixels matters to the per-pixel fudge
// and not to the choice of level.
CullingParameters Perspective(float fov, const Vector3f& position, int pixelHeight = 600)
{
    CullingParameters parameters;
    parameters.lodFieldOfView = fov;
    parameters.lodPosition = position;
    parameters.cameraPixelHeight = pixelHeight;
    return parameters;
}

// The limits are compared with distances already scaled for the camera, not with raw world units.
// The group limit of 45 lies beyond the last level's 40, which leaves a gap where the group is
// still in range but no level applies. A fadeDistance of 0 means no fade band, so a single level
// is picked at full weight.
LODGroupManager::LODSelectionData ThreeLevels(float fadeDistance = 0.0f)
{
    LODGroupManager::LODSelectionData data;
    // Stored squared, unlike the level limits below it, so 45 becomes 2025.
    data.maxDistanceSqr = 45.0f * 45.0f;
    data.maxDistances[0] = 10.0f;
    data.maxDistances[1] = 20.0f;
    data.maxDistances[2] = 40.0f;
    data.lodCount = 3;
    data.fadeDistance = fadeDistance;
    return data;
}

TEST(LevelOfDetailTest, FudgeIsTwiceTheHalfFieldTangent)
{
    // Entry 0 is the height of the view at distance 1: 2 * tan(30 degrees) = 1.1547. Entry 1 is
    // that height divided by the pixel height, so it gives the size of one pixel.
    float fudge[2];
    CalculateLODFudge(Perspective(60.0f, Vector3f::zero, 600), fudge);
    EXPECT_NEAR(1.1547005f, fudge[0], 1e-6f);
    EXPECT_NEAR(1.1547005f / 600.0f, fudge[1], 1e-8f);
    CullingParameters ortho;
    // Without perspective the height of the view is the same at every distance: twice the half
    // size, 2 * 5 = 10, and 10 / 100 pixels = 0.1.
    ortho.isOrthographic = true;
    ortho.orthoSize = 5.0f;
    ortho.cameraPixelHeight = 100;
    CalculateLODFudge(ortho, fudge);
    EXPECT_EQ(10.0f, fudge[0]);
    EXPECT_EQ(0.1f, fudge[1]);
}

// Slot 0 is taken in a new manager, so a count of 1 means that no group was added. The masks and
// fades arrays need one element per slot, the reserved one included.
TEST(LevelOfDetailTest, OnlyTheReservedEntryGivesOneEmptyMask)
{
    LODGroupManager manager;
    ASSERT_EQ(1, manager.GetLODGroupCount());
    // Both outputs start with values that differ from the expected zeros, so the test fails if the
    // reserved slot is left unwritten.
    uint8_t masks[1] = {0xFF};
    float fades[1] = {7.0f};
    manager.CalculateLODMasks(Perspective(60.0f, Vector3f::zero), masks, fades);
    EXPECT_EQ(0, masks[0]);
    EXPECT_EQ(0.0f, fades[0]);
}

// Scaled distances for the rows: 5 gives 5.77 (below 10), 12 gives 13.86 (below 20), 30 gives
// 34.64 (below 40), 37 gives 42.7 (past 40 but within 45) and 40 gives 46.2 (past 45 too).
TEST(LevelOfDetailTest, LevelIsChosenByScreenScaledDistance)
{
    // With 60 degrees a distance d counts as 1.1547 d.
    const struct
    {
        const char* name;
        float distance;
        // The bias weakens the effect of distance: 30 scales to 34.64, and with bias 2 it counts
        // as 17.32, which falls in level 1 instead of level 2.
        float bias;
        // This is the most detailed level that may be used. With 1, an object at distance 5 that
        // would get level 0 is given level 1, mask 0x02.
        int maximumLevel;
        // Width of the band before a level's limit in which the next level is shown as well.
        // Distance 8 scales to 9.24, which is 0.76 short of 10 and so inside a band of 5: the fade
        // is 0.76 / 5 = 0.15. Distance 2 scales to 2.31, 7.69 short of the limit, so there is one
        // level at fade 1.
        float fadeDistance;
        // A nonzero value replaces the choice by distance. The mask handed out has eight bits, so
        // 0x104 comes out as 0x04.
        int forced;
        uint8_t mask;
        float fade;
    } cases[] = {
        {"near: level 0", 5, 1, 0, 0, 0, 0x01, 1.0f},
        {"middle: level 1", 12, 1, 0, 0, 0, 0x02, 1.0f},
        {"far: level 2", 30, 1, 0, 0, 0, 0x04, 1.0f},
        {"past every level", 37, 1, 0, 0, 0, 0x00, 0.0f},
        {"past the group's distance", 40, 1, 0, 0, 0, 0x00, 0.0f},
        {"bias 2 doubles the reach", 30, 2, 0, 0, 0, 0x02, 1.0f},
        {"maximum level 1 skips level 0", 5, 1, 1, 0, 0, 0x02, 1.0f},
        {"inside the fade band: two levels", 8, 1, 0, 5, 0, 0x03, (10.0f - 8.0f * 1.1547005f) / 5.0f},
        {"outside the fade band", 2, 1, 0, 5, 0, 0x01, 1.0f},
        {"forced mask, low byte", 5, 1, 0, 0, 0x104, 0x04, 1.0f},
    };
    for (const auto& c : cases)
    {
        LODGroupManager manager;
        LODGroupManager::LODSelectionData data = ThreeLevels(c.fadeDistance);
        data.worldReferencePoint = Vector3f(0, 0, 0);
        data.forceLODLevelMask = c.forced;
        // The returned index is the slot in the mask and fade arrays. The first group gets 1
        // because slot 0 is reserved, hence the arrays of two below.
        ASSERT_EQ(1, manager.AddLODGroup(data));
        manager.SetLODBias(c.bias);
        manager.SetMaximumLODLevel(c.maximumLevel);
        uint8_t masks[2] = {0xFF, 0xFF};
        float fades[2] = {-1.0f, -1.0f};
        manager.CalculateLODMasks(Perspective(60.0f, Vector3f(0, 0, c.distance)), masks, fades);
        EXPECT_EQ(0, masks[0]) << c.name;
        EXPECT_EQ(c.mask, masks[1]) << c.name;
        EXPECT_NEAR(c.fade, fades[1], 1e-5f) << c.name;
    }
}

// The fudge itself stands in for the scaled distance, so the camera position plays no part. A
// maximum squared distance of 0 would exclude the group if it were applied to orthographic
// cameras.
TEST(LevelOfDetailTest, OrthographicCamerasUseTheirSizeAndNoDistanceLimit)
{
    LODGroupManager manager;
    LODGroupManager::LODSelectionData data = ThreeLevels();
    data.maxDistanceSqr = 0.0f;
    manager.AddLODGroup(data);
    CullingParameters ortho;
    ortho.isOrthographic = true;
    ortho.orthoSize = 5.0f;  // fudge 10: not below 10, below 20
    ortho.cameraPixelHeight = 100;
    uint8_t masks[2];
    float fades[2];
    manager.CalculateLODMasks(ortho, masks, fades);
    EXPECT_EQ(0x02, masks[1]);
    EXPECT_EQ(1.0f, fades[1]);
}

// The mask has bit i set for each level i that lists the renderer. Renderer 12 is in levels 0 and
// 1, which gives 0x01 | 0x02 = 0x03.
TEST(LevelOfDetailTest, GroupIndexAndMaskOfARenderer)
{
    LODGroup group;
    group.SetLODGroupIndex(3);
    group.GetLODs().resize(3);
    group.GetLODs()[0].renderers = {11, 12};
    group.GetLODs()[1].renderers = {12};
    group.GetLODs()[2].renderers = {13};
    uint32_t index = 0, mask = 0;
    group.GetLODGroupIndexAndMask(12, &index, &mask);
    EXPECT_EQ(3u, index);
    EXPECT_EQ(0x03u, mask);
    // An unknown renderer is reported through a mask of 0. The index is not checked in that case,
    // so callers should test the mask.
    group.GetLODGroupIndexAndMask(99, &index, &mask);
    EXPECT_EQ(0u, mask);

    BoxRenderer a, b, c;
    group.GetCachedRenderers() = {&a, &b, &c};
    // Removal moves the last entry into the hole instead of shifting the rest, so {a, b, c}
    // becomes {c, b}. Code that walks the list while removing must allow for this change of order.
    group.RemoveFromCachedRenderers(&a);
    EXPECT_EQ((std::vector<BaseRenderer*>{&c, &b}), group.GetCachedRenderers());
    // Removing a renderer that is no longer in the list has to leave the list unchanged.
    group.RemoveFromCachedRenderers(&a);
    EXPECT_EQ(2u, group.GetCachedRenderers().size());
}

class LightmapSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Objects.Start(); }
    void TearDown() override { m_Objects.Stop(); }
    LightmapSettings& Make() { return *m_Objects.NewLightmapSettings(); }
    // Deriving a struct from the object model gives the tests public access to object creation,
    // and the using declaration makes MakeNode public as well. Objects made here depend on Start
    // and Stop, which the fixture calls around each test.
    struct Objects : CullingObjectModel
    {
        LightmapSettings* NewLightmapSettings() { return NewObject<LightmapSettings>(); }
        MeshRenderer* NewMeshRenderer() { return NewObject<MeshRenderer>(); }
        using SceneTest::MakeNode;
    } m_Objects;
};

// The limit applies to the total and not to one call: 250 entries are present, so 4 of the 10 new
// ones fit. The cached count must follow the list, since both are expected to read 254.
TEST_F(LightmapSettingsTest, AppendingPastTheLimitKeepsWhatFitsAndSaysSo)
{
    LightmapSettings& settings = Make();
    settings.SetLightmaps(std::vector<LightmapData>(250));
    ScopedLogCapture log;
    settings.AppendLightmaps(std::vector<LightmapData>(10));
    EXPECT_EQ(254u, settings.GetLightmaps().size());
    EXPECT_EQ(254, settings.GetCachedLightmapCount());
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(1, log.Count("Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending "
                           "only 4 lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps."));
    // Full: nothing more fits.
    settings.AppendLightmaps(std::vector<LightmapData>(1));
    EXPECT_EQ(254u, settings.GetLightmaps().size());
    EXPECT_EQ(1, log.Count("Can't append 1 lightmaps, since that would exceed the 254 lightmaps limit. Appending "
                           "only 0 lightmaps."));
}

TEST_F(LightmapSettingsTest, ObjectsWithoutALightmapSelectTheOffKeywords)
{
    LightmapSettings& settings = Make();
    settings.SetLightmaps(std::vector<LightmapData>(2));  // no textures
    const int on = keywords::Create("LIGHTMAP_ON");
    const int off = keywords::Create("LIGHTMAP_OFF");
    const int dirOff = keywords::Create("DIRLIGHTMAP_OFF");
    // Three ways to have no lightmap: 255 lies far past the list, 2 is the first index past its
    // two entries, and 0 is a valid entry without a texture.
    for (unsigned int index : {255u, 2u, 0u})
    {
        // The keywords are set to the opposite of the expected result in every round, so the call
        // itself has to switch them and cannot pass on state left by the round before.
        g_ShaderKeywords.Enable(on);
        g_ShaderKeywords.Disable(off);
        EXPECT_FALSE(SetupObjectLightmaps(settings, index, Vector4f(1, 1, 0, 0), true)) << index;
        EXPECT_TRUE(g_ShaderKeywords.IsEnabled(off)) << index;
        EXPECT_FALSE(g_ShaderKeywords.IsEnabled(on)) << index;
        EXPECT_TRUE(g_ShaderKeywords.IsEnabled(dirOff)) << index;
    }
}

// Lightmapped objects on a device: their textures, tiling and matrix and
// the keywords of the lightmaps mode; passes that need soft vegetation.
class LightmapDeviceTest : public LightmapSettingsTest
{
protected:
    // The objects are started first, then the device is created, and the render settings class is
    // initialised last, with both in place.
    void SetUp() override
    {
        LightmapSettingsTest::SetUp();
        m_Device = std::make_unique<RecordingGfxDevice>();
        RenderSettings::PostInitializeClass();
    }
    // The device is destroyed last, so the builtin textures and the test's objects are released
    // while it still exists.
    void TearDown() override
    {
        builtintex::ReleaseBuiltinTextures();
        LightmapSettingsTest::TearDown();
        m_Device.reset();
    }
    std::unique_ptr<RecordingGfxDevice> m_Device;
};

TEST_F(LightmapDeviceTest, ALightmappedObjectBindsItsTexturesTilingAndMatrix)
{
    // The black texture must have a nonzero ID. Otherwise the later comparisons with it would also
    // pass for a slot that has nothing bound.
    ASSERT_NE(0u, builtintex::GetBlackTextureID());
    Texture2D& main = *m_Objects.Make<Texture2D>();
    Texture2D& indirect = *m_Objects.Make<Texture2D>();
    ASSERT_NE(0u, main.GetTextureID());
    LightmapSettings& settings = Make();
    LightmapData onlyMain, both;
    onlyMain.m_Lightmap = &main;
    both.m_Lightmap = &main;
    both.m_IndirectLightmap = &indirect;
    settings.SetLightmaps({onlyMain, both});
    const int dirOn = keywords::Create("DIRLIGHTMAP_ON");
    const int dirOff = keywords::Create("DIRLIGHTMAP_OFF");
    BuiltinShaderParamValues& values = GetBuiltinShaderParamValues();
    // The slot is read at the moment of the call, so the same helper shows the new bindings after
    // the second setup.
    const auto boundID = [&](int slot) {
        return values.GetTexEnvParam(slot).GetTextureID();
    };

    settings.SetLightmapsMode(kDirectionalLightmapsMode);
    // Identity differs from the expected matrix in four entries, so a matrix that was never
    // written cannot pass the comparison.
    values.SetMatrixParam(kShaderMatLightmapMatrix, Matrix4x4f::identity);
    EXPECT_TRUE(SetupObjectLightmaps(settings, 0, Vector4f(2, 3, 0.25f, 0.5f), true));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(keywords::Create("LIGHTMAP_ON")));
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(keywords::Create("LIGHTMAP_OFF")));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(dirOn));
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(dirOff));
    EXPECT_EQ(main.GetTextureID(), boundID(kShaderTexEnvVexelLightmap));
    // Missing second and third lightmaps read black.
    EXPECT_EQ(builtintex::GetBlackTextureID(), boundID(kShaderTexEnvVexelLightmapInd));
    EXPECT_EQ(builtintex::GetBlackTextureID(), boundID(kShaderTexEnvVexelLightmapThird));
    EXPECT_EQ(Vector4f(2, 3, 0.25f, 0.5f), values.GetVectorParam(kShaderVecLightmapST));
    // (u, v) maps to (2u + 0.25, 3v + 0.5).
    Matrix4x4f expected = Matrix4x4f::identity;
    // Scale goes on the diagonal and offset in column 3. Both matrices are then compared through
    // GetPtr, element by element in storage order, so the check does not depend on whether rows or
    // columns come first in memory.
    expected.Get(0, 0) = 2;
    expected.Get(1, 1) = 3;
    expected.Get(0, 3) = 0.25f;
    expected.Get(1, 3) = 0.5f;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected.GetPtr()[i], values.GetMatrixParam(kShaderMatLightmapMatrix).GetPtr()[i]) << i;

    // Dual mode, without the matrix: the matrix is left as it was.
    settings.SetLightmapsMode(kDualLightmapsMode);
    values.SetMatrixParam(kShaderMatLightmapMatrix, Matrix4x4f::identity);
    EXPECT_TRUE(SetupObjectLightmaps(settings, 1, Vector4f(1, 1, 0, 0), false));
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(dirOn));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(dirOff));
    EXPECT_EQ(indirect.GetTextureID(), boundID(kShaderTexEnvVexelLightmapInd));
    EXPECT_EQ(1.0f, values.GetMatrixParam(kShaderMatLightmapMatrix).Get(0, 0));
}

TEST_F(LightmapDeviceTest, APassThatNeedsSoftVegetationRendersOnlyWithIt)
{
    ScopedGraphicsCaps caps;
    ShaderLibraryScope library;
    ShaderLibraryScope::InstallErrorShader(m_Objects.persistentManager, TestErrorShaderText());
    Shader* shader = ShaderLibraryScope::MakeShader(
        "Shader \"Test/Vegetation\" { SubShader { Pass { Tags { \"REQUIREOPTIONS\" = \"SOFTVEGETATION\" } "
        "Color (1, 1, 1, 1) } Pass { Color (1, 1, 1, 1) } } }");
    Vexel::Material& material = *Vexel::Material::CreateMaterial(shader, 0);
    QualitySettings& quality = *m_Objects.Make<QualitySettings>();
    // The list of levels must be filled before the loop indexes it with GetCurrentIndex.
    quality.GetQualitySettings().resize(QualitySettings::kDefaultLevelCount);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, &quality);
    // Pass 0 carries the tag and must follow the setting. Pass 1 has no tag and must render in
    // both rounds, which shows that the option holds back tagged passes only.
    for (const bool soft : {false, true})
    {
        quality.GetQualitySettings()[quality.GetCurrentIndex()].softVegetation = soft;
        EXPECT_EQ(soft ? 1 : 0, GetCurrentRenderOptions());
        EXPECT_EQ(soft, CheckShouldRenderPass(0, material)) << soft;
        EXPECT_TRUE(CheckShouldRenderPass(1, material)) << soft;
    }
    // The context outlives the test while the settings object belongs to the fixture, so the
    // pointer is cleared. The checks above are EXPECT and not ASSERT, so a failed one still
    // reaches this line.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
}

// The getter combines the mode with the stored flag. With the flag set, modes 0 and 2 still give
// false; mode 1 gives true with the flag and false without it.
TEST_F(LightmapSettingsTest, DualModeIsUsedInForwardOnlyWhenAskedFor)
{
    LightmapSettings& settings = Make();
    const struct
    {
        int mode;
        bool flag, expected;
    } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {2, true, false}};
    for (const auto& c : cases)
    {
        settings.SetLightmapsMode(c.mode);
        settings.SetUseDualLightmapsInForward(c.flag);
        EXPECT_EQ(c.expected, settings.GetUseDualLightmapsInForward()) << c.mode << c.flag;
    }
}

TEST_F(LightmapSettingsTest, OneDamagedStoredRecordAmongGoodOnesIsCut)
{
    // Three stored records: 3 lightmaps, 300 (more than any level can
    // hold), 0.
    std::vector<std::vector<uint8_t>> records;
    for (size_t count : {3u, 300u, 0u})
    {
        // Written field by field in the stored order, so that the damaged
        // record can hold more than the limit.
        MemoryBinaryWrite writer;
        int mode = 2, space = 1;
        bool dual = true;
        PPtr<Object> probes;
        std::vector<LightmapData> list(count);
        writer.Transfer(probes, "m_LightProbes");
        writer.Transfer(list, "m_Lightmaps");
        writer.Transfer(mode, "m_LightmapsMode");
        writer.Transfer(space, "m_BakedColorSpace");
        writer.Transfer(dual, "m_UseDualLightmapsInForward");
        // The last field is a single bool, so the record is padded after it to end on an aligned
        // position.
        writer.Align();
        records.push_back(writer.buffer);
    }
    std::vector<size_t> counts;
    ScopedLogCapture log;
    for (const std::vector<uint8_t>& bytes : records)
    {
        // Each record is read into a new object, so the cut in the second record cannot affect the
        // third.
        LightmapSettings& target = Make();
        MemoryBinaryRead reader(bytes);
        target.Transfer(reader);
        target.AwakeFromLoad(kDefaultAwakeFromLoad);
        counts.push_back(target.GetLightmaps().size());
        // These fields come after the list in the stream. All 300 stored entries must therefore be
        // consumed, even though 254 are kept, or the mode and colour space would be read from the
        // wrong position.
        EXPECT_EQ(kDirectionalLightmapsMode, target.GetLightmapsMode());
        EXPECT_EQ(1, target.GetBakedColorSpace());
    }
    EXPECT_EQ((std::vector<size_t>{3, 254, 0}), counts);
    // One line in total means that the records with 3 and 0 lightmaps load without a message.
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(1, log.Count("Can't append 300 lightmaps, since that would exceed the 254 lightmaps limit. Appending "
                           "only 254 lightmaps."));
}

// Probes at the corners of the unit tetrahedron; probe i has coefficient j
// = 10 (i + 1) + j. Cell 0 is the tetrahedron, cell 1 the outer cell below
// its face P0 P1 P2, swept along -z.
LightProbeData TwoCells()
{
    // Neighbour i of a cell lies across the face opposite its vertex i. The inner cell reaches
    // cell 1 through neighbour 3, opposite P3, and the outer cell leads back to 0 through its own
    // neighbour 3. The matrices hold four columns of three values, so elements 9 to 11 are the
    // constant terms.
    LightProbeData data;
    data.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    data.hullRays = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
    for (int i = 0; i < 4; ++i)
    {
        LightProbeCoefficients c;
        for (int j = 0; j < 27; ++j)
            c.sh[j] = 10.0f * (i + 1) + j;
        data.coefficients.push_back(c);
    }
    // Inverse of the edges relative to P3, by columns: w0 = -dx - dy - dz,
    // w1 = dx, w2 = dy.
    Tetrahedron inner = {{0, 1, 2, 3}, {0, 0, 0, 1}, {-1, 1, 0, -1, 0, 1, -1, 0, 0, 0, 0, 0}};
    // a = 0, b = 1, c = z: the plane at t holds z = -t.
    Tetrahedron outer = {{0, 1, 2, -2}, {1, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}};
    data.tetrahedra = {inner, outer};
    return data;
}

TEST(LightProbeTest, InnerCellBlendsFourProbesByBarycentricWeights)
{
    LightProbes probes;
    ASSERT_TRUE(probes.SetData(TwoCells()));
    float sh[27];
    // The cell is both input and output: the search starts there and leaves the cell it ends in.
    // At z = 0.3 the outer cell would need t = -0.3, which is behind its face, so the walk moves
    // to cell 0. There the offset from P3 is (0.1, 0.2, -0.7), giving 0.7 - 0.3 = 0.4, 0.1 and
    // 0.2, with 0.3 left for P3.
    int cell = 1;  // start in the outer cell: one step back inside
    Vector4f w;
    float t = 0.0f;
    probes.GetInterpolatedLightProbe(Vector3f(0.1f, 0.2f, 0.3f), nullptr, sh, cell, w, t);
    EXPECT_EQ(0, cell);
    EXPECT_NEAR(0.4f, w.x, 1e-6f);
    EXPECT_NEAR(0.1f, w.y, 1e-6f);
    EXPECT_NEAR(0.2f, w.z, 1e-6f);
    EXPECT_NEAR(0.3f, w.w, 1e-6f);
    // 0.4 * 10 + 0.1 * 20 + 0.2 * 30 + 0.3 * 40 = 24; coefficient 5 adds 5.
    EXPECT_NEAR(24.0f, sh[0], 1e-4f);
    EXPECT_NEAR(29.0f, sh[5], 1e-4f);
}

TEST(LightProbeTest, OuterCellSweepsItsFaceAlongTheHullRays)
{
    LightProbes probes;
    ASSERT_TRUE(probes.SetData(TwoCells()));
    float sh[27];
    int cell = 0;
    Vector4f w;
    float t = 0.0f;
    int steps = 0;
    // In cell 0 the weight of P3 is 1 - (2.5 + 0.2 + 0.3) = -2, so the walk crosses the opposite
    // face into cell 1 in one step. There t + z = 0 gives t = 2. The face, moved along its rays to
    // z = -2, holds the point with weights 0.5, 0.2 and 0.3.
    GetLightProbeInterpolationWeights(probes.GetData(), Vector3f(0.2f, 0.3f, -2.0f), cell, w, t, steps);
    EXPECT_EQ(1, cell);
    EXPECT_EQ(1, steps);
    EXPECT_NEAR(2.0f, t, 1e-6f);
    EXPECT_NEAR(0.5f, w.x, 1e-6f);
    EXPECT_NEAR(0.2f, w.y, 1e-6f);
    EXPECT_NEAR(0.3f, w.z, 1e-6f);
    EXPECT_EQ(0.0f, w.w);
    // The first call left the cell at 1. Resetting it makes this call walk from the tetrahedron
    // again.
    cell = 0;
    probes.GetInterpolatedLightProbe(Vector3f(0.2f, 0.3f, -2.0f), nullptr, sh, cell, w, t);
    // Three probes only: 0.5 * 10 + 0.2 * 20 + 0.3 * 30 = 18.
    EXPECT_NEAR(18.0f, sh[0], 1e-4f);
}

TEST(LightProbeTest, CubicSweepFindsItsRealRoot)
{
    LightProbeData data = TwoCells();
    // Fourth index -1: t^3 + a t^2 + b t + c with a = 0, b = 0, c = -8 at
    // every position: t = 2.
    Tetrahedron& outer = data.tetrahedra[1];
    outer.indices[3] = -1;
    for (float& m : outer.matrix)
        m = 0.0f;
    // Element 11 is the constant term of c, so t^3 - 8 = 0 at any position. The result matches the
    // linear case, t = 2, and the weights on the swept face are therefore the same as well.
    outer.matrix[11] = -8.0f;
    LightProbes probes;
    ASSERT_TRUE(probes.SetData(data));
    Vector4f w;
    float t = 0.0f;
    // Called directly and not through the cell search, so the test covers the solving of the cubic
    // alone.
    GetBarycentricCoordinatesForOuterCell(probes.GetData(), Vector3f(0.2f, 0.3f, -2.0f), data.tetrahedra[1], w, t);
    EXPECT_NEAR(2.0f, t, 1e-5f);
    EXPECT_NEAR(0.5f, w.x, 1e-5f);
}

TEST_F(LightmapSettingsTest, ProbeLitObjectsAddTheInterpolatedProbeToTheirHarmonics)
{
    LightProbes probes;
    ASSERT_TRUE(probes.SetData(TwoCells()));
    LightmapSettings& settings = Make();
    settings.SetLightProbes(&probes);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, &settings);
    Vexel::GameObject& go = m_Objects.MakeNode("probe lit");
    MeshRenderer& renderer = *m_Objects.NewMeshRenderer();
    go.AddComponentInternal(&renderer);
    renderer.SetUseLightProbes(true);

    VisibleNode node;
    node.renderer = &renderer;
    // The probe is sampled at the centre of the box. It is the point used for the inner cell test,
    // so the same hand-computed values apply.
    node.worldAABB = AABB(Vector3f(0.1f, 0.2f, 0.3f), Vector3f(0.1f, 0.1f, 0.1f));
    // With no active lights and a black ambient colour, whatever appears in the harmonics comes
    // from the probes.
    ActiveLights none;
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    LightManager::FindForwardLightsForObject(buffer, nullptr, 0, none, node, false, true, false, 4, false,
                                             ColorRGBAf(0, 0, 0, 1));
    const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data());
    // Weights (0.4, 0.1, 0.2, 0.3) at the box centre, as above: 24 and 29.
    EXPECT_NEAR(24.0f, block.sh[0][0], 1e-4f);
    // The block stores the harmonics in rows of three, so [1][2] is coefficient 1 * 3 + 2 = 5,
    // which is 24 + 5 = 29.
    EXPECT_NEAR(29.0f, block.sh[1][2], 1e-4f);
    EXPECT_EQ(0, renderer.GetLastLightProbeTetIndex());

    // Without the flag the probes play no part.
    renderer.SetUseLightProbes(false);
    dynamic_array<uint8_t> second(kMemTempAlloc);
    LightManager::FindForwardLightsForObject(second, nullptr, 0, none, node, false, true, false, 4, false,
                                             ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(0.0f, reinterpret_cast<const ForwardLightsBlock*>(second.data())->sh[0][0]);
    // The context must not keep pointing at these settings, which refer to a probe set on this
    // test's stack.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
}

TEST(LightProbeTest, EmptyAndDamagedProbeSets)
{
    LightProbes probes;
    float sh[27];
    // The outputs start with nonzero values and the cell with an index that an empty set cannot
    // have. The expected zeros and the -1 must therefore be written by the call, and callers get
    // defined values even without probes.
    for (float& v : sh)
        v = 5.0f;
    int cell = 3;
    Vector4f w(1, 1, 1, 1);
    float t = 0.0f;
    probes.GetInterpolatedLightProbe(Vector3f::zero, nullptr, sh, cell, w, t);
    EXPECT_EQ(-1, cell);
    EXPECT_EQ(0.0f, w.x);
    EXPECT_EQ(0.0f, sh[0]);
    EXPECT_EQ(0.0f, sh[26]);

    ASSERT_TRUE(probes.SetData(TwoCells()));
    const struct
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. The bad
        // indices sit right at the edge: neighbour 2 with two cells, and probe 4 with four
        // positions.
        void (*damage)(LightProbeData&);
    } cases[] = {
        {"neighbour past the cells", [](LightProbeData& d) { d.tetrahedra[0].neighbors[2] = 2; }},
        {"negative neighbour", [](LightProbeData& d) { d.tetrahedra[1].neighbors[0] = -1; }},
        {"probe past the positions", [](LightProbeData& d) { d.tetrahedra[0].indices[1] = 4; }},
        {"coefficients missing", [](LightProbeData& d) { d.coefficients.pop_back(); }},
        {"outer cell without hull rays", [](LightProbeData& d) { d.hullRays.clear(); }},
    };
    for (const auto& c : cases)
    {
        // Every case damages a new copy of the good set, so exactly one rule is broken at a time
        // and one message is expected for it.
        LightProbeData data = TwoCells();
        c.damage(data);
        ScopedLogCapture log;
        EXPECT_FALSE(probes.SetData(data)) << c.name;
        EXPECT_EQ(1, log.Count("Light probe data is damaged")) << c.name;
        // The good set stays in use.
        EXPECT_EQ(2u, probes.GetData().tetrahedra.size()) << c.name;
    }
}
}  // namespace
