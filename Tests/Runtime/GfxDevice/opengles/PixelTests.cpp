// Pixels the OpenGL ES devices draw, read back from the driver, on both
// versions: clears, immediate quads, textures, combiners, lighting, alpha
// test, blending, stencil, scissor, render textures and read-back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_GfxDevice_opengles_PixelTests
{
namespace
{
using namespace Facetry::combiner;

const float kPixelRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const float kPixelBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The tests expect a 64x64 back buffer that starts out opaque black. Several of them draw without
// clearing first and expect untouched pixels to read 0, 0, 0, 255.
class PixelTest : public InFrame<GLESDeviceTest>
{
protected:
    // A 2x2 texture: red, green (bottom row), blue, white (top row).
    TextureID FourColourTexture()
    {
        // Texels go left to right, bottom row first, matching the way the back buffer is read. The
        // caller owns the texture and has to delete it.
        return CreateTexture(2, 2, {Pixel(255, 0, 0, 255), Pixel(0, 255, 0, 255), Pixel(0, 0, 255, 255),
                                    Pixel(255, 255, 255, 255)});
    }

    // The same factors serve colour and alpha, so the alpha a test reads back has been blended
    // too. The alpha test stays off unless a caller passes a function.
    void SetBlend(int src, int dst, int alphaTest = kFuncDisabled, float alphaRef = 0.0f)
    {
        GfxBlendState blend = {};
        blend.srcBlend = blend.srcBlendAlpha = src;
        blend.dstBlend = blend.dstBlendAlpha = dst;
        blend.blendOp = blend.blendOpAlpha = kBlendOpAdd;
        // The struct starts zeroed, so the mask has to be set: with a mask of 0 no channel would
        // be written.
        blend.renderTargetWriteMask = 15;
        blend.alphaTest = alphaTest;
        // The alpha reference is given when the state is bound and is not part of the state
        // object.
        Device().SetBlendState(Device().CreateBlendState(blend), alphaRef);
    }
};

TEST_P(PixelTest, ClearFillsTheWholeBackBufferWithTheColour)
{
    const float color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    Device().Clear(kGfxClearAll, color, 1.0f, 0);
    // ASSERT rather than EXPECT stops at the first wrong pixel, so a failed clear does not report
    // up to 4096 of them.
    for (const PixelRGBA& pixel : ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize))
        ASSERT_EQ(pixel, Pixel(0, 255, 0, 255));
}

TEST_P(PixelTest, DepthOnlyClearKeepsTheColour)
{
    const float color[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Device().Clear(kGfxClearColor, color, 1.0f, 0);
    // Red is passed on purpose. If a depth-only clear touched the colour buffer, the pixel would
    // read red instead of the blue from the clear before.
    Device().Clear(kGfxClearDepth, kPixelRed, 0.5f, 0);
    EXPECT_EQ(ReadBackBuffer(5, 5), Pixel(0, 0, 255, 255));
}

TEST_P(PixelTest, DepthClearValueDecidesWhatTheDepthTestPasses)
{
    Device().Clear(kGfxClearDepth, kPixelBlack, 0.5f, 0);
    GfxDepthState depth = {};
    depth.depthFunc = kFuncLess;
    // With writes off, the cleared 0.5 remains the value that both quads are compared with.
    depth.depthWrite = false;
    Device().SetDepthState(Device().CreateDepthState(depth));
    // The projection maps z to depth 0.5 - z / 2: z 0.5 is nearer than 0.5.
    DrawQuad(0.0f, 0.0f, 0.5f, 1.0f, kPixelRed, 0.5f);
    // At z -0.5 the depth is 0.5 + 0.25 = 0.75, which is not less than 0.5, so the right half
    // stays black. The left quad had 0.5 - 0.25 = 0.25 and passed.
    DrawQuad(0.5f, 0.0f, 1.0f, 1.0f, kPixelRed, -0.5f);
    EXPECT_EQ(ReadBackBuffer(10, 32), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(50, 32), Pixel(0, 0, 0, 255));
}

TEST_P(PixelTest, ImmediateQuadCoversItsRectangleOnly)
{
    // On 64 pixels, 0.25 to 0.75 spans 16 to 48. Pixel centres lie at half positions, so 16 (16.5)
    // and 47 (47.5) are covered while 15 and 48 are not. The checks below sit right on both sides
    // of these edges.
    DrawQuad(0.25f, 0.25f, 0.75f, 0.75f, kPixelRed);
    EXPECT_EQ(ReadBackBuffer(32, 32), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(16, 16), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(47, 47), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(15, 32), Pixel(0, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(48, 32), Pixel(0, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(32, 48), Pixel(0, 0, 0, 255));
}

TEST_P(PixelTest, ImmediateTrianglesAndStripsDrawTheirShapes)
{
    // The legs are 32 pixels long, so the diagonal is x + y = 32. Pixel (4, 4) has its centre at
    // 4.5 + 4.5 = 9, inside; (28, 28) gives 57, outside, though still within the bounding square.
    Device().ImmediateBegin(kPrimitiveTriangles);
    Device().ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
    Device().ImmediateVertex(0.0f, 0.0f, 0.0f);
    Device().ImmediateVertex(0.0f, 0.5f, 0.0f);
    Device().ImmediateVertex(0.5f, 0.0f, 0.0f);
    Device().ImmediateEnd();
    // Four strip vertices make two triangles that share the diagonal x + y = 96. Both probes, (48,
    // 48) with a sum of 97 and (63, 63), fall in the second triangle, so they depend on the fourth
    // vertex being used.
    Device().ImmediateBegin(kPrimitiveTriangleStrip);
    Device().ImmediateColor(0.0f, 0.0f, 1.0f, 1.0f);
    Device().ImmediateVertex(0.5f, 0.5f, 0.0f);
    Device().ImmediateVertex(0.5f, 1.0f, 0.0f);
    Device().ImmediateVertex(1.0f, 0.5f, 0.0f);
    Device().ImmediateVertex(1.0f, 1.0f, 0.0f);
    Device().ImmediateEnd();
    EXPECT_EQ(ReadBackBuffer(4, 4), Pixel(0, 255, 0, 255));
    EXPECT_EQ(ReadBackBuffer(28, 28), Pixel(0, 0, 0, 255));  // past the triangle's diagonal
    EXPECT_EQ(ReadBackBuffer(48, 48), Pixel(0, 0, 255, 255));
    EXPECT_EQ(ReadBackBuffer(63, 63), Pixel(0, 0, 255, 255));
}

TEST_P(PixelTest, TexturedQuadWithNearestFilteringShowsEachTexelInItsQuarter)
{
    const TextureID texture = FourColourTexture();
    // White vertices make the modulate pass the texel through unchanged, so the exact comparisons
    // below see the texture's own colours.
    SetTextureStage(texture, CombinerDescriptor(kOpModulate, kSrcTexture, kSrcPrimaryColor),
                    CombinerDescriptor(kOpModulate, kSrcTexture, kSrcPrimaryColor), kPixelBlack);
    DrawTexturedQuad(0.0f, 0.0f, 1.0f, 1.0f, kWhite);
    EXPECT_EQ(ReadBackBuffer(1, 1), Pixel(255, 0, 0, 255));
    // Pixels 31 and 32 lie on either side of the texel border: 31.5 / 64 * 2 is just under 1 and
    // 32.5 / 64 * 2 just over. Linear filtering would mix the neighbours here and fail the exact
    // match.
    EXPECT_EQ(ReadBackBuffer(31, 31), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(32, 1), Pixel(0, 255, 0, 255));
    EXPECT_EQ(ReadBackBuffer(1, 32), Pixel(0, 0, 255, 255));
    EXPECT_EQ(ReadBackBuffer(62, 62), Pixel(255, 255, 255, 255));
    Device().DeleteTexture(texture);
}

// One row of the combiner table: the inputs of a single texture stage and the pixel it should
// give.
struct CombinerCase
{
    const char* name;
    // Packed descriptor for the colour channels only; the test supplies the alpha descriptor
    // itself.
    uint32_t color;
    float vertex[4];
    float constant[4];
    PixelRGBA texel;
    PixelRGBA expected;
};

// Adds nothing to its base, but gives the combiner test a suite of its own, which therefore needs
// its own instantiation below.
class CombinerTest : public PixelTest
{
};

// texture (0.8, 0.4, 0.2, 0.5) in every case; expectations rounded from
// the combiner formulas.
const CombinerCase kCombinerCases[] = {
    {"modulate", CombinerDescriptor(kOpModulate, kSrcTexture, kSrcPrimaryColor), {0.5f, 1.0f, 0.5f, 1.0f},
     {0, 0, 0, 1}, Pixel(204, 102, 51, 128), Pixel(102, 102, 26, 255)},
    {"add", CombinerDescriptor(kOpAdd, kSrcTexture, kSrcConstant), {1, 1, 1, 1}, {0.1f, 0.5f, 0.9f, 1.0f},
     Pixel(204, 102, 51, 128), Pixel(230, 230, 255, 255)},
    {"lerp", LerpDescriptor(kSrcTexture, kSrcConstant, kSrcPrimaryColor), {1, 1, 1, 0.25f},
     {0.0f, 0.0f, 1.0f, 1.0f}, Pixel(204, 102, 51, 128), Pixel(51, 26, 204, 255)},
    {"replace", CombinerDescriptor(kOpReplace, kSrcConstant, kSrcTexture), {1, 1, 1, 1}, {0.2f, 0.4f, 0.6f, 1.0f},
     Pixel(204, 102, 51, 128), Pixel(51, 102, 153, 255)},
    {"subtract", CombinerDescriptor(kOpSubtract, kSrcTexture, kSrcConstant), {1, 1, 1, 1},
     {0.4f, 0.4f, 0.4f, 1.0f}, Pixel(204, 102, 51, 128), Pixel(102, 0, 0, 255)},
};

// Results are clamped to 0..255. In "add", blue is 51 + 0.9 * 255 = 280.5 and ends at 255; in
// "subtract", blue is 51 - 102 and ends at 0. In "lerp" the vertex alpha 0.25 weights the texture
// against the constant: red is 204 * 0.25 = 51, blue is 51 * 0.25 + 255 * 0.75 = 204.
TEST_P(CombinerTest, StagesCombineTextureConstantAndVertexColour)
{
    for (const CombinerCase& test : kCombinerCases)
    {
        // All cases run inside one test, so the trace is what tells which of them failed.
        SCOPED_TRACE(test.name);
        // Wipes the previous case's result, so that a draw which does nothing cannot be judged on
        // leftover pixels.
        Device().Clear(kGfxClearColor, kPixelBlack, 1.0f, 0);
        const TextureID texture = CreateTexture(1, 1, {test.texel});
        // The alpha combiner gives the constant's alpha, 1 in every case.
        SetTextureStage(texture, test.color, CombinerDescriptor(kOpReplace, kSrcConstant, kSrcConstant),
                        test.constant);
        DrawTexturedQuad(0.0f, 0.0f, 1.0f, 1.0f, test.vertex);
        // The tolerance absorbs rounding: 51 * 0.5 = 25.5, for instance, may be stored as 25 or
        // 26.
        EXPECT_TRUE(ReadBackBuffer(20, 20).Near(test.expected, 2))
            << ReadBackBuffer(20, 20) << " expected " << test.expected;
        Device().DeleteTexture(texture);
    }
}

TEST_P(PixelTest, DirectionalLightScalesTheDiffuseColourByTheCosine)
{
    GfxDevice& device = Device();
    device.SetFFLighting(true, false, kColorMatDisabled);
    const float zero[4] = {0, 0, 0, 0};
    const float diffuse[4] = {1, 1, 1, 1};
    // Only the diffuse colour is non-zero and the ambient is black, so the lit colour comes down
    // to the light's colour times the cosine.
    device.SetMaterial(zero, diffuse, zero, zero, 0.0f);
    device.SetAmbient(zero);
    GfxVertexLight light = {};
    // Travels along -z rotated 60 degrees towards +x: cos 60 = 0.5 with
    // the normal +z.
    light.position[0] = std::sin(60.0f * 3.14159265f / 180.0f);
    // With x at 0.866 the vector has length 1 (0.75 + 0.25), so its dot product with the normal is
    // the cosine itself, negated because the light travels towards the surface.
    light.position[2] = -0.5f;
    light.color[0] = 1.0f;
    light.color[1] = 0.5f;
    light.color[2] = 0.25f;
    light.color[3] = 1.0f;
    light.type = 1;
    light.range = 10.0f;
    device.SetLight(0, light);
    device.DisableLights(1);
    // The quad is issued by hand because lighting needs a normal, which DrawQuad has no argument
    // for. Normal and colour are set before the vertices they apply to.
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateNormal(0.0f, 0.0f, 1.0f);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.0f);
    device.ImmediateEnd();
    const PixelRGBA lit = ReadBackBuffer(32, 32);
    // Half of 1, 0.5 and 0.25 is 0.5, 0.25 and 0.125, or about 128, 64 and 32 in bytes.
    EXPECT_TRUE(lit.Near(Pixel(128, 64, 32, 255), 2)) << lit;
    // Lighting is switched off again even after a mismatch, since the check above is an EXPECT and
    // does not leave the test.
    device.SetFFLighting(false, false, kColorMatDisabled);
}

TEST_P(PixelTest, AlphaTestDiscardsFragmentsAtOrBelowTheReference)
{
    // One and zero write a surviving fragment unchanged, so the strong quad's alpha reads back as
    // 0.7 * 255 = 178.5, about 179. The faint quad, at 0.3, leaves the black background with its
    // alpha of 255.
    SetBlend(kBlendOne, kBlendZero, kFuncGreater, 0.5f);
    const float faint[4] = {1.0f, 0.0f, 0.0f, 0.3f};
    const float strong[4] = {0.0f, 1.0f, 0.0f, 0.7f};
    DrawQuad(0.0f, 0.0f, 0.5f, 1.0f, faint);
    DrawQuad(0.5f, 0.0f, 1.0f, 1.0f, strong);
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(0, 0, 0, 255));
    EXPECT_TRUE(ReadBackBuffer(50, 10).Near(Pixel(0, 255, 0, 179), 1)) << ReadBackBuffer(50, 10);
}

TEST_P(PixelTest, BlendingMixesBySourceAlpha)
{
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kBlue);
    SetBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    const float halfRed[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, halfRed);
    const PixelRGBA mixed = ReadBackBuffer(8, 8);
    // Red is 1 * 0.5 and blue 1 * (1 - 0.5), about 128 and 127. Alpha is blended with the same
    // factors: 0.5 * 0.5 + 1 * 0.5 = 0.75, or 191.
    EXPECT_TRUE(mixed.Near(Pixel(128, 0, 127, 191), 2)) << mixed;
}

TEST_P(PixelTest, AdditiveBlendingAddsTheColours)
{
    const float dimRed[4] = {0.25f, 0.0f, 0.0f, 1.0f};
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, dimRed);
    SetBlend(kBlendOne, kBlendOne);
    // Red becomes 0.25 + 0.5 = 0.75, or 191. An alpha of 0 leaves the destination's alpha at 1.
    const float more[4] = {0.5f, 0.5f, 0.0f, 0.0f};
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, more);
    EXPECT_TRUE(ReadBackBuffer(8, 8).Near(Pixel(191, 128, 0, 255), 2)) << ReadBackBuffer(8, 8);
}

TEST_P(PixelTest, StencilLimitsDrawingToTheMarkedArea)
{
    GfxDevice& device = Device();
    GfxStencilState mark = {};
    mark.stencilEnable = true;
    mark.readMask = mark.writeMask = 255;
    // Front and back are set alike throughout, so the result does not depend on the quad's
    // winding.
    mark.stencilFuncFront = mark.stencilFuncBack = kFuncAlways;
    mark.stencilPassOpFront = mark.stencilPassOpBack = kStencilOpReplace;
    mark.stencilFailOpFront = mark.stencilFailOpBack = kStencilOpKeep;
    mark.stencilZFailOpFront = mark.stencilZFailOpBack = kStencilOpKeep;
    device.SetStencilState(device.CreateStencilState(mark), 1);
    // Black on black: this draw changes nothing visible and only writes the reference 1 into the
    // stencil for pixels 0 to 31 in x and y.
    DrawQuad(0.0f, 0.0f, 0.5f, 0.5f, kPixelBlack);

    // Copying keeps the enable flag, masks and fail operations. Only the comparison and the pass
    // operation change, so the second draw reads the marks without altering them.
    GfxStencilState test = mark;
    test.stencilFuncFront = test.stencilFuncBack = kFuncEqual;
    test.stencilPassOpFront = test.stencilPassOpBack = kStencilOpKeep;
    device.SetStencilState(device.CreateStencilState(test), 1);
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kPixelRed);
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(40, 10), Pixel(0, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(10, 40), Pixel(0, 0, 0, 255));
    SetDefaultStates();
}

TEST_P(PixelTest, ScissorClipsDrawsAndClears)
{
    Device().SetScissorRect(0, 0, 32, 64);
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kPixelRed);
    EXPECT_EQ(ReadBackBuffer(31, 5), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(32, 5), Pixel(0, 0, 0, 255));
    Device().SetScissorRect(0, 0, 16, 16);
    // The clear must respect the scissor as well: blue reaches only the 16x16 corner, and (20, 5)
    // keeps the red of the earlier draw.
    Device().Clear(kGfxClearColor, kBlue, 1.0f, 0);
    EXPECT_EQ(ReadBackBuffer(15, 15), Pixel(0, 0, 255, 255));
    EXPECT_EQ(ReadBackBuffer(20, 5), Pixel(255, 0, 0, 255));
    Device().DisableScissor();
    EXPECT_FALSE(Device().IsScissorEnabled());
}

TEST_P(PixelTest, ViewportPlacesTheDrawing)
{
    Device().SetViewport(32, 0, 32, 32);
    // The quad spans the whole 0..1 range, so it fills exactly the viewport: x 32 to 63, y 0 to
    // 31. The two black probes lie to its left and above it.
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kPixelRed);
    EXPECT_EQ(ReadBackBuffer(40, 10), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(0, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(40, 40), Pixel(0, 0, 0, 255));
}

// A render texture: drawn into, then sampled onto the back buffer.
TEST_P(PixelTest, RenderTextureTargetsKeepTheirDrawing)
{
    GfxDevice& device = Device();
    const TextureID texture = device.CreateTextureID();
    RenderSurfaceHandle color =
        device.CreateRenderColorSurface(texture, 16, 16, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    // Texture 0 means that no texture goes with the depth surface, which is never sampled here.
    // Its size matches the colour surface it is bound with.
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 16, 16, 1, kTexDim2D, kDepthFormat24, 0);
    ASSERT_TRUE(color.IsValid());
    ASSERT_TRUE(depth.IsValid());
    device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
    device.SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, 16, 16);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device.Clear(kGfxClearAll, green, 1.0f, 0);
    DrawQuad(0.0f, 0.0f, 0.5f, 1.0f, kPixelRed);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), color);

    // The texture must stop being the render target before it is sampled, as reading from the
    // current target gives undefined results in OpenGL ES. The draws after this go to the back
    // buffer.
    SetUp2D();
    SetTextureStage(texture, CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture),
                    CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture), kPixelBlack);
    DrawTexturedQuad(0.0f, 0.0f, 1.0f, 1.0f, kWhite);
    // Each of the 16 texels covers 4 pixels: x 10 shows texel 2, from the red half, and x 50 shows
    // texel 12, which still has the green of the clear.
    EXPECT_EQ(ReadBackBuffer(10, 30), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(50, 30), Pixel(0, 255, 0, 255));
    EXPECT_EQ(ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize).size(), 64u * 64u);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    // Destroying a surface also invalidates the caller's handle.
    EXPECT_FALSE(color.IsValid());
}

TEST_P(PixelTest, ScreenshotOfASubRectangleReadsThosePixelsBottomRowFirst)
{
    DrawQuad(0.0f, 0.0f, 0.25f, 0.5f, kPixelRed);  // x 0..15, y 0..31
    // The filler 0xCD matches neither 0 nor 255, the only byte values expected, so any byte left
    // unwritten shows up as a failure.
    std::vector<uint8_t> shot(8 * 4 * 4, 0xCD);
    ASSERT_TRUE(Device().CaptureScreenshot(12, 30, 8, 4, shot.data()));
    const std::vector<PixelRGBA> direct = ReadBackBuffer(12, 30, 8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const uint8_t* p = shot.data() + (y * 8 + x) * 4;
            // The rectangle covers x 12 to 19 and y 30 to 33, across the quad's top right corner.
            // Red is expected only for x below 4 and y below 2 within the shot, so swapped rows or
            // a shifted origin would be caught.
            const PixelRGBA expected = (12 + x < 16 && 30 + y < 32) ? Pixel(255, 0, 0, 255) : Pixel(0, 0, 0, 255);
            EXPECT_EQ(Pixel(p[0], p[1], p[2], p[3]), expected) << x << "," << y;
            EXPECT_EQ(direct[y * 8 + x], expected);
        }
}

TEST_P(PixelTest, ReadbackImageConvertsIntoTheImageFormat)
{
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kPixelRed);
    std::vector<uint8_t> rgb(4 * 4 * 3, 0);
    // The image works directly on the vector's memory, with rows of 4 * 3 = 12 bytes, so the
    // vector has to outlive it.
    ImageReference image(4, 4, 12, kTexFormatRGB24, rgb.data());
    // Copies a 2x2 block from the back buffer's corner to (1, 1) in the image, so only pixels 1
    // and 2 in each direction may change.
    ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, 2, 2, 1, 1));
    EXPECT_EQ(rgb[(1 * 4 + 1) * 3 + 0], 255);
    EXPECT_EQ(rgb[(1 * 4 + 1) * 3 + 1], 0);
    EXPECT_EQ(rgb[(2 * 4 + 2) * 3 + 0], 255);
    EXPECT_EQ(rgb[0], 0);                    // outside the destination
    EXPECT_EQ(rgb[(3 * 4 + 3) * 3 + 0], 0);  // outside the destination
}

TEST_P(PixelTest, GrabCopiesTheBackBufferIntoARenderTexture)
{
    GfxDevice& device = Device();
    DrawQuad(0.0f, 0.0f, 0.5f, 1.0f, kPixelRed);
    DrawQuad(0.5f, 0.0f, 1.0f, 1.0f, kBlue);
    const TextureID texture = device.CreateTextureID();
    RenderSurfaceHandle color = device.CreateRenderColorSurface(texture, 16, 16, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    ASSERT_TRUE(color.IsValid());
    device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
    // From x 24: 8 red columns then 8 blue ones.
    device.GrabIntoRenderTexture(color, RenderSurfaceHandle(), 24, 0, 16, 16);
    // Clearing after the grab ensures that the colours read below come from the texture and not
    // from the original quads.
    Device().Clear(kGfxClearColor, kPixelBlack, 1.0f, 0);
    SetTextureStage(texture, CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture),
                    CombinerDescriptor(kOpReplace, kSrcTexture, kSrcTexture), kPixelBlack);
    DrawTexturedQuad(0.0f, 0.0f, 1.0f, 1.0f, kWhite);
    // The 16 grabbed columns are stretched over 64 pixels, so x 10 shows column 2 (red) and x 50
    // shows column 12 (blue).
    EXPECT_EQ(ReadBackBuffer(10, 10), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(50, 10), Pixel(0, 0, 255, 255));
    device.DestroyRenderSurface(color);
}

// The parameter is the OpenGL ES version, so each test runs once on 2 and once on 3. A new
// parameterised fixture needs a line of its own here, or its tests do not run.
INSTANTIATE_TEST_SUITE_P(Versions, PixelTest, ::testing::Values(2, 3), GLESVersionName);
INSTANTIATE_TEST_SUITE_P(Versions, CombinerTest, ::testing::Values(2, 3), GLESVersionName);
} // namespace
}  // namespace file_Runtime_GfxDevice_opengles_PixelTests
