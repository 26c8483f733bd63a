// Billboard, stretched and mesh particles and a texture sheet drawn through
// the device's streamed vertex buffer on both OpenGL ES versions, checked
// by reading pixels back and by the driver's error state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

namespace
{
// Sets bits 0 to 3 and bit 5 and leaves bit 4 out. DrawBillboards casts the chunk made from this
// mask to ParticleSystemVertex, so the mask and that struct have to describe the same layout.
const uint32_t kParticleChannels = 0x2F;  // position, normal, colour, uv, tangent

// Tests queue particles with AddParticle and then call DrawBillboards once, which turns the queue
// into quads, draws them and checks the error state. The particle block and the two vectors run in
// parallel: index i means the same particle in all three.
class ParticleDrawTest : public InFrame<GLESDeviceTest>
{
protected:
    // Particles in the (0..1) square of the 2D set-up, drawn with an
    // identity view: the geometry is in view space already.
    void AddParticle(const Vector3f& position, float size, ColorRGBA32 color, float rotation = 0.0f,
                     const Vector3f& velocity = Vector3f::zero)
    {
        // The old count is the new particle's index. The block has to grow before the writes
        // below, which fill its arrays in place.
        const size_t i = m_Particles.array_size();
        m_Particles.array_resize(i + 1);
        m_Particles.position[i] = position;
        m_Particles.velocity[i] = velocity;
        m_Particles.animatedVelocity[i] = Vector3f::zero;
        m_Particles.rotation[i] = rotation;
        m_Particles.size[i] = size;
        m_Particles.color[i] = color;
        m_Particles.lifetime[i] = m_Particles.startLifetime[i] = 1.0f;
        // Colour and size are kept a second time because the geometry code takes them from the
        // temp data as plain arrays, not from the particle block.
        m_Colors.push_back(color);
        m_Sizes.push_back(size);
    }

    void DrawBillboards(const ParticleSystemRendererData& renderer, int tilesX = 1, int tilesY = 1,
                        const float* sheet = nullptr)
    {
        // The temp data points into the fixture's vectors, so no particle may be added between
        // here and the geometry call.
        ParticleSystemParticlesTempData temp;
        temp.color = m_Colors.data();
        temp.size = m_Sizes.data();
        // The field takes a non-const pointer. A sheet needs one value per queued particle; null
        // means the particles are drawn without a texture sheet.
        temp.sheetIndex = const_cast<float*>(sheet);
        temp.particleCount = m_Particles.array_size();
        ParticleSystemCameraInput camera;
        camera.orthographic = true;
        // Far wider than the 0..1 view, which keeps the particle size limit away from the sizes
        // used here, 0.4 at most.
        camera.farPlaneWidth = 100.0f;
        ParticleSystemGeomConstInputData input;
        input.Setup(camera, renderer, tilesX, tilesY, sheet != nullptr);
        const size_t n = m_Particles.array_size();
        DynamicVBO& vbo = Device().GetDynamicVBO();
        void* vertices = nullptr;
        // Four vertices per particle and no indices, as the chunk is drawn as quads. ASSERT_TRUE
        // returns from this helper alone, so after a refused chunk the calling test still goes on
        // to its pixel checks.
        ASSERT_TRUE(vbo.GetChunk(kParticleChannels, static_cast<unsigned>(4 * n), 0, DynamicVBO::kDrawQuads, &vertices,
                                 nullptr));
        // Both matrices are the identity, so the positions given to AddParticle arrive unchanged.
        // The range 0 to n covers the whole queue, and the renderer's own mode picks billboard or
        // stretched geometry.
        DrawParticlesInternal(input, renderer, Matrix4x4f::identity, Matrix4x4f::identity, m_Particles, temp,
                              static_cast<ParticleSystemVertex*>(vertices), 0, n, renderer.renderMode);
        // The chunk is handed back with the count really written before it is drawn; DrawChunk
        // then works on this last released chunk.
        vbo.ReleaseChunk(static_cast<unsigned>(4 * n), 0);
        vbo.DrawChunk(Channels(sheet != nullptr));
        // The sheet array belongs to the calling test, so temp lets go of the borrowed pointer
        // before it goes out of scope.
        temp.sheetIndex = nullptr;
        EXPECT_TRUE(CheckNoGLErrors());
    }

    static ChannelAssigns Channels(bool textured)
    {
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        // Texture coordinates are bound only when a sheet is drawn; the other tests show the plain
        // vertex colour.
        if (textured)
            channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        return channels;
    }

    ParticleSystemParticles m_Particles;
    std::vector<ColorRGBA32> m_Colors;
    std::vector<float> m_Sizes;
};

// The back buffer is 64 pixels; the 2D set-up maps 0..1 onto it.
int ToPixel(float v)
{
    // The cast cuts the fraction off: 0.25 gives pixel 16, and 0.85 gives 54.4 and so pixel 54.
    // The argument must stay below 1, since 1.0 gives 64, one past the last pixel.
    return static_cast<int>(v * GLESDeviceFixture::kBackBufferSize);
}
}  // namespace

TEST_P(ParticleDrawTest, BillboardsCoverTheirSquareAndTurnWithTheirRotation)
{
    // Size is the full edge: 0.25 around 0.25 covers 0.125 to 0.375, pixels 8 to 23. The corner
    // check reads pixel (8, 23), the outermost one still inside, and the black check reads pixel
    // 25.
    AddParticle(Vector3f(0.25f, 0.25f, 0), 0.25f, ColorRGBA32(255, 0, 0, 255));
    AddParticle(Vector3f(0.7f, 0.7f, 0), 0.4f, ColorRGBA32(0, 255, 0, 255), 0.7853982f);
    ParticleSystemRendererData renderer;
    DrawBillboards(renderer);
    const PixelRGBA red = Pixel(255, 0, 0, 255), green = Pixel(0, 255, 0, 255), black = Pixel(0, 0, 0, 255);
    EXPECT_EQ(red, ReadBackBuffer(ToPixel(0.25f), ToPixel(0.25f)));
    EXPECT_EQ(red, ReadBackBuffer(ToPixel(0.14f), ToPixel(0.36f))) << "inside the square's corner";
    EXPECT_EQ(black, ReadBackBuffer(ToPixel(0.40f), ToPixel(0.25f)));
    // Turned by 45 degrees the square is a diamond: its corner region is
    // empty, its tip along the axis is filled.
    EXPECT_EQ(green, ReadBackBuffer(ToPixel(0.7f), ToPixel(0.7f)));
    // Half the edge is 0.2 and half the diagonal about 0.283, so 0.25 along the axis is filled
    // only if the square was turned. At (0.18, 0.18) from the centre an upright square would be
    // green, while the diamond ends where the two offsets add up to 0.283.
    EXPECT_EQ(green, ReadBackBuffer(ToPixel(0.7f + 0.25f), ToPixel(0.7f)));
    EXPECT_EQ(black, ReadBackBuffer(ToPixel(0.7f + 0.18f), ToPixel(0.7f + 0.18f)));
}

TEST_P(ParticleDrawTest, StretchedParticlesTrailBehindTheirVelocity)
{
    // In front of the eye (view z below 0), where the width axis comes from
    // the plane of the eye, head and tail.
    AddParticle(Vector3f(0.8f, 0.5f, -0.5f), 0.1f, ColorRGBA32(0, 0, 255, 255), 0.0f, Vector3f(1, 0, 0));
    ParticleSystemRendererData renderer;
    renderer.renderMode = kParticleRenderModeStretch;
    // The tail length is speed times velocityScale plus lengthScale times size, here 1 x 0.5 + 0 x
    // 0.1 = 0.5. The quad therefore runs from x 0.8 back to 0.3, and from y 0.45 to 0.55.
    renderer.velocityScale = 0.5f;
    renderer.lengthScale = 0.0f;
    DrawBillboards(renderer);
    const PixelRGBA blue = Pixel(0, 0, 255, 255), black = Pixel(0, 0, 0, 255);
    // The tail reaches 0.5 to the left of the head, the quad is 0.1 wide.
    EXPECT_EQ(blue, ReadBackBuffer(ToPixel(0.75f), ToPixel(0.5f)));
    EXPECT_EQ(blue, ReadBackBuffer(ToPixel(0.35f), ToPixel(0.5f)));
    EXPECT_EQ(black, ReadBackBuffer(ToPixel(0.25f), ToPixel(0.5f)));
    // Just ahead of the head at 0.8: the quad ends at the particle's position and does not reach
    // half a size beyond it.
    EXPECT_EQ(black, ReadBackBuffer(ToPixel(0.85f), ToPixel(0.5f)));
    EXPECT_EQ(black, ReadBackBuffer(ToPixel(0.6f), ToPixel(0.6f)));
}

TEST_P(ParticleDrawTest, TextureSheetShowsTheParticlesFrame)
{
    // Rows bottom first: the top-left tile (frame 0) is red, top-right (1)
    // green, bottom-left (2) blue, bottom-right (3) white.
    const TextureID texture = CreateTexture(2, 2,
                                            {Pixel(0, 0, 255, 255), Pixel(255, 255, 255, 255), Pixel(255, 0, 0, 255),
                                             Pixel(0, 255, 0, 255)});
    const float black[4] = {0, 0, 0, 1};
    // Both descriptors replace with the texture, so the pixels read back are the sheet's texels
    // and the white particle colour plays no part.
    SetTextureStage(texture, CombinerDescriptor(Facetry::combiner::kOpReplace, Facetry::combiner::kSrcTexture, Facetry::combiner::kSrcTexture),
                    CombinerDescriptor(Facetry::combiner::kOpReplace, Facetry::combiner::kSrcTexture, Facetry::combiner::kSrcTexture), black);
    // Values are fractions of the whole sheet: times 4 tiles they give 0, 1, 2 and 3.2. The last
    // one lies inside frame 3 and has to be rounded down to it.
    const float sheet[4] = {0.0f, 0.25f, 0.5f, 0.8f};
    // The particles are placed in frame order, top row first, so the screen repeats the layout of
    // the sheet and a flipped row or column shows up as a swapped colour.
    AddParticle(Vector3f(0.25f, 0.75f, 0), 0.3f, ColorRGBA32(255, 255, 255, 255));
    AddParticle(Vector3f(0.75f, 0.75f, 0), 0.3f, ColorRGBA32(255, 255, 255, 255));
    AddParticle(Vector3f(0.25f, 0.25f, 0), 0.3f, ColorRGBA32(255, 255, 255, 255));
    AddParticle(Vector3f(0.75f, 0.25f, 0), 0.3f, ColorRGBA32(255, 255, 255, 255));
    ParticleSystemRendererData renderer;
    DrawBillboards(renderer, 2, 2, sheet);
    EXPECT_EQ(Pixel(255, 0, 0, 255), ReadBackBuffer(ToPixel(0.25f), ToPixel(0.75f)));
    EXPECT_EQ(Pixel(0, 255, 0, 255), ReadBackBuffer(ToPixel(0.75f), ToPixel(0.75f)));
    EXPECT_EQ(Pixel(0, 0, 255, 255), ReadBackBuffer(ToPixel(0.25f), ToPixel(0.25f)));
    EXPECT_EQ(Pixel(255, 255, 255, 255), ReadBackBuffer(ToPixel(0.75f), ToPixel(0.25f)));
    ClearTextureStages();
}

TEST_P(ParticleDrawTest, MeshParticlesDrawTheirMeshAtTheirPlaceAndSize)
{
    // A unit triangle, drawn for two particles at their positions, sizes
    // and tints.
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const ColorRGBA32 colors[3] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    const uint16_t triangle[3] = {0, 1, 2};
    // The mesh data points at the local arrays above, which have to outlive both transform calls.
    ParticleMeshData mesh;
    mesh.vertexCount = 3;
    mesh.positions = positions;
    mesh.colors = colors;
    mesh.indexCount = 3;
    mesh.indices = triangle;
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    DynamicVBO& vbo = Device().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Two particles with three vertices and three indices each share one chunk and so one draw.
    ASSERT_TRUE(vbo.GetChunk(mask, 6, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    float* out = static_cast<float*>(vertices);
    uint16_t* index = static_cast<uint16_t*>(indices);
    const struct
    {
        Vector3f position;
        float size;
        ColorRGBA32 color;
    } particles[2] = {{{0.1f, 0.1f, 0}, 0.3f, {255, 128, 0, 255}}, {{0.5f, 0.5f, 0}, 0.4f, {0, 128, 255, 255}}};
    for (int p = 0; p < 2; ++p)
    {
        Matrix4x4f r;
        r.SetTR(particles[p].position, Quaternionf(0, 0, 0, 1));
        Matrix4x4f s = r;
        // The scaled matrix starts as a copy of the unscaled one, because the transform takes
        // both. The first triangle gets the corners (0.1, 0.1), (0.4, 0.1) and (0.1, 0.4).
        s.Scale(Vector3f(particles[p].size, particles[p].size, particles[p].size));
        // The return value moves a float pointer, so it counts floats, not vertices or bytes. The
        // second particle's vertices begin where the first one's ended.
        out += TransformParticleMesh<false, false>(mesh, particles[p].color, s, r, out);
        // Indices count from the start of the chunk, so the second particle's are shifted by the
        // first one's three vertices: 3, 4, 5.
        for (int k = 0; k < 3; ++k)
            *index++ = static_cast<uint16_t>(triangle[k] + 3 * p);
    }
    vbo.ReleaseChunk(6, 6);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    vbo.DrawChunk(channels);
    EXPECT_TRUE(CheckNoGLErrors());
    // The tint is multiplied into the mesh colour, so one step of rounding per channel is allowed.
    // From the corner at 0.1 the offsets add up to 0.1, inside the 0.3 triangle; at 0.35 they add
    // up to 0.5, outside it.
    EXPECT_TRUE(ReadBackBuffer(ToPixel(0.15f), ToPixel(0.15f)).Near(Pixel(255, 128, 0, 255), 1));
    EXPECT_TRUE(ReadBackBuffer(ToPixel(0.55f), ToPixel(0.55f)).Near(Pixel(0, 128, 255, 255), 1));
    EXPECT_EQ(Pixel(0, 0, 0, 255), ReadBackBuffer(ToPixel(0.35f), ToPixel(0.35f))) << "beyond the first hypotenuse";
    EXPECT_EQ(Pixel(0, 0, 0, 255), ReadBackBuffer(ToPixel(0.85f), ToPixel(0.85f)));
}

// The two values are the OpenGL ES versions the fixture makes its device for; each test above runs
// once with either.
INSTANTIATE_TEST_SUITE_P(Versions, ParticleDrawTest, ::testing::Values(2, 3), GLESVersionName);
