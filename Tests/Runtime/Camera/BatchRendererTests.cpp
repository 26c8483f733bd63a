// The batch renderer's collection rules: draws that share one channel
// assignments object and one renderer kind are collected and handed over
// together, a lone collected draw goes through the renderer's own Render
// with its matrix loaded, and draws that cannot be batched (no positions,
// texture-coordinate generation from positions or normals, renderer kinds
// other than mesh, sprite and particle system, a kind's own refusal) are
// made at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Shaders/RecordingGfxDevice.h"

namespace file_Runtime_Camera_BatchRendererTests
{
// What reached the renderers, in order: "Render <name>" with the world
// matrix's translation x the device held, or "Multiple <n>: <names>".
std::vector<std::string> gDraws;

// Records draws instead of making them: Render appends a line to gDraws, and RecordMultiple does
// the same for a whole batch, so the order and wording of the lines show which path each draw
// took. The type passed to the constructor selects the functions registered for that kind, and
// refuse is the flag NotRefused reads to keep an instance out of a batch.
class NamedRenderer : public BaseRenderer
{
public:
    NamedRenderer(RendererType type, std::string rendererName) : BaseRenderer(type), name(std::move(rendererName)) {}
    void Render(int subset, const ChannelAssigns&) override
    {
        // Element 12 is the x translation of the column-major matrix. The cast to int makes the
        // text "7" rather than "7.000000".
        gDraws.push_back("Render " + name + " subset " + std::to_string(subset) + " at " +
                         std::to_string(static_cast<int>(GetGfxDevice().GetWorldMatrix()[12])));
    }
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Vexel::Material> GetMaterial(int) const override { return PPtr<Vexel::Material>(); }

    std::string name;
    bool refuse = false;
};

// The matrices come from the instances here, not from the device as in Render. The cast holds only
// because the tests add nothing but NamedRenderers. Subsets are not recorded.
void RecordMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns&)
{
    std::string line = "Multiple " + std::to_string(count) + ":";
    for (size_t i = 0; i < count; ++i)
        line += " " + static_cast<const NamedRenderer*>(instances[i].renderer)->name + "@" +
                std::to_string(static_cast<int>(instances[i].xform.GetPtr()[12]));
    gDraws.push_back(line);
}

// True means the renderer may be collected.
bool NotRefused(const BaseRenderer& renderer) { return !static_cast<const NamedRenderer&>(renderer).refuse; }

// Gives each draw a position that shows up in its recorded line as one small number.
Matrix4x4f At(float x)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.SetTranslate(Vector3f(x, 0, 0));
    return matrix;
}

class BatchRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        caps = std::make_unique<ScopedGraphicsCaps>();
        device = std::make_unique<RecordingGfxDevice>();
        // gDraws is global and would otherwise still hold the lines of the test before.
        gDraws.clear();
        for (RendererType type : {kRendererMesh, kRendererSprite, kRendererParticleSystem})
        {
            // The order of this list fixes the indices TearDown uses: 0 for mesh, 1 for sprite, 2
            // for particle system. A kind added here needs its own restoring call there.
            saved.push_back(BatchRenderer::GetRenderMultiple(type));
            BatchRenderer::RegisterRenderMultiple(type, &RecordMultiple, &NotRefused);
        }
        // Keep these bindings and those of samePositions alike: the flush test needs two objects
        // that differ in identity alone.
        positions.Bind(kShaderChannelVertex, kVertexCompVertex);
        positions.Bind(kShaderChannelNormal, kVertexCompNormal);
        samePositions.Bind(kShaderChannelVertex, kVertexCompVertex);
        samePositions.Bind(kShaderChannelNormal, kVertexCompNormal);
        normalsOnly.Bind(kShaderChannelNormal, kVertexCompNormal);
    }
    void TearDown() override
    {
        // The kinds' own functions come back; none of them refuses renderers
        // but the particle system, which registers again at start-up.
        BatchRenderer::RegisterRenderMultiple(kRendererMesh, saved[0]);
        BatchRenderer::RegisterRenderMultiple(kRendererSprite, saved[1]);
        BatchRenderer::RegisterRenderMultiple(kRendererParticleSystem, saved[2]);
        // Released in the reverse order of SetUp, the device before the caps.
        device.reset();
        caps.reset();
    }

    std::unique_ptr<ScopedGraphicsCaps> caps;
    std::unique_ptr<RecordingGfxDevice> device;
    std::vector<RenderMultipleFunction> saved;
    ChannelAssigns positions;
    ChannelAssigns samePositions;  // equal to positions in content
    ChannelAssigns normalsOnly;
};

TEST_F(BatchRendererTest, DrawsOfOnePassAndKindAreHandedOverTogether)
{
    NamedRenderer a(kRendererMesh, "a"), b(kRendererMesh, "b"), c(kRendererMesh, "c");
    BatchRenderer batch;
    batch.Add(&a, 0, &positions, At(1), kNoScaleTransform);
    batch.Add(&b, 0, &positions, At(2), kNoScaleTransform);
    batch.Add(&c, 0, &positions, At(3), kNoScaleTransform);
    // Add has only collected so far; the recorder sees nothing until Flush.
    EXPECT_TRUE(gDraws.empty());
    EXPECT_EQ(batch.GetPendingCount(), 3u);
    batch.Flush();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"Multiple 3: a@1 b@2 c@3"}));
    EXPECT_EQ(batch.GetPendingCount(), 0u);
    // An empty flush does nothing.
    batch.Flush();
    EXPECT_EQ(gDraws.size(), 1u);
}

TEST_F(BatchRendererTest, ALoneCollectedDrawGoesThroughItsRendererWithItsMatrix)
{
    NamedRenderer a(kRendererSprite, "a");
    BatchRenderer batch;
    // Subset 2 and x 7 are chosen to differ from 0, so a subset or matrix that was not passed on
    // would show.
    batch.Add(&a, 2, &positions, At(7), kNoScaleTransform);
    EXPECT_TRUE(gDraws.empty());
    batch.Flush();
    // One instance does not reach RecordMultiple, although it is registered for sprites. Render
    // takes no matrix, so the instance's own must be on the device before the call.
    EXPECT_EQ(gDraws, (std::vector<std::string>{"Render a subset 2 at 7"}));
}

TEST_F(BatchRendererTest, OtherAssignmentsOrAnotherKindFlushFirst)
{
    NamedRenderer a(kRendererMesh, "a"), b(kRendererMesh, "b"), c(kRendererMesh, "c"), d(kRendererSprite, "d"),
        e(kRendererSprite, "e");
    BatchRenderer batch;
    batch.Add(&a, 0, &positions, At(1), kNoScaleTransform);
    batch.Add(&b, 0, &positions, At(2), kNoScaleTransform);
    // Equal in content, yet another object: the two before are handed over.
    batch.Add(&c, 0, &samePositions, At(3), kNoScaleTransform);
    // Only the first two are out; c, whose arrival caused the flush, is itself pending now.
    EXPECT_EQ(gDraws, (std::vector<std::string>{"Multiple 2: a@1 b@2"}));
    // The assignments object stays the same and only the kind changes, which is enough to flush.
    // As c was alone, it goes through Render.
    batch.Add(&d, 0, &samePositions, At(4), kNoScaleTransform);
    EXPECT_EQ(gDraws.back(), "Render c subset 0 at 3");
    batch.Add(&e, 0, &samePositions, At(5), kNoScaleTransform);
    // Hands over d and e, which no later Add would push out.
    batch.Flush();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"Multiple 2: a@1 b@2", "Render c subset 0 at 3",
                                                "Multiple 2: d@4 e@5"}));
}

TEST_F(BatchRendererTest, DrawsThatCannotBeBatchedAreMadeAtOnce)
{
    struct Case
    {
        const char* name;
        RendererType type;
        bool withPositions;
        bool positionTexGen;
        bool normalTexGen;
        bool refused;
    };
    // Each row has a single obstacle, so a failure points at one rule.
    const Case cases[] = {
        {"no position channel", kRendererMesh, false, false, false, false},
        {"texture coordinates from positions", kRendererMesh, true, true, false, false},
        {"texture coordinates from normals", kRendererSprite, true, false, true, false},
        {"a skinned mesh", kRendererSkinnedMesh, true, false, false, false},
        {"a legacy particle renderer", kRendererParticle, true, false, false, false},
        {"a one-frame renderer", kRendererIntermediate, true, false, false, false},
        {"refused by its kind", kRendererParticleSystem, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gDraws.clear();
        // Set before the draws are added, because Add itself decides whether to collect or draw.
        device->positionTexGen = c.positionTexGen;
        device->normalTexGen = c.normalTexGen;
        NamedRenderer first(c.type, "first"), second(c.type, "second");
        first.refuse = second.refuse = c.refused;
        const ChannelAssigns* channels = c.withPositions ? &positions : &normalsOnly;
        BatchRenderer batch;
        batch.Add(&first, 0, channels, At(1), kNoScaleTransform);
        // Shares the channels and kind of the first draw, so the two would form a batch if the
        // obstacle were ignored.
        batch.Add(&second, 1, channels, At(2), kNoScaleTransform);
        EXPECT_EQ(batch.GetPendingCount(), 0u);
        // Checked before Flush, which proves that both draws were made inside Add, each with its
        // own subset and matrix.
        EXPECT_EQ(gDraws, (std::vector<std::string>{"Render first subset 0 at 1", "Render second subset 1 at 2"}));
        batch.Flush();
        // Still two lines: Flush must not repeat draws already made.
        EXPECT_EQ(gDraws.size(), 2u);
    }
    // The same pair collects when nothing stands in the way.
    gDraws.clear();
    device->positionTexGen = device->normalTexGen = false;
    // The kind is that of the refused row, but refuse keeps its default of false, so it was the
    // flag and not the kind that stopped the batch.
    NamedRenderer first(kRendererParticleSystem, "first"), second(kRendererParticleSystem, "second");
    BatchRenderer batch;
    batch.Add(&first, 0, &positions, At(1), kNoScaleTransform);
    batch.Add(&second, 0, &positions, At(2), kNoScaleTransform);
    batch.Flush();
    EXPECT_EQ(gDraws, (std::vector<std::string>{"Multiple 2: first@1 second@2"}));
}

TEST_F(BatchRendererTest, AKindWithoutAFunctionDrawsEachCollectedInstance)
{
    // Replaces the recorder from SetUp for this test; TearDown puts the saved sprite function
    // back.
    BatchRenderer::RegisterRenderMultiple(kRendererSprite, nullptr);
    NamedRenderer a(kRendererSprite, "a"), b(kRendererSprite, "b");
    BatchRenderer batch;
    batch.Add(&a, 0, &positions, At(1), kNoScaleTransform);
    batch.Add(&b, 0, &positions, At(2), kNoScaleTransform);
    // The missing function does not stop collecting; it matters only when the batch is flushed.
    EXPECT_TRUE(gDraws.empty());
    batch.Flush();
    // Both instances fall back to Render in the order added, and the matrix is loaded anew for
    // each: x is 1, then 2.
    EXPECT_EQ(gDraws, (std::vector<std::string>{"Render a subset 0 at 1", "Render b subset 0 at 2"}));
}
}  // namespace file_Runtime_Camera_BatchRendererTests
