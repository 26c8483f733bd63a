// Particle systems on game objects drawn by their renderer components on
// both OpenGL ES versions: billboards, stretched and mesh particles through
// the batch renderer's entry, the batches the particle counts make, child
// systems drawn by their parent's renderer, the bounds the frame hands to
// the renderer, and damaged stored renderers and systems drawing nothing
// wrong. Pixels are read back; the driver's error state is checked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/GfxDevice/BatchInstanceData.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Filters/Particles/ParticleCamera.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRegistration.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Filters/DeviceObjectModel.h"
#include "Tests/Runtime/Filters/MeshTestSupport.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace
{
using Vexel::GameObject;

// An orthographic camera whose far plane is far wider than the 0..1 view,
// so the size limit never cuts the test particles.
void WideOrthographicCamera(ParticleCameraValues& out)
{
    // Only these two values are set; whatever else the struct holds stays as the caller filled it.
    out.orthographic = true;
    out.farPlaneWidth = 100.0f;
}

// Tests fill a system's particle buffer by hand or let the frame update do it, then hand the
// renderers to the batch renderer's entry through Draw and compare draw counts and pixels. The
// camera function and the particle manager are global, so SetUp and TearDown have to leave them
// clean for the next test.
class ParticleRendererTest : public ObjectModelOnDevice<InFrame<GLESDeviceTest>>
{
protected:
    // No scene creates the modular system or its renderer: the engine's
    // list leaves them out, and the code that makes them registers them.
    void RegisterTestClasses() override { RegisterParticleSystemClasses(); }
    void SetUp() override
    {
        // The base set-up runs first, as the object model and the device have to exist before the
        // particle code is pointed at the test camera.
        ObjectModelOnDevice<InFrame<GLESDeviceTest>>::SetUp();
        SetParticleCameraValuesFunction(&WideOrthographicCamera);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }
    void TearDown() override
    {
        // Each pass has to take the last system out of the list, or the loop would not end. This
        // happens before the base class tears the object model down, so the global list keeps no
        // pointer to this test's systems.
        while (!gParticleSystemManager.activeEmitters.empty())
            gParticleSystemManager.activeEmitters.back()->RemoveFromManager();
        // The flag belongs to the global manager too; left set, it would carry one test's
        // unfinished update into the next.
        gParticleSystemManager.needSync = false;
        SetParticleCameraValuesFunction(nullptr);
        ObjectModelOnDevice<InFrame<GLESDeviceTest>>::TearDown();
    }

    GameObject& MakeSystem(bool withRenderer = true)
    {
        // The class names are a variable argument list ended by nullptr. Without a renderer the
        // object serves as a child whose particles the parent's renderer has to draw.
        return withRenderer ? Vexel::CreateGameObject("ps", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr)
                            : Vexel::CreateGameObject("child", "Transform", "ParticleSystem", nullptr);
    }
    static ParticleSystem& SystemOf(GameObject& go) { return *go.QueryComponent<ParticleSystem>(); }
    // The component is dereferenced unchecked, so this must not be called for an object made by
    // MakeSystem(false).
    static ParticleSystemRenderer& RendererOf(GameObject& go) { return *go.QueryComponent<ParticleSystemRenderer>(); }

    static void AddParticle(ParticleSystem& system, const Vector3f& position, float size, ColorRGBA32 color,
                            const Vector3f& velocity = Vector3f::zero)
    {
        // Particles are written straight into the system's buffer and no update is run, so a test
        // knows their exact place, size and age when it draws.
        ParticleSystemParticles& p = system.GetParticles();
        const size_t i = p.array_size();
        p.array_resize(i + 1);
        p.position[i] = position;
        p.velocity[i] = velocity;
        p.animatedVelocity[i] = Vector3f::zero;
        p.rotation[i] = 0.0f;
        p.size[i] = size;
        p.color[i] = color;
        p.randomSeed[i] = static_cast<uint32_t>(i);
        p.lifetime[i] = p.startLifetime[i] = 1.0f;
        // The axis array is written only while the buffer says it is in use. The flag is off for
        // plain billboards and is turned on for mesh particles.
        if (p.usesAxisOfRotation)
            p.axisOfRotation[i] = Vector3f(0, 0, 1);
    }

    static void AddParticles(ParticleSystem& system, size_t count, const Vector3f& position)
    {
        // All particles lie on the same spot: these tests count draws, and the picture needs no
        // more than one white square.
        for (size_t i = 0; i < count; ++i)
            AddParticle(system, position, 0.05f, ColorRGBA32(255, 255, 255, 255));
    }

    static BatchInstanceData Instance(ParticleSystemRenderer& renderer)
    {
        // Only the renderer is filled in; the other fields keep their defaults, so the particle
        // path has to get by with the renderer alone.
        BatchInstanceData instance;
        instance.renderer = &renderer;
        return instance;
    }

    // Draw calls made by one hand-over of the renderers to the batch
    // renderer's registered entry.
    int Draw(const std::vector<BatchInstanceData>& run)
    {
        // The entry is looked up by renderer type, which also checks that registering the classes
        // installed it.
        RenderMultipleFunction entry = BatchRenderer::GetRenderMultiple(kRendererParticleSystem);
        EXPECT_NE(nullptr, entry) << "the renderer registers its entry with the batch renderer";
        // EXPECT does not stop the function, so the null entry is caught here. The -1 matches no
        // draw count a test expects.
        if (entry == nullptr)
            return -1;
        // The counter runs on through the frame, so the draws of this call are the difference
        // between its value after and before.
        const int before = Device().GetFrameStats().GetDrawStats().calls;
        entry(run.data(), run.size(), channels);
        EXPECT_TRUE(CheckNoGLErrors());
        return Device().GetFrameStats().GetDrawStats().calls - before;
    }

    // The cast cuts off the fraction, so x and y have to stay below 1 to name a pixel inside the
    // buffer.
    PixelRGBA At(float x, float y) { return ReadBackBuffer(int(x * kBackBufferSize), int(y * kBackBufferSize)); }

    // White triangle (0, 0), (1, 0), (0, 1) for mesh particles; null when
    // its indices are refused.
    static Mesh* UnitTriangleMesh()
    {
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        Mesh* mesh = MakeTestMesh(3, mask);
        // Positions and colours are reached through stride iterators because the step between two
        // vertices depends on the channels in the mask, not on the element's own size.
        StrideIterator<Vector3f> p = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<ColorRGBA32> c = mesh->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
        const Vector3f corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (int v = 0; v < 3; ++v)
        {
            p[v] = corners[v];
            c[v] = ColorRGBA32(255, 255, 255, 255);
        }
        // The sub-mesh has to exist before SetIndicesComplex can fill number 0.
        mesh->SetSubMeshCount(1, false);
        const uint16_t triangle[3] = {0, 1, 2};
        return mesh->SetIndicesComplex(triangle, 3, 0, kPrimitiveTriangles, kIndexFlagShortIndices) ? mesh : nullptr;
    }

    ChannelAssigns channels;
    const PixelRGBA black = Pixel(0, 0, 0, 255);
};
}  // namespace

TEST_P(ParticleRendererTest, BillboardsOfSeveralRenderersShareOneDraw)
{
    // The squares lie apart, so each colour shows that its particle was drawn although all three
    // share one draw. The 0.2 square around 0.25 covers 0.15 to 0.35, which leaves 0.33 inside and
    // 0.40 outside.
    GameObject& a = MakeSystem();
    GameObject& b = MakeSystem();
    AddParticle(SystemOf(a), Vector3f(0.25f, 0.25f, 0), 0.2f, ColorRGBA32(255, 0, 0, 255));
    AddParticle(SystemOf(b), Vector3f(0.75f, 0.75f, 0), 0.2f, ColorRGBA32(0, 255, 0, 255));
    AddParticle(SystemOf(b), Vector3f(0.75f, 0.25f, 0), 0.1f, ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(1, Draw({Instance(RendererOf(a)), Instance(RendererOf(b))}));
    EXPECT_EQ(Pixel(255, 0, 0, 255), At(0.25f, 0.25f));
    EXPECT_EQ(Pixel(255, 0, 0, 255), At(0.17f, 0.33f)) << "inside the corner of the 0.2 square";
    EXPECT_EQ(black, At(0.40f, 0.25f));
    EXPECT_EQ(Pixel(0, 255, 0, 255), At(0.75f, 0.75f));
    EXPECT_EQ(Pixel(0, 0, 255, 255), At(0.75f, 0.25f));
    EXPECT_EQ(black, At(0.75f, 0.33f)) << "the 0.1 square ends at 0.3";
}

TEST_P(ParticleRendererTest, StretchedParticlesTrailBehindTheirVelocity)
{
    GameObject& go = MakeSystem();
    // With speed 1, velocityScale 0.5 and lengthScale 0 the tail is 0.5 long. The quad fills x
    // from 0.3 to 0.8, so 0.35 is blue while 0.25 and 0.85 stay black.
    AddParticle(SystemOf(go), Vector3f(0.8f, 0.5f, -0.5f), 0.1f, ColorRGBA32(0, 0, 255, 255), Vector3f(1, 0, 0));
    ParticleSystemRendererData& data = RendererOf(go).GetData();
    data.renderMode = kParticleRenderModeStretch;
    data.velocityScale = 0.5f;
    data.lengthScale = 0.0f;
    EXPECT_EQ(1, Draw({Instance(RendererOf(go))}));
    EXPECT_EQ(Pixel(0, 0, 255, 255), At(0.75f, 0.5f));
    EXPECT_EQ(Pixel(0, 0, 255, 255), At(0.35f, 0.5f));
    EXPECT_EQ(black, At(0.25f, 0.5f));
    EXPECT_EQ(black, At(0.85f, 0.5f));
}

TEST_P(ParticleRendererTest, MeshParticlesDrawTheirMeshAndAMissingMeshDrawsNothing)
{
    Mesh* mesh = UnitTriangleMesh();
    ASSERT_NE(mesh, nullptr);

    GameObject& go = MakeSystem();
    ParticleSystemRenderer& renderer = RendererOf(go);
    renderer.GetData().renderMode = kParticleRenderModeMesh;
    AddParticle(SystemOf(go), Vector3f(0.1f, 0.1f, 0), 0.3f, ColorRGBA32(255, 128, 0, 255));
    AddParticle(SystemOf(go), Vector3f(0.5f, 0.5f, 0), 0.4f, ColorRGBA32(0, 128, 255, 255));
    // Mesh mode with an empty slot must return without a draw. The same renderer draws as soon as
    // SetMesh has filled slot 0, so nothing from the first attempt may stick.
    EXPECT_EQ(0, Draw({Instance(renderer)})) << "no mesh in the first slot";
    renderer.SetMesh(0, mesh);
    // Both particles are copied into one chunk, so two meshes still make one draw.
    EXPECT_EQ(1, Draw({Instance(renderer)}));
    EXPECT_TRUE(At(0.15f, 0.15f).Near(Pixel(255, 128, 0, 255), 1));
    EXPECT_TRUE(At(0.55f, 0.55f).Near(Pixel(0, 128, 255, 255), 1));
    EXPECT_EQ(black, At(0.35f, 0.35f)) << "beyond the first hypotenuse";
    EXPECT_EQ(black, At(0.85f, 0.85f));
    EXPECT_TRUE(SystemOf(go).GetParticles().usesAxisOfRotation) << "mesh particles turn about their axis";
}

// Through the batch renderer, billboard systems are collected and drawn in
// one draw at the flush; a system drawing meshes is drawn when it is added.
TEST_P(ParticleRendererTest, TheBatchRendererCollectsBillboardsButNotMeshParticles)
{
    Mesh* mesh = UnitTriangleMesh();
    ASSERT_NE(mesh, nullptr);

    GameObject& a = MakeSystem();
    GameObject& b = MakeSystem();
    AddParticle(SystemOf(a), Vector3f(0.25f, 0.25f, 0), 0.2f, ColorRGBA32(255, 0, 0, 255));
    AddParticle(SystemOf(b), Vector3f(0.75f, 0.75f, 0), 0.2f, ColorRGBA32(0, 255, 0, 255));
    GameObject& m = MakeSystem();
    GameObject& n = MakeSystem();
    // Both mesh renderers use the same mesh, so the separate draws counted below come from the
    // mode and not from differing meshes.
    for (GameObject* go : {&m, &n})
    {
        RendererOf(*go).GetData().renderMode = kParticleRenderModeMesh;
        RendererOf(*go).SetMesh(0, mesh);
    }
    AddParticle(SystemOf(m), Vector3f(0.1f, 0.6f, 0), 0.2f, ColorRGBA32(0, 0, 255, 255));
    AddParticle(SystemOf(n), Vector3f(0.6f, 0.1f, 0), 0.2f, ColorRGBA32(255, 255, 0, 255));

    // This is a reference to live statistics, so later reads of stats.calls see the draws made
    // since; before keeps the starting value.
    const auto& stats = Device().GetFrameStats().GetDrawStats();
    const int before = stats.calls;
    {
        // The inner scope ends the batch renderer's life before the last count is taken, which
        // shows that its destructor adds no draw once nothing is pending.
        BatchRenderer batch;
        batch.Add(&RendererOf(a), 0, &channels, Matrix4x4f::identity, kNoScaleTransform);
        batch.Add(&RendererOf(b), 0, &channels, Matrix4x4f::identity, kNoScaleTransform);
        EXPECT_EQ(stats.calls, before) << "billboards wait for the flush";
        EXPECT_EQ(batch.GetPendingCount(), 2u);
        // The billboards are flushed by hand before the first mesh system is added, so each
        // following step of one draw can be put down to a single Add.
        batch.Flush();
        EXPECT_EQ(stats.calls, before + 1) << "both systems in one draw";
        batch.Add(&RendererOf(m), 0, &channels, Matrix4x4f::identity, kNoScaleTransform);
        EXPECT_EQ(stats.calls, before + 2);
        batch.Add(&RendererOf(n), 0, &channels, Matrix4x4f::identity, kNoScaleTransform);
        EXPECT_EQ(stats.calls, before + 3);
        EXPECT_EQ(batch.GetPendingCount(), 0u);
    }
    EXPECT_EQ(stats.calls, before + 3);
    EXPECT_TRUE(CheckNoGLErrors());
    EXPECT_EQ(Pixel(255, 0, 0, 255), At(0.25f, 0.25f));
    EXPECT_EQ(Pixel(0, 255, 0, 255), At(0.75f, 0.75f));
    // The triangle starts at (0.1, 0.6) with size 0.2. The point lies 0.03 from the corner on both
    // axes, and 0.06 together is well below 0.2.
    EXPECT_TRUE(At(0.13f, 0.63f).Near(Pixel(0, 0, 255, 255), 1));
    EXPECT_TRUE(At(0.63f, 0.13f).Near(Pixel(255, 255, 0, 255), 1));
    EXPECT_EQ(black, At(0.45f, 0.45f));
}

TEST_P(ParticleRendererTest, SortModesDecideWhichParticleIsDrawnOnTop)
{
    struct Case
    {
        int sortMode;
        bool withChild;
        PixelRGBA centre;
    };
    // The old red particle is in the buffer first, the young green one
    // second; what comes last in draw order covers the centre.
    const Case cases[] = {
        {kParticleSortModeNone, false, Pixel(0, 255, 0, 255)},
        {kParticleSortModeYoungestFirst, false, Pixel(255, 0, 0, 255)},
        {kParticleSortModeOldestFirst, false, Pixel(0, 255, 0, 255)},
        // The same through the combined block of a child system.
        {kParticleSortModeYoungestFirst, true, Pixel(255, 0, 0, 255)},
    };
    // The loop does not clear the back buffer between cases. Each case draws a red 0.4 square over
    // the same centre, so it paints over what the case before it left there.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sortMode);
        GameObject& go = MakeSystem();
        ParticleSystem& system = SystemOf(go);
        AddParticle(system, Vector3f(0.5f, 0.5f, 0), 0.4f, ColorRGBA32(255, 0, 0, 255));
        // Lifetime is the time left out of a start lifetime of 1: 0.2 left makes red the old
        // particle and 0.9 left makes green the young one. Youngest first therefore draws green,
        // then covers it with red.
        system.GetParticles().lifetime[0] = 0.2f;
        if (c.withChild)
        {
            GameObject& child = MakeSystem(false);
            child.QueryComponent<Transform>()->SetParent(go.QueryComponent<Transform>(), 0);
            // The child adds the only green particle, so a red centre needs the parent's and the
            // child's particles to be sorted together, not one system after the other.
            AddParticle(SystemOf(child), Vector3f(0.5f, 0.5f, 0), 0.2f, ColorRGBA32(0, 255, 0, 255));
            SystemOf(child).GetParticles().lifetime[0] = 0.9f;
        }
        else
        {
            AddParticle(system, Vector3f(0.5f, 0.5f, 0), 0.2f, ColorRGBA32(0, 255, 0, 255));
            system.GetParticles().lifetime[1] = 0.9f;
        }
        RendererOf(go).GetData().sortMode = c.sortMode;
        EXPECT_EQ(1, Draw({Instance(RendererOf(go))}));
        EXPECT_EQ(c.centre, At(0.5f, 0.5f));
        // Red covers 0.3 to 0.7 and green 0.4 to 0.6, so this point is red in any order and shows
        // that the red particle was drawn at all.
        EXPECT_EQ(Pixel(255, 0, 0, 255), At(0.35f, 0.35f)) << "only the large square reaches here";
        // The child case is left out because the parent's own buffer then holds a single particle.
        if (!c.withChild && c.sortMode == kParticleSortModeYoungestFirst)
        {
            // Green was added second; finding its 0.9 at index 0 shows that the buffer itself was
            // reordered.
            EXPECT_EQ(0.9f, system.GetParticles().lifetime[0]) << "sorting reorders the system's own buffer";
        }
    }
}

TEST_P(ParticleRendererTest, ParticleCountsMakeTheBatches)
{
    struct Case
    {
        std::vector<size_t> counts;
        int draws;
    };
    // 3000 + 2000 stay below one chunk, 1000 more do not; 6000 alone take
    // chunks of 5333 and 667; an empty system adds nothing.
    const Case cases[] = {{{3000, 2000, 1000}, 2}, {{6000}, 2}, {{5333}, 1}, {{0, 10}, 1}, {{0}, 0}};
    // A chunk holds 5333 particles. 3000 + 2000 = 5000 fit, and 1000 more would make 6000, so the
    // third renderer opens a second chunk. 5333 alone fills one chunk exactly and must not spill
    // into another.
    for (const Case& test : cases)
    {
        std::vector<BatchInstanceData> run;
        for (size_t n : test.counts)
        {
            GameObject& go = MakeSystem();
            AddParticles(SystemOf(go), n, Vector3f(0.5f, 0.5f, 0));
            run.push_back(Instance(RendererOf(go)));
        }
        // An empty system before a full one must neither draw nor end the batch: counts 0 and 10
        // give one draw, and 0 alone gives none.
        EXPECT_EQ(test.draws, Draw(run)) << test.counts.size() << " renderers, first " << test.counts[0];
    }
    EXPECT_EQ(Pixel(255, 255, 255, 255), At(0.5f, 0.5f));
}

TEST_P(ParticleRendererTest, ChildSystemsWithoutARendererAreDrawnAndCountedByTheParent)
{
    GameObject& parent = MakeSystem();
    GameObject& plain = MakeSystem(false);
    GameObject& own = MakeSystem();
    plain.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>(), 0);
    own.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>(), 0);
    AddParticle(SystemOf(parent), Vector3f(0.25f, 0.25f, 0), 0.2f, ColorRGBA32(255, 0, 0, 255));
    AddParticle(SystemOf(plain), Vector3f(0.75f, 0.75f, 0), 0.2f, ColorRGBA32(0, 255, 0, 255));
    AddParticle(SystemOf(own), Vector3f(0.75f, 0.25f, 0), 0.2f, ColorRGBA32(0, 0, 255, 255));
    size_t count = 0;
    // The count comes back through the reference: one particle of the parent and one of the plain
    // child.
    ParticleSystemRenderer::CalculateTotalParticleCount(count, SystemOf(parent), true);
    EXPECT_EQ(2u, count) << "the child with a renderer of its own is not counted";
    EXPECT_EQ(1, Draw({Instance(RendererOf(parent))}));
    EXPECT_EQ(Pixel(255, 0, 0, 255), At(0.25f, 0.25f));
    EXPECT_EQ(Pixel(0, 255, 0, 255), At(0.75f, 0.75f));
    // Only the parent's renderer was handed over. Blue here would mean that the child with its own
    // renderer had been drawn by the parent as well, and so twice in a full frame.
    EXPECT_EQ(black, At(0.75f, 0.25f));
}

// The stretched-billboard mode of the system's renderer: its tails are in
// the bounds, and the bounds come from the particles even where the curve
// ranges could give them.
TEST_P(ParticleRendererTest, StretchedParticlesBoundTheirTails)
{
    GameObject& go = MakeSystem();
    ParticleSystem& system = SystemOf(go);
    ParticleSystemRenderer& renderer = RendererOf(go);
    ParticleSystemState& state = system.GetState();
    // Set by hand so that the render mode alone decides whether the procedural path is allowed.
    state.supportsProcedural = true;
    system.GetInitialModule().size.scalar = 1.0f;
    // How far the bounds reach beyond a particle's position at size 1. The checks allow 1e-5, so
    // this has to follow the factor the bounds code uses.
    const float margin = 0.71f;
    // The mode has to be written before Update0, which reads the renderer's settings for the work
    // that follows.
    const auto prepare = [&](int mode) {
        renderer.GetData().renderMode = mode;
        renderer.GetData().velocityScale = 0.5f;
        renderer.GetData().lengthScale = 1.0f;
        ParticleSystem::Update0(system, system.GetReadOnlyState(), state, 0.02f, false);
    };
    prepare(kParticleRenderModeBillboard);
    EXPECT_TRUE(ParticleSystem::CheckSupportsProcedural(system));
    prepare(kParticleRenderModeStretch);
    EXPECT_FALSE(ParticleSystem::CheckSupportsProcedural(system)) << "stretched particles take no procedural path";

    // At the origin moving along +x: the tail at 2 x (0.5 + 1 x 1 / 2) behind.
    AddParticle(system, Vector3f::zero, 1.0f, ColorRGBA32(255, 255, 255, 255), Vector3f(2, 0, 0));
    // Speed squared 0.000009: no tail (it would reach 1 unit along +z).
    AddParticle(system, Vector3f(0, 5, 0), 1.0f, ColorRGBA32(255, 255, 255, 255), Vector3f(0, 0, -0.003f));
    ParticleSystem::UpdateBounds(system, system.GetParticles(), state);
    // The tail ends at x = -2 and the margin is added beyond it, giving -2.71. On the other side
    // the head at 0 ends at 0.71.
    EXPECT_NEAR(-2.0f - margin, state.emitterBounds.m_Min.x, 1e-5f);
    EXPECT_NEAR(0.0f + margin, state.emitterBounds.m_Max.x, 1e-5f);
    // The slow particle's skipped tail shows here: with it the upper z would be near 1.71 instead
    // of 0.71.
    EXPECT_NEAR(0.0f + margin, state.emitterBounds.m_Max.z, 1e-5f);
    EXPECT_NEAR(5.0f + margin, state.emitterBounds.m_Max.y, 1e-5f);

    // The same particles under plain billboards take the curve ranges: at
    // speed 0 from a point, the margin around the origin.
    system.GetShapeModule().enabled = false;
    system.GetInitialModule().speed.scalar = 0.0f;
    prepare(kParticleRenderModeBillboard);
    ParticleSystem::UpdateBounds(system, system.GetParticles(), state);
    EXPECT_NEAR(-margin, state.emitterBounds.m_Min.x, 1e-5f);
    // A particle still lies at y = 5. The upper edge of 0.71 proves that the bounds came from the
    // curve ranges and not from the particles.
    EXPECT_NEAR(margin, state.emitterBounds.m_Max.y, 1e-5f);
}

// The mode counts as the renderer has it when the bounds are asked for on
// the main thread, also when it changed after the frame's preparation; a
// job on a worker keeps to what the preparation read.
TEST_P(ParticleRendererTest, TheBoundsPathFollowsTheRenderersModeAtTheCall)
{
    GameObject& go = MakeSystem();
    ParticleSystem& system = SystemOf(go);
    ParticleSystemRenderer& renderer = RendererOf(go);
    ParticleSystemState& state = system.GetState();
    state.supportsProcedural = true;
    system.GetShapeModule().enabled = false;
    system.GetInitialModule().size.scalar = 1.0f;
    system.GetInitialModule().speed.scalar = 0.0f;
    renderer.GetData().velocityScale = 0.5f;
    renderer.GetData().lengthScale = 1.0f;
    AddParticle(system, Vector3f::zero, 1.0f, ColorRGBA32(255, 255, 255, 255), Vector3f(2, 0, 0));
    const float margin = 0.71f;
    // The bounds are computed anew at each call and stored in the shared state, so the main thread
    // and the worker must not call this at the same time.
    const auto lowestX = [&] {
        ParticleSystem::UpdateBounds(system, system.GetParticles(), state);
        return state.emitterBounds.m_Min.x;
    };

    struct Case
    {
        int prepared, now;
        bool procedural;
        float lowestX;
    };
    // The expected values are those of the mode at the call. With a tail of 2 x (0.5 + 1 x 1 / 2)
    // = 2 the stretched bounds start at -2.71; the procedural ones start at -0.71.
    const Case cases[] = {
        {kParticleRenderModeBillboard, kParticleRenderModeStretch, false, -2.0f - margin},
        {kParticleRenderModeStretch, kParticleRenderModeBillboard, true, -margin},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.now);
        renderer.GetData().renderMode = c.prepared;
        // The preparation sees the first mode and the renderer is switched only afterwards, so the
        // two threads have different answers to give.
        ParticleSystem::Update0(system, system.GetReadOnlyState(), state, 0.02f, false);
        renderer.GetData().renderMode = c.now;
        EXPECT_EQ(c.procedural, ParticleSystem::CheckSupportsProcedural(system));
        EXPECT_NEAR(c.lowestX, lowestX(), 1e-5f);

        bool workerProcedural = false;
        float workerLowestX = 0.0f;
        std::thread worker([&] {
            workerProcedural = ParticleSystem::CheckSupportsProcedural(system);
            workerLowestX = lowestX();
        });
        // The worker writes plain locals captured by reference, so they may be read only after the
        // join.
        worker.join();
        // The two modes of a case differ in whether they allow the procedural path, so the worker,
        // which keeps the prepared mode, must give the opposite of the main thread's answer.
        EXPECT_EQ(!c.procedural, workerProcedural);
        EXPECT_NEAR(c.procedural ? -2.0f - margin : -margin, workerLowestX, 1e-5f);
    }
}

TEST_P(ParticleRendererTest, TheFrameHandsTheParticleBoundsToTheRenderer)
{
    GameObject& go = MakeSystem();
    go.QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 0));
    ParticleSystem& system = SystemOf(go);
    // 100 particles a second over steps of 0.02 seconds make 2 per step. Three steps are enough to
    // have particles, and at speed 0 they stay where they were emitted.
    system.GetEmissionModule().emissionData.rate.scalar = 100.0f;
    system.GetInitialModule().speed.scalar = 0.0f;
    system.Play();
    for (int i = 0; i < 3; ++i)
    {
        // Begin and End form one frame. The bounds and the particle buffer are read only after End
        // has finished the update.
        ParticleSystem::BeginUpdateAll(0.02f);
        ParticleSystem::EndUpdateAll(0.02f);
    }
    // Has to stop the test, as position[0] is read further down.
    ASSERT_GT(system.GetParticleCount(), 0u);
    // The world-space system's bounds, taken into the renderer's space (the
    // transform only moves it).
    RendererOf(go).UpdateLocalAABB();
    const AABB& bounds = RendererOf(go).GetTransformInfo().localAABB;
    const AABB world(system.GetState().emitterBounds);
    // The object is moved by 10 along x and neither turned nor scaled, so taking that offset off
    // the centre is the whole conversion and the extents can be compared unchanged.
    const Vector3f expected = world.m_Center - Vector3f(10, 0, 0);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(expected[k], bounds.m_Center[k], 1e-4f) << k;
        EXPECT_NEAR(world.m_Extent[k], bounds.m_Extent[k], 1e-4f) << k;
    }
    EXPECT_GT(world.m_Extent.x + world.m_Extent.y + world.m_Extent.z, 0.0f) << "the bounds are not the empty box";
    EXPECT_EQ(Vector3f(10, 0, 0), system.GetParticles().position[0]) << "placed by the game object's transform";

    // A system with no particles hands an empty box, never an undefined one.
    GameObject& empty = MakeSystem();
    // Emission is switched off, so the system plays and is updated like the first one but ends
    // with no particles.
    SystemOf(empty).GetEmissionModule().enabled = false;
    SystemOf(empty).Play();
    ParticleSystem::BeginUpdateAll(0.02f);
    ParticleSystem::EndUpdateAll(0.02f);
    RendererOf(empty).UpdateLocalAABB();
    const AABB& none = RendererOf(empty).GetTransformInfo().localAABB;
    EXPECT_EQ(Vector3f::zero, none.m_Center);
    EXPECT_EQ(Vector3f::zero, none.m_Extent);
}

TEST_P(ParticleRendererTest, DamagedStoredRendererAndSystemDrawNothingWrong)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GameObject& go = MakeSystem();
    ParticleSystemRenderer& renderer = RendererOf(go);
    // A reference into the renderer, so the checks after the round trip see what reading put
    // there.
    ParticleSystemRendererData& data = renderer.GetData();
    data.renderMode = 99;
    data.sortMode = -3;
    data.maxParticleSize = nan;
    data.velocityScale = std::numeric_limits<float>::infinity();
    data.normalDirection = 7.0f;
    // The bad values are written out as they are and read back into the same object; it is the
    // reading that has to replace them.
    ReadStoredObject(WriteStoredObject(renderer), renderer);
    EXPECT_EQ(kParticleRenderModeBillboard, data.renderMode);
    EXPECT_EQ(kParticleSortModeNone, data.sortMode);
    // NaN equals nothing, itself included, so this passes only if the stored value was replaced by
    // the default of a newly made renderer.
    EXPECT_EQ(ParticleSystemRendererData().maxParticleSize, data.maxParticleSize);
    EXPECT_EQ(ParticleSystemRendererData().velocityScale, data.velocityScale);
    // Here the value is brought to the nearest allowed one, from 7 down to 1, and not reset to a
    // default.
    EXPECT_EQ(1.0f, data.normalDirection);

    // A system whose stored rates, counts and lifetimes are damaged runs
    // bounded and draws only particles inside the view's square.
    ParticleSystem& system = SystemOf(go);
    system.GetEmissionModule().emissionData.rate.scalar = nan;
    system.GetEmissionModule().emissionData.burstCount = 200;
    // One burst alone asks for 60000 particles while the particle limit is set to the largest
    // 32-bit value, so the limit has to be corrected as well.
    system.GetEmissionModule().emissionData.burstParticleCount[0] = 60000;
    system.GetInitialModule().maxNumParticles = 0xFFFFFFFFu;
    system.GetInitialModule().lifetime.scalar = -4.0f;
    system.GetInitialModule().speed.scalar = nan;
    system.GetInitialModule().size.scalar = 0.1f;
    system.GetReadOnlyState().lengthInSec = -1.0f;
    go.QueryComponent<Transform>()->SetPosition(Vector3f(0.5f, 0.5f, 0));
    // Position is part of the Transform and is not touched by reading the system back.
    ReadStoredObject(WriteStoredObject(system), system);
    system.Play();
    for (int i = 0; i < 3; ++i)
    {
        ParticleSystem::BeginUpdateAll(0.02f);
        ParticleSystem::EndUpdateAll(0.02f);
    }
    const ParticleSystemParticles& p = system.GetParticles();
    EXPECT_LE(p.array_size(), 60000u);
    // A NaN would spread from the rate or the speed into the positions; the buffer is checked
    // before drawing because a broken vertex might leave no mark in the picture.
    for (size_t i = 0; i < p.array_size(); ++i)
        ASSERT_TRUE(std::isfinite(p.position[i].x) && std::isfinite(p.size[i])) << i;
    // The number of draws is not checked, since it depends on how many particles are left alive.
    // Draw still checks the driver's error state.
    Draw({Instance(renderer)});
    // The object stands at (0.5, 0.5) and its particles are 0.1 wide, so a coloured pixel this far
    // out would mean stray or oversized geometry.
    EXPECT_EQ(black, At(0.1f, 0.1f));
    EXPECT_EQ(black, At(0.9f, 0.9f));
}

INSTANTIATE_TEST_SUITE_P(Versions, ParticleRendererTest, ::testing::Values(2, 3), GLESVersionName);
