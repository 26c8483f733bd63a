// Render textures, the temporary-buffer pool, the built-in textures, sprite
// batches and target clears on both OpenGL ES devices, read back from the
// driver.
#include <gtest/gtest.h>

#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/SpriteRendering.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Graphics/GLES/TextureDeviceFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Components of 0 and 1 only, which read back as exactly 0 and 255, so the tests can compare for
// equality.
const float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};

class RenderTextureDeviceTest : public TextureDeviceTest
{
protected:
    // Only describes the texture. Its surfaces are made later, by Create or by the first
    // SetActive, so a test can still change the description after this call.
    RenderTexture* NewRenderTexture(int width, int height, RenderTextureFormat format = kRTFormatARGB32,
                                    DepthBufferFormat depth = kDepthFormat24)
    {
        RenderTexture* texture = objects.New<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(format);
        texture->SetDepthFormat(depth);
        // Nearest filtering makes each pixel read back show one texel rather than a mix of
        // neighbours.
        texture->GetSettings().m_FilterMode = kTexFilterNearest;
        return texture;
    }

    // Draws the texture over the back buffer and reads pixel (x, y).
    PixelRGBA Sample(TextureID texture, int x, int y)
    {
        // The back buffer has to be the target before drawing, or the texture would be sampled
        // while being drawn into. SetUp2D comes after the switch, since changing the target also
        // changes the viewport.
        RenderTexture::SetActive(nullptr);
        SetUp2D();
        // The pixels lie row after row, so (5, 5) is element 325 when the back buffer is 64 wide.
        // The coordinates are those of the back buffer: a 32 x 32 texture is stretched to twice
        // its size, and (5, 5) shows its texel (2, 2).
        return DrawAndRead(texture)[static_cast<size_t>(y) * kBackBufferSize + x];
    }
};

TEST_P(RenderTextureDeviceTest, DrawingIntoARenderTextureAndSamplingIt)
{
    RenderTexture* texture = NewRenderTexture(32, 32);
    // No Create comes before this: activating a texture makes its surfaces on demand.
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    int viewport[4];
    Device().GetViewport(viewport);
    EXPECT_EQ(viewport[2], 32);
    Device().Clear(kGfxClearColor, kGreen, 1.0f, 0);
    EXPECT_EQ(Sample(texture->GetTextureID(), 5, 5), Pixel(0, 255, 0, 255));
    // Equality holds because this is the one render texture with surfaces at this point; a second
    // would add to the device's total.
    EXPECT_EQ(Device().GetFrameStats().GetRenderTextureBytes(), texture->GetRuntimeMemorySize());
    // Sample has already made the back buffer current, so this release is not one of the active
    // texture, which would be logged.
    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(Device().GetFrameStats().GetRenderTextureBytes(), 0);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(RenderTextureDeviceTest, CreationFailuresLeaveTheBackBufferCurrent)
{
    struct Case
    {
        const char* name;
        int width, height;
        RenderTextureFormat format;
        TextureDimension dimension;
        // Changes gGraphicsCaps so that the case meets its limit; an empty function leaves the
        // device's own caps. Lambdas without captures convert to this pointer type.
        void (*caps)();
        const char* message;
    };
    // Each message belongs to one check, so a case has to get past the checks that would report
    // something else. The 4000 x 4000 request, for instance, is not a power of two: an oversized
    // power of two is halved and created instead of refused.
    const Case cases[] = {
        {"zero", 0, 8, kRTFormatARGB32, kTexDim2D, [] {}, "RenderTexture.Create failed: width & height must be larger than 0"},
        {"non-square cube", 16, 8, kRTFormatARGB32, kTexDimCUBE, [] {},
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {"non-power-of-two", 3, 3, kRTFormatARGB32, kTexDim2D, [] { gGraphicsCaps.npotRenderTextureSupport = 0; },
         "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        {"format", 8, 8, kRTFormatARGB64, kTexDim2D, [] {}, "RenderTexture.Create failed: format unsupported."},
        {"depth cube", 8, 8, kRTFormatDepth, kTexDimCUBE, [] { gGraphicsCaps.hasDepthTexture = true; gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true; },
         "RenderTexture.Create failed: cubemap not supported."},
        {"volume", 8, 8, kRTFormatARGB32, kTexDim3D, [] { gGraphicsCaps.hasRenderTo3D = false; },
         "RenderTexture.Create failed: volume texture not supported."},
        {"too large", 4000, 4000, kRTFormatARGB32, kTexDim2D, [] { gGraphicsCaps.maxRenderTextureSize = 1024; },
         "RenderTexture.Create failed: requested size is too large."},
    };
    RenderTexture::SetActive(nullptr);
    // Taken after the back buffer has been made current, as the handle every failed activation
    // must leave in place.
    const RenderSurfaceHandle backBuffer = Device().GetActiveRenderColorSurface(0);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Copied before the case changes the caps and put back at the end of the round, so that
        // one case's limits do not reach the next. The checks in between are EXPECTs, which do not
        // leave the loop early.
        const GraphicsCaps saved = gGraphicsCaps;
        test.caps();
        RenderTexture* texture = NewRenderTexture(test.width, test.height, test.format);
        texture->SetDimension(test.dimension);
        ScopedLogCapture log;
        EXPECT_FALSE(texture->Create());
        // Counted before the activation below, which may try to create the texture once more and
        // log again.
        EXPECT_EQ(log.Count(test.message), 1);
        EXPECT_FALSE(texture->IsCreated());
        // The result is not looked at; what counts is the state left behind, with no active
        // texture and the back buffer's colour surface still bound.
        RenderTexture::SetActive(texture);
        EXPECT_EQ(RenderTexture::GetActive(), nullptr);
        EXPECT_EQ(Device().GetActiveRenderColorSurface(0), backBuffer);
        gGraphicsCaps = saved;
    }
}

TEST_P(RenderTextureDeviceTest, AnOversizedPowerOfTwoRequestIsHalved)
{
    gGraphicsCaps.maxRenderTextureSize = 1024;
    RenderTexture* texture = NewRenderTexture(4096, 4096, kRTFormatARGB32, kDepthFormatNone);
    ASSERT_TRUE(texture->Create());
    // Two halvings: 4096 to 2048 to 1024. The new size is written back into the texture's
    // description.
    EXPECT_EQ(texture->GetWidth(), 1024);
    EXPECT_EQ(texture->GetHeight(), 1024);
    // The texel size follows the size really created, not the 1/4096 of the request.
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 1024);
}

TEST_P(RenderTextureDeviceTest, ADepthTargetWithoutDepthBufferGetsSixteenBits)
{
    if (!gGraphicsCaps.hasDepthTexture)
        GTEST_SKIP() << "no depth textures";
    RenderTexture* texture = NewRenderTexture(16, 16, kRTFormatDepth, kDepthFormatNone);
    // Mip maps are asked for on purpose: AwakeFromLoad has to switch them off again for a depth
    // texture.
    texture->SetMipMap(true);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_FALSE(texture->GetMipMap());
    ScopedLogCapture log;
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(log.Count("Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth "
                        "buffer."),
              1);
    // The change shows in the description as well, not just in the surface, so later readers see
    // 16 bits instead of none.
    EXPECT_EQ(texture->GetDepthFormat(), kDepthFormat16);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(RenderTextureDeviceTest, TheDescriptionIsLockedWhileTheSurfacesExist)
{
    RenderTexture* texture = NewRenderTexture(16, 16);
    ASSERT_TRUE(texture->Create());
    struct Case
    {
        void (*change)(RenderTexture&);
        const char* message;
    };
    // The width, depth and format cases ask for something other than what the texture has (32 for
    // 16, 16 bits for 24, RGB565 for ARGB32), so they are real changes and not repeats of the
    // current value.
    const Case cases[] = {
        {[](RenderTexture& t) { t.SetWidth(32); }, "Resizing of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetDepthFormat(kDepthFormat16); },
         "Setting depth of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetColorFormat(kRTFormatRGB565); },
         "Changing format of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetDimension(kTexDimCUBE); },
         "Setting dimension of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetAntiAliasing(2); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetSRGBReadWrite(true); },
         "Changing srgb mode of render texture that is loaded not supported!"},
    };
    for (const Case& test : cases)
    {
        ScopedLogCapture log;
        test.change(*texture);
        EXPECT_EQ(log.Count(test.message), 1) << test.message;
    }
    // The message comes with a refusal: the width is still 16 after the attempt to set 32.
    EXPECT_EQ(texture->GetWidth(), 16);
    // Releasing the surfaces lifts the lock, and the same call now takes effect.
    texture->Release();
    texture->SetWidth(32);
    EXPECT_EQ(texture->GetWidth(), 32);
}

TEST_P(RenderTextureDeviceTest, ActivatingTheSameTargetTwiceChangesNothing)
{
    RenderTexture* texture = NewRenderTexture(32, 16);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    // An odd viewport serves as a marker. Had the second activation done its work again, it would
    // have been replaced by the texture's 32 x 16.
    Device().SetViewport(1, 2, 3, 4);
    // False here means that nothing had to change, not that the activation failed.
    EXPECT_FALSE(RenderTexture::SetActive(texture));
    int viewport[4];
    Device().GetViewport(viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 4);
    // Going back to the back buffer is a real change, so the result is true and the viewport
    // covers the whole target again.
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    Device().GetViewport(viewport);
    EXPECT_EQ(viewport[2], kBackBufferSize);
    EXPECT_EQ(viewport[3], kBackBufferSize);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(Device().GetInvertProjectionMatrix());
}

TEST_P(RenderTextureDeviceTest, ReleasingTheActiveTextureIsReported)
{
    RenderTexture* texture = NewRenderTexture(8, 8);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    ScopedLogCapture log;
    texture->Release();
    EXPECT_EQ(log.Count("Releasing render texture that is set to be RenderTexture.active!"), 1);
    // Besides logging, the release gives up the active texture, so GetActive does not point at one
    // without surfaces.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    RenderTexture::SetActive(nullptr);
}

TEST_P(RenderTextureDeviceTest, GrabbingCopiesTheCurrentTargetClipped)
{
    // Back buffer: left half red, right half blue.
    Device().Clear(kGfxClearColor, kBlue, 1.0f, 0);
    // Covers x from 0 to 0.5, the left 32 of 64 columns, and leaves the blue of the clear on the
    // right.
    DrawQuad(0.0f, 0.0f, 0.5f, 1.0f, kRed);
    RenderTexture* texture = NewRenderTexture(64, 64);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    // Green appears nowhere in the back buffer, so any texel still green was not written by the
    // grab.
    Device().Clear(kGfxClearColor, kGreen, 1.0f, 0);
    // The grab reads the current target, so the back buffer has to be current again before it.
    RenderTexture::SetActive(nullptr);
    // (-10, 0, 100, 50): 64 x 50 pixels from (0, 0).
    texture->GrabPixels(-10, 0, 100, 50);
    // The texture is as large as the back buffer, so pixels and texels match one to one. Columns 5
    // and 60 lie in the red and blue halves; row 45 is inside the 50 copied rows, while row 55 is
    // beyond them and keeps its green.
    EXPECT_EQ(Sample(texture->GetTextureID(), 5, 5), Pixel(255, 0, 0, 255));
    EXPECT_EQ(Sample(texture->GetTextureID(), 60, 45), Pixel(0, 0, 255, 255));
    EXPECT_EQ(Sample(texture->GetTextureID(), 5, 55), Pixel(0, 255, 0, 255));
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(RenderTextureDeviceTest, MultisampledTexturesResolveIntoTheirTexture)
{
    if (!gGraphicsCaps.hasMultiSample)
        GTEST_SKIP() << "no multisampling";
    RenderTexture* texture = NewRenderTexture(16, 16);
    // Has to come before the activation, since the setting is locked once the surfaces exist.
    texture->SetAntiAliasing(4);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_TRUE(texture->GetResolvedColorSurfaceHandle().IsValid());
    Device().Clear(kGfxClearColor, kBlue, 1.0f, 0);
    RenderTexture::SetActive(nullptr);
    // The clear went to the multisampled surface, but drawing reads the texture, so blue can
    // arrive only if the samples were resolved into it.
    EXPECT_EQ(Sample(texture->GetTextureID(), 7, 7), Pixel(0, 0, 255, 255));
    // The device's total and the texture's own size must agree for a multisampled texture too.
    EXPECT_EQ(Device().GetFrameStats().GetRenderTextureBytes(), texture->GetRuntimeMemorySize());
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(RenderTextureDeviceTest, TheDevicesReleaseAllEmptiesEveryTexture)
{
    RenderTexture* a = NewRenderTexture(8, 8);
    RenderTexture* b = NewRenderTexture(16, 8);
    a->AwakeFromLoad(kDefaultAwakeFromLoad);
    b->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(RenderTexture::SetActive(b));
    // One texture is idle and the other is the current target, so both situations are covered by
    // the one call.
    Device().CommonReloadResources(kReleaseRenderTextures);
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    // The next activation makes the surfaces again.
    EXPECT_TRUE(RenderTexture::SetActive(a));
    // Only the surfaces were lost; the objects kept their size and formats, which is enough to
    // build them anew.
    EXPECT_TRUE(a->IsCreated());
    RenderTexture::SetActive(nullptr);
}

TEST_P(RenderTextureDeviceTest, PooledTexturesKeepTheirSurfacesAcrossReuse)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* texture = pool.GetTempBuffer(32, 32, kDepthFormatNone, kRTFormatDefault, 0, kRTReadWriteLinear);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    Device().Clear(kGfxClearColor, kGreen, 1.0f, 0);
    // The texture stops being the target before it goes back to the pool.
    RenderTexture::SetActive(nullptr);
    pool.ReleaseTempBuffer(texture);
    // The first request named the default format and this one ARGB32, yet both get the same
    // texture: the pool matches on the format the default stands for.
    RenderTexture* again = pool.GetTempBuffer(32, 32, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear);
    EXPECT_EQ(again, texture);
    EXPECT_TRUE(again->IsCreated());
    // The green of the first use is still there, so the surfaces were neither rebuilt nor cleared.
    EXPECT_EQ(Sample(again->GetTextureID(), 3, 3), Pixel(0, 255, 0, 255));
    // The player loop's collection destroys it once it lies unused.
    pool.ReleaseTempBuffer(again);
    // The id is read while the object still exists. After the collection the pointer must not be
    // followed, so the check looks the object up by id instead.
    const int id = again->GetInstanceID();
    // Sixteen passes, one more than the 15 handed to each. The test asks only that the texture is
    // gone after the last, not in which pass it went.
    for (int frame = 0; frame < 16; ++frame)
        GetPlayerLoopServices().GarbageCollectRenderBuffers(15);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
    EXPECT_EQ(Device().GetFrameStats().GetRenderTextureBytes(), 0);
}

TEST_P(RenderTextureDeviceTest, BuiltinTexturesAreBoundToTheDevicesNames)
{
    builtintex::GenerateBuiltinTextures();
    Texture2D* white = builtintex::GetWhiteTexture();
    // Stops the test, as the pointer is followed on the next line.
    ASSERT_NE(white, nullptr);
    ASSERT_TRUE(white->IsUploaded());
    const BuiltinShaderParamValues& values = GetBuiltinShaderParamValues();
    EXPECT_EQ(values.GetTexEnvParam(kShaderTexEnvWhite).GetTextureID(), white->GetTextureID());
    EXPECT_EQ(values.GetTexEnvParam(kShaderTexEnvVexelLightmap).GetTextureID(), builtintex::GetBlackTextureID());
    const Vector4f& texel = values.GetVectorParam(kShaderVecWhiteTexelSize);
    // x is one over the width and z the width itself: 1/4 and 4 for a texture four texels wide.
    EXPECT_FLOAT_EQ(texel.x, 0.25f);
    EXPECT_FLOAT_EQ(texel.z, 4.0f);
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDimAny), builtintex::GetDefaultTexture(kTexDim2D));
    EXPECT_NE(builtintex::GetDefaultTexture(kTexDim2D), 0u);
    EXPECT_NE(builtintex::GetDefaultTexture(kTexDimCUBE), 0u);
    // Both sides are booleans, so this checks two things at once: a 3D default texture has to
    // exist on version 3 and has to be missing on version 2. The dither mask below follows the
    // same rule.
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDim3D) != 0, Version() == 3);
    EXPECT_EQ(values.GetTexEnvParam(kShaderTexEnvDitherMaskLOD).GetTextureID() != 0, Version() == 3);
    EXPECT_EQ(Sample(white->GetTextureID(), 9, 9), Pixel(255, 255, 255, 255));
    // The middle of the stretched halo has to be opaque; its colour is not checked.
    EXPECT_EQ(Sample(builtintex::GetHaloTexture()->GetTextureID(), 32, 32).a, 255);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(RenderTextureDeviceTest, ClearsFallBackToTheScreenClearShaderForPartialViewports)
{
    // Static, so that the lambdas below can reach them without a capture. They also outlive the
    // test and are shared by its runs on both versions, so they must end with the values they
    // start with here.
    static int applied = -1;
    static int passes = 8;
    GraphicsHelper::ScreenClearShader shader;
    shader.passCount = [] { return passes; };
    shader.applyPass = [](int pass) { applied = pass; };
    GraphicsHelper::SetScreenClearShader(shader);
    // Lets clears go through the shader, though a clear of the whole target still goes to the
    // device.
    gGraphicsCaps.clearUsesDevice = false;
    // The whole target: the device clears.
    GraphicsHelper::Clear(kGfxClearColor, kGreen, 1.0f, 0);
    // Still the starting value, so no pass of the shader was applied.
    EXPECT_EQ(applied, -1);
    EXPECT_EQ(ReadBackBuffer(3, 3), Pixel(0, 255, 0, 255));
    // Part of it: a quad of the clear colour through the clear pass.
    Device().SetViewport(10, 0, 20, 20);
    GraphicsHelper::Clear(kGfxClearColor | kGfxClearDepth, kBlue, 1.0f, 0);
    // Colour and depth together select pass 3.
    EXPECT_EQ(applied, 3);
    EXPECT_EQ(ReadBackBuffer(15, 5), Pixel(0, 0, 255, 255));
    // The quad stays within the viewport, so the green of the first clear survives around it.
    EXPECT_EQ(ReadBackBuffer(3, 3), Pixel(0, 255, 0, 255));
    // With seven passes instead of eight the shader is not used, although the viewport is still
    // partial.
    passes = 7;
    applied = -1;
    GraphicsHelper::Clear(kGfxClearColor, kRed, 1.0f, 0);
    EXPECT_EQ(applied, -1);
    GraphicsHelper::SetScreenClearShader(GraphicsHelper::ScreenClearShader());
    // Back to the starting value for the next run; applied is already -1 again.
    passes = 8;
}

TEST_P(RenderTextureDeviceTest, SpriteRunsDrawOneBatchPerRun)
{
    // Sprites of 1200, 1200 and 1000 indices, one missing sprite, and one
    // of 3000: runs 1200 | 1200 + missing + ... then alone.
    auto makeSprite = [this](int indexCount) {
        Sprite* sprite = objects.New<Sprite>();
        SpriteRenderData& data = sprite->GetRenderDataForPlayMode();
        data.vertices = {SpriteVertex{{0, 0, 0}, {0, 0}}, SpriteVertex{{0.1f, 0, 0}, {1, 0}},
                         SpriteVertex{{0, 0.1f, 0}, {0, 1}}};
        data.indices.clear();
        // Repeats 0, 1, 2, so a sprite can have any number of indices with just three vertices,
        // and the index count is what sets the cases apart.
        for (int i = 0; i < indexCount; ++i)
            data.indices.push_back(static_cast<uint16_t>(i % 3));
        return sprite;
    };
    struct Case
    {
        std::vector<int> indexCounts;  // 0: a renderer without a sprite
        int batches;
    };
    // Two sprites with 2000 indices together share a batch, while two with 2400 do not. A sprite
    // of 3000 is drawn alone, also between small ones, which gives 300 | 3000 | 300. A renderer
    // without a sprite adds nothing and does not split the run around it.
    const Case cases[] = {{{1200, 1200, 1200}, 3}, {{1000, 1000}, 1}, {{3000, 300, 300}, 2},
                          {{1000, 0, 1000}, 1},     {{300, 3000, 300}, 3}};
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    for (const Case& test : cases)
    {
        // Sized once and not grown afterwards, because the instances keep pointers to its
        // elements.
        std::vector<SpriteRenderer> renderers(test.indexCounts.size());
        std::vector<SpriteBatchInstance> instances;
        for (size_t i = 0; i < test.indexCounts.size(); ++i)
        {
            if (test.indexCounts[i] != 0)
                renderers[i].sprite = makeSprite(test.indexCounts[i]);
            instances.push_back({Matrix4x4f::identity, &renderers[i], 0, kNoScaleTransform});
        }
        // The counter keeps running from case to case, so only the difference belongs to this
        // call.
        const int before = Device().GetFrameStats().GetDrawStats().batches;
        SpriteRenderer::RenderMultiple(instances.data(), static_cast<int>(instances.size()), channels);
        EXPECT_EQ(Device().GetFrameStats().GetDrawStats().batches - before, test.batches);
        for (const SpriteRenderer& renderer : renderers)
        {
            if (const Sprite* sprite = renderer.ResolveSprite())
            {
                // Drawing has to mark each sprite as used by the device, in whichever batch it was
                // drawn.
                EXPECT_TRUE(sprite->IsInUseByDevice());
            }
        }
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(RenderTextureDeviceTest, ASpriteIsDrawnWithItsTint)
{
    Sprite* sprite = objects.New<Sprite>();
    SpriteRenderData& data = sprite->GetRenderDataForPlayMode();
    // A quad over the whole unit square, so any pixel of the back buffer can be read.
    data.vertices = {SpriteVertex{{0, 0, 0}, {0, 0}}, SpriteVertex{{1, 0, 0}, {1, 0}}, SpriteVertex{{1, 1, 0}, {1, 1}},
                     SpriteVertex{{0, 1, 0}, {0, 1}}};
    data.indices = {0, 1, 2, 0, 2, 3};
    SpriteRenderer renderer;
    renderer.sprite = sprite;
    renderer.color = ColorRGBAf(0.25f, 0.5f, 1.0f, 1.0f);
    // Colour from the vertices: the tint reaches the pixels.
    using namespace Facetry::combiner;
    // Colour and alpha are both taken from the primary colour, so no texture has a say in the
    // result.
    SetTextureStage(0, CombinerDescriptor(kOpReplace, kSrcPrimaryColor, kSrcPrimaryColor),
                    CombinerDescriptor(kOpReplace, kSrcPrimaryColor, kSrcPrimaryColor), kRed);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // The tint travels in the vertex colours, so without this channel it would not reach the
    // combiner.
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    // Both instances use the same renderer and matrix, so the second quad covers the first with
    // the same opaque tint.
    SpriteBatchInstance instances[2] = {{Matrix4x4f::identity, &renderer, 0, kNoScaleTransform},
                                        {Matrix4x4f::identity, &renderer, 0, kNoScaleTransform}};
    SpriteRenderer::RenderMultiple(instances, 2, channels);
    // 0.25 and 0.5 become 63.75 and 127.5 on the byte scale, so a difference of 1 is allowed for
    // rounding.
    EXPECT_TRUE(ReadBackBuffer(20, 20).Near(Pixel(64, 128, 255, 255), 1)) << ReadBackBuffer(20, 20);
    EXPECT_TRUE(CheckNoGLErrors());
}

INSTANTIATE_TEST_SUITE_P(Versions, RenderTextureDeviceTest, ::testing::Values(2, 3), GLESVersionName);
} // namespace
