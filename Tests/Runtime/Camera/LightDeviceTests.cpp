// Lights on an OpenGL ES device: the scissor rectangle of a light's screen
// rectangle and its restoration, and the default spot cookie.
#include <gtest/gtest.h>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Camera/RenderLoopDeviceFixture.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

namespace
{
// Runs the object model inside a device's lifetime: it starts after the device and stops before
// it, so the objects are gone while the device still exists.
class LightOnDeviceTest : public InFrame<GLESDeviceTest>
{
protected:
    void SetUp() override
    {
        InFrame<GLESDeviceTest>::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before objects are started without a working device.
        if (HasFatalFailure())
            return;
        m_Objects.Start();
    }
    void TearDown() override
    {
        m_Objects.Stop();
        InFrame<GLESDeviceTest>::TearDown();
    }
    CameraObjectModel m_Objects;
};

TEST_P(LightOnDeviceTest, ScissorFollowsTheLightsRectangleInTheViewport)
{
    const struct
    {
        bool toTexture;
        // In the order x, y, width, height. On the screen x = 10 + 0.25 * 100 = 35 and y = 20 +
        // 0.25 * 80 = 40; the size is 0.5 * 100 = 50 by 0.5 * 80 = 40. Into a texture x and y are
        // 25 and 20, and the size is the same.
        int expected[4];
    } cases[] = {
        // 0.25 of 100 x 80 from the viewport's corner (10, 20).
        {false, {35, 40, 50, 40}},
        // Into a texture the viewport's corner is not added.
        {true, {25, 20, 50, 40}},
    };
    for (const auto& c : cases)
    {
        SetLightScissorRect(Rectf(0.25f, 0.25f, 0.5f, 0.5f), Rectf(10, 20, 100, 80), c.toTexture, Device());
        int scissor[4];
        Device().GetScissorRect(scissor);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[i], scissor[i]) << c.toTexture << " " << i;
    }
    const int previous[4] = {1, 2, 3, 4};
    // Puts the earlier rectangle back. Its four numbers differ, so a mixed-up width and height
    // would show.
    ClearScissorRect(true, previous, Device());
    int scissor[4];
    Device().GetScissorRect(scissor);
    EXPECT_EQ(3, scissor[2]);
    EXPECT_EQ(4, scissor[3]);
}

// The light's colour times the blend reaches the built-in colour, and its
// texture the global light texture with the cookie's texel size.
class LightPropertiesTest : public RenderLoopDeviceTest
{
};

TEST_P(LightPropertiesTest, PropertiesGiveTheColourAndTheTextureWithItsTexelSize)
{
    ASSERT_NE(Facetry::g_GlobalProperties, nullptr);
    Texture2D& cookie = *m_Objects.Make<Texture2D>();
    // Width and height differ so that the two halves of the texel size cannot be confused.
    ASSERT_TRUE(cookie.InitTexture(8, 4, kTexFormatRGBA32, 0, 1));
    Light& light = m_Objects.MakeLight("sun", kLightDirectional);
    // Black stays black whatever the intensity and the blend, which leaves alpha to show the
    // scaling: 1 * 2 * 0.5 = 1.
    light.SetColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    light.SetIntensity(2.0f);
    light.SetCookie(&cookie);
    ASSERT_EQ(light.GetLightTexture(), &cookie);
    const Facetry::FastPropertyName texelSize("_LightTexture0_TexelSize");
    // A stale value is written first, so the check at the end passes only if SetPropsToFacetry
    // replaces it.
    Facetry::g_GlobalProperties->SetVector(texelSize, 9, 9, 9, 9);
    light.SetPropsToFacetry(0.5f);
    EXPECT_EQ(Device().GetBuiltinParamValues().GetVectorParam(kShaderVecLightColor0Forward), Vector4f(0, 0, 0, 1));
    const Facetry::TexEnv* env = Facetry::g_GlobalProperties->GetTexEnv(Facetry::FastPropertyName("_LightTexture0"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetTextureID(), cookie.GetTextureID());
    // One over width and height, then width and height: 1 / 8, 1 / 4, 8, 4.
    EXPECT_EQ(Facetry::g_GlobalProperties->GetVector(texelSize), Vector4f(0.125f, 0.25f, 8.0f, 4.0f));
}

// The forward passes' lights bring their light textures: the main light's
// cookie before the base pass, an additive light's before its pass.
TEST_P(LightPropertiesTest, ForwardPassLightsBindTheirLightTextures)
{
    Texture2D& sunCookie = *m_Objects.Make<Texture2D>();
    ASSERT_TRUE(sunCookie.InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    Texture2D& spotCookie = *m_Objects.Make<Texture2D>();
    ASSERT_TRUE(spotCookie.InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    Light& sun = m_Objects.MakeLight("sun", kLightDirectional);
    sun.SetCookie(&sunCookie);
    Light& spot = m_Objects.MakeLight("spot", kLightSpot);
    spot.SetCookie(&spotCookie);
    const Facetry::FastPropertyName lightTexture("_LightTexture0");
    // Looks the property up afresh at each call, so it shows what the latest setup left there. If
    // the property has no texture entry, it gives a default id instead of following a null
    // pointer.
    const auto bound = [&]() {
        const Facetry::TexEnv* env = Facetry::g_GlobalProperties->GetTexEnv(lightTexture);
        return env != nullptr ? env->GetTextureID() : TextureID();
    };

    // The block is laid over raw bytes, which therefore need its alignment. Zeroed storage means
    // no add lights and no vertex lights, so the main light is the only one to set up.
    alignas(ForwardLightsBlock) uint8_t storage[sizeof(ForwardLightsBlock)] = {};
    ForwardLightsBlock& block = *reinterpret_cast<ForwardLightsBlock*>(storage);
    ActiveLight main;
    main.light = &sun;
    block.mainLight = &main;
    // A blend of 1 leaves the lights unfaded.
    block.lastAddLightBlend = block.lastVertexLightBlend = 1.0f;
    GetLightManager().SetupForwardBaseLights(block);
    EXPECT_EQ(bound(), sunCookie.GetTextureID());

    // Both passes write the same global property, so the spot's cookie replaces the sun's. An
    // additive light therefore has to be set up right before its own pass.
    GetLightManager().SetupForwardAddLight(&spot, 0.5f);
    EXPECT_EQ(bound(), spotCookie.GetTextureID());
    // The final colour is read from the light, so the expected value holds whatever conversion the
    // light applies; the blend then scales alpha as well.
    const ColorRGBAf& c = spot.GetConvertedFinalColor();
    EXPECT_EQ(Device().GetBuiltinParamValues().GetVectorParam(kShaderVecLightColor0Forward),
              Vector4f(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f));
}

// The cases run once for each OpenGL ES version, 2 and 3.
INSTANTIATE_TEST_SUITE_P(Devices, LightOnDeviceTest, ::testing::Values(2, 3), GLESVersionName);
INSTANTIATE_TEST_SUITE_P(Devices, LightPropertiesTest, ::testing::Values(2, 3), GLESVersionName);

class SpotCookieTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Objects.Start(); }
    void TearDown() override
    {
        // The settings belong to m_Objects. The context has to let go of them before Stop, or
        // later tests would find a pointer to a destroyed object.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        m_Objects.Stop();
    }
    CameraObjectModel m_Objects;
};

TEST_F(SpotCookieTest, SpotWithoutCookieTakesTheLevelsDefault)
{
    Light& spot = m_Objects.MakeLight("spot", kLightSpot);
    // No render settings, no built-in resources: no light texture.
    spot.Precalc();
    EXPECT_EQ(nullptr, spot.GetLightTexture());

    RenderSettings& settings = *m_Objects.Make<RenderSettings>();
    SetManagerPtrInContext(ManagerContext::kRenderSettings, &settings);
    Texture2D& cookie = *m_Objects.Make<Texture2D>();
    settings.SetDefaultSpotCookie(&cookie);
    // The light picks its texture in Precalc, so it has to run again once the settings hold a
    // default cookie.
    spot.Precalc();
    EXPECT_EQ(&cookie, spot.GetLightTexture());
    EXPECT_EQ(0, spot.GetTextureMatrixMode());
    EXPECT_EQ(0, spot.GetKeywordIndex());
    // A point light never takes the spot cookie.
    Light& point = m_Objects.MakeLight("point", kLightPoint);
    point.Precalc();
    // Only the spot's cookie is ruled out; the point light may have some other texture or none.
    EXPECT_NE(&cookie, point.GetLightTexture());
}
}  // namespace
