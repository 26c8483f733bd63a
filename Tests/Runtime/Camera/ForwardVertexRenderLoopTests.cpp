// The vertex-lit render loop: pass suitability as a table, the opaque and
// transparent step orders, runs that never batch a multi-pass entry, camera
// renderables between render queues, and objects lit per vertex by a
// directional light drawn on both OpenGL ES devices.
#include <gtest/gtest.h>

#include <cmath>

#include "External/facetry/Library/ShaderPass.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Runtime/Camera/ListRenderLoopFixture.h"

namespace
{
// Tests the vertex-lit loop from its small decisions up to finished pixels. Plain tests check
// which passes suit it and which drawing states count as equal. The device tests then fill the
// fixture's shared context, cull results and object list through AddEntry, and either build and
// sort steps directly or run a whole loop and read the target back. The last two go through
// DoRenderLoop, so that the forward path can be compared with the vertex-lit one on the same
// shader.
TEST(VertexLitPassTest, SuitabilityByTypeLightmapAndOptions)
{
    struct Case
    {
        uint32_t renderOptions, passOptions;
        int type;
        bool lightmapped, rgbm, expected;
    };
    using namespace Facetry;
    // Exactly one of the three vertex types fits each lightmap state, while kPassAlways fits with
    // or without a lightmap. In the last row options 3 include the required 2, so the extra bit
    // does not matter; 0 against 1 lacks the required bit and fails.
    const Case cases[] = {
        {0, 0, kPassAlways, false, false, true},       {0, 0, kPassAlways, true, true, true},
        {0, 0, kPassVertex, false, false, true},       {0, 0, kPassVertex, true, false, false},
        {0, 0, kPassVertexLM, true, false, true},      {0, 0, kPassVertexLM, true, true, false},
        {0, 0, kPassVertexLM, false, false, false},    {0, 0, kPassVertexLMRGBM, true, true, true},
        {0, 0, kPassVertexLMRGBM, true, false, false}, {0, 0, kPassForwardBase, false, false, false},
        {0, 0, kPassPrepassBase, false, false, false}, {1, 1, kPassVertex, false, false, true},
        {0, 1, kPassVertex, false, false, false},      {3, 2, kPassAlways, false, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPassSuitable(c.renderOptions, c.passOptions, c.type, c.lightmapped, c.rgbm), c.expected)
            << c.type << " " << c.lightmapped << " " << c.rgbm << " " << c.passOptions;
}

// Steps go into one run only with an equal drawing state: the lights
// compared by their pointers, the level-of-detail fades within a
// sixteenth, the inverse scales within a millionth, the rest exactly.
TEST(VertexLitStateTest, StatesAreEqualWithinTheirTolerances)
{
    // Both lights have the same contents, so only their addresses can tell the original order from
    // the swapped one.
    const ActiveLight lights[2] = {};
    const ActiveLight* first[2] = {&lights[0], &lights[1]};
    const ActiveLight* swapped[2] = {&lights[1], &lights[0]};
    // A second array with the same pointers: it must compare equal, which shows that the elements
    // are compared and not the address of the array.
    const ActiveLight* copy[2] = {&lights[0], &lights[1]};
    // Builds the base state and alters one field by variant number; variant 0 falls to the default
    // and stays unchanged. The returned state points into the arrays above, so they have to
    // outlive it.
    const auto make = [&](int variant) {
        ForwardVertexRenderState state{};
        state.rendererType = 1;
        state.invScale = 1.0f;
        state.lodFade = 0.25f;
        // The lights serve here merely as two distinct non-null addresses for the material and the
        // shader.
        state.material = &lights[0];
        state.shader = &lights[1];
        state.lightCount = 2;
        state.lights = first;
        state.lightmapIndex = 255;
        state.lightmapST = Vector4f(1, 1, 0, 0);
        switch (variant)
        {
        case 1:
            state.lights = copy;
            break;
        case 2:
            state.lights = swapped;
            break;
        case 3:
            // The pointer array is unchanged, so the count alone must make the states differ.
            state.lightCount = 1;
            break;
        case 4:
            // The count stays 2 while the array is null, so the comparison has to cope with a null
            // list on one side.
            state.lights = nullptr;
            break;
        case 5:
            // 0.3125 - 0.25 is exactly 0.0625, a sixteenth, and all three are exact in binary, so
            // this pins the bound as inclusive. The next variant, 0.32, is 0.07 away and falls
            // outside.
            state.lodFade = 0.3125f;
            break;
        case 6:
            state.lodFade = 0.32f;
            break;
        case 7:
            // About 5e-7 from 1, inside the millionth; the next variant is about 1e-5 away and
            // outside it.
            state.invScale = 1.0000005f;
            break;
        case 8:
            state.invScale = 1.00001f;
            break;
        case 9:
            // One differing component of the lightmap vector is enough to split a run.
            state.lightmapST.z = 0.5f;
            break;
        case 10:
            state.passIndex = 1;
            break;
        case 11:
            state.customPropertiesHash = 3;
            break;
        default:
            break;
        }
        return state;
    };
    // Each pair holds a variant number and whether that state should count as equal.
    const StateVariantCase cases[] = {{0, true},  {1, true}, {2, false}, {3, false}, {4, false},  {5, true},
                                      {6, false}, {7, true}, {8, false}, {9, false}, {10, false}, {11, false}};
    ExpectVariantEquality(make, cases);
}

// Diffuse is the only material term set, so a quad shows the light that reaches it and stays black
// without any.
const char* const kVertexLit =
    "Shader \"Test/VertexLit\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } Lighting On "
    "Material { Diffuse (1, 1, 1, 1) } } } }";
// Both pass types suit the vertex-lit loop, so one object with this shader yields two steps.
const char* const kTwoPasses =
    "Shader \"Test/TwoPasses\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } Lighting On "
    "Material { Diffuse (1, 1, 1, 1) } } Pass { Tags { \"LightMode\" = \"Always\" } Blend One One Color (0, 0, 0.25, 0) } } }";

// Adds nothing to the fixture, but gives these tests a suite name of their own, which the
// instantiation at the end uses to supply the devices.
class VertexLitTest : public ListRenderLoopTest
{
};

TEST_P(VertexLitTest, ObjectsAreLitPerVertexByTheirLights)
{
    Vexel::Material* material = MaterialFor(kVertexLit);
    Light& sun = AddDirectionalLight(60.0f);
    sun.Precalc();
    TestQuadRenderer lit("lit", nullptr), unlit("unlit", nullptr);
    lit.materials = {material};
    unlit.materials = {material};
    // The last argument lists the entry's lights by index. The second quad gets none, although it
    // shares the material and the scene.
    AddEntry(lit, Vector3f(-1.5f, 0, 5), 1.0f, 2000, {0});
    AddEntry(unlit, Vector3f(1.5f, 0, 5), 1.0f, 2000);
    DoForwardVertexRenderLoop(m_Context, m_Objects_, true, m_Cull.activeLights, false, true);
    // The quads face the camera (normal (0, 0, -1)); the light shines
    // along its forward axis, 60 degrees off the view: N.L = cos 60.
    const Vector3f forward = RotateVectorByQuat(CameraObjectModel::TransformOf(sun.GetGameObject()).GetRotation(),
                                                Vector3f::zAxis);
    ASSERT_NEAR(forward.z, 0.5f, 1e-5f);
    // The direction to the light is minus forward, and its dot product with the normal (0, 0, -1)
    // is forward.z. With a converted red of 1 this gives 255 * 0.5 = 127.5; the tolerance of 2
    // below absorbs rounding.
    const float expected = 255.0f * forward.z * sun.GetConvertedFinalColor().r;
    const PixelRGBA litPixel = ReadTarget(nullptr, 17, 32);
    EXPECT_NEAR(litPixel.r, expected, 2.0f) << litPixel;
    EXPECT_EQ(litPixel.r, litPixel.g);
    // The quad without lights must stay black, so the other quad's light has not leaked into its
    // draw.
    EXPECT_EQ(ReadTarget(nullptr, 47, 32), Pixel(0, 0, 0, 255));
    EXPECT_EQ(ReadTarget(nullptr, 32, 60), Pixel(0, 0, 0, 255));
    // The loop must leave its inside-the-loop state behind when it returns.
    EXPECT_FALSE(IsInsideRenderLoop());
    EXPECT_TRUE(CheckNoGLErrors());

    // A brighter light: the colour follows its intensity.
    sun.SetIntensity(1.5f);
    DoForwardVertexRenderLoop(m_Context, m_Objects_, true, m_Cull.activeLights, false, true);
    // The target cannot hold more than 255, so the scaled value is capped the same way: 127.5
    // would become 191.25, but 200 would stop at 255.
    EXPECT_NEAR(ReadTarget(nullptr, 17, 32).r, std::min(255.0f, 1.5f * expected), 2.0f);
}

// Checks the step list itself, without drawing: first the flags as built, then both sort orders
// over the same four entries.
TEST_P(VertexLitTest, StepOrdersAndMultiPassEntries)
{
    Vexel::Material* a = MaterialFor(kVertexLit);
    Vexel::Material* b = MaterialFor(kTwoPasses);
    TestQuadRenderer r0("r0", nullptr), r1("r1", nullptr), r2("r2", nullptr), r3("r3", nullptr);
    r0.materials = {b};
    r1.materials = {a};
    r2.materials = {a};
    r3.materials = {a};
    AddEntry(r0, Vector3f(0, 0, 5), 1.0f, 2000);
    AddEntry(r1, Vector3f(0, 0, 9), 1.0f, 2000);
    AddEntry(r2, Vector3f(0, 0, 3), 1.0f, 1000);
    AddEntry(r3, Vector3f(0, 0, 4), 1.0f, 2000);
    // The low 16 bits hold the signed layer and the high 16 the order, so this is layer -1 with
    // order 0.
    m_Objects_[3].layeringData = 0xFFFFu;  // sorting layer -1: before all

    ForwardVertexRenderLoop opaque(m_Context, m_Objects_);
    opaque.BuildSteps(m_Cull.activeLights);
    // Two steps for entry 0 and one each for the other three. The check is fatal because the lines
    // below index the list.
    ASSERT_EQ(opaque.GetSteps().size(), 5u);
    // The two-pass entry: both steps flagged, only its first as first.
    EXPECT_EQ(opaque.GetSteps()[0].data, kVLitFirstPassFlag | kVLitMultiPassFlag);
    // The low bits carry the pass index, here 1, and the first pass flag is absent.
    EXPECT_EQ(opaque.GetSteps()[1].data, 1u | kVLitMultiPassFlag);
    EXPECT_EQ(opaque.GetSteps()[2].data, kVLitFirstPassFlag);
    opaque.SortSteps(true);
    // Layer, queue, first steps before second ones, material, then nearest.
    const int opaqueOrder[] = {3, 2, -1, -1, 0};
    // The order of the ids is read from the materials and not assumed, so the test holds whichever
    // way ids are handed out.
    const int materialFirst = a->GetInstanceID() < b->GetInstanceID() ? 1 : 0;
    for (size_t i = 0; i < 5; ++i)
    {
        if (i >= 2 && i <= 3)
            continue;
        EXPECT_EQ(opaque.GetSteps()[i].roIndex, opaqueOrder[i]) << i;
    }
    // Among the queue-2000 first steps: material id, then nearest first.
    const int first = opaque.GetSteps()[2].roIndex, second = opaque.GetSteps()[3].roIndex;
    // Material id outranks nearness: if a has the lower id, entry 1 at distance 9 goes before
    // entry 0 at distance 5.
    EXPECT_EQ(first, materialFirst == 1 ? 1 : 0);
    EXPECT_EQ(second, materialFirst == 1 ? 0 : 1);
    EXPECT_EQ(opaque.GetSteps()[4].roIndex, 0);
    // Entry 0's second pass comes last because in the opaque order first passes of a queue go
    // ahead of later ones.
    EXPECT_EQ(opaque.GetSteps()[4].data & kVLitPassIndexMask, 1u);

    // A new loop is built because the first one's steps have already been sorted.
    ForwardVertexRenderLoop transparent(m_Context, m_Objects_);
    transparent.BuildSteps(m_Cull.activeLights);
    transparent.SortSteps(false);
    // Layer, queue, then farthest first; an entry's steps stay in order.
    const int transparentOrder[] = {3, 2, 1, 0, 0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(transparent.GetSteps()[i].roIndex, transparentOrder[i]) << i;
    EXPECT_NE(transparent.GetSteps()[3].data & kVLitFirstPassFlag, 0u);
}

TEST_P(VertexLitTest, RenderablesRunBetweenQueuesOutsideTheLoop)
{
    // Quads and renderables write to the same log, so their relative order can be read from it.
    std::vector<std::string> log;
    RecordingRenderable early(&log), at3000(&log), late(&log);
    GetRenderManager().AddCameraRenderable(&early, 1000);
    GetRenderManager().AddCameraRenderable(&at3000, 3000);
    GetRenderManager().AddCameraRenderable(&late, 4500);
    Vexel::Material* material = MaterialFor(kVertexLit);
    TestQuadRenderer opaque("opaque", &log), glass("glass", &log);
    opaque.materials = {material};
    glass.materials = {material};
    AddEntry(opaque, Vector3f(0, 0, 5), 1.0f, 2000);
    AddEntry(glass, Vector3f(0, 0, 4), 1.0f, 3000);
    // The range takes in both quads and the renderable at 3000, but neither the one at 1000 nor
    // the one at 4500. A renderable sharing its queue with an entry runs before that entry.
    m_Context.renderQueueStart = 1500;
    m_Context.renderQueueEnd = 4000;
    DoForwardVertexRenderLoop(m_Context, m_Objects_, false, m_Cull.activeLights, false, false);
    // The one below the phase's start is passed over; the one after its
    // end waits for the next phase.
    const std::vector<std::string> expected = {"opaque:0", "renderable", "glass:0"};
    EXPECT_EQ(log, expected);
    log.clear();
    // With callbacks skipped the quads still draw in the same order; only the renderable drops
    // out.
    m_Context.skipRenderObjectCallbacks = true;
    DoForwardVertexRenderLoop(m_Context, m_Objects_, false, m_Cull.activeLights, false, false);
    EXPECT_EQ(log, (std::vector<std::string>{"opaque:0", "glass:0"}));
    // The manager was given addresses of locals, so they are taken out before those go out of
    // scope. The checks above are EXPECTs, so a failed one still reaches these lines.
    GetRenderManager().RemoveCameraRenderable(&early);
    GetRenderManager().RemoveCameraRenderable(&at3000);
    GetRenderManager().RemoveCameraRenderable(&late);
}

// A shader red in its vertex-lit pass and green in its forward base pass:
// the camera's rendering path picks the loop, and with it the colour, in
// both the opaque and the transparent phase.
TEST_P(VertexLitTest, TheRenderingPathPicksTheLoopOfBothPhases)
{
    Vexel::Material* material = MaterialFor(
        "Shader \"Test/RedOrGreen\" { SubShader { "
        "Pass { Tags { \"LightMode\" = \"Vertex\" } Lighting Off Color (1, 0, 0, 1) } "
        "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Lighting Off Color (0, 1, 0, 1) } } }");
    struct Case
    {
        int path, queue;
        PixelRGBA expected;
    };
    const Case cases[] = {
        {kRenderPathVertex, 2000, Pixel(255, 0, 0, 255)},
        {kRenderPathVertex, 3000, Pixel(255, 0, 0, 255)},
        {kRenderPathForward, 2000, Pixel(0, 255, 0, 255)},
        {kRenderPathForward, 3000, Pixel(0, 255, 0, 255)},
    };
    // One loop serves all four cases, with a cleanup after each run and the deletion at the end.
    RenderLoop* loop = CreateRenderLoop(*m_Camera);
    for (const Case& c : cases)
    {
        // Set to the same queue that AddEntry receives, so the material and its entry agree on the
        // phase.
        material->SetCustomRenderQueue(c.queue);
        TestQuadRenderer quad("quad", nullptr);
        quad.materials = {material};
        // The previous case's quad no longer exists, so its node must go, together with the light
        // lists filled alongside the nodes.
        m_Cull.nodes.clear();
        m_Cull.forwardLightOffsets.clear();
        m_Cull.forwardLightIndices.clear();
        AddEntry(quad, Vector3f(0, 0, 5), 1.0f, c.queue);
        // Repainting the target black keeps a colour left by the previous case from passing for
        // this one's result.
        Fill(nullptr, 0, 0, 0);
        DoRenderLoop(*loop, c.path, m_Cull, true);
        EXPECT_EQ(ReadTarget(nullptr, 32, 32), c.expected) << "path " << c.path << " queue " << c.queue;
        // A corner the quad does not reach: it must keep the black fill.
        EXPECT_EQ(ReadTarget(nullptr, 2, 2), Pixel(0, 0, 0, 255)) << "path " << c.path;
        CleanupAfterRenderLoop(*loop);
    }
    DeleteRenderLoop(loop);
    EXPECT_TRUE(CheckNoGLErrors());
}

// A pass whose colour is a material property, in both loops: each quad
// draws with the colour its own property block gives, whichever quad drew
// before it.
TEST_P(VertexLitTest, EachRendererDrawsWithTheValuesOfItsOwnPropertyBlock)
{
    Vexel::Material* material = MaterialFor(
        "Shader \"Test/Tinted\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) } SubShader { "
        "Pass { Tags { \"LightMode\" = \"Vertex\" } Lighting Off Color [_Color] } "
        "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Lighting Off Color [_Color] } } }");
    const Facetry::FastPropertyName color("_Color");
    // Declared before the quads, so the blocks outlive the renderers that are given their
    // addresses.
    MaterialPropertyBlock red, green;
    red.AddPropertyColor(color, ColorRGBAf(1, 0, 0, 1));
    green.AddPropertyColor(color, ColorRGBAf(0, 1, 0, 1));
    TestQuadRenderer left("left", nullptr), right("right", nullptr);
    // Both quads share material, queue and depth, so the property block is what sets their colours
    // apart. A block that was ignored would show the white default, and one carried over would
    // give both the same colour.
    left.materials = right.materials = {material};
    left.SetCustomProperties(&red);
    right.SetCustomProperties(&green);
    AddEntry(left, Vector3f(-1.5f, 0, 5), 1.0f, 2000);
    AddEntry(right, Vector3f(1.5f, 0, 5), 1.0f, 2000);
    RenderLoop* loop = CreateRenderLoop(*m_Camera);
    // The same entries go through both loops; only the path changes, and the fill below removes
    // the first loop's pixels.
    for (const int path : {kRenderPathVertex, kRenderPathForward})
    {
        Fill(nullptr, 0, 0, 0);
        DoRenderLoop(*loop, path, m_Cull, true);
        EXPECT_EQ(ReadTarget(nullptr, 17, 32), Pixel(255, 0, 0, 255)) << "path " << path;
        EXPECT_EQ(ReadTarget(nullptr, 47, 32), Pixel(0, 255, 0, 255)) << "path " << path;
        CleanupAfterRenderLoop(*loop);
    }
    DeleteRenderLoop(loop);
    EXPECT_TRUE(CheckNoGLErrors());
}

// Runs each VertexLitTest once per device version, 2 and 3, with the version in the test name. The
// plain tests above run once.
INSTANTIATE_TEST_SUITE_P(Devices, VertexLitTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
