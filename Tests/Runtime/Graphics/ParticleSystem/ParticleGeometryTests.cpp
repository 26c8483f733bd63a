// Billboard, stretched, horizontal and mesh particle geometry, the size
// limit, texture sheet frames and the draw-order sort.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// One particle with its render-time colour and size, ready for geometry.
struct GeometryFixture
{
    // Gives n identical particles of size 2, at rest ten units in front of the camera on the z
    // axis; tests change just the fields they are about. Sheet data stays unconnected until a test
    // points temp at it.
    explicit GeometryFixture(size_t n = 1)
        : colors(n, ColorRGBA32(10, 20, 30, 40)), sizes(n, 2.0f), sheet(n, 0.0f)
    {
        particles.array_resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            particles.position[i] = Vector3f(0, 0, -10);
            particles.velocity[i] = Vector3f::zero;
            particles.animatedVelocity[i] = Vector3f::zero;
            particles.rotation[i] = 0.0f;
            particles.lifetime[i] = 1.0f;
            particles.startLifetime[i] = 1.0f;
        }
        // temp borrows the vectors' storage, so they must not be resized afterwards. Copying the
        // fixture would leave the copy's temp pointing into the original.
        temp.color = colors.data();
        temp.size = sizes.data();
        temp.particleCount = n;
        camera.farPlaneWidth = 1e6f;  // no size limit unless a test sets one
    }
    // The sheet buffer belongs to a vector, so temp has to let go of it. This body runs before the
    // members are destroyed, while temp can still be changed.
    ~GeometryFixture() { temp.sheetIndex = nullptr; }

    // Both matrices are the identity, so world and view space coincide and expected corners can be
    // written directly, with the camera looking along -z.
    std::vector<ParticleSystemVertex> Draw(int tilesX = 1, int tilesY = 1)
    {
        const bool sheet = temp.sheetIndex != nullptr;
        // Setup runs again for each draw because tests alter the camera and renderer between
        // calls.
        constInput.Setup(camera, renderer, tilesX, tilesY, sheet);
        // Every particle takes four vertices, one per corner of its quad.
        std::vector<ParticleSystemVertex> out(4 * particles.array_size());
        DrawParticlesInternal(constInput, renderer, Matrix4x4f::identity, Matrix4x4f::identity, particles, temp,
                              out.data(), 0, particles.array_size(), renderer.renderMode);
        return out;
    }

    ParticleSystemParticles particles;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    std::vector<float> sheet;
    ParticleSystemParticlesTempData temp;
    ParticleSystemCameraInput camera;
    ParticleSystemRendererData renderer;
    ParticleSystemGeomConstInputData constInput;
};

// Compares just the first vertices, as many as are listed; v must hold at least that many, as the
// index is not checked.
void ExpectCorners(const std::vector<ParticleSystemVertex>& v, std::initializer_list<Vector3f> expected)
{
    size_t k = 0;
    for (const Vector3f& e : expected)
    {
        EXPECT_NEAR(e.x, v[k].position.x, 1e-4f) << "corner " << k;
        EXPECT_NEAR(e.y, v[k].position.y, 1e-4f) << "corner " << k;
        EXPECT_NEAR(e.z, v[k].position.z, 1e-4f) << "corner " << k;
        ++k;
    }
}
}  // namespace

TEST(ParticleGeometry, BillboardCornersAndTextureCoordinates)
{
    GeometryFixture f;
    std::vector<ParticleSystemVertex> v = f.Draw();
    // Size 2 reaches one unit each way from the centre. The order is top-left, top-right,
    // bottom-right, bottom-left, and the texture coordinates below rely on it.
    ExpectCorners(v, {{-1, 1, -10}, {1, 1, -10}, {1, -1, -10}, {-1, -1, -10}});
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(uv[k][0], v[k].uv[0]);
        EXPECT_EQ(uv[k][1], v[k].uv[1]);
        // This component is the blend fraction towards the next sheet frame, and it is 0 when no
        // sheet is in use.
        EXPECT_EQ(0.0f, v[k].tangent[2]);
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), v[k].color);
    }
    // Normals facing the camera: normalDirection 1 gives the view axis only.
    EXPECT_NEAR(1.0f, v[0].normal.z, 1e-6f);
    EXPECT_NEAR(0.0f, v[0].normal.x, 1e-6f);

    // A quarter turn turns the square clockwise on screen: top-left goes to top-right.
    f.particles.rotation[0] = 1.5707963f;
    v = f.Draw();
    ExpectCorners(v, {{1, 1, -10}, {1, -1, -10}, {-1, -1, -10}, {-1, 1, -10}});
}

TEST(ParticleGeometry, SizeIsLimitedAtDepth)
{
    GeometryFixture f;
    f.sizes[0] = 20.0f;
    f.particles.position[0] = Vector3f(0, 0, -100);
    // The view is 100 wide at depth 1000, so it is 10 wide at depth 100. Half of that is 5, which
    // cuts the size of 20.
    f.renderer.maxParticleSize = 0.5f;
    f.camera.farPlaneWidth = 100.0f;
    f.camera.farClip = 1000.0f;
    std::vector<ParticleSystemVertex> v = f.Draw();
    EXPECT_NEAR(5.0f, v[1].position.x - v[0].position.x, 1e-4f);
    // An orthographic view does not narrow with depth: the limit is 0.5 * 100 = 50 and the size
    // stays 20.
    f.camera.orthographic = true;
    v = f.Draw();
    EXPECT_NEAR(20.0f, v[1].position.x - v[0].position.x, 1e-4f) << "50 wide is above the size";
}

TEST(ParticleGeometry, TextureSheetFrameAndBlend)
{
    GeometryFixture f;
    // Sixteen frames times 0.3 is 4.8: whole part 4 is the frame, and 0.8 is the blend towards the
    // next one.
    f.sheet[0] = 0.3f;
    f.temp.sheetIndex = f.sheet.data();
    std::vector<ParticleSystemVertex> v = f.Draw(4, 4);
    // Frame 4: row 1, column 0; the next frame is 5.
    EXPECT_NEAR(0.0f, v[0].uv[0], 1e-6f);
    // Rows count down from the top while v grows upwards, so row 1 covers v from 0.75 down to 0.5.
    EXPECT_NEAR(0.75f, v[0].uv[1], 1e-6f);
    EXPECT_NEAR(0.25f, v[2].uv[0], 1e-6f);
    EXPECT_NEAR(0.5f, v[2].uv[1], 1e-6f);
    // The first two components hold the same corner in frame 5, column 1 of row 1.
    EXPECT_NEAR(0.25f, v[0].tangent[0], 1e-6f);
    EXPECT_NEAR(0.75f, v[0].tangent[1], 1e-6f);
    EXPECT_NEAR(0.8f, v[0].tangent[2], 1e-5f);

    // A damaged frame value reads frame 0 instead of an undefined frame.
    f.sheet[0] = NAN;
    v = f.Draw(4, 4);
    EXPECT_EQ(0.0f, v[0].uv[0]);
    EXPECT_EQ(1.0f, v[0].uv[1]);
}

TEST(ParticleGeometry, StretchedBillboards)
{
    GeometryFixture f;
    f.renderer.renderMode = kParticleRenderModeStretch;
    f.renderer.velocityScale = 1.0f;
    // A zero length scale leaves the velocity as the one source of stretch.
    f.renderer.lengthScale = 0.0f;
    f.particles.velocity[0] = Vector3f(1, 0, 0);
    std::vector<ParticleSystemVertex> v = f.Draw();
    // The head stays at the particle and the tail lies one unit behind it, against the velocity;
    // half the size, 1, goes to each side. The order is head, tail, tail, head, unlike a plain
    // billboard.
    ExpectCorners(v, {{0, -1, -10}, {-1, -1, -10}, {-1, 1, -10}, {0, 1, -10}});

    // Moving with the camera: no area.
    f.renderer.cameraVelocityScale = 1.0f;
    f.camera.cameraVelocity = Vector3f(1, 0, 0);
    v = f.Draw();
    // The tail is the head: the quad folds onto the segment along (1, 0).
    ExpectCorners(v, {{1, 0, -10}, {1, 0, -10}, {-1, 0, -10}, {-1, 0, -10}});
}

TEST(ParticleGeometry, HorizontalBillboardLiesInTheGroundPlane)
{
    GeometryFixture f;
    f.renderer.renderMode = kParticleRenderModeHorizontalBillboard;
    std::vector<ParticleSystemVertex> v = f.Draw();
    // A half side of 0.7071 puts each corner one unit from the centre, so the size of 2 is the
    // diagonal here and not the side.
    ExpectCorners(v, {{-0.7071f, 0, -9.2929f}, {0.7071f, 0, -9.2929f}, {0.7071f, 0, -10.7071f}, {-0.7071f, 0, -10.7071f}});
}

TEST(ParticleGeometry, MeshParticlesTintAndTransform)
{
    const Vector3f positions[2] = {{1, 0, 0}, {0, 1, 0}};
    const Vector3f normals[2] = {{1, 0, 0}, {0, 1, 0}};
    const ColorRGBA32 colors[2] = {{255, 255, 255, 255}, {0, 0, 0, 0}};
    const float uvs[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ParticleMeshData mesh;
    mesh.vertexCount = 2;
    mesh.positions = positions;
    mesh.normals = normals;
    mesh.colors = colors;
    mesh.uvs = uvs;
    Matrix4x4f r;
    // Quaternions take half the angle: sine and cosine of 45 degrees make a quarter turn about z.
    r.SetTR(Vector3f(10, 0, 0), Quaternionf(0, 0, std::sin(0.785398f), std::cos(0.785398f)));
    Matrix4x4f s = r;
    // The scale is applied to the vertex before the turn and the move: (1, 0, 0) becomes (2, 0,
    // 0), then (0, 2, 0), then (10, 2, 0). Normals use r, which has no scale, and keep length 1.
    s.Scale(Vector3f(2, 2, 2));
    // Nine floats per vertex: three for position, three for the normal, one holding the packed
    // colour and two for the texture coordinates.
    float out[2 * 9];
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // template list.
    ASSERT_EQ(18u, (TransformParticleMesh<true, false>(mesh, ColorRGBA32(200, 100, 50, 255), s, r, out)));
    EXPECT_NEAR(10.0f, out[0], 1e-4f);
    EXPECT_NEAR(2.0f, out[1], 1e-4f);
    EXPECT_NEAR(1.0f, out[4], 1e-4f) << "normals turn but do not scale";
    ColorRGBA32 c0, c1;
    // The colour's four bytes share a float slot; copying them out avoids reading a float object
    // as another type. The second vertex starts at 9, so its colour is at 9 + 6.
    std::memcpy(&c0, &out[6], 4);
    std::memcpy(&c1, &out[15], 4);
    EXPECT_EQ(ColorRGBA32(200, 100, 50, 255), c0);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), c1);
    EXPECT_EQ(0.25f, out[7]);
    EXPECT_EQ(1.0f, out[17]);
    // With the first template flag off each vertex takes three floats fewer, 2 * 6 = 12.
    EXPECT_EQ(12u, (TransformParticleMesh<false, false>(mesh, ColorRGBA32(200, 100, 50, 255), s, r, out)));
}

TEST(ParticleGeometry, SortPutsTheFarthestFirstAndCarriesTheTemporaryArrays)
{
    GeometryFixture f(5);
    const float depths[5] = {-3, -50, -1, -20, -7};
    for (size_t i = 0; i < 5; ++i)
    {
        f.particles.position[i] = Vector3f(0, 0, depths[i]);
        // Each size repeats its particle's depth, which labels it: after the sort a size that did
        // not move along no longer matches.
        f.sizes[i] = depths[i];
        f.particles.lifetime[i] = 1.0f - 0.1f * i;
    }
    Sort(Matrix4x4f::identity, f.particles, kParticleSortModeByDistance, &f.temp, true);
    // The camera looks along -z, so the most negative depth is the farthest.
    const float sorted[5] = {-50, -20, -7, -3, -1};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(sorted[i], f.particles.position[i].z);
        EXPECT_EQ(sorted[i], f.sizes[i]) << "temporary arrays follow their particles";
    }
    Sort(Matrix4x4f::identity, f.particles, kParticleSortModeOldestFirst, &f.temp, true);
    // lifetime is the time left and all particles started with the same amount, so the oldest has
    // the smallest value.
    for (size_t i = 1; i < 5; ++i)
        EXPECT_LE(f.particles.lifetime[i - 1], f.particles.lifetime[i]);
    // Without temporary data the sort moves the particle arrays alone and must accept a null
    // pointer.
    Sort(Matrix4x4f::identity, f.particles, kParticleSortModeYoungestFirst, nullptr, false);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_GE(f.particles.lifetime[i - 1], f.particles.lifetime[i]);
}
