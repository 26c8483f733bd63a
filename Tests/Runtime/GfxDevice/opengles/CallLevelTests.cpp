// The OpenGL ES devices at the level of GL calls, through the recording
// layer: redundant state issues nothing, clears and target binding are
// deferred where the device defers them, and the branches that need
// extensions the driver lacks run against fake entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/RenderTextureGLES30.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

namespace
{
// Runs the device through single steps while a GLESRecorder in scope notes the GL calls, then
// checks their number, their arguments and some pixels. Where a count must cover one step, the
// setup is done before the recorder is made or wiped with recorder.Clear(). CallLevelTest runs its
// cases for versions 2 and 3, and the two later fixtures hold what differs between them.
// GLES2CallLevelTest is not wrapped in InFrame, so its tests begin and end a frame themselves
// where they need one. Tests that change the global capabilities do so before the call that reads
// them.
const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
// The tests have the recorder swallow glEnable and glDisable for this value, so that it does not
// reach a driver without the extension.
const GLenum kAlphaTestQCOM = 0x0BC0;

// Colour and alpha get the same factors and operation. The defaults write all four channels (mask
// 15) and leave the alpha test off, so a caller names just what it is about.
GfxBlendState Blend(int src, int dst, int mask = 15, int alphaTest = kFuncDisabled)
{
    GfxBlendState blend = {};
    blend.srcBlend = blend.srcBlendAlpha = src;
    blend.dstBlend = blend.dstBlendAlpha = dst;
    blend.blendOp = blend.blendOpAlpha = kBlendOpAdd;
    blend.renderTargetWriteMask = mask;
    blend.alphaTest = alphaTest;
    return blend;
}

class CallLevelTest : public InFrame<GLESDeviceTest>
{
protected:
    void DrawSomething() { DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kRed); }
};

// A plain function pointer, so the lambdas in the table cannot capture anything and must take all
// they need from the device.
struct StateCase
{
    const char* name;
    void (*apply)(GfxDevice& device);
};

// The entries that use state objects create them inside the lambda. Applying one twice thus also
// relies on an equal description giving back the same record, or the second time would look like a
// change.
const StateCase kStateCases[] = {
    {"blend",
     [](GfxDevice& d) { d.SetBlendState(d.CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha)), 0.5f); }},
    {"blend with alpha test",
     [](GfxDevice& d) {
         d.SetBlendState(d.CreateBlendState(Blend(kBlendOne, kBlendZero, 15, kFuncGreater)), 0.25f);
     }},
    {"depth",
     [](GfxDevice& d) {
         GfxDepthState depth = {};
         depth.depthWrite = true;
         depth.depthFunc = kFuncLEqual;
         d.SetDepthState(d.CreateDepthState(depth));
     }},
    {"stencil",
     [](GfxDevice& d) {
         GfxStencilState stencil = {};
         stencil.stencilEnable = true;
         stencil.readMask = stencil.writeMask = 255;
         stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncEqual;
         d.SetStencilState(d.CreateStencilState(stencil), 3);
     }},
    {"raster",
     [](GfxDevice& d) {
         GfxRasterState raster = {};
         raster.cullMode = kCullBack;
         raster.depthBias = 2;
         raster.slopeScaledDepthBias = 1.0f;
         d.SetRasterState(d.CreateRasterState(raster));
     }},
    {"scissor disabled", [](GfxDevice& d) { d.DisableScissor(); }},
    {"backface mode", [](GfxDevice& d) { d.SetUserBackfaceMode(true); }},
};

TEST_P(CallLevelTest, RepeatingAStateIssuesNoCall)
{
    for (const StateCase& test : kStateCases)
    {
        SCOPED_TRACE(test.name);
        test.apply(Device());
        // Made after the first application, whose calls do not count, and anew for each case, so
        // one case cannot add to the next.
        GLESRecorder recorder;
        test.apply(Device());
        EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();
    }
}

TEST_P(CallLevelTest, EqualStateDescriptionsShareOneRecord)
{
    GfxDepthState a = {};
    a.depthWrite = true;
    a.depthFunc = kFuncLess;
    GfxDepthState b;
    // Fills the bytes between and after the fields with something other than zero. A lookup that
    // compared the raw memory of the two descriptions would then treat them as different.
    std::memset(&b, 0xAB, sizeof(b));  // other padding bytes
    b.depthWrite = true;
    b.depthFunc = kFuncLess;
    EXPECT_EQ(Device().CreateDepthState(a), Device().CreateDepthState(b));
    GfxBlendState c = Blend(kBlendOne, kBlendOne);
    EXPECT_NE(Device().CreateBlendState(c), Device().CreateBlendState(Blend(kBlendOne, kBlendZero)));
}

TEST_P(CallLevelTest, DepthOnlyClearLeavesTheColourAlone)
{
    // Gets any deferred binding and frame clear out of the way, so the one glClear counted below
    // is the one asked for.
    DrawSomething();
    GLESRecorder recorder;
    Device().Clear(kGfxClearDepth, kBlack, 1.0f, 0);
    // Neither the colour mask nor the clear colour matters when depth alone is cleared, so setting
    // them would be wasted calls.
    EXPECT_EQ(recorder.Count("glColorMask"), 0);
    EXPECT_EQ(recorder.Count("glClearColor"), 0);
    const std::vector<GLESCall> clears = recorder.Calls("glClear");
    ASSERT_EQ(clears.size(), 1u) << recorder.Describe();
    EXPECT_EQ(clears[0].Int(0), GL_DEPTH_BUFFER_BIT);
}

TEST_P(CallLevelTest, BindingTheBoundTextureAgainIssuesNoBind)
{
    const TextureID texture = CreateTexture(1, 1, {Pixel(1, 2, 3, 4)});
    Device().SetTexture(kShaderFragment, 2, 2, texture, kTexDim2D, 0.0f);
    GLESRecorder recorder;
    Device().SetTexture(kShaderFragment, 2, 2, texture, kTexDim2D, 0.0f);
    EXPECT_EQ(recorder.Count("glBindTexture"), 0) << recorder.Describe();
    // The count is the highest unit in use plus one: a texture in unit 2 makes it 3, though units
    // 0 and 1 were not set here.
    EXPECT_EQ(DeviceGLES().GetState().textureCount, 3);
    Device().DeleteTexture(texture);
}

TEST_P(CallLevelTest, TrilinearFilteringWithoutMipMapsFiltersBilinearly)
{
    const TextureID texture = CreateTexture(1, 1, {Pixel(1, 2, 3, 4)});
    // A minification filter that reads mip levels makes a texture without them incomplete in GL,
    // so with mipMaps false the mip part is dropped. Magnification has no mip variants and follows
    // the base filter.
    const struct
    {
        TextureFilterMode filter;
        bool mipMaps;
        GLint magnification, minification;
    } cases[] = {{kTexFilterTrilinear, false, GL_LINEAR, GL_LINEAR},
                 {kTexFilterTrilinear, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
                 {kTexFilterBilinear, true, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
                 {kTexFilterNearest, false, GL_NEAREST, GL_NEAREST},
                 {kTexFilterNearest, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.filter << " " << c.mipMaps);
        GLESRecorder recorder;
        Device().SetTextureParams(texture, kTexDim2D, c.filter, kTexWrapClamp, 1, c.mipMaps, 0);
        // Minus one is no GL filter, so a parameter that was not sent at all fails the comparison.
        GLint magnification = -1, minification = -1;
        // Argument 1 is the parameter's name and argument 2 its value. If a parameter is sent
        // twice, the last value is kept, as GL would keep it.
        for (const GLESCall& call : recorder.Calls("glTexParameteri"))
        {
            if (call.Int(1) == GL_TEXTURE_MAG_FILTER)
                magnification = static_cast<GLint>(call.Int(2));
            if (call.Int(1) == GL_TEXTURE_MIN_FILTER)
                minification = static_cast<GLint>(call.Int(2));
        }
        EXPECT_EQ(magnification, c.magnification);
        EXPECT_EQ(minification, c.minification);
    }
    Device().DeleteTexture(texture);
}

TEST_P(CallLevelTest, NoStencilStateForgetsTheCurrentOneButKeepsItsReference)
{
    GfxStencilState desc = {};
    desc.stencilEnable = true;
    desc.readMask = desc.writeMask = 255;
    desc.stencilFuncFront = desc.stencilFuncBack = kFuncEqual;
    DeviceStencilState* stencil = Device().CreateStencilState(desc);
    Device().SetStencilState(stencil, 3);
    GLESRecorder recorder;
    // Null asks for no state: nothing goes to GL, and the reference 7 is ignored, so the device's
    // record still matches the 3 that GL holds.
    Device().SetStencilState(nullptr, 7);
    EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();
    EXPECT_EQ(DeviceGLES().GetState().currentStencilState, nullptr);
    EXPECT_EQ(DeviceGLES().GetState().stencilRefValue, 3);
    // The state again is applied anew.
    Device().SetStencilState(stencil, 3);
    // With the current state forgotten, the same pointer no longer counts as a repeat and its
    // masks are sent again.
    EXPECT_EQ(recorder.Count("glStencilMask"), 1) << recorder.Describe();
}

TEST_P(CallLevelTest, MaterialColoursAreOpaqueAndShininessIsScaled)
{
    // The ambient colour has alpha 0, to show that the device puts 1 in its place; it also serves
    // as specular and emissive. The diffuse alpha is the one that is kept.
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.0f}, diffuse[4] = {0.4f, 0.5f, 0.6f, 0.25f};
    // Shininess is clamped to 0..1 and multiplied by 128: 0.5 gives 64, 2 is cut to 1 and gives
    // 128, and -1 is raised to 0.
    const struct
    {
        float shininess, stored;
    } cases[] = {{0.5f, 64.0f}, {2.0f, 128.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        Device().SetMaterial(ambient, diffuse, ambient, ambient, c.shininess);
        const DeviceStateGLES& state = DeviceGLES().GetState();
        EXPECT_EQ(state.matShininess, c.stored) << c.shininess;
        EXPECT_EQ(state.matAmbient.w, 1.0f);
        EXPECT_EQ(state.matSpecular.w, 1.0f);
        EXPECT_EQ(state.matEmissive.w, 1.0f);
        EXPECT_EQ(state.matDiffuse.w, 0.25f);
    }
}

TEST_P(CallLevelTest, ImmediateTrianglesFlushInWholeTrianglesAfter2046Vertices)
{
    GLESRecorder recorder;
    Device().ImmediateBegin(kPrimitiveTriangles);
    // 2046 is 682 whole triangles, and the three vertices after it make one more. The flush must
    // fall on a multiple of three, or a triangle would be split between two draws.
    for (int i = 0; i < 2049; ++i)
        Device().ImmediateVertex(static_cast<float>(i % 3) * 0.001f, 0.0f, 0.0f);
    Device().ImmediateEnd();
    const std::vector<GLESCall> draws = recorder.Calls("glDrawArrays");
    ASSERT_EQ(draws.size(), 2u) << recorder.Describe();
    EXPECT_EQ(draws[0].Int(0), GL_TRIANGLES);
    // Argument 2 of glDrawArrays is the vertex count.
    EXPECT_EQ(draws[0].Int(2), 2046);
    EXPECT_EQ(draws[1].Int(2), 3);
}

TEST_P(CallLevelTest, ImmediateQuadsFlushInWholeQuadsAfter2044Vertices)
{
    GLESRecorder recorder;
    Device().ImmediateBegin(kPrimitiveQuads);
    // 2044 is 511 whole quads, and the four vertices after it are left for ImmediateEnd to draw.
    for (int i = 0; i < 2048; ++i)
        Device().ImmediateVertex(static_cast<float>(i % 4) * 0.001f, 0.0f, 0.0f);
    Device().ImmediateEnd();
    const std::vector<GLESCall> draws = recorder.Calls("glDrawElements");
    ASSERT_EQ(draws.size(), 2u) << recorder.Describe();
    // Quads are drawn as two triangles with six indices, so argument 1, the index count, is 511 x
    // 6 = 3066 for the first draw and 6 for the second.
    EXPECT_EQ(draws[0].Int(1), 2044 / 4 * 6);
    EXPECT_EQ(draws[1].Int(1), 6);
}

TEST_P(CallLevelTest, ImmediateLineStripsAndPointsAreDrawnAndCounted)
{
    // The frame may already hold draws, so the test compares with the number before instead of
    // with a fixed one.
    const int drawsBefore = Device().GetFrameStats().GetDrawStats().calls;
    GLESRecorder recorder;
    Device().ImmediateBegin(kPrimitiveLineStrip);
    for (int i = 0; i < 4; ++i)
        Device().ImmediateVertex(0.1f * i, 0.5f, 0.0f);
    Device().ImmediateEnd();
    Device().ImmediateBegin(kPrimitivePoints);
    Device().ImmediateVertex(0.5f, 0.5f, 0.0f);
    Device().ImmediateEnd();
    const std::vector<GLESCall> draws = recorder.Calls("glDrawArrays");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].Int(0), GL_LINE_STRIP);
    EXPECT_EQ(draws[1].Int(0), GL_POINTS);
    // The statistics grow by one for each of the two batches, in step with the GL draws.
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().calls, drawsBefore + 2);
}

TEST_P(CallLevelTest, FixedFunctionProgramsAreMadeOncePerState)
{
    // Makes the program for this state before recording starts; the two draws after it must find
    // it again.
    DrawSomething();
    GLESRecorder recorder;
    DrawSomething();
    DrawSomething();
    EXPECT_EQ(recorder.Count("glLinkProgram"), 0);
    EXPECT_EQ(recorder.Count("glCompileShader"), 0);
    // A texture stage changes the fixed-function state, so a program not yet made is needed. The
    // recorder has seen no link so far, which makes the count of 1 below belong to this state.
    SetTextureStage(CreateTexture(1, 1, {Pixel(9, 9, 9, 9)}), 0x01000000u | (1u << 16) | (1u << 8) | 3u,
                    0x01000000u | (1u << 16) | (1u << 8) | 3u, kBlack);
    DrawTexturedQuad(0.0f, 0.0f, 1.0f, 1.0f, kRed);
    EXPECT_EQ(recorder.Count("glLinkProgram"), 1);
}

INSTANTIATE_TEST_SUITE_P(Versions, CallLevelTest, ::testing::Values(2, 3), GLESVersionName);

// --- OpenGL ES 2 ---

class GLES2CallLevelTest : public GLES2DeviceTest
{
protected:
    void SetUp() override
    {
        GLES2DeviceTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // SetUp2D would run on a device that may not exist.
        if (HasFatalFailure())
            return;
        SetUp2D();
    }
};

TEST_F(GLES2CallLevelTest, FrameStartClearHappensAtTheFirstDrawOnly)
{
    ASSERT_TRUE(gGraphicsCaps.clearOnFrameStart);
    GLESRecorder recorder;
    // Beginning the frame just notes that a clear is due; GL sees none until something is drawn.
    Device().BeginFrame();
    EXPECT_EQ(recorder.Count("glClear"), 0);
    DrawQuad(0.0f, 0.0f, 0.5f, 0.5f, kRed);
    const std::vector<GLESCall> clears = recorder.Calls("glClear");
    ASSERT_EQ(clears.size(), 1u) << recorder.Describe();
    // Colour, depth and stencil go in a single call.
    EXPECT_EQ(clears[0].Int(0), GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    recorder.Clear();
    DrawQuad(0.5f, 0.5f, 1.0f, 1.0f, kRed);
    EXPECT_EQ(recorder.Count("glClear"), 0);
    Device().EndFrame();
    // Pixel (40, 40) lies in the second quad, while (40, 10) lies in neither and shows the colour
    // of the frame's clear.
    EXPECT_EQ(ReadBackBuffer(40, 40), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(40, 10), Pixel(0, 0, 0, 255));
}

// A discard asked while the target is active: its contents are cleared when
// it is bound, drawn into, and dropped when rendering moves away.
TEST_F(GLES2CallLevelTest, ADiscardedTargetIsClearedAtBindingAndDiscardedWhenLeft)
{
    ASSERT_TRUE(gGraphicsCaps.gles.hasDiscardFramebuffer);
    GfxDevice& device = Device();
    device.BeginFrame();
    // Uses up the frame's own clear, so that the one counted later can be put down to the discard.
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kBlack);
    const TextureID texture = device.CreateTextureID();
    RenderSurfaceHandle color = device.CreateRenderColorSurface(texture, 8, 8, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, kDepthFormat24, 0);
    device.SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, 8, 8);
    // The target has been chosen but GL has not bound it yet, so the discard is kept as a mark
    // until the draw below.
    device.DiscardContents(color);
    GLESRecorder recorder;
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kRed);
    const std::vector<GLESCall> clears = recorder.Calls("glClear");
    ASSERT_EQ(clears.size(), 1u) << recorder.Describe();
    // The colour alone: the depth surface was not discarded and keeps its contents.
    EXPECT_EQ(clears[0].Int(0), GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(recorder.Count("glDiscardFramebufferEXT"), 0);
    recorder.Clear();
    RenderSurfaceHandle backColor = device.GetBackBufferColorSurface();
    // Leaving the target is enough to send the discard; no draw to the back buffer is needed. It
    // has to come while the old framebuffer is still bound, as GL discards attachments of the
    // bound one.
    device.SetRenderTargets(1, &backColor, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    const std::vector<GLESCall> discards = recorder.Calls("glDiscardFramebufferEXT");
    ASSERT_EQ(discards.size(), 1u) << recorder.Describe();
    EXPECT_EQ(discards[0].Int(1), 1);  // the colour alone
    // The viewport is still the 8 x 8 of the small target and does not follow the switch by
    // itself.
    device.SetViewport(0, 0, kBackBufferSize, kBackBufferSize);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    device.EndFrame();
}

TEST_F(GLES2CallLevelTest, TargetsAreBoundAtTheFirstClearOrDrawAndNotAgain)
{
    GfxDevice& device = Device();
    Device().BeginFrame();
    // Draws to the back buffer first, so that its binding and the frame's clear are done before
    // the recorder starts.
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kBlack);
    const TextureID texture = device.CreateTextureID();
    RenderSurfaceHandle color = device.CreateRenderColorSurface(texture, 8, 8, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, kDepthFormat24, 0);
    GLESRecorder recorder;
    device.SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, 8, 8);
    // Choosing a target and a viewport both wait; a target that is replaced before a draw costs no
    // GL call.
    EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();
    device.SetRenderTargets(1, &color, depth, 0, kCubeFaceUnknown);
    EXPECT_EQ(recorder.Count(), 0);
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kRed);
    const std::vector<GLESCall> binds = recorder.Calls("glBindFramebuffer");
    ASSERT_FALSE(binds.empty()) << recorder.Describe();
    // There may be several binds while the framebuffer is built, so it is the last one that
    // counts: that is where the quad goes.
    EXPECT_NE(binds.back().Int(1), BackBufferFramebuffer());
    const std::vector<GLESCall> viewports = recorder.Calls("glViewport");
    ASSERT_FALSE(viewports.empty());
    EXPECT_EQ(viewports.back().Int(2), 8);
    recorder.Clear();
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kRed);
    EXPECT_EQ(recorder.Count("glBindFramebuffer"), 0);
    RenderSurfaceHandle back = device.GetBackBufferColorSurface();
    // Moves off the target before its surfaces are destroyed.
    device.SetRenderTargets(1, &back, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    Device().EndFrame();
}

// The matrices of a program live in plain uniforms on OpenGL ES 2: one the
// program already holds is not sent again.
TEST_F(GLES2CallLevelTest, AnUnchangedMatrixIsNotSentAgain)
{
    Device().BeginFrame();
    DrawQuad(0.0f, 0.0f, 0.5f, 0.5f, kRed);
    GLESRecorder recorder;
    // The same quad with the same matrices, so the values the program holds are still right.
    DrawQuad(0.0f, 0.0f, 0.5f, 0.5f, kRed);
    EXPECT_EQ(recorder.Count("glUniformMatrix4fv"), 0) << recorder.Describe();
    recorder.Clear();
    Matrix4x4f moved = Matrix4x4f::identity;
    moved.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    Device().SetWorldMatrix(moved.GetPtr());
    DrawQuad(0.0f, 0.0f, 0.5f, 0.5f, kRed);
    // The moved world matrix costs one upload; matrices that stayed the same are not sent along
    // with it.
    EXPECT_EQ(recorder.Count("glUniformMatrix4fv"), 1) << recorder.Describe();
    Device().EndFrame();
    // The quad covers 0 to 0.5 and is moved by 0.5 in both directions, which brings it over this
    // pixel.
    EXPECT_EQ(ReadBackBuffer(48, 48), Pixel(255, 0, 0, 255));
}

// Matrices set on the device's program past the device: once told its
// state may have changed, the device must send its own again, not believe
// the values it sent before.
TEST_F(GLES2CallLevelTest, AMatrixSetPastTheDeviceIsSentAgainAfterInvalidation)
{
    Device().BeginFrame();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Device().Clear(kGfxClearAll, black, 1.0f, 0);
    DrawQuad(0.0f, 0.0f, 0.5f, 0.5f, kRed);
    GLint program = 0;
    // Goes to GL directly, around the device, to find the program the last draw left in use.
    gGL.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    ASSERT_NE(program, 0);
    GLint uniforms = 0;
    gGL.glGetProgramiv(GLuint(program), GL_ACTIVE_UNIFORMS, &uniforms);
    // A zero matrix puts all vertices on one point, so if the device went on trusting its record,
    // the next quad would not show.
    const float zero[16] = {};
    int zeroed = 0;
    for (GLint i = 0; i < uniforms; ++i)
    {
        char name[64];
        GLint size = 0;
        GLenum type = 0;
        gGL.glGetActiveUniform(GLuint(program), GLuint(i), sizeof(name), nullptr, &size, &type, name);
        if (type != GL_FLOAT_MAT4)
            continue;
        // The location is looked up by name, since the index used to list uniforms is not a
        // location. glUniformMatrix4fv writes to the program in use, which is the one being
        // listed.
        gGL.glUniformMatrix4fv(gGL.glGetUniformLocation(GLuint(program), name), 1, GL_FALSE, zero);
        ++zeroed;
    }
    // Without a matrix that was really overwritten, the check at the end would prove nothing.
    ASSERT_GT(zeroed, 0);
    Device().InvalidateState();
    // InvalidateState drops what the device knew, so the fixture's matrices, states and texture
    // stages are set again. The values equal the earlier ones, which is what would tempt a stale
    // record to skip them.
    SetUp2D();
    SetDefaultStates();
    ClearTextureStages();
    Device().Clear(kGfxClearAll, black, 1.0f, 0);
    DrawQuad(0.0f, 0.0f, 0.5f, 0.5f, kRed);
    Device().EndFrame();
    // The first pixel is inside the quad and shows that the right matrices are back; the second is
    // outside and must keep the clear colour.
    EXPECT_EQ(ReadBackBuffer(16, 16), Pixel(255, 0, 0, 255));
    EXPECT_EQ(ReadBackBuffer(48, 48), Pixel(0, 0, 0, 255));
}

TEST_F(GLES2CallLevelTest, AlphaGreaterWithAReferenceNearZeroIsNotTested)
{
    // Both capabilities are switched on by hand, and the fake entry point stands for the driver's
    // function, so the branch runs on any driver.
    gGraphicsCaps.gles.hasAlphaTestQCOM = true;
    gGraphicsCaps.gles.alphaTestNearZeroUnreliable = true;
    GLESRecorder recorder;
    recorder.AddFakeEntryPoint("glAlphaFuncQCOM");
    recorder.Swallow("glEnable", kAlphaTestQCOM);
    recorder.Swallow("glDisable", kAlphaTestQCOM);
    GfxDevice& device = Device();
    // With a reference of 0.005 the device turns the test off instead of passing the value on;
    // 0.02 below is far enough from zero to be tested as asked.
    device.SetBlendState(device.CreateBlendState(Blend(kBlendOne, kBlendZero, 15, kFuncGreater)), 0.005f);
    EXPECT_EQ(recorder.Count("glAlphaFuncQCOM"), 0) << recorder.Describe();
    ASSERT_EQ(recorder.Calls("glDisable").size(), 1u);
    EXPECT_EQ(recorder.Calls("glDisable")[0].Int(0), kAlphaTestQCOM);
    recorder.Clear();
    device.SetBlendState(device.CreateBlendState(Blend(kBlendOne, kBlendZero, 15, kFuncGreater)), 0.02f);
    const std::vector<GLESCall> functions = recorder.Calls("glAlphaFuncQCOM");
    ASSERT_EQ(functions.size(), 1u) << recorder.Describe();
    EXPECT_EQ(functions[0].Int(0), GL_GREATER);
    EXPECT_FLOAT_EQ(static_cast<float>(functions[0].Float(1)), 0.02f);
    EXPECT_EQ(recorder.Calls("glEnable").back().Int(0), kAlphaTestQCOM);
    // Turns the alpha test off again while the capability is still on and the recorder still
    // catches the calls, so the device's record does not keep a test that later tests cannot use.
    device.SetBlendState(device.CreateBlendState(Blend(kBlendOne, kBlendZero)), 0.0f);
    gGraphicsCaps.gles.hasAlphaTestQCOM = false;
}

TEST_F(GLES2CallLevelTest, MultisampledTargetsUseTheResolveExtensionWhereTheDriverHasIt)
{
    GLESRecorder recorder;
    recorder.AddFakeEntryPoint("glRenderbufferStorageMultisampleAPPLE");
    recorder.AddFakeEntryPoint("glResolveMultisampleFramebufferAPPLE");
    // The function pointer and the capabilities must be in place before the surface is made,
    // because that is when the storage call and the sample count are chosen.
    gExtFuncGLES.renderbufferStorageMultisample = &GLESFunctions::glRenderbufferStorageMultisampleAPPLE;
    gGraphicsCaps.hasMultiSample = true;
    gGraphicsCaps.gles.hasAppleMSAA = true;
    gGraphicsCaps.gles.maxSamples = 4;
    GfxDevice& device = Device();
    // A multisampled render buffer, resolved into a texture.
    RenderSurfaceHandle multisampled = device.CreateRenderColorSurface(0, 16, 16, 8, 0, kTexDim2D, kRTFormatARGB32, 0);
    const std::vector<GLESCall> storage = recorder.Calls("glRenderbufferStorageMultisampleAPPLE");
    ASSERT_EQ(storage.size(), 1u) << recorder.Describe();
    EXPECT_EQ(storage[0].Int(1), 4);  // clamped to the maximum
    RenderSurfaceHandle resolved =
        device.CreateRenderColorSurface(device.CreateTextureID(), 16, 16, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    recorder.Clear();
    // The resolve goes through the extension's own call, which takes the two framebuffers bound
    // beforehand and has no rectangle.
    device.ResolveColorSurface(multisampled, resolved);
    EXPECT_EQ(recorder.Count("glResolveMultisampleFramebufferAPPLE"), 1) << recorder.Describe();
    device.DestroyRenderSurface(multisampled);
    device.DestroyRenderSurface(resolved);
    // The fake function goes away with the recorder, so the pointer must not outlive this test.
    gExtFuncGLES.renderbufferStorageMultisample = nullptr;
}

// --- OpenGL ES 3 ---

class GLES3CallLevelTest : public InFrame<GLES3DeviceTest>
{
protected:
    struct Target
    {
        RenderSurfaceHandle color, depth;
    };

    // A square colour and depth target; a texture behind the colour unless
    // it is multisampled or flagged.
    Target MakeTarget(int size, int samples = 1, uint32_t colorFlags = 0)
    {
        GfxDevice& device = Device();
        const TextureID texture = samples == 1 && colorFlags == 0 ? device.CreateTextureID() : 0;
        Target target;
        target.color =
            device.CreateRenderColorSurface(texture, size, size, samples, 0, kTexDim2D, kRTFormatARGB32, colorFlags);
        target.depth = device.CreateRenderDepthSurface(0, size, size, samples, kTexDim2D, kDepthFormat24, 0);
        return target;
    }
    void Bind(Target& target) { Device().SetRenderTargets(1, &target.color, target.depth, 0, kCubeFaceUnknown); }
    // Back to the back buffer, the target destroyed.
    void Drop(Target& target)
    {
        // Leaves the target first, so that the device is not drawing to surfaces that are being
        // destroyed.
        BackToBackBuffer();
        Device().DestroyRenderSurface(target.color);
        Device().DestroyRenderSurface(target.depth);
    }
    void BackToBackBuffer()
    {
        RenderSurfaceHandle back = Device().GetBackBufferColorSurface();
        Device().SetRenderTargets(1, &back, Device().GetBackBufferDepthSurface(), 0, kCubeFaceUnknown);
    }
};

TEST_F(GLES3CallLevelTest, AlphaGreaterNearZeroIsTestedAsGiven)
{
    gGraphicsCaps.gles.hasAlphaTestQCOM = true;
    gGraphicsCaps.gles.alphaTestNearZeroUnreliable = true;
    GLESRecorder recorder;
    recorder.AddFakeEntryPoint("glAlphaFuncQCOM");
    recorder.Swallow("glEnable", kAlphaTestQCOM);
    recorder.Swallow("glDisable", kAlphaTestQCOM);
    // The same state, reference and capabilities as in the OpenGL ES 2 test, but here the
    // near-zero case is not treated apart and the function is sent.
    Device().SetBlendState(Device().CreateBlendState(Blend(kBlendOne, kBlendZero, 15, kFuncGreater)), 0.005f);
    EXPECT_EQ(recorder.Count("glAlphaFuncQCOM"), 1) << recorder.Describe();
    Device().SetBlendState(Device().CreateBlendState(Blend(kBlendOne, kBlendZero)), 0.0f);
    gGraphicsCaps.gles.hasAlphaTestQCOM = false;
}

TEST_F(GLES3CallLevelTest, EmptyMaskOnAColourTargetMasksEverythingWithoutBlending)
{
    GLESRecorder recorder;
    // Write mask 0 gives four false arguments. One and zero as factors just replace the target's
    // colour, so blending need not be enabled.
    Device().SetBlendState(Device().CreateBlendState(Blend(kBlendOne, kBlendZero, 0)), 0.0f);
    const std::vector<GLESCall> masks = recorder.Calls("glColorMask");
    ASSERT_EQ(masks.size(), 1u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(masks[0].Int(i), GL_FALSE);
    EXPECT_EQ(recorder.Count("glEnable"), 0) << recorder.Describe();
}

TEST_F(GLES3CallLevelTest, ColourClearOnADepthOnlyTargetClearsDepthOnly)
{
    // The flag marks the colour surface as one that is not used, which makes the target count as
    // depth-only even though a colour handle is passed.
    Target target = MakeTarget(16, 1, kSurfaceCreateNeverUsed);
    Bind(target);
    GLESRecorder recorder;
    Device().Clear(kGfxClearAll, kRed, 1.0f, 0);
    const std::vector<GLESCall> clears = recorder.Calls("glClear");
    ASSERT_EQ(clears.size(), 1u);
    // A clear of everything was asked for, and the colour bit is taken out because there is no
    // colour to write to.
    EXPECT_EQ(clears[0].Int(0), GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Drop(target);
}

TEST_F(GLES3CallLevelTest, SwitchingToTheCurrentTargetBindsNothing)
{
    Target target = MakeTarget(8);
    const int changes = Device().GetFrameStats().GetDrawStats().renderTargetChanges;
    Bind(target);
    GLESRecorder recorder;
    Bind(target);
    EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();
    // Two binds, one change: the repeated one neither reaches GL nor counts in the statistics.
    EXPECT_EQ(Device().GetFrameStats().GetDrawStats().renderTargetChanges, changes + 1);
    Drop(target);
}

// The manager of framebuffer objects on its own: an attachment set keeps
// the first framebuffer given for it, and a lost context's names are never
// deleted.
TEST_F(GLES3CallLevelTest, FramebufferObjectsKeepTheirFirstNameAndLostOnesAreNotDeleted)
{
    // A manager local to the test, so dropping its objects leaves the device's own framebuffers as
    // they are.
    FramebufferObjectManagerGLES30 manager;
    RenderBufferGLES30 color(GL_RGBA8, 8, 8, 1, 0), depth(GL_DEPTH24_STENCIL8, 8, 8, 1, 0);
    FramebufferAttachmentsGLES30 key;
    key.colorCount = 1;
    key.color[0] = &color;
    key.depth = &depth;
    GLuint adopted[2] = {};
    // Two real names made outside the manager, offered to it one after the other for the same
    // attachments.
    gGL.glGenFramebuffers(2, adopted);
    FramebufferObjectGLES30* first = manager.GetFramebufferObject(key, adopted[0]);
    EXPECT_EQ(first->name, adopted[0]);
    // The attachments already have an object, so the second name is ignored and does not replace
    // the first.
    EXPECT_EQ(manager.GetFramebufferObject(key, adopted[1]), first);
    EXPECT_EQ(first->name, adopted[0]);
    RenderBufferGLES30* resolve = manager.GetRenderBuffer(GL_RGBA8, 16, 16);
    // Render buffers are shared by format and size; a different height is enough to get another
    // one.
    EXPECT_EQ(manager.GetRenderBuffer(GL_RGBA8, 16, 16), resolve);
    EXPECT_NE(manager.GetRenderBuffer(GL_RGBA8, 16, 8), resolve);
    {
        GLESRecorder recorder;
        // After a lost context the old names mean nothing, and the new context may give the same
        // numbers to other objects, which a delete would then destroy.
        manager.InvalidateObjects();
        EXPECT_EQ(recorder.Count("glDeleteFramebuffers"), 0) << recorder.Describe();
        EXPECT_EQ(recorder.Count("glDeleteRenderbuffers"), 0) << recorder.Describe();
    }
    // The next request makes a fresh object.
    FramebufferObjectGLES30* fresh = manager.GetFramebufferObject(key, ~0u);
    EXPECT_NE(fresh->name, 0u);
    manager.Clear();
    // The manager forgot the adopted name without deleting it, and the second was not taken at
    // all, so the test deletes both.
    gGL.glDeleteFramebuffers(2, adopted);
}

TEST_F(GLES3CallLevelTest, DiscardOfAnUnattachedSurfaceWaitsForItsNextBind)
{
    Target target = MakeTarget(8);
    GLESRecorder recorder;
    // The surface is not attached to the bound framebuffer, and GL can invalidate only what is, so
    // the device keeps a mark.
    Device().DiscardContents(target.color);
    EXPECT_EQ(recorder.Count("glInvalidateFramebuffer"), 0);
    Bind(target);
    const std::vector<GLESCall> invalidations = recorder.Calls("glInvalidateFramebuffer");
    ASSERT_EQ(invalidations.size(), 1u) << recorder.Describe();
    // Argument 1 is the number of attachments: the colour alone, as no discard of the depth was
    // asked for.
    EXPECT_EQ(invalidations[0].Int(1), 1);
    recorder.Clear();
    // Attached now: the discard goes straight to GL.
    Device().DiscardContents(target.depth);
    ASSERT_EQ(recorder.Count("glInvalidateFramebuffer"), 1);
    BackToBackBuffer();
    Bind(target);
    // Still one: the discard was sent at once and left no mark, so binding the target again does
    // not repeat it.
    EXPECT_EQ(recorder.Count("glInvalidateFramebuffer"), 1);
    Drop(target);
}

TEST_F(GLES3CallLevelTest, TextureWithoutAGLNameLeavesTheUnitAlone)
{
    const TextureID bound = CreateTexture(1, 1, {Pixel(1, 1, 1, 1)});
    Device().SetTexture(kShaderFragment, 1, 1, bound, kTexDim2D, 0.0f);
    const int count = DeviceGLES().GetState().textureCount;
    // An ID without an image: nothing was uploaded for it, so there is no GL texture to bind.
    const TextureID unnamed = Device().CreateTextureID();
    GLESRecorder recorder;
    Device().SetTexture(kShaderFragment, 1, 1, unnamed, kTexDim2D, 0.0f);
    // The texture has a name this time, but OpenGL ES has no one-dimensional textures, so this
    // request is skipped as well.
    Device().SetTexture(kShaderFragment, 1, 1, bound, kTexDim1D, 0.0f);
    EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();
    EXPECT_EQ(DeviceGLES().GetState().textureCount, count);
    // The device's record must agree with GL: had it taken the refused texture, a later request
    // for that one could be skipped as a repeat.
    EXPECT_EQ(DeviceGLES().GetState().textures[1].texID, TextureIdMap::QueryNativeTexture(bound));
    Device().DeleteTexture(bound);
}

TEST_F(GLES3CallLevelTest, SmallImmediateBatchesDrawFromClientMemory)
{
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kRed);  // the program and its uniform buffers exist from here on
    GLESRecorder recorder;
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kRed);  // 4 x 412 bytes
    // Uniform data may still be uploaded, so the test looks at the buffer's target: vertex data
    // would go to GL_ARRAY_BUFFER.
    for (const char* upload : {"glBufferData", "glBufferSubData"})
        for (const GLESCall& call : recorder.Calls(upload))
            EXPECT_NE(call.Int(0), GL_ARRAY_BUFFER) << recorder.Describe();
    recorder.Clear();
    Device().ImmediateBegin(kPrimitiveTriangles);
    // 73 vertices of 412 bytes are 30076 bytes, too many for client memory, where the quad's 1648
    // bytes were not. The count is no multiple of three, but the size uploaded is that of all 73.
    for (int i = 0; i < 73; ++i)
        Device().ImmediateVertex(0.01f * (i % 3), 0.0f, 0.0f);
    Device().ImmediateEnd();
    bool uploaded = false;
    for (const GLESCall& call : recorder.Calls("glBufferData"))
        uploaded = uploaded || call.Int(1) == 73 * 412;
    // The size is argument 1 of glBufferData but argument 2 of glBufferSubData, after the offset.
    // Either way of uploading is accepted.
    for (const GLESCall& call : recorder.Calls("glBufferSubData"))
        uploaded = uploaded || call.Int(2) == 73 * 412;
    EXPECT_TRUE(uploaded) << recorder.Describe();
}

TEST_F(GLES3CallLevelTest, MultisampledColourSurfacesAreRenderBuffers)
{
    GfxDevice& device = Device();
    GLESRecorder recorder;
    RenderSurfaceHandle color =
        device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 4, 0, kTexDim2D, kRTFormatARGB32, 0);
    // A texture ID is passed, yet no texture image is made: with 4 samples the surface is a render
    // buffer.
    EXPECT_EQ(recorder.Count("glTexImage2D"), 0);
    const std::vector<GLESCall> storage = recorder.Calls("glRenderbufferStorageMultisample");
    ASSERT_EQ(storage.size(), 1u) << recorder.Describe();
    EXPECT_EQ(storage[0].Int(1), 4);
    EXPECT_EQ(static_cast<RenderSurfaceGLES30*>(color.object)->type, RenderSurfaceGLES30::kRenderBuffer);
    device.DestroyRenderSurface(color);
}

TEST_F(GLES3CallLevelTest, ScreenshotFromAMultisampledTargetResolvesTheCoveringRectangle)
{
    Target target = MakeTarget(128, 4);
    Bind(target);
    Device().Clear(kGfxClearAll, kRed, 1.0f, 0);
    std::vector<uint8_t> pixels(100 * 50 * 4, 0);
    GLESRecorder recorder;
    ASSERT_TRUE(Device().CaptureScreenshot(10, 20, 100, 50, pixels.data()));
    const std::vector<GLESCall> blits = recorder.Calls("glBlitFramebuffer");
    ASSERT_EQ(blits.size(), 1u) << recorder.Describe();
    // The blit covers the area from the origin to the far corner of the rectangle, 10 + 100 = 110
    // by 20 + 50 = 70, with the same source and destination. Positions therefore stay the same,
    // and the read below still starts at 10, 20.
    const int64_t expected[10] = {0, 0, 110, 70, 0, 0, 110, 70, GL_COLOR_BUFFER_BIT, GL_NEAREST};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(blits[0].Int(i), expected[i]) << i;
    const std::vector<GLESCall> reads = recorder.Calls("glReadPixels");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].Int(0), 10);
    EXPECT_EQ(reads[0].Int(1), 20);
    EXPECT_EQ(pixels[0], 255);
    // The last byte of the buffer, (5000 - 1) x 4 + 3 = 19999, shows that the read filled the
    // whole rectangle.
    EXPECT_EQ(pixels[(100 * 50 - 1) * 4 + 3], 255);
    Drop(target);
}

TEST_F(GLES3CallLevelTest, ScreenshotOfADepthOnlyTargetFails)
{
    Target target = MakeTarget(8, 1, kSurfaceCreateNeverUsed);
    Bind(target);
    std::vector<uint8_t> pixels(16, 0);
    // There is no colour to read, so the call reports failure instead of handing back the buffer's
    // zeros as a picture.
    EXPECT_FALSE(Device().CaptureScreenshot(0, 0, 2, 2, pixels.data()));
    Drop(target);
}

TEST_F(GLES3CallLevelTest, ReadbackReadsInPlaceOnlyIntoRowsOfExactlyTheWidth)
{
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f, kRed);
    std::vector<uint8_t> rgba(16 * 10 * 4, 0);
    // Rows are 16 x 4 = 64 bytes with no padding, the layout in which glReadPixels itself writes a
    // read of 16 pixels.
    ImageReference image(16, 10, 16 * 4, kTexFormatRGBA32, rgba.data());
    GLESRecorder recorder;
    ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, 16, 4, 0, 5));
    std::vector<GLESCall> reads = recorder.Calls("glReadPixels");
    ASSERT_EQ(reads.size(), 1u);
    // Argument 6 is the destination pointer: row 5 of the image itself, with no copy in between.
    EXPECT_EQ(reads[0].Int(6), reinterpret_cast<intptr_t>(image.GetRowPtr(5)));
    EXPECT_EQ(rgba[5 * 64], 255);
    recorder.Clear();
    // Eight pixels into rows of sixteen: GL would write the short rows one after the other, so
    // they must be read elsewhere and copied row by row.
    ASSERT_TRUE(Device().ReadbackImage(image, 0, 0, 8, 4, 3, 5));
    reads = recorder.Calls("glReadPixels");
    ASSERT_EQ(reads.size(), 1u);
    const intptr_t target = static_cast<intptr_t>(reads[0].Int(6));
    // Any address outside the image's memory will do; the test does not say where the device keeps
    // its temporary rows.
    EXPECT_TRUE(target < reinterpret_cast<intptr_t>(rgba.data()) ||
                target >= reinterpret_cast<intptr_t>(rgba.data() + rgba.size()));
    EXPECT_EQ(rgba[(5 * 16 + 10) * 4], 255);
}

TEST_F(GLES3CallLevelTest, GrabFromAnOffsetGoesThroughAResolveObject)
{
    GfxDevice& device = Device();
    RenderSurfaceHandle color =
        device.CreateRenderColorSurface(device.CreateTextureID(), 16, 16, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
    GLESRecorder recorder;
    // The empty handle means no depth is grabbed. Starting at 0, 0, one blit takes the picture
    // straight to the texture.
    device.GrabIntoRenderTexture(color, RenderSurfaceHandle(), 0, 0, 16, 16);
    EXPECT_EQ(recorder.Count("glBlitFramebuffer"), 1) << recorder.Describe();
    recorder.Clear();
    device.GrabIntoRenderTexture(color, RenderSurfaceHandle(), 8, 0, 16, 16);
    // The offset needs two steps: one blit into the object in between, at unchanged positions, and
    // a second that moves the picture to the texture's origin.
    EXPECT_EQ(recorder.Count("glBlitFramebuffer"), 2) << recorder.Describe();
    device.DestroyRenderSurface(color);
}

TEST_F(GLES3CallLevelTest, FrameEndDropsDepthOnlyWithoutACurrentObject)
{
    GLESRecorder recorder;
    // The fixture has already begun a frame, so the test can end it right away. A framebuffer
    // object is current here and nothing is dropped.
    Device().EndFrame();
    EXPECT_EQ(recorder.Count("glInvalidateFramebuffer"), 0);
    Device().BeginFrame();
    // Makes the device forget which object is current, and this is what changes the result of the
    // next EndFrame.
    Device().InvalidateState();
    recorder.Clear();
    Device().EndFrame();
    const std::vector<GLESCall> invalidations = recorder.Calls("glInvalidateFramebuffer");
    ASSERT_EQ(invalidations.size(), 1u);
    EXPECT_EQ(invalidations[0].Int(1), 1);
    // Leaves a frame open again, as the fixture expects to find one when it ends the test.
    Device().BeginFrame();
}
} // namespace
