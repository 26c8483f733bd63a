// Lights on an OpenGL ES device: the scissor rectangle of a light's screen
// rectangle and its restoration, and the default spot cookie.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

namespace
{
class LightOnDeviceTest : public InFrame<GLESDeviceTest>
{
protected:
    void SetUp() override
    {
        InFrame<GLESDeviceTest>::SetUp();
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
    ClearScissorRect(true, previous, Device());
    int scissor[4];
    Device().GetScissorRect(scissor);
    EXPECT_EQ(3, scissor[2]);
    EXPECT_EQ(4, scissor[3]);
}

INSTANTIATE_TEST_SUITE_P(Devices, LightOnDeviceTest, ::testing::Values(2, 3), GLESVersionName);

class SpotCookieTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Objects.Start(); }
    void TearDown() override
    {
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
    spot.Precalc();
    EXPECT_EQ(&cookie, spot.GetLightTexture());
    EXPECT_EQ(0, spot.GetTextureMatrixMode());
    EXPECT_EQ(0, spot.GetKeywordIndex());
    // A point light never takes the spot cookie.
    Light& point = m_Objects.MakeLight("point", kLightPoint);
    point.Precalc();
    EXPECT_NE(&cookie, point.GetLightTexture());
}
}  // namespace
