// The legacy particle renderer: its UV frames, its bounds, and its quads
// drawn on a real OpenGL ES 3 device (billboards, the size limit, stretched
// and sorted particles, the sheet frame of a particle's age), read back.
#include <gtest/gtest.h>

#include <vector>

#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleCamera.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Filters/DeviceObjectModel.h"

namespace
{
using Vexel::GameObject;

// Fills the particle array by hand, draws it through Render and compares single pixels; the UV and
// bounds tests check the computed numbers without drawing. This width reaches the renderer through
// LegacyOrthographicCamera, a plain function that can read only shared state. SetUp resets it to
// 100 and installs the function, so a test changes the size limit by assigning a new width before
// its next Draw.
float gLegacyFarPlaneWidth = 100.0f;

// Fills in just these two values and leaves the rest of out as the caller set it.
void LegacyOrthographicCamera(ParticleCameraValues& out)
{
    out.orthographic = true;
    out.farPlaneWidth = gLegacyFarPlaneWidth;
}

class LegacyParticleDrawTest : public ObjectModelOnDevice<InFrame<GLES3DeviceTest>>
{
protected:
    void SetUp() override
    {
        ObjectModelOnDevice<InFrame<GLES3DeviceTest>>::SetUp();
        gLegacyFarPlaneWidth = 100.0f;
        SetParticleCameraValuesFunction(&LegacyOrthographicCamera);
        // Position and colour are enough for untextured quads; the sheet test binds texture
        // coordinates itself.
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }
    void TearDown() override
    {
        // Uninstalled before the base class tears down, so later tests do not inherit this camera.
        SetParticleCameraValuesFunction(nullptr);
        ObjectModelOnDevice<InFrame<GLES3DeviceTest>>::TearDown();
    }

    GameObject& MakeParticles()
    {
        GameObject& go = Vexel::CreateGameObject("p", "Transform", "EllipsoidParticleEmitter", "ParticleRenderer", nullptr);
        go.QueryComponent<EllipsoidParticleEmitter>()->m_Emit = false;
        return go;
    }
    static EllipsoidParticleEmitter& EmitterOf(GameObject& go) { return *go.QueryComponent<EllipsoidParticleEmitter>(); }
    static ParticleRenderer& RendererOf(GameObject& go) { return *go.QueryComponent<ParticleRenderer>(); }

    // Start energy is fixed at 1, so energy is the share of life left: 0.74 means 26 % has gone.
    // The position alone goes into the emitter's box; the quad's size is for the renderer to add.
    static void Add(GameObject& go, const Vector3f& position, float size, ColorRGBA32 color,
                    const Vector3f& velocity = Vector3f::zero, float energy = 1.0f)
    {
        Particle p{};
        p.position = position;
        p.velocity = velocity;
        p.size = size;
        p.color = color;
        p.energy = energy;
        p.startEnergy = 1.0f;
        EmitterOf(go).GetParticles().push_back(p);
        EmitterOf(go).GetPrivateInfo().aabb.Encapsulate(position);
    }

    void Draw(GameObject& go)
    {
        RendererOf(go).Render(0, channels);
        EXPECT_TRUE(CheckNoGLErrors());
    }

    // Takes fractions of the back buffer. The quads land at the same fractions, so a particle at
    // (0.25, 0.25) is read at At(0.25, 0.25).
    PixelRGBA At(float x, float y) { return ReadBackBuffer(int(x * kBackBufferSize), int(y * kBackBufferSize)); }

    ChannelAssigns channels;
    const PixelRGBA black = Pixel(0, 0, 0, 255);
};
}  // namespace

TEST_F(LegacyParticleDrawTest, UVFramesRunFromTheTopLeftAcrossEachRow)
{
    ParticleRenderer& renderer = RendererOf(MakeParticles());
    renderer.GenerateUVFrames();
    EXPECT_EQ(0, renderer.GetUVFrameCount()) << "one tile: the whole texture";
    renderer.m_UVAnimation.xTile = 4;
    renderer.m_UVAnimation.yTile = 2;
    // The frames are a stored table, so it is built again after the tile counts change.
    renderer.GenerateUVFrames();
    ASSERT_EQ(8, renderer.GetUVFrameCount());
    const Rectf& first = renderer.GetUVFrame(0);
    EXPECT_EQ(0.0f, first.x);
    // V runs upwards, so the top one of two rows starts at 0.5.
    EXPECT_EQ(0.5f, first.y);
    EXPECT_EQ(0.25f, first.width);
    EXPECT_EQ(0.5f, first.height);
    EXPECT_EQ(0.0f, renderer.GetUVFrame(4).y) << "frame 4 starts the bottom row";
    // The last of four columns: 3 * 0.25.
    EXPECT_EQ(0.75f, renderer.GetUVFrame(3).x);
    // Damaged tiles are mended on reading.
    renderer.m_UVAnimation.xTile = -3;
    renderer.m_UVAnimation.yTile = 0;
    renderer.m_UVAnimation.cycles = -2.0f;
    renderer.m_MaxParticleSize = -1.0f;
    renderer.CheckConsistency();
    renderer.GenerateUVFrames();
    EXPECT_EQ(1, renderer.m_UVAnimation.xTile);
    EXPECT_EQ(1, renderer.m_UVAnimation.yTile);
    EXPECT_EQ(0.0f, renderer.m_UVAnimation.cycles);
    EXPECT_EQ(0.0f, renderer.m_MaxParticleSize);
    // Mended to one tile by one, the sheet counts as the whole texture again and has no frames.
    EXPECT_EQ(0, renderer.GetUVFrameCount());
}

TEST_F(LegacyParticleDrawTest, BoundsGrowByHalfTheLargestQuadAndStartEmpty)
{
    GameObject& go = MakeParticles();
    // Off the origin, so that world and local boxes differ and a mix-up would show.
    go.QueryComponent<Transform>()->SetPosition(Vector3f(5, 0, 0));
    ParticleRenderer& renderer = RendererOf(go);
    renderer.UpdateTransformInfo();
    EXPECT_EQ(Vector3f::zero, renderer.GetTransformInfo().worldAABB.m_Extent) << "no particle: a zero box";
    Add(go, Vector3f(6, 1, 0), 0.1f, ColorRGBA32(255, 255, 255, 255));
    Add(go, Vector3f(8, 1, 0), 0.1f, ColorRGBA32(255, 255, 255, 255));
    // Far above the 0.1 given to both particles: the box must grow by this value, not by the sizes
    // in the array.
    EmitterOf(go).GetPrivateInfo().maxParticleSize = 2.0f;
    EmitterOf(go).GetPrivateInfo().useWorldSpace = true;
    // The box was already worked out once above, so the renderer is told of the change before it
    // is asked again.
    renderer.BoundsChanged();
    renderer.UpdateTransformInfo();
    const AABB& world = renderer.GetTransformInfo().worldAABB;
    EXPECT_NEAR(7.0f, world.m_Center.x, 1e-5f);
    // The particles span 6 to 8, a half width of 1. Half the diagonal of a square 2 wide adds
    // 1.414, which covers the quad however it is turned, for 2.414 in all.
    EXPECT_NEAR(1.0f + 2.0f * 0.70710677f, world.m_Extent.x, 1e-5f);
    // World centre 7 less the object's position 5.
    EXPECT_NEAR(2.0f, renderer.GetTransformInfo().localAABB.m_Center.x, 1e-5f) << "in the renderer's space";
    // The update shows the renderer only while its emitter has particles.
    renderer.UpdateRenderer();
    EXPECT_TRUE(renderer.ShouldBeInScene());
    EmitterOf(go).GetParticles().resize_uninitialized(0);
    renderer.UpdateRenderer();
    EXPECT_FALSE(renderer.ShouldBeInScene());
}

TEST_F(LegacyParticleDrawTest, BillboardsAndTheSizeLimit)
{
    GameObject& go = MakeParticles();
    Add(go, Vector3f(0.25f, 0.25f, 0), 0.2f, ColorRGBA32(255, 0, 0, 255));
    Add(go, Vector3f(0.75f, 0.75f, 0), 0.3f, ColorRGBA32(0, 255, 0, 255));
    Draw(go);
    EXPECT_EQ(Pixel(255, 0, 0, 255), At(0.25f, 0.25f));
    // The red quad covers 0.15 to 0.35 both ways. This point is close to its top-left corner, so a
    // smaller or round shape would fail; 0.37 lies just outside.
    EXPECT_EQ(Pixel(255, 0, 0, 255), At(0.17f, 0.33f));
    EXPECT_EQ(black, At(0.37f, 0.25f));
    EXPECT_EQ(Pixel(0, 255, 0, 255), At(0.62f, 0.75f));

    // A far plane 0.4 wide and the largest size a quarter of it: 0.1.
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Without a clear, the larger green quad from the first draw would still be there at 0.84.
    Device().Clear(kGfxClearAll, clearColor, 1.0f, 0);
    gLegacyFarPlaneWidth = 0.4f;
    Draw(go);
    // Cut to 0.1, the green quad covers 0.70 to 0.80, so 0.77 is inside. 0.84 is outside now but
    // was inside the uncut 0.60 to 0.90.
    EXPECT_EQ(Pixel(0, 255, 0, 255), At(0.77f, 0.75f));
    EXPECT_EQ(black, At(0.84f, 0.75f)) << "the 0.3 particle is cut to 0.1";
}

TEST_F(LegacyParticleDrawTest, StretchedAndSortedParticles)
{
    GameObject& stretched = MakeParticles();
    Add(stretched, Vector3f(0.2f, 0.5f, -0.5f), 0.1f, ColorRGBA32(0, 0, 255, 255), Vector3f(1, 0, 0));
    ParticleRenderer& renderer = RendererOf(stretched);
    renderer.m_StretchParticles = ParticleRenderer::kStretchForward;
    // Speed 1 times 0.5 gives a length of 0.5, and the zero length scale adds nothing for the
    // size. The quad runs from x = 0.2 to 0.7 and from y = 0.45 to 0.55.
    renderer.m_VelocityScale = 0.5f;
    renderer.m_LengthScale = 0.0f;
    Draw(stretched);
    // From the particle 0.5 ahead along its velocity, 0.1 wide.
    EXPECT_EQ(Pixel(0, 0, 255, 255), At(0.25f, 0.5f));
    EXPECT_EQ(Pixel(0, 0, 255, 255), At(0.65f, 0.5f));
    EXPECT_EQ(black, At(0.75f, 0.5f));
    EXPECT_EQ(black, At(0.45f, 0.6f));

    // The far red square is drawn first, underneath the near green one,
    // however the emitter held them.
    GameObject& sorted = MakeParticles();
    // Green is added first, so the array's own order is the reverse of back to front; -0.5 is
    // farther away than -0.1.
    Add(sorted, Vector3f(0.5f, 0.2f, -0.1f), 0.1f, ColorRGBA32(0, 255, 0, 255));
    Add(sorted, Vector3f(0.5f, 0.2f, -0.5f), 0.2f, ColorRGBA32(255, 0, 0, 255));
    RendererOf(sorted).m_StretchParticles = ParticleRenderer::kSortedBillboard;
    Draw(sorted);
    EXPECT_EQ(Pixel(0, 255, 0, 255), At(0.5f, 0.2f));
    // Red covers 0.4 to 0.6 and green 0.45 to 0.55, so only red reaches 0.42.
    EXPECT_EQ(Pixel(255, 0, 0, 255), At(0.42f, 0.2f));
    EXPECT_EQ(-0.5f, EmitterOf(sorted).GetParticles()[0].position.z) << "the emitter's array is reordered";
}

TEST_F(LegacyParticleDrawTest, TheSheetFrameFollowsTheParticlesAge)
{
    // Rows bottom first: the top-left tile (frame 0) red, top-right (1)
    // green, bottom-left (2) blue, bottom-right (3) white.
    const TextureID texture = CreateTexture(2, 2,
                                            {Pixel(0, 0, 255, 255), Pixel(255, 255, 255, 255), Pixel(255, 0, 0, 255),
                                             Pixel(0, 255, 0, 255)});
    const float blackConstant[4] = {0, 0, 0, 1};
    // Colour and alpha both come from the texture alone, so a pixel shows which tile was sampled,
    // whatever the particle's colour.
    SetTextureStage(texture,
                    CombinerDescriptor(Facetry::combiner::kOpReplace, Facetry::combiner::kSrcTexture,
                                       Facetry::combiner::kSrcTexture),
                    CombinerDescriptor(Facetry::combiner::kOpReplace, Facetry::combiner::kSrcTexture,
                                       Facetry::combiner::kSrcTexture),
                    blackConstant);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    GameObject& go = MakeParticles();
    ParticleRenderer& renderer = RendererOf(go);
    renderer.m_UVAnimation.xTile = 2;
    renderer.m_UVAnimation.yTile = 2;
    renderer.GenerateUVFrames();
    const ColorRGBA32 white(255, 255, 255, 255);
    // Newborn: frame 0; a quarter gone: 1; 60 % gone: 2; nearly dead: 3.
    Add(go, Vector3f(0.2f, 0.5f, 0), 0.15f, white, Vector3f::zero, 1.0f);
    // Four frames over one life make the frame the whole part of age times 4: 0.26 gives 1.04, so
    // frame 1. An energy of 0.74 rather than 0.75 stays clear of the exact boundary. Likewise 0.6
    // gives 2.4 and 0.99 gives 3.96.
    Add(go, Vector3f(0.4f, 0.5f, 0), 0.15f, white, Vector3f::zero, 0.74f);
    Add(go, Vector3f(0.6f, 0.5f, 0), 0.15f, white, Vector3f::zero, 0.4f);
    Add(go, Vector3f(0.8f, 0.5f, 0), 0.15f, white, Vector3f::zero, 0.01f);
    Draw(go);
    EXPECT_EQ(Pixel(255, 0, 0, 255), At(0.2f, 0.5f));
    EXPECT_EQ(Pixel(0, 255, 0, 255), At(0.4f, 0.5f));
    EXPECT_EQ(Pixel(0, 0, 255, 255), At(0.6f, 0.5f));
    EXPECT_EQ(Pixel(255, 255, 255, 255), At(0.8f, 0.5f));
    ClearTextureStages();
}
