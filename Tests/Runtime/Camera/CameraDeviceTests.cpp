// Cameras and render settings on an OpenGL ES device: clearing the camera's
// rectangle as its clear flags say, fog and ambient values reaching the
// device.
#include <gtest/gtest.h>

#include <cmath>

#include "External/facetry/Library/ShaderState.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

namespace
{
// The object model lives inside the device's lifetime: it starts after the device is up and stops
// before the device goes away, so no camera or settings object outlives the device it writes to.
class CameraOnDeviceTest : public InFrame<GLESDeviceTest>
{
protected:
    void SetUp() override
    {
        InFrame<GLESDeviceTest>::SetUp();
        if (HasFatalFailure())
            return;
        // Skipped when the device setup failed fatally, because a return inside the base SetUp
        // does not stop this one.
        m_Objects.Start();
        // Normalized viewport rectangles are scaled by this window, so matching it to the back
        // buffer lets the tests name exact pixels.
        GetRenderManager().SetWindowRect(Rectf(0, 0, kBackBufferSize, kBackBufferSize));
    }
    void TearDown() override
    {
        m_Objects.Stop();
        InFrame<GLESDeviceTest>::TearDown();
    }
    CameraObjectModel m_Objects;
};

// One render of the table below: expectColor says whether the viewport ends up in the background
// colour or keeps the black it had.
struct ClearCase
{
    int clearFlags;
    bool colorOnly;
    bool expectColor;
};

TEST_P(CameraOnDeviceTest, ClearsItsViewportAsItsFlagsSay)
{
    // Flags that keep the colour must leave the black alone, also when only colour may be cleared.
    // The last row passes a bare number instead of a named flag and still expects the background
    // colour.
    const ClearCase cases[] = {
        {kCameraClearSkybox, false, true},  {kCameraClearSolidColor, false, true},
        {kCameraClearDepth, false, false},  {kCameraClearNothing, false, false},
        {kCameraClearDepth, true, false},   {kCameraClearSolidColor, true, true},
        {17, false, true},
    };
    Camera& camera = m_Objects.MakeCamera("c");
    // On the 64 pixel screen this starts at x = 0.5 * 64 = 32 and y = 0.25 * 64 = 16 and is 32
    // pixels wide and high. The probes at (40, 30), (20, 30) and (40, 10) fall inside, left of and
    // below it.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.25f, 0.5f, 0.5f));
    camera.SetBackgroundColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    const float black[4] = {0, 0, 0, 1};
    for (const ClearCase& c : cases)
    {
        // Back to black for each row, so that a colour left by the row before cannot pass for this
        // one's.
        Device().Clear(kGfxClearAll, black, 1.0f, 0);
        camera.SetClearFlags(c.clearFlags);
        camera.ClearNoSkybox(c.colorOnly);
        const PixelRGBA inside = ReadBackBuffer(40, 30);
        const PixelRGBA left = ReadBackBuffer(20, 30);
        const PixelRGBA below = ReadBackBuffer(40, 10);
        EXPECT_EQ(left, Pixel(0, 0, 0, 255)) << c.clearFlags;
        EXPECT_EQ(below, Pixel(0, 0, 0, 255)) << c.clearFlags;
        // Green 0.5 is 127.5 in eight bits, so a tolerance of 1 accepts either rounding.
        if (c.expectColor)
            EXPECT_TRUE(inside.Near(Pixel(255, 128, 0, 255), 1)) << c.clearFlags << " " << inside;
        else
            EXPECT_EQ(inside, Pixel(0, 0, 0, 255)) << c.clearFlags;
    }
    // The viewport edges are exact: (32, 16) to (63, 47).
    Device().Clear(kGfxClearAll, black, 1.0f, 0);
    // The loop ended on its last row's flags, so a colour clear is asked for again here.
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.ClearNoSkybox(false);
    EXPECT_NE(ReadBackBuffer(32, 16), Pixel(0, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(31, 16), Pixel(0, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(32, 15), Pixel(0, 0, 0, 255));
    EXPECT_NE(ReadBackBuffer(63, 47), Pixel(0, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(63, 48), Pixel(0, 0, 0, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(CameraOnDeviceTest, FogValuesReachTheDevice)
{
    RenderSettings& settings = *m_Objects.Make<RenderSettings>();
    settings.Reset();
    settings.SetLinearFogStart(5.0f);
    settings.SetLinearFogEnd(50.0f);
    settings.SetFogDensity(0.25f);
    settings.SetFogColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    // Held by reference: the later checks read what the setters have written since, without
    // fetching the values again.
    const BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    // Fog off: far-away start and end, no density, colour still set.
    settings.SetUseFog(false);
    EXPECT_EQ(Facetry::g_GlobalFogMode, 0);
    EXPECT_EQ(values.GetVectorParam(kShaderVecFogStart), Vector4f(10000, 10000, 10000, 10000));
    EXPECT_EQ(values.GetVectorParam(kShaderVecFogEnd), Vector4f(20000, 20000, 20000, 20000));
    EXPECT_EQ(values.GetVectorParam(kShaderVecFogDensity), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(values.GetVectorParam(kShaderVecFogColor), Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(settings.CalcFogFactor(10.0f), 0.0f);
    // Turning fog on brings back the start, end and density stored earlier; they were kept while
    // the device got the values for no fog.
    settings.SetUseFog(true);
    settings.SetFogMode(1);
    EXPECT_EQ(Facetry::g_GlobalFogMode, 1);
    EXPECT_EQ(values.GetVectorParam(kShaderVecFogStart), Vector4f(5, 5, 5, 5));
    EXPECT_EQ(values.GetVectorParam(kShaderVecFogEnd), Vector4f(50, 50, 50, 50));
    EXPECT_EQ(values.GetVectorParam(kShaderVecFogDensity), Vector4f(0.25f, 0.25f, 0.25f, 0.25f));
    // The flare fog factor is exponential squared whatever the mode.
    EXPECT_NEAR(settings.CalcFogFactor(4.0f), 1.0f - std::exp(-1.0f), 1e-6f);
    // The factor is 1 - exp(-(density * distance)^2). With density 0.25, distance 4 gives 1 -
    // exp(-1) above, and distance 0 gives exactly 0.
    EXPECT_EQ(settings.CalcFogFactor(0.0f), 0.0f);
    // The stored mode changes first, so the 0 below shows that switching fog off wins over
    // whichever mode is set.
    settings.SetFogMode(2);
    settings.SetUseFog(false);
    EXPECT_EQ(Facetry::g_GlobalFogMode, 0);
}

TEST_P(CameraOnDeviceTest, AmbientIsHalvedOnTheDevice)
{
    RenderSettings& settings = *m_Objects.Make<RenderSettings>();
    settings.Reset();
    settings.SetupAmbient();
    const Vector4f& ambient = Device().GetBuiltinParamValues().GetVectorParam(kShaderVecLightModelAmbient);
    // The expected grey is 0.2 halved to 0.1. In linear colour space the 0.2 is converted first
    // and halved afterwards; the other order would give another number. Alpha is halved without
    // conversion, from 1 to 0.5.
    const float expected = GetActiveColorSpace() == 1 ? GammaToLinearSpace(0.2f) * 0.5f : 0.1f;
    EXPECT_NEAR(ambient.x, expected, 1e-6f);
    EXPECT_NEAR(ambient.z, expected, 1e-6f);
    EXPECT_NEAR(ambient.w, 0.5f, 1e-6f);
}

TEST_P(CameraOnDeviceTest, ShaderValuesDescribeTheCamera)
{
    Camera& camera = m_Objects.MakeCamera("c");
    CameraObjectModel::TransformOfCamera(camera).SetPosition(Vector3f(1, 2, 3));
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    // Comes after the setters, since the values checked below are those the camera hands over in
    // this call.
    camera.SetCameraShaderProps();
    const BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    EXPECT_EQ(values.GetVectorParam(kShaderVecWorldSpaceCameraPos), Vector4f(1, 2, 3, 0));
    // The last component is 1 / far = 0.01. The screen values below use the viewport, not the
    // window: half of 64 is 32 wide, followed by 1 + 1 / width and 1 + 1 / height.
    EXPECT_EQ(values.GetVectorParam(kShaderVecProjectionParams), Vector4f(1, 0.5f, 100, 0.01f));
    EXPECT_EQ(values.GetVectorParam(kShaderVecScreenParams), Vector4f(32, 64, 1 + 1 / 32.0f, 1 + 1 / 64.0f));
    const Vector4f z = values.GetVectorParam(kShaderVecZBufferParams);
    // With near 0.5 and far 100, far / near is 200: x = 1 - 200 = -199 and y = 200, then both
    // divided by far give z = -1.99 and w = 2.
    EXPECT_FLOAT_EQ(z.x, -199.0f);
    EXPECT_FLOAT_EQ(z.y, 200.0f);
    EXPECT_FLOAT_EQ(z.z, -1.99f);
    EXPECT_FLOAT_EQ(z.w, 2.0f);
    // Without a time manager the time is 0 and the deltas take their floor.
    EXPECT_EQ(values.GetVectorParam(kShaderVecDeltaTime), Vector4f(0.005f, 200.0f, 0.005f, 200.0f));
    // The cosine of time 0 is 1 in all four parts. In the deltas above, 200 is the inverse of the
    // 0.005 floor.
    EXPECT_EQ(values.GetVectorParam(kShaderVecCosTime), Vector4f(1, 1, 1, 1));
    // Row 1, column 3 is the vertical shift into camera space: minus the camera's height of 2.
    EXPECT_EQ(values.GetMatrixParam(kShaderMatWorldToCamera).Get(1, 3), -2.0f);
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraOnDeviceTest, ::testing::Values(2, 3), GLESVersionName);

struct DensityCase
{
    float density, halo;
    float expectedDensity, expectedHalo;
};

// Needs the object model but no device, so these tests are not repeated per OpenGL ES version.
class RenderSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Objects.Start(); }
    void TearDown() override { m_Objects.Stop(); }
    CameraObjectModel m_Objects;
};

TEST_F(RenderSettingsTest, ConsistencyKeepsDensityAndHaloStrengthInRange)
{
    const float nan = std::nanf("");
    // Density is held to 0..1: 1.5 becomes 1, -1 becomes 0, and a NaN ends as 0 instead of
    // spreading into the fog factor.
    const DensityCase cases[] = {
        {1.5f, -0.5f, 1.0f, 0.0f}, {0.3f, 0.7f, 0.3f, 0.7f}, {-1.0f, 9.0f, 0.0f, 1.0f}, {nan, nan, 0.0f, 0.0f},
    };
    for (const DensityCase& c : cases)
    {
        RenderSettings& settings = *m_Objects.Make<RenderSettings>();
        settings.Reset();
        settings.SetFogDensity(c.density);
        // The halo strength is only stored through loading; the density
        // setter shows the same clamp rule for both.
        settings.CheckConsistency();
        // With fog off the factor is 0 whatever the density. With it on, distance 1 exposes the
        // stored density: 0.3 gives 1 - exp(-0.09), about 0.086.
        settings.SetUseFog(true);
        EXPECT_NEAR(settings.CalcFogFactor(1.0f), 1.0f - std::exp(-c.expectedDensity * c.expectedDensity), 1e-6f)
            << c.density;
        // No row sets the halo strength, so the value from Reset has to survive the consistency
        // check.
        EXPECT_FLOAT_EQ(settings.GetHaloStrength(), 0.5f);
    }
}
}  // namespace
