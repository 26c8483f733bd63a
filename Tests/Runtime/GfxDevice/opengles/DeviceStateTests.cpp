// The shared device state on both devices: immediate shapes, matrices,
// lights and their built-in values, and the errors of program texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Drives one graphics device per suite parameter, 2 and 3, through its public state calls, then
// looks at what comes out: recorded GL calls, a matrix read back, built-in vector values or the
// errors of a program build. The light tests read their results through Value, where a light's
// entry is the index for light 0 plus the light's number. A recorder is created or cleared just
// before the calls it has to count.
class DeviceStateTest : public InFrame<GLESDeviceTest>
{
protected:
    const Vector4f& Value(int index) { return Device().GetBuiltinParamValues().GetVectorParam(index); }
};

TEST_P(DeviceStateTest, ImmediateShapesDrawTheirVertexCounts)
{
    GLESRecorder recorder;
    Device().ImmediateShape(0.5f, 0.5f, 0.0f, 0.1f, GfxDevice::kShapeCube);
    const std::vector<GLESCall> quads = recorder.Calls("glDrawElements");
    ASSERT_EQ(quads.size(), 1u);
    // Argument 1 of glDrawElements is the index count: 24 corners are 6 quads, and two triangles
    // for each quad take 6 indices, which makes 36.
    EXPECT_EQ(quads[0].Int(1), 24 / 4 * 6);
    recorder.Clear();
    Device().ImmediateShape(0.5f, 0.5f, 0.0f, 0.1f, GfxDevice::kShapeDodecahedron);
    const std::vector<GLESCall> triangles = recorder.Calls("glDrawArrays");
    ASSERT_EQ(triangles.size(), 1u);
    // Argument 2 of glDrawArrays is the vertex count: twelve pentagons of three triangles each are
    // 36 triangles, so 108 vertices.
    EXPECT_EQ(triangles[0].Int(2), 108);
    ScopedLogCapture log;
    recorder.Clear();
    Device().ImmediateShape(0, 0, 0, 1, static_cast<GfxDevice::ImmediateShapeType>(7));
    EXPECT_EQ(log.Count("Unknown ImmediateShape"), 1);
    EXPECT_EQ(recorder.Count("glDrawArrays") + recorder.Count("glDrawElements"), 0);
}

TEST_P(DeviceStateTest, ASetViewLeavesTheViewAsTheModelView)
{
    Matrix4x4f view = Matrix4x4f::identity;
    view.SetTranslate(Vector3f(1.0f, 2.0f, -3.0f));
    Matrix4x4f world = Matrix4x4f::identity;
    world.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    Device().SetWorldMatrix(world.GetPtr());
    Device().SetViewMatrix(view.GetPtr());
    float modelView[16];
    Device().GetMatrix(modelView);
    // The world scale set before the view must no longer show here, so a caller has to set the
    // world matrix again after each view change.
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(modelView), view, 1e-6f));
    Device().SetWorldMatrix(world.GetPtr());
    Device().GetMatrix(modelView);
    // The scale applies first and the view second: the point (1, 0, 0) becomes (2, 0, 0) and then
    // (3, 2, -3).
    Matrix4x4f expected = view;
    expected *= world;
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(modelView), expected, 1e-6f));
}

TEST_P(DeviceStateTest, DisablingLightsClearsTheRestToBlack)
{
    GfxVertexLight light = {};
    light.color[0] = light.color[1] = light.color[2] = light.color[3] = 1.0f;
    light.position[2] = -1.0f;
    light.type = 1;
    for (int i = 0; i < 4; ++i)
        Device().SetLight(i, light);
    Device().DisableLights(2);
    EXPECT_EQ(DeviceGLES().GetState().vertexLightCount, 2);
    // Light 1 lies below the count of 2, so it keeps its colour while lights 2 and 3 are reset.
    EXPECT_EQ(Value(kShaderVecLightColor0 + 1).x, 1.0f);
    for (int i = 2; i < 4; ++i)
    {
        EXPECT_EQ(Value(kShaderVecLightColor0 + i).x, 0.0f) << i;
        EXPECT_EQ(Value(kShaderVecLightPosition0 + i).z, 1.0f) << i;
        EXPECT_EQ(Value(kShaderVecLightPosition0 + i).w, 0.0f) << i;
    }
    // A count above the device's limit is cut to that limit.
    Device().DisableLights(6);
    EXPECT_EQ(DeviceGLES().GetState().vertexLightCount, std::min(6, gGraphicsCaps.maxLights));
}

TEST_P(DeviceStateTest, LightsReachTheirBuiltInValuesInEyeSpace)
{
    Matrix4x4f view = Matrix4x4f::identity;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    Device().SetViewMatrix(view.GetPtr());
    GfxVertexLight spot = {};
    spot.position[0] = 1.0f;
    // A w of 1 makes this a point, so the view's translation moves it from z 0 to z -5.
    spot.position[3] = 1.0f;
    spot.spotDirection[2] = -1.0f;
    spot.color[0] = 0.5f;
    spot.range = 4.0f;
    spot.quadAtten = 3.0f;
    spot.spotAngle = 60.0f;
    spot.type = 0;
    Device().SetLight(1, spot);
    const Vector4f position = Value(kShaderVecLightPosition0 + 1);
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(position.z, -5.0f);
    EXPECT_FLOAT_EQ(position.w, 1.0f);
    const Vector4f direction = Value(kShaderVecSpotDirection0 + 1);
    EXPECT_FLOAT_EQ(direction.z, 1.0f);  // towards the light
    // The cone ends at half the spot angle and starts to fade at a quarter: 0.866 and 0.966 for 60
    // degrees, so y is about 1 / 0.1 = 10.
    const float cosOuter = std::cos(30.0f * 3.14159265f / 180.0f);
    const float cosInner = std::cos(15.0f * 3.14159265f / 180.0f);
    const Vector4f attenuation = Value(kShaderVecLightAtten0 + 1);
    EXPECT_NEAR(attenuation.x, cosOuter, 1e-5f);
    EXPECT_NEAR(attenuation.y, 1.0f / (cosInner - cosOuter), 1e-3f);
    EXPECT_FLOAT_EQ(attenuation.z, 3.0f);
    // The range is stored squared, 4 * 4.
    EXPECT_FLOAT_EQ(attenuation.w, 16.0f);
    GfxVertexLight point = spot;
    // The type stays 0, so the angle alone turns the cone off: no cosine is below -1.
    point.spotAngle = 0.0f;
    Device().SetLight(2, point);
    EXPECT_EQ(Value(kShaderVecLightAtten0 + 2).x, -1.0f);
    EXPECT_EQ(Value(kShaderVecLightAtten0 + 2).y, 1.0f);
}

TEST_P(DeviceStateTest, UnrecognisedProgramTextsReportWhy)
{
    const struct
    {
        const char* text;
        // Null means that no program is made and no error is reported either.
        const char* error;
    } cases[] = {{"", "Empty program string"},
                 {"abcdefghijklmnop", "Unrecognized program string: abcdefghij ..."},
                 {"!!ARBfp1.0 MOV", nullptr},
                 {"ps_4_0 something", nullptr}};
    for (const auto& test : cases)
    {
        CreateGpuProgramOutput output;
        EXPECT_EQ(CreateGpuProgram(test.text, output), nullptr) << test.text;
        if (test.error == nullptr)
        {
            EXPECT_EQ(output.GetShaderErrors(), nullptr) << test.text;
            continue;
        }
        ASSERT_NE(output.GetShaderErrors(), nullptr) << test.text;
        ASSERT_EQ(output.GetShaderErrors()->GetErrors().size(), 1u);
        EXPECT_EQ(output.GetShaderErrors()->GetErrors().begin()->message, test.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, DeviceStateTest, ::testing::Values(2, 3), GLESVersionName);
} // namespace
