// The rules of shadow maps that need no pixels: cascade split distances,
// map sizes from the view and the light's coverage, the video-memory
// budget, the 14-bit depth of the sort keys and their order, the shadow
// keywords a light switches on, soft shadows and the blur scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Shadows/ForwardShadows.h"
#include "Runtime/Camera/Shadows/ShadowCasterDrawing.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Shadows/ShadowShaderState.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"

namespace
{
TEST(ShadowSplitTest, CascadeSplitsMatchHandComputedDistances)
{
    // Near 0.3, shadow distance 40: the depth 39.7 shared out at 1/15,
    // 1/5 and 7/15 (four cascades) or 1/3 (two).
    struct Case
    {
        int count;
        float distances[5];
        float percentages[5];
    };
    const Case cases[] = {
        {1, {0.3f, 40.0f}, {0.0f, 1.0f}},
        {2, {0.3f, 13.533333f, 40.0f}, {0.0f, 0.33333334f, 1.0f}},
        {4, {0.3f, 2.9466667f, 8.24f, 18.826667f, 40.0f}, {0.0f, 0.06666667f, 0.2f, 0.46666667f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        // Prefilled with -1, a value no split distance or share can take here, so the last loop
        // can tell an entry that was left alone from one that was written.
        float distances[5] = {-1, -1, -1, -1, -1};
        float percentages[5] = {-1, -1, -1, -1, -1};
        CalculatePSSMDistances(0.3f, 40.0f, c.count, distances, percentages);
        // A count of n cascades has n + 1 boundaries, from the near plane to the shadow distance,
        // hence the inclusive bound. For four cascades the second boundary is 0.3 + 39.7 / 15 =
        // 2.9466667.
        for (int i = 0; i <= c.count; ++i)
        {
            EXPECT_NEAR(distances[i], c.distances[i], 1e-5f) << c.count << " " << i;
            EXPECT_NEAR(percentages[i], c.percentages[i], 1e-6f) << c.count << " " << i;
        }
        for (int i = c.count + 1; i < 5; ++i)
            EXPECT_EQ(distances[i], -1.0f) << "entries past the count stay untouched";
    }
}

// Base for rules that read the global graphics caps. The caps scope is opened before the recording
// device and closed after it, so the device lives entirely inside that scope; keep the two in this
// order when adding members.
class ShadowRuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        caps = std::make_unique<ScopedGraphicsCaps>();
        device = std::make_unique<RecordingGfxDevice>();
        // Roomy limits, so that neither ceiling decides a size by accident. The size table
        // replaces the render texture limit row by row, while the cube map limit stays at 4096 for
        // its point lights.
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.maxCubeMapSize = 4096;
    }
    void TearDown() override
    {
        device.reset();
        caps.reset();
    }
    std::unique_ptr<ScopedGraphicsCaps> caps;
    std::unique_ptr<RecordingGfxDevice> device;
};

TEST_F(ShadowRuleTest, MapSizesFollowTheViewTheLightAndTheResolution)
{
    // One row of input and result. rect is the share of the view the light covers in x and y, and
    // shift counts how often the rounded size is halved. The results also show the floors: a 4 x 4
    // view gives 4 * 3.8 = 15.2, then 16 >> 3 = 2, and still ends at 32, whereas a spot or point
    // light may go down to 16.
    struct Case
    {
        int type;
        float viewWidth, viewHeight;
        Vector2f rect;
        int shift;
        float videoMemory;
        int maxRT;
        int expected;
    };
    const Case cases[] = {
        // 1136 * 3.8 = 4316 -> 8192 >> 1 = 4096, capped by video memory.
        {kLightDirectional, 1136, 640, Vector2f(1, 1), 1, 512, 4096, 4096},
        {kLightDirectional, 1136, 640, Vector2f(1, 1), 1, 256, 4096, 2048},
        {kLightDirectional, 1136, 640, Vector2f(1, 1), 1, 512, 1024, 1024},
        {kLightDirectional, 640, 1136, Vector2f(1, 1), 3, 512, 4096, 1024},
        {kLightDirectional, 4, 4, Vector2f(1, 1), 3, 512, 4096, 32},
        {kLightDirectional, 0, 0, Vector2f(1, 1), 0, 512, 4096, 32},
        // 2 * 102.4 -> 204 -> 256 >> 3 = 32.
        {kLightSpot, 1024, 768, Vector2f(0.1f, 0.1f), 3, 512, 4096, 32},
        {kLightSpot, 1024, 768, Vector2f(1, 1), 0, 512, 4096, 2048},
        {kLightSpot, 1024, 768, Vector2f(1, 1), 0, 256, 4096, 1024},
        {kLightSpot, 1024, 768, Vector2f(0, 0), 0, 512, 4096, 16},
        {kLightPoint, 1024, 768, Vector2f(0.5f, 0.5f), 0, 512, 4096, 512},
        {kLightPoint, 1024, 768, Vector2f(1, 1), 0, 256, 4096, 512},
        {kLightPoint, 1024, 768, Vector2f(0.01f, 0.01f), 0, 512, 4096, 16},
        {kLightArea, 1024, 768, Vector2f(1, 1), 0, 512, 4096, 128},
    };
    for (const Case& c : cases)
    {
        // The size function takes these two limits from the global caps and not as arguments, so
        // they have to be set before the call in each row.
        gGraphicsCaps.videoMemoryMB = c.videoMemory;
        gGraphicsCaps.maxRenderTextureSize = c.maxRT;
        EXPECT_EQ(CalculateShadowMapSize(c.type, c.viewWidth, c.viewHeight, c.rect, c.shift), c.expected)
            << c.type << " " << c.viewWidth << "x" << c.viewHeight << " shift " << c.shift;
    }
}

TEST_F(ShadowRuleTest, TheMemoryBudgetHalvesMapsOrRefusesThem)
{
    // 16 MB: 30 % is 4915 KB; a 2048 square of 16-bit depth is far more.
    gGraphicsCaps.videoMemoryMB = 16.0f;
    int width = 2048, height = 2048;
    // Both sides are passed by reference and shrunk in place, so the values checked below are the
    // fitted ones.
    ASSERT_TRUE(FitShadowMapToMemoryBudget(width, height, kRTFormatDepth, false));
    EXPECT_LT(width, 2048);
    EXPECT_EQ(width, height);
    const int budgetKB = static_cast<int>(0.3 * 16 * 1024);
    EXPECT_LT(EstimateRenderTextureSize(width, height, 1, kRTFormatDepth, kDepthFormat16, kTexDim2D, false) / 1024,
              budgetKB);
    // The other half of the proof: with both sides doubled again the map would reach the budget.
    // Together with the check above, this shows that halving stops at the first size that fits
    // instead of going on to a needlessly small map.
    EXPECT_GE(EstimateRenderTextureSize(width * 2, height * 2, 1, kRTFormatDepth, kDepthFormat16, kTexDim2D, false) /
                  1024,
              budgetKB);
    // Two cascades keep the 2:1 shape while halving.
    width = 2048;
    height = 1024;
    ASSERT_TRUE(FitShadowMapToMemoryBudget(width, height, kRTFormatDepth, false));
    EXPECT_EQ(width, 2 * height);

    // No memory left: a 16 x 16 spot map is halved once and refused.
    gGraphicsCaps.videoMemoryMB = 0.0f;
    width = height = 16;
    // With a budget of zero no size can come in under it. The sides are overwritten even on
    // refusal, as the 8 below shows, so after a false result they no longer hold the size that was
    // asked for.
    EXPECT_FALSE(FitShadowMapToMemoryBudget(width, height, kRTFormatDepth, false));
    EXPECT_EQ(width, 8);
    // Plenty: unchanged.
    gGraphicsCaps.videoMemoryMB = 8192.0f;
    width = height = 1024;
    EXPECT_TRUE(FitShadowMapToMemoryBudget(width, height, kRTFormatARGB32, true));
    EXPECT_EQ(width, 1024);
}

TEST(ShadowSortKeyTest, DepthIsQuantisedToFourteenBits)
{
    // A projection whose z/w is the world z itself.
    const Matrix4x4f worldToClip = Matrix4x4f::identity;
    // Depth is scaled by 16383 and truncated: 0.5 gives 8191.5 and so 8191, 1e-4 gives 1.6 and so
    // 1. Values outside 0 to 1 are clamped, and NaN has to land on 0, since converting it to an
    // integer directly is undefined.
    const struct
    {
        float z;
        uint32_t depth;
    } cases[] = {{0.5f, 8191}, {1.0f, 16383}, {1.5f, 16383}, {0.0f, 0}, {-0.25f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}, {1e-4f, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(QuantizeClipDepth(worldToClip, Vector3f(0, 0, c.z)), c.depth) << c.z;
    // Each field is masked to its width before it is packed, so an oversized value cannot spill
    // into its neighbour. 0x12345 keeps its low 16 bits, 7 keeps two bits and becomes 3, and
    // 0x7FFF keeps 14 bits; the last two together make 0xC000 | 0x3FFF = 0xFFFF.
    EXPECT_EQ(MakeCompactShadowKey(0x12345, 7, 0x7FFF), 0x2345FFFFu);
    EXPECT_EQ(MakeCompactShadowKey(3, 1, 5), (3u << 16) | (1u << 14) | 5u);

    // Casters order by pass hash first, then by key; collectors by the
    // material word, then the key.
    std::vector<CompactCasterSortData> casters = {{5, 2, 0, 0}, {1, 2, 1, 1}, {9, 1, 2, 2}, {0, 3, 3, 3}};
    // The first field of an entry is the key, the second the pass hash. Caster 3 has the smallest
    // key, 0, yet comes last because its hash is 3; casters 0 and 1 share hash 2, so there the
    // keys 5 and 1 decide.
    std::sort(casters.begin(), casters.end(), CompactShadowCasterKeySorter());
    std::vector<int> order;
    for (const CompactCasterSortData& entry : casters)
        order.push_back(entry.casterIndex);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0, 3}));
    std::vector<CompactShadowCollectorSortData> collectors = {{0xFFFFFFFFu, 1, 0}, {0, 2, 1}, {7, 1, 2}};
    // Entries 0 and 2 tie on the material word 1, so the keys decide. 0xFFFFFFFF must come after
    // 7, which holds only while keys are compared as unsigned numbers; as a signed value it would
    // be -1 and come first.
    std::sort(collectors.begin(), collectors.end(), CompactShadowCollectorKeySorter());
    order.clear();
    for (const CompactShadowCollectorSortData& entry : collectors)
        order.push_back(entry.index);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
}

// ----- keywords -----

class ShadowKeywordTest : public ShadowRuleTest
{
protected:
    void SetUp() override
    {
        ShadowRuleTest::SetUp();
        objects.Start();
        // Shader keywords are global state. The whole set is copied here and put back in TearDown,
        // so whatever a test switches on does not reach the next one.
        saved = g_ShaderKeywords;
    }
    void TearDown() override
    {
        g_ShaderKeywords = saved;
        objects.Stop();
        ShadowRuleTest::TearDown();
    }
    // The shadow keywords on, as a string of their initials in order.
    static std::string On()
    {
        // Indexed by the numeric value of ShadowKeyword, so the names must stand in the order of
        // that enum. If the enum grows without a name being added here, the new entry is null and
        // must not reach the string code below.
        static const char* const names[kShadowKeywordCount] = {"off", "depth", "screen", "cube",
                                                               "soft", "spheres", "native"};
        std::string result;
        for (int i = 0; i < kShadowKeywordCount; ++i)
        {
            if (g_ShaderKeywords.IsEnabled(GetShadowKeywordIndex(static_cast<ShadowKeyword>(i))))
                result += std::string(result.empty() ? "" : " ") + names[i];
        }
        return result;
    }
    ShadowObjects objects;
    ShaderKeywordSet saved;
};

TEST_F(ShadowKeywordTest, EachLightSwitchesItsShadowKeywords)
{
    // shadowType is 0 for none, 1 for hard and 2 for soft. The soft keyword needs both type 2 and
    // the soft flag: the third row has the flag with type 1, the seventh has type 2 without the
    // flag, and neither gets it. Point lights get neither spheres nor native, even in the row that
    // sets the projection and the native cap.
    struct Case
    {
        int lightType;
        int shadowType;
        bool screen;
        bool soft;
        int projection;
        bool native;
        bool collector;
        const char* expected;
    };
    const Case cases[] = {
        {kLightDirectional, 2, true, true, 1, false, true, "screen soft spheres"},
        {kLightDirectional, 2, true, true, 1, true, false, "screen soft spheres native"},
        {kLightDirectional, 1, false, true, 0, true, false, "depth native"},
        {kLightDirectional, 1, false, false, 1, false, false, "depth spheres"},
        {kLightDirectional, 0, false, true, 1, false, false, "depth"},
        {kLightSpot, 1, false, false, 0, true, false, "depth native"},
        {kLightSpot, 2, false, false, 0, false, false, "depth"},
        {kLightPoint, 2, false, true, 1, true, false, "cube soft"},
        {kLightPoint, 1, false, false, 1, false, false, "cube"},
    };
    for (const Case& c : cases)
    {
        objects.Quality().shadowProjection = c.projection;
        gGraphicsCaps.hasNativeShadowMap = c.native;
        gGraphicsCaps.shadowPassFlag = c.collector;
        // Each row starts from the plain off state. The exact string expected afterwards therefore
        // also proves that choosing a shadow keyword switches off the one that stands for no
        // shadows.
        SetNoShadowsKeywords();
        EXPECT_EQ(On(), "off");
        SetShadowsKeywords(c.lightType, c.shadowType, c.screen, c.soft);
        EXPECT_EQ(On(), c.expected) << c.lightType << " " << c.shadowType;
    }
    // A device that keeps spot lights off native shadow maps: only they
    // sample plain depth.
    gGraphicsCaps.hasNativeShadowMap = true;
    gGraphicsCaps.shadowPassFlag = false;
    gGraphicsCaps.noNativeShadowMapsForSpotLights = true;
    objects.Quality().shadowProjection = 0;
    const struct
    {
        int lightType;
        const char* expected;
    } restricted[] = {{kLightSpot, "depth"}, {kLightDirectional, "depth native"}, {kLightPoint, "cube"}};
    for (const auto& c : restricted)
    {
        SetShadowsKeywords(c.lightType, 1, false, false);
        EXPECT_EQ(On(), c.expected) << c.lightType;
    }
    gGraphicsCaps.noNativeShadowMapsForSpotLights = false;

    // Other keywords are left alone.
    const int other = keywords::Create("SOME_OTHER_KEYWORD");
    g_ShaderKeywords.Enable(other);
    SetNoShadowsKeywords();
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(other));
}

TEST_F(ShadowKeywordTest, DevicesAndQualityDecideShadowSupport)
{
    gGraphicsCaps.shaderLevel = 20;
    gGraphicsCaps.hasRenderToTexture = gGraphicsCaps.hasRenderToDepthTexture = gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.npotRenderTextureSupport = 1;
    EXPECT_TRUE(CheckPlatformSupportsShadows());
    gGraphicsCaps.npotRenderTextureSupport = 0;
    EXPECT_FALSE(CheckPlatformSupportsShadows());
    // Back to a supported value, so that the missing cube map rendering is the only possible
    // reason for the next refusal.
    gGraphicsCaps.npotRenderTextureSupport = 2;
    gGraphicsCaps.hasRenderToCubemap = false;
    EXPECT_FALSE(CheckPlatformSupportsShadows());

    // The first row meets every condition: quality level 2, a positive distance and a device that
    // allows soft shadows. Each later row breaks just one of them.
    const struct
    {
        bool noSoft;
        int shadows;
        float distance;
        bool soft;
    } cases[] = {{false, 2, 40, true}, {false, 1, 40, false}, {false, 2, 0, false}, {true, 2, 40, false},
                 {false, 0, 40, false}};
    for (const auto& c : cases)
    {
        gGraphicsCaps.noSoftShadows = c.noSoft;
        objects.Quality().shadows = c.shadows;
        objects.Quality().shadowDistance = c.distance;
        EXPECT_EQ(GetSoftShadowsEnabled(), c.soft) << c.shadows << " " << c.distance;
    }
}

TEST(ShadowBlurTest, BlurScaleGrowsWithTheWindowUpToTwo)
{
    // The middle row fits the window's area over that of 640 x 480: 480000 / 307200 = 1.5625. By
    // the same measure 320 x 480 gives 0.5 and is raised to 1, as is an empty window, while 1136 x
    // 640 gives about 2.37 and is cut to 2.
    const struct
    {
        float w, h, scale;
    } cases[] = {{1136, 640, 2.0f}, {320, 480, 1.0f}, {800, 600, 1.5625f}, {0, 0, 1.0f}, {4096, 4096, 2.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CalculateShadowBlurScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}
}  // namespace

namespace
{
TEST_F(ShadowKeywordTest, ALightTakesTheQualityResolutionUnlessItSetsItsOwn)
{
    Light& light = objects.MakeLight(kLightDirectional, Vector3f::zero);
    // Only -1 hands the choice to the quality level. 0 is a real setting, the lowest level, and
    // must win over a quality of 3, so a test for a nonzero value would not do in its place.
    const struct
    {
        int own;
        int quality;
        int expected;
    } cases[] = {{-1, 2, 2}, {-1, 0, 0}, {3, 0, 3}, {0, 3, 0}};
    for (const auto& c : cases)
    {
        light.GetShadowSettings().m_Resolution = c.own;
        objects.Quality().shadowResolution = c.quality;
        EXPECT_EQ(light.GetFinalShadowResolution(), c.expected) << c.own << " " << c.quality;
    }
}
}  // namespace
