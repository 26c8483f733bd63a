// The forward loop over a list on both OpenGL ES devices: the steps of an
// object with and without additional lights, one additive draw per
// additional light, the camera renderables' turn between render queues,
// and the drawing state that decides what may share a batch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "External/facetry/Library/ShaderPass.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Tests/Runtime/Camera/ListRenderLoopFixture.h"

namespace
{
// A forward base pass and a forward additive pass, both unlit colours.
const char* const kBaseAndAdd =
    "Shader \"Test/BaseAndAdd\" { SubShader { "
    "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Lighting Off Color (0.25, 0, 0, 1) } "
    "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One Lighting Off Color (0, 0.25, 0, 1) } } }";

// Joins the shared list fixture to the forward loop. A test adds its lights, fills the entry list
// and only then draws, because DrawForward hands over the list and the lights in m_Cull as they
// stand at that moment.
class ForwardListTest : public ListRenderLoopTest
{
protected:
    void DrawForward(RenderObjectDataContainer& list, bool opaque)
    {
        DoForwardShaderRenderLoop(m_Context, list, opaque, false, nullptr, m_Cull.activeLights, false, false);
    }
};

TEST_P(ForwardListTest, AdditionalLightsGiveEveryStepTheManyPassesMarkAndOneAdditiveDrawEach)
{
    Vexel::Material* material = MaterialFor(kBaseAndAdd);
    // The three lights stay for the whole test; a case picks the ones that touch its entry by
    // index.
    for (int i = 0; i < 3; ++i)
        AddDirectionalLight(10.0f * static_cast<float>(i)).Precalc();
    const struct
    {
        const char* what;
        std::vector<uint32_t> lights;
        // Steps and draws part ways from the third light on: three lights still give two steps,
        // base and additive, but the additive step draws twice, which makes three draws.
        size_t steps;
        size_t draws;
    } cases[] = {
        {"no light", {}, 1, 1},
        {"one light: the main one", {0}, 1, 1},
        {"two lights", {0, 1}, 2, 2},
        {"three lights", {0, 1, 2}, 2, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        TestQuadRenderer quad("quad", &log);
        quad.materials = {material};
        // The previous round's quad is already destroyed here, so its entry has to leave the list
        // before the list is used again.
        ClearEntries();
        AddEntry(quad, Vector3f(0, 0, 5), 1.0f, 2000, c.lights);
        ForwardShaderRenderLoop loop(m_Context, m_Objects_);
        // This loop object only exposes the steps for checking; the drawing further down starts
        // again from the list.
        loop.BuildSteps(m_Cull.activeLights, true);
        // An assertion that stops the test, since the loop below indexes up to the expected count.
        ASSERT_EQ(loop.GetSteps().size(), c.steps);
        for (size_t i = 0; i < c.steps; ++i)
        {
            const uint32_t data = loop.GetSteps()[i].data;
            EXPECT_EQ((data & kPackFirstPassFlag) != 0, i == 0) << i;
            // With two steps the mark is on both, the base step included, not just on the additive
            // one.
            EXPECT_EQ((data & kPackMultiPassFlag) != 0, c.steps == 2) << i;
            EXPECT_EQ(data & kPackPassIndexMask, i) << i;
            EXPECT_EQ(static_cast<int>((data >> kPackPassTypeShift) & 0xFF),
                      i == 0 ? Facetry::kPassForwardBase : Facetry::kPassForwardAdd);
        }
        // Back to black, so that the pixel of the previous case cannot pass for a draw that never
        // happened.
        Fill(nullptr, 0, 0, 0);
        DrawForward(m_Objects_, true);
        EXPECT_EQ(log.size(), c.draws);
        // The base colour and a quarter green per additive draw.
        const int green = static_cast<int>(c.draws - 1) * 64;
        // A quarter of 255 is about 64, so three lights give red 64 and green 2 * 64 = 128; the
        // tolerance of 2 takes up the rounding.
        EXPECT_TRUE(ReadTarget(nullptr, 32, 32).Near(Pixel(64, green, 0, 255), 2)) << ReadTarget(nullptr, 32, 32);
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(ForwardListTest, ARenderableGoesBeforeTheFirstEntryOfItsQueueOrAtThePhasesEnd)
{
    std::vector<std::string> log;
    // Writes to the same log as the quads, so the order of the lines is the order of drawing.
    RecordingRenderable at3000(&log);
    GetRenderManager().AddCameraRenderable(&at3000, 3000);
    Vexel::Material* material = MaterialFor(kBaseAndAdd);
    const struct
    {
        const char* what;
        int queueStart, queueEnd;
        std::vector<int> queues;
        // With queues 2900, 3000 and 3100 the renderable comes before q1, the first entry not
        // below 3000. With 2600 and 2900 no entry reaches 3000, so it comes last. The opaque range
        // ends at 2501 and leaves it out.
        std::vector<std::string> expected;
    } cases[] = {
        {"transparent entries reaching its queue",
         2501,
         5000,
         {2900, 3000, 3100},
         {"q0:0", "renderable", "q1:0", "q2:0"}},
        {"transparent entries below its queue", 2501, 5000, {2600, 2900}, {"q0:0", "q1:0", "renderable"}},
        {"an empty transparent phase", 2501, 5000, {}, {"renderable"}},
        {"the opaque phase", 0, 2501, {1000, 2000}, {"q0:0", "q1:0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.clear();
        ClearEntries();
        // Held by pointer, so that the growing vector does not move quads that entries were
        // already made from.
        std::vector<std::unique_ptr<TestQuadRenderer>> quads;
        for (size_t i = 0; i < c.queues.size(); ++i)
        {
            quads.push_back(std::make_unique<TestQuadRenderer>(("q" + std::to_string(i)).c_str(), &log));
            quads.back()->materials = {material};
            // Nearer ones later: the transparent order draws far to near.
            AddEntry(*quads.back(), Vector3f(0, 0, 9.0f - static_cast<float>(i)), 1.0f, c.queues[i]);
        }
        m_Context.renderQueueStart = c.queueStart;
        m_Context.renderQueueEnd = c.queueEnd;
        // The opaque flag has to agree with the queue range set just above: only the opaque case
        // starts at 0.
        DrawForward(m_Objects_, c.queueStart == 0);
        EXPECT_EQ(log, c.expected);
    }
    // The manager was given the address of a local, so it is taken out before that local ends. The
    // checks above do not return on failure, so this line is still reached.
    GetRenderManager().RemoveCameraRenderable(&at3000);
    EXPECT_TRUE(CheckNoGLErrors());
}

// Two steps share a batch only when their drawing state is equal: the
// level-of-detail fades within a sixteenth, the inverse scales within a
// millionth, everything else exactly; the same state is always equal.
TEST(ForwardShaderRenderStateTest, StatesAreEqualWithinTheirTolerances)
{
    ForwardLightsBlock blocks[2] = {};
    // Makes the blocks differ in content as well as in address, for the variant that swaps the
    // lights.
    blocks[1].lastAddLightBlend = 0.5f;
    // Builds the same full state each time and then changes at most one field, so an unequal
    // result points at that field. Fields not set here start at zero.
    const auto make = [&](int variant) {
        ForwardShaderRenderState state{};
        state.rendererType = 1;
        state.transformType = 0;
        state.invScale = 1.0f;
        state.lodFade = 0.5f;
        state.material = &blocks[0];
        state.shader = &blocks[1];
        state.passType = Facetry::kPassForwardBase;
        state.lights = &blocks[0];
        state.lightmapIndex = 255;
        state.lightmapST = Vector4f(1, 1, 0, 0);
        switch (variant)
        {
        // A sixteenth is 0.0625: 0.56 is 0.06 away from 0.5 and still equal, while 0.57 in the
        // next variant is 0.07 away and not.
        case 1:
            state.lodFade = 0.56f;
            break;
        case 2:
            state.lodFade = 0.57f;
            break;
        // About 0.0000005 from 1, inside the millionth; the next variant is 0.00001 away, ten
        // times the tolerance.
        case 3:
            state.invScale = 1.0000005f;
            break;
        case 4:
            state.invScale = 1.00001f;
            break;
        case 5:
            state.lightmapST.w = 0.001f;
            break;
        case 6:
            state.lights = &blocks[1];
            break;
        case 7:
            state.lights = nullptr;
            break;
        case 8:
            state.customPropertiesHash = 9;
            break;
        case 9:
            state.passIndex = 1;
            break;
        case 10:
            state.isWithinShadowRange = 1;
            break;
        default:
            break;
        }
        return state;
    };
    const StateVariantCase cases[] = {{0, true},  {1, true},  {2, false}, {3, true},  {4, false}, {5, false},
                                      {6, false}, {7, false}, {8, false}, {9, false}, {10, false}};
    ExpectVariantEquality(make, cases);
    // Variant 7 sets null lights against a block; here both sides are null, which has to compare
    // as equal.
    ForwardShaderRenderState lightless = make(7);
    EXPECT_TRUE(lightless == lightless);
}

// Runs each ForwardListTest case once per device version; the state test above takes no parameter
// and runs once.
INSTANTIATE_TEST_SUITE_P(Devices, ForwardListTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
