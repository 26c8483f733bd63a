// A camera's depth textures on both OpenGL ES devices: a known scene is
// drawn into the depth and the depth-normals texture, and an overlay in the
// transparent queue of the same camera samples them through their global
// names; the values read back are checked against the encodings computed
// here by hand. The textures live only for the camera's frame, are made only
// when asked for, follow the camera's target, and bad camera settings make
// none.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Tests/Runtime/Camera/RenderTestSupport.h"
#include "Tests/Runtime/Camera/ScreenProgramText.h"

namespace
{
constexpr float kNear = 0.5f;
constexpr float kFar = 50.0f;
constexpr float kPi = 3.14159265f;

// One colour, unlit, drawn into depth textures as an opaque object.
const char* TaggedOpaqueShaderText()
{
    return "Shader \"Test/TaggedOpaque\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) } "
           "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Lighting Off Color [_Color] } } Fallback Off }";
}

// Over everything, in the transparent queue: the depth texture's value at
// the pixel as a fraction of 255 (red) and what is left of it (green).
std::string ShowDepthShaderText()
{
    return "Shader \"Test/ShowDepth\" { SubShader { Tags { \"Queue\" = \"Transparent\" } ZWrite Off ZTest Always "
           "Pass {\n" +
           ScreenSpaceProgram("highp float d = texture2D(_CameraDepthTexture, uv).r * 255.0; "
                              "gl_FragColor = vec4(floor(d) / 255.0, fract(d), 0.0, 1.0);",
                              "highp float d = texture(_CameraDepthTexture, uv).r * 255.0; "
                              "color = vec4(floor(d) / 255.0, fract(d), 0.0, 1.0);",
                              "uniform highp sampler2D _CameraDepthTexture;\n") +
           " } } Fallback Off }";
}

// The depth-normals texture as it is.
std::string ShowDepthNormalsShaderText()
{
    return "Shader \"Test/ShowDepthNormals\" { SubShader { Tags { \"Queue\" = \"Transparent\" } ZWrite Off ZTest "
           "Always Pass {\n" +
           ScreenSpaceProgram("gl_FragColor = texture2D(_CameraDepthNormalsTexture, uv);",
                              "color = texture(_CameraDepthNormalsTexture, uv);",
                              "uniform highp sampler2D _CameraDepthNormalsTexture;\n") +
           " } } Fallback Off }";
}

// The depth buffer's value of a point at view distance z: 1/near - 1/z
// over 1/near - 1/far.
float BufferDepth(float z)
{
    return (1.0f / kNear - 1.0f / z) / (1.0f / kNear - 1.0f / kFar);
}

// The depth a red and green pair of the overlay shows.
float ShownDepth(const PixelRGBA& p)
{
    return (static_cast<float>(p.r) + static_cast<float>(p.g) / 255.0f) / 255.0f;
}

// The depth-normals encoding of a view-space normal and a view distance:
// the normal's x and y over (z + 1) / 1.7777 from -1..1 to 0..1, the
// distance over the far plane in two 8-bit fractions.
PixelRGBA EncodedDepthNormal(const Vector3f& normal, float z)
{
    const float scale = 1.0f / (normal.z + 1.0f) / 1.7777f;
    const float depth = z / kFar;
    const float high = depth - std::floor(depth);
    const float low = depth * 255.0f - std::floor(depth * 255.0f);
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return Pixel(byte(normal.x * scale * 0.5f + 0.5f), byte(normal.y * scale * 0.5f + 0.5f),
                 byte(high - low / 255.0f), byte(low));
}

class CameraDepthTextureTest : public RenderSceneTest
{
protected:
    void SetUp() override
    {
        RenderSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!CanRenderDepthTextures())
            GTEST_SKIP() << "no depth textures";
        ASSERT_NE(GetRenderBufferManagerPtr(), nullptr);
        m_Quad = MakeQuadMesh(1.0f);
        m_Opaque = MaterialFromText(TaggedOpaqueShaderText(), ColorRGBAf(1, 0, 0, 1));
    }

    void RegisterDepthShaders()
    {
        m_Library->RegisterShader(FindDataFolderShader("Camera-DepthTexture.shader")->text);
        m_Library->RegisterShader(FindDataFolderShader("Camera-DepthNormalTexture.shader")->text);
    }

    // A quad of the size at the position, turned about y by degrees.
    void AddQuad(const Vector3f& position, float size, float yawDegrees = 0.0f)
    {
        MeshRenderer& renderer = MakeRenderer("quad", m_Quad, m_Opaque, position);
        Transform& transform = *renderer.GetGameObject().QueryComponent<Transform>();
        transform.SetLocalScale(Vector3f(size, size, 1.0f));
        transform.SetRotation(EulerToQuaternion(Vector3f(0, yawDegrees * kPi / 180.0f, 0)));
    }

    // The scene seen by a camera at (0, 0, 5) looking down -z (its right is
    // the world's -x): a near quad at distance 5 on the right of the
    // screen, a far one at distance 15 on the left, and
    // an overlay one unit in front of the camera that shows the texture
    // (none without a shader).
    Camera& MakeScene(int depthTextureFlags, const std::string& overlayShader)
    {
        AddQuad(Vector3f(-1, 0, 0), 2.0f);
        AddQuad(Vector3f(2, 0, -10), 4.0f);
        if (!overlayShader.empty())
            AddOverlay(overlayShader);
        return MakeDepthCamera(depthTextureFlags);
    }
    // A quad over the whole view one unit in front of the camera.
    void AddOverlay(const std::string& shader)
    {
        MakeRenderer("overlay", m_Quad, MaterialFromText(shader, ColorRGBAf(1, 1, 1, 1)), Vector3f(0, 0, 4))
            .GetGameObject()
            .QueryComponent<Transform>()
            ->SetLocalScale(Vector3f(4, 4, 1));
    }
    Camera& MakeDepthCamera(int depthTextureFlags)
    {
        Camera& camera = MakeCamera("camera", Vector3f(0, 0, 5));
        camera.SetNear(kNear);
        camera.SetFar(kFar);
        camera.SetDepthTextureFlags(depthTextureFlags);
        return camera;
    }

    // The temporary textures one frame makes: the pool keeps none from
    // before to reuse.
    int TexturesMadeByAFrame()
    {
        GetRenderBufferManager().GarbageCollect(-1);
        const int created = GetRenderBufferManager().GetCreatedCount();
        RenderFrame();
        return GetRenderBufferManager().GetCreatedCount() - created;
    }

    static TextureID GlobalTextureID(const char* name)
    {
        const Facetry::TexEnv* texEnv = Facetry::g_GlobalProperties != nullptr
                                            ? Facetry::g_GlobalProperties->GetTexEnv(Facetry::FastPropertyName(name))
                                            : nullptr;
        return texEnv != nullptr ? texEnv->GetTextureID() : TextureID();
    }

    Mesh* m_Quad = nullptr;
    Vexel::Material* m_Opaque = nullptr;
};

TEST_P(CameraDepthTextureTest, TheDepthTextureHoldsTheSceneDepthForTheCamerasShaders)
{
    RegisterDepthShaders();
    Camera& camera = MakeScene(1, ShowDepthShaderText());
    RenderFrame();
    const struct
    {
        int x, y;
        float expected;
        const char* what;
    } probes[] = {
        {44, 32, BufferDepth(5.0f), "near quad"},
        {24, 32, BufferDepth(15.0f), "far quad"},
        {58, 58, 1.0f, "nothing: the clear value"},
        {4, 4, 1.0f, "nothing: the clear value"},
    };
    for (const auto& probe : probes)
    {
        const PixelRGBA p = ReadBackBuffer(probe.x, probe.y);
        EXPECT_NEAR(ShownDepth(p), probe.expected, 2.0f / 65025.0f + 1e-4f) << probe.what << " " << p;
    }
    // Given back at the end of the camera's frame.
    EXPECT_EQ(camera.GetDepthTexture(), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_NE(GlobalTextureID("_CameraDepthTexture"), TextureID());
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(CameraDepthTextureTest, TheDepthNormalsTextureHoldsViewNormalsAndLinearDepth)
{
    RegisterDepthShaders();
    // A quad at distance 5 facing the camera, turned about y; the pixel at
    // the centre of the screen looks at its centre.
    MeshRenderer& quad = MakeRenderer("quad", m_Quad, m_Opaque, Vector3f::zero);
    Transform& transform = *quad.GetGameObject().QueryComponent<Transform>();
    transform.SetLocalScale(Vector3f(3, 3, 1));
    AddOverlay(ShowDepthNormalsShaderText());
    Camera& camera = MakeDepthCamera(2);
    for (float yaw : {0.0f, 30.0f, -45.0f})
    {
        SCOPED_TRACE(yaw);
        const float r = yaw * kPi / 180.0f;
        transform.SetRotation(EulerToQuaternion(Vector3f(0, r, 0)));
        RenderFrame();
        // The quad's normal +z turned by the yaw; the camera's right is the
        // world's -x and it looks at the quad's face.
        const Vector3f normal(-std::sin(r), 0.0f, std::cos(r));
        // Pixel (32, 32) looks half a pixel off the axis: along view ray
        // (a, a, -1) with a = tan 30 / 64 it meets the tilted quad at view
        // distance 5 / (1 + a tan r), which the low depth byte shows.
        const float a = std::tan(30.0f * kPi / 180.0f) / 64.0f;
        const float distance = 5.0f / (1.0f + a * std::tan(r));
        const PixelRGBA centre = ReadBackBuffer(32, 32);
        EXPECT_TRUE(centre.Near(EncodedDepthNormal(normal, distance), 2))
            << centre << " expected " << EncodedDepthNormal(normal, distance);
        // Nothing drawn: the clear colour (0.5, 0.5, 1, 1).
        EXPECT_EQ(ReadBackBuffer(2, 2), Pixel(128, 128, 255, 255));
        EXPECT_EQ(camera.GetDepthNormalsTexture(), nullptr);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    }
    EXPECT_NE(GlobalTextureID("_CameraDepthNormalsTexture"), TextureID());
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(CameraDepthTextureTest, NoDepthTextureIsMadeUnlessAskedForAndItsShaderExists)
{
    const struct
    {
        bool registerShaders;  // before this case
        int flags;
        int expectedTextures;
    } cases[] = {
        {false, 0, 0}, {false, 1, 0}, {false, 2, 0}, {false, 3, 0},
        {true, 0, 0},  {false, 1, 1}, {false, 2, 1}, {false, 3, 2},
    };
    Camera& camera = MakeScene(0, "");
    for (const auto& c : cases)
    {
        if (c.registerShaders)
            RegisterDepthShaders();
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        camera.SetDepthTextureFlags(c.flags);
        EXPECT_EQ(TexturesMadeByAFrame(), c.expectedTextures);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
        EXPECT_EQ(camera.GetDepthTexture(), nullptr);
        EXPECT_EQ(camera.GetDepthNormalsTexture(), nullptr);
        // The scene itself is drawn as without depth textures.
        EXPECT_EQ(ReadBackBuffer(20, 32), Pixel(255, 0, 0, 255));
        EXPECT_EQ(ReadBackBuffer(58, 58), Pixel(0, 0, 0, 255));
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(CameraDepthTextureTest, ACameraDrawingIntoARenderTextureGetsDepthOfItsTargetsSize)
{
    RegisterDepthShaders();
    RenderTexture* target = m_Objects->Make<RenderTexture>();
    target->SetWidth(16);
    target->SetHeight(16);
    target->SetDepthFormat(kDepthFormat24);
    ASSERT_TRUE(target->Create());
    Camera& camera = MakeScene(1, ShowDepthShaderText());
    camera.SetTargetTexture(target);

    RenderManager::UpdateAllRenderers();
    GetRenderManager().RenderOffscreenCameras();
    // The camera's texture is the target again after its depth texture.
    ASSERT_EQ(RenderTexture::GetActive(), target);
    std::vector<PixelRGBA> pixels(16 * 16);
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGL.glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_NEAR(ShownDepth(pixels[8 * 16 + 10]), BufferDepth(5.0f), 1e-3f) << pixels[8 * 16 + 10];
    EXPECT_NEAR(ShownDepth(pixels[8 * 16 + 6]), BufferDepth(15.0f), 1e-3f) << pixels[8 * 16 + 6];
    EXPECT_NEAR(ShownDepth(pixels[15 * 16 + 15]), 1.0f, 1e-3f) << pixels[15 * 16 + 15];
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    // The pooled depth texture had the target's size, not the screen's.
    RenderTexture* again = GetRenderBufferManager().GetTempBuffer(16, 16, kDepthFormat16, kRTFormatDepth, 0,
                                                                  kRTReadWriteLinear);
    EXPECT_EQ(GetRenderBufferManager().GetFreeCount(), 0u);
    GetRenderBufferManager().ReleaseTempBuffer(again);
    EXPECT_TRUE(CheckNoGLErrors());
    camera.SetTargetTexture(nullptr);
}

TEST_P(CameraDepthTextureTest, ADepthTextureTheDeviceCannotMakeIsLeftOutAndTheScreenIsNotDrawnOn)
{
    RegisterDepthShaders();
    RenderTexture* target = m_Objects->Make<RenderTexture>();
    target->SetWidth(48);
    target->SetHeight(48);
    target->SetDepthFormat(kDepthFormat24);
    ASSERT_TRUE(target->Create());
    Camera& camera = MakeScene(1, "");
    camera.SetTargetTexture(target);
    RenderTexture::SetActive(nullptr);
    const float blue[4] = {0, 0, 1, 1};
    Device().Clear(kGfxClearAll, blue, 1.0f, 0);
    {
        // A texture of the camera's 48 pixels no longer fits the device.
        const GraphicsCaps saved = gGraphicsCaps;
        gGraphicsCaps.maxRenderTextureSize = 32;
        RenderManager::UpdateAllRenderers();
        GetRenderManager().RenderOffscreenCameras();
        gGraphicsCaps = saved;
    }
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_EQ(camera.GetDepthTexture(), nullptr);
    // The camera drew its scene into its texture; the screen kept its
    // colour.
    EXPECT_EQ(RenderTexture::GetActive(), target);
    std::vector<PixelRGBA> pixels(48 * 48);
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGL.glReadPixels(0, 0, 48, 48, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(pixels[24 * 48 + 33], Pixel(255, 0, 0, 255));
    EXPECT_EQ(pixels[2 * 48 + 2], Pixel(0, 0, 0, 255));
    for (int x : {8, 24, 33, 40})
        EXPECT_EQ(ReadBackBuffer(x, 24), Pixel(0, 0, 255, 255)) << x;
    EXPECT_TRUE(CheckNoGLErrors());
    camera.SetTargetTexture(nullptr);
}

TEST_P(CameraDepthTextureTest, CamerasWithUnusableSizesOrRangesMakeNoDepthTexture)
{
    RegisterDepthShaders();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    const struct
    {
        const char* what;
        Rectf viewport;
        float nearPlane, farPlane;
        int expectedTextures;
    } cases[] = {
        {"no width", Rectf(0, 0, 0, 1), kNear, kFar, 0},
        {"NaN height", Rectf(0, 0, 1, nan), kNear, kFar, 0},
        {"narrower than a pixel", Rectf(0, 0, 0.001f, 1), kNear, kFar, 0},
        {"NaN near plane", Rectf(0, 0, 1, 1), nan, kFar, 0},
        {"far before near", Rectf(0, 0, 1, 1), 10.0f, 1.0f, 0},
        {"zero near plane", Rectf(0, 0, 1, 1), 0.0f, kFar, 0},
        {"huge far plane", Rectf(0, 0, 1, 1), kNear, huge, 1},
        {"huge viewport", Rectf(-huge, -huge, 2 * huge, 2 * huge), kNear, kFar, 1},
    };
    Camera& camera = MakeScene(1, ShowDepthShaderText());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        EXPECT_EQ(TexturesMadeByAFrame(), c.expectedTextures);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
        EXPECT_EQ(camera.GetDepthTexture(), nullptr);
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(CameraDepthTextureTest, ACameraDestroyedByAnotherCamerasCallbackMakesNoDepthTexture)
{
    RegisterDepthShaders();
    // The first camera draws the scene; while it draws, the second one,
    // which asks for both textures and would draw after it, is destroyed.
    Camera& first = MakeScene(1, ShowDepthShaderText());
    Camera& second = MakeCamera("second", Vector3f(0, 0, 5), Vector3f(0, 180, 0), 1.0f);
    second.SetClearFlags(kCameraClearSolidColor);
    second.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    second.SetDepthTextureFlags(3);
    DestroyingRenderable destroyer;
    destroyer.victim = &second.GetGameObject();
    GetRenderManager().AddCameraRenderable(&destroyer, 2000);
    const int made = TexturesMadeByAFrame();
    GetRenderManager().RemoveCameraRenderable(&destroyer);
    EXPECT_EQ(destroyer.victim, nullptr);
    // Only the first camera's depth texture was made; its picture stays.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_NEAR(ShownDepth(ReadBackBuffer(44, 32)), BufferDepth(5.0f), 1e-3f);
    RenderFrame();
    EXPECT_NEAR(ShownDepth(ReadBackBuffer(44, 32)), BufferDepth(5.0f), 1e-3f);
    EXPECT_EQ(first.GetDepthTexture(), nullptr);
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraDepthTextureTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
