// What a pre-pass left to the forward loop is added to the camera's depth
// textures on both OpenGL ES devices: which textures get the objects by the
// camera's flags and the caller's choices, tested against the target's
// depth, with the camera's target active again afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Tests/Runtime/Camera/RenderLoopDeviceFixture.h"
#include "Tests/Runtime/Camera/TestQuadRenderer.h"

namespace
{
// The red of this pass appears in none of the expected pixels, so a texture drawn with the
// material's own shader instead of a depth shader fails the comparison.
const char* TaggedOpaqueUpdateShaderText()
{
    return "Shader \"Test/TaggedOpaque\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } "
           "Pass { Lighting Off Color (1, 0, 0, 1) } } Fallback Off }";
}

// Sets up by hand what a camera's render loop would have ready: a target, the two depth textures,
// and a list with a single quad. The tests then call UpdateCameraDepthTextures directly.
class DepthTextureUpdateTest : public RenderLoopDeviceTest
{
protected:
    void SetUp() override
    {
        RenderLoopDeviceTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before its device is used.
        if (HasFatalFailure())
            return;
        if (!CanRenderDepthTextures())
            GTEST_SKIP() << "no depth textures";
        RegisterDataShader("Camera-DepthTexture.shader");
        RegisterDataShader("Camera-DepthNormalTexture.shader");
        m_Camera = &m_Objects.MakeCamera("camera");
        m_Camera->SetFar(100.0f);
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Target = NewRenderTexture(kBackBufferSize, kBackBufferSize);
        m_Camera->SetTargetTexture(m_Target);
        m_Camera->SetCurrentTargetTexture(m_Target);
        // Made without a depth buffer of its own, so the objects drawn into it have to be tested
        // against the target's depth.
        m_DepthNormals = NewRenderTexture(kBackBufferSize, kBackBufferSize, kDepthFormatNone);
        m_Depth = NewRenderTexture(kBackBufferSize, kBackBufferSize);
        m_Depth->SetColorFormat(kRTFormatDepth);
        m_Quad.materials = {MaterialFor(TaggedOpaqueUpdateShaderText())};
        m_Nodes.push_back(m_Quad.MakeNode(Vector3f(0, 0, 5), 1.0f));
        RenderObjectData entry{};
        entry.material = m_Quad.materials[0];
        entry.shader = entry.material->GetShader();
        entry.subShaderIndex = -1;
        entry.queueIndex = 2000;
        entry.distance = -5.0f;
        // A pointer into m_Nodes: adding nodes after this could move the array and leave the entry
        // dangling.
        entry.visibleNode = &m_Nodes[0];
        m_List.push_back(entry);
        SetDefaultStates();
        Device().SetProjectionMatrix(m_Camera->GetProjectionMatrix());
        Device().SetViewMatrix(m_Camera->GetWorldToCameraMatrix().GetPtr());
        // As the camera's own set-up before its render loop leaves them.
        m_Camera->SetCameraShaderProps();
    }
    void TearDown() override
    {
        // The camera is still null when SetUp failed or skipped early. Otherwise it lets go of the
        // target before the base class tears things down.
        if (m_Camera != nullptr)
            m_Camera->SetTargetTexture(nullptr);
        RenderLoopDeviceTest::TearDown();
    }

    Camera* m_Camera = nullptr;
    RenderTexture* m_Target = nullptr;
    RenderTexture* m_DepthNormals = nullptr;
    RenderTexture* m_Depth = nullptr;
    std::vector<std::string> m_Log;
    // The quad keeps the address of m_Log, so the log must be declared first to be built before it
    // and destroyed after it.
    TestQuadRenderer m_Quad{"quad", &m_Log};
    dynamic_array<VisibleNode> m_Nodes{kMemTempAlloc};
    RenderObjectDataContainer m_List{kMemTempAlloc};
};

// The depth bytes follow from 5 / 100 = 0.05: times 255 that is 12.75, so the first byte is 12,
// and the remaining 0.75 times 255 gives 191.
TEST_P(DepthTextureUpdateTest, TheFlagsAndTheCallerChooseWhichTexturesGetTheObjects)
{
    // The quad faces the camera 5 units away with its normal towards it:
    // view normal (0, 0, 1), depth 5 / 100 in two 8-bit fractions.
    const PixelRGBA drawn = Pixel(128, 128, 12, 191);
    // What Fill writes before each row: the same normal bytes as the quad's, with the depth at its
    // far end, so only the last two channels tell the two pixels apart.
    const PixelRGBA untouched = Pixel(128, 128, 255, 255);
    // Flag 1 asks for depth and flag 2 for normals, so 3 gives two draws, or one when depth is
    // skipped. A missing depth texture stops the normals as well, while a missing normals texture
    // still leaves the depth draw. In the last row the target's depth is 0, the nearest value: the
    // quad is submitted once, but no pixel passes.
    const struct
    {
        const char* what;
        int flags;
        bool skipDepth, depthCopied, withDepth, withNormals, emptyList;
        float targetDepth;
        int expectedDraws;
        PixelRGBA expectedNormals;
    } cases[] = {
        {"both, depth skipped", 3, true, true, true, true, false, 1.0f, 1, drawn},
        {"both", 3, false, true, true, true, false, 1.0f, 2, drawn},
        {"both, depth not copied", 3, false, false, true, true, false, 1.0f, 2, drawn},
        {"depth only", 1, false, true, true, true, false, 1.0f, 1, untouched},
        {"normals only", 2, false, true, true, true, false, 1.0f, 1, drawn},
        {"nothing asked for", 0, false, true, true, true, false, 1.0f, 0, untouched},
        {"no depth texture made", 3, false, true, false, true, false, 1.0f, 0, untouched},
        {"no normals texture made", 3, false, true, true, false, false, 1.0f, 1, untouched},
        {"empty list", 3, false, true, true, true, true, 1.0f, 0, untouched},
        {"hidden by the target's depth", 2, false, true, true, true, false, 0.0f, 1, untouched},
    };
    RenderObjectDataContainer none(kMemTempAlloc);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log's size is read as the number of draws, so it must start empty in each row.
        m_Log.clear();
        Fill(m_DepthNormals, 0.5f, 0.5f, 1.0f, 1.0f);
        // The clear below acts on the active target, so m_Target has to be made active after Fill
        // has worked on the other texture.
        RenderTexture::SetActive(m_Target);
        const float black[4] = {0, 0, 0, 1};
        Device().Clear(kGfxClearAll, black, c.targetDepth, 0);
        m_Camera->SetDepthTextureFlags(c.flags);
        UpdateCameraDepthTextures(*m_Camera, c.withDepth ? m_Depth : nullptr,
                                  c.withNormals ? m_DepthNormals : nullptr, c.emptyList ? none : m_List,
                                  c.depthCopied, c.skipDepth, true);
        EXPECT_EQ(static_cast<int>(m_Log.size()), c.expectedDraws);
        // The active target is compared only in rows that draw something.
        if (c.expectedDraws > 0)
        {
            EXPECT_EQ(RenderTexture::GetActive(), m_Target);
        }
        const PixelRGBA normals = ReadTarget(m_DepthNormals, 32, 32);
        // The tolerance of 2 allows for rounding when the fractions are stored in 8 bits.
        EXPECT_TRUE(normals.Near(c.expectedNormals, 2)) << normals << " expected " << c.expectedNormals;
        // Only where the quad is.
        EXPECT_EQ(ReadTarget(m_DepthNormals, 2, 2), untouched);
    }
    // Checked once after the loop, so it covers the calls of all rows.
    EXPECT_TRUE(CheckNoGLErrors());
}

// The parameter is the OpenGL ES version, so every row runs on both devices.
INSTANTIATE_TEST_SUITE_P(Devices, DepthTextureUpdateTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
