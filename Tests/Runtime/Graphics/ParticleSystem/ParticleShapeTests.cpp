// The shape module: start positions and directions per shape, random
// directions, the emitter scale and rotation, mesh emission from the
// caches, the axis of rotation and the procedural bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
// Also the default count in Emit, so loops that run to this limit must use particles emitted with
// that default.
const size_t kShapeSamples = 200;

// The starting velocity has length 2 rather than 1, so a shape that normalised it instead of only
// turning it would be caught. Tests divide by 2 to get the direction back.
ParticleSystemParticles UnitParticles(size_t n)
{
    ParticleSystemParticles p;
    p.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        p.position[i] = Vector3f::zero;
        p.velocity[i] = Vector3f(0, 0, 2);  // what the initial module leaves, length kept
        p.color[i] = ColorRGBA32(200, 100, 50, 255);
    }
    return p;
}

// The state is new on each call, so the only thing carried from one call to the next is the shape
// itself, including the position of its random generator.
ParticleSystemParticles Emit(ShapeModule& shape, const Vector3f& scale = Vector3f::one,
                             const Matrix4x4f& m = Matrix4x4f::identity, size_t n = kShapeSamples)
{
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    state.emitterScale = scale;
    ParticleSystemParticles p = UnitParticles(n);
    shape.Start(ro, state, p, m, 0, 0.0f);
    return p;
}
}  // namespace

TEST(ParticleShape, PositionsAndDirectionsPerShape)
{
    // The cone appears at 0 and 90 degrees as well as 25 to cover both ends of its range, and the
    // two rows with random directions reuse the position checks of their plain counterparts.
    struct Row
    {
        int type;
        bool randomDirection;
        float angle;
    } rows[] = {
        {kShapeSphere, false, 25}, {kShapeSphereShell, false, 25}, {kShapeHemisphere, false, 25},
        {kShapeHemisphereShell, false, 25}, {kShapeCone, false, 25}, {kShapeCone, false, 0},
        {kShapeCone, false, 90}, {kShapeBox, false, 25}, {kShapeConeShell, false, 25},
        {kShapeConeVolume, false, 25}, {kShapeConeVolumeShell, false, 25}, {kShapeBox, true, 25},
        {kShapeCone, true, 25},
    };
    for (const Row& row : rows)
    {
        ShapeModule shape;
        shape.type = row.type;
        shape.radius = 2.0f;
        shape.angle = row.angle;
        shape.length = 3.0f;
        // Box sizes are full widths, so the positions checked below lie within 2, 1 and 3 of the
        // centre.
        shape.boxX = 4.0f;
        shape.boxY = 2.0f;
        shape.boxZ = 6.0f;
        shape.randomDirection = row.randomDirection;
        shape.random.SetSeed(17);
        ParticleSystemParticles p = Emit(shape);
        // The largest sideways part of a unit direction that leans by the cone's angle: about
        // 0.423 at 25 degrees, 0 at 0 and 1 at 90.
        const float s = std::sin(row.angle * 3.1415927f / 180.0f);
        bool sawNegativeZ = false;
        for (size_t i = 0; i < kShapeSamples; ++i)
        {
            const Vector3f pos = p.position[i];
            const Vector3f dir = p.velocity[i] / 2.0f;
            const float radial = std::sqrt(pos.x * pos.x + pos.y * pos.y);
            SCOPED_TRACE(testing::Message() << "type " << row.type << " random " << row.randomDirection << " angle "
                                            << row.angle << " particle " << i);
            ASSERT_NEAR(1.0f, Magnitude(dir), 1e-4f) << "the velocity keeps its length";
            sawNegativeZ = sawNegativeZ || dir.z < -0.01f;
            switch (row.type)
            {
                case kShapeSphere:
                case kShapeHemisphere:
                    ASSERT_LE(Magnitude(pos), 2.0f + 1e-4f);
                    break;
                case kShapeSphereShell:
                case kShapeHemisphereShell:
                    ASSERT_NEAR(2.0f, Magnitude(pos), 1e-4f);
                    break;
                case kShapeCone:
                    // A plain cone emits from its base disc, so z is exactly zero and only the
                    // radius varies.
                    ASSERT_EQ(0.0f, pos.z);
                    ASSERT_LE(radial, 2.0f + 1e-4f);
                    // The row with random directions comes through here too, so a cone has to keep
                    // within its angle even with that flag set. At 90 degrees the limit is 1,
                    // which any unit direction meets; the check after the loop covers that row.
                    ASSERT_LE(std::sqrt(dir.x * dir.x + dir.y * dir.y), s + 1e-4f);
                    break;
                case kShapeConeShell:
                    ASSERT_NEAR(2.0f, radial, 1e-4f);
                    break;
                case kShapeBox:
                    ASSERT_LE(std::fabs(pos.x), 2.0f);
                    ASSERT_LE(std::fabs(pos.y), 1.0f);
                    ASSERT_LE(std::fabs(pos.z), 3.0f);
                    // Without random directions a box sends everything straight along +z.
                    if (!row.randomDirection)
                    {
                        ASSERT_NEAR(1.0f, dir.z, 1e-6f);
                    }
                    break;
                case kShapeConeVolume:
                case kShapeConeVolumeShell:
                    // Volume cones start anywhere along their length of 3, unlike the plain cone,
                    // which starts at z = 0.
                    ASSERT_GE(pos.z, -1e-5f);
                    ASSERT_LE(pos.z, 3.0f + 1e-4f);
                    break;
            }
            // Kept outside the switch because the hemispheres share their radius checks with the
            // full spheres and differ only in this half-space.
            if (row.type == kShapeHemisphere || row.type == kShapeHemisphereShell)
            {
                ASSERT_GE(pos.z, 0.0f);
            }
            // Outward shapes leave along their position.
            if (row.type <= kShapeHemisphereShell && Magnitude(pos) > 1e-3f)
            {
                // The <= test above relies on the sphere and hemisphere types being numbered
                // before the others; a new type inserted among them would be checked here too.
                // Positions near the centre are left out because their direction cannot be
                // recovered by dividing by a tiny length.
                ASSERT_NEAR(1.0f, Dot(dir, pos / Magnitude(pos)), 1e-4f);
            }
        }
        // Judged over all samples, since a single random direction may well point forward. The
        // plain box cannot set this flag, as its directions all have z = 1.
        if (row.randomDirection && row.type == kShapeBox)
        {
            EXPECT_TRUE(sawNegativeZ) << "random directions cover the sphere";
        }
        if (row.type == kShapeCone && row.angle == 0.0f)
        {
            EXPECT_NEAR(1.0f, p.velocity[0].z / 2.0f, 1e-6f);
        }
        // At 90 degrees the direction lies flat in the base plane, so nothing is left along z.
        if (row.type == kShapeCone && row.angle == 90.0f)
        {
            EXPECT_NEAR(0.0f, p.velocity[0].z, 1e-5f);
        }
    }
}

TEST(ParticleShape, SameSeedSameParticles)
{
    ShapeModule a, b;
    a.type = b.type = kShapeSphere;
    a.random.SetSeed(3);
    b.random.SetSeed(3);
    ParticleSystemParticles pa = Emit(a), pb = Emit(b);
    for (size_t i = 0; i < kShapeSamples; ++i)
        ASSERT_EQ(pa.position[i].x, pb.position[i].x);
    // Equal next values show that both runs also used the same number of draws, not just that the
    // positions agree.
    EXPECT_EQ(a.random.Get(), b.random.Get());
}

TEST(ParticleShape, ScaleMovesPositionsButNotDirectionsAndRotationTurnsBoth)
{
    ShapeModule shape;
    shape.type = kShapeBox;
    shape.boxX = shape.boxY = shape.boxZ = 2.0f;
    // The box reaches 1 from its centre, so a scale of 10 on x spreads positions over -10 to 10.
    // Of 200 samples at least one should pass 5, which an unscaled box never could.
    ParticleSystemParticles p = Emit(shape, Vector3f(10, 1, 1));
    float widest = 0.0f;
    for (size_t i = 0; i < kShapeSamples; ++i)
    {
        widest = std::max(widest, std::fabs(p.position[i].x));
        ASSERT_NEAR(2.0f, p.velocity[i].z, 1e-6f);
    }
    EXPECT_GT(widest, 5.0f);
    EXPECT_LE(widest, 10.0f);

    // The quaternion takes half the turning angle: 0.785398 is 45 degrees in radians, giving the
    // 90 degree turn.
    Matrix4x4f turned;
    // +90 degrees about x: local +z becomes world -y; the translation is not added.
    turned.SetTR(Vector3f(100, 0, 0), Quaternionf(std::sin(0.785398f), 0, 0, std::cos(0.785398f)));
    // With no angle and no radius every particle starts at the origin heading along +z, so
    // whatever differs afterwards comes from the matrix alone.
    ShapeModule cone;
    cone.angle = 0.0f;
    cone.radius = 0.0f;
    ParticleSystemParticles q = Emit(cone, Vector3f::one, turned, 4);
    for (size_t i = 0; i < 4; ++i)
    {
        // Stays at 0 rather than 100, as the matrix contributes its rotation only.
        EXPECT_NEAR(0.0f, q.position[i].x, 1e-4f);
        EXPECT_NEAR(-2.0f, q.velocity[i].y, 1e-4f);
    }
}

TEST(ParticleShape, MeshEmissionFromTheCaches)
{
    ShapeModule shape;
    shape.type = kShapeMesh;
    ParticleSystemParticles untouched = Emit(shape, Vector3f::one, Matrix4x4f::identity, 3);
    EXPECT_EQ(2.0f, untouched.velocity[0].z) << "no caches: the particles stay as they were";
    // As the frame's preparation leaves it when the mesh exists.
    shape.meshResolved = true;

    // A right triangle in the z = 0 plane with all normals along +z, so the velocity is (0, 0, 2)
    // in every mode. The vertex at x = 1 has an all-zero colour, which makes it possible to tell
    // which vertex a particle took its colour from.
    shape.meshVertices.push_back({Vector3f(0, 0, 0), Vector3f(0, 0, 1), ColorRGBA32(255, 255, 255, 255)});
    shape.meshVertices.push_back({Vector3f(1, 0, 0), Vector3f(0, 0, 1), ColorRGBA32(0, 0, 0, 0)});
    shape.meshVertices.push_back({Vector3f(0, 1, 0), Vector3f(0, 0, 1), ColorRGBA32(255, 255, 255, 255)});
    // The triangle's area is 1 * 1 / 2 = 0.5, and being the only one it is also the total. Anyone
    // adding triangles here has to raise meshTotalArea to match.
    shape.meshTriangles.push_back({0.5f, {0, 1, 2}});
    shape.meshTotalArea = 0.5f;
    for (int mode : {kMeshDistributionVertices, kMeshDistributionEdges, kMeshDistributionTriangles})
    {
        shape.meshDistributionMode = mode;
        ParticleSystemParticles p = Emit(shape);
        for (size_t i = 0; i < kShapeSamples; ++i)
        {
            const Vector3f pos = p.position[i];
            SCOPED_TRACE(testing::Message() << "mode " << mode << " particle " << i);
            ASSERT_GE(pos.x, -1e-5f);
            ASSERT_GE(pos.y, -1e-5f);
            // Together with x and y not being negative, this keeps the point inside the triangle
            // in all three modes.
            ASSERT_LE(pos.x + pos.y, 1.0f + 1e-5f);
            ASSERT_NEAR(2.0f, p.velocity[i].z, 1e-5f);
            if (mode == kMeshDistributionVertices)
            {
                // The vertex colour multiplies the particle's own: white leaves (200, 100, 50,
                // 255) as it was and zero clears all four channels. The exact comparison with 1
                // works because a vertex position comes through the identity matrix and unit scale
                // unchanged.
                const bool black = pos.x == 1.0f;
                ASSERT_EQ(black ? ColorRGBA32(0, 0, 0, 0) : ColorRGBA32(200, 100, 50, 255), p.color[i]);
            }
            if (mode == kMeshDistributionEdges)
            {
                // On one of the three edges: x = 0, y = 0 or x + y = 1.
                const bool onEdge = std::fabs(pos.x) < 1e-5f || std::fabs(pos.y) < 1e-5f ||
                                    std::fabs(pos.x + pos.y - 1.0f) < 1e-5f;
                ASSERT_TRUE(onEdge);
            }
        }
    }
    // A mode that is none of the three above leaves the particles at their starting position.
    shape.meshDistributionMode = 5;
    ParticleSystemParticles p = Emit(shape, Vector3f::one, Matrix4x4f::identity, 2);
    EXPECT_EQ(0.0f, p.position[0].x);
}

TEST(ParticleShape, AxisOfRotationFallsBackToTheOffsetThenY)
{
    ParticleSystemParticles p = UnitParticles(3);
    // Switched on before the first store, since the axis is what the checks below read.
    p.SetUsesAxisOfRotation();
    Rand random(1);
    Vector3f pos(0, 0, 0), dir(1, 0, 0);
    EmitterStoreData(Matrix4x4f::identity, Vector3f::one, p, 0, pos, dir, random, false);
    EXPECT_NEAR(1.0f, p.axisOfRotation[0].y, 1e-6f);  // z x x = y
    // A direction along z has a zero cross product with z, so the axis comes from the offset
    // instead: z x (2, 0, 0) points along y.
    pos = Vector3f(2, 0, 0);
    dir = Vector3f(0, 0, 1);
    EmitterStoreData(Matrix4x4f::identity, Vector3f::one, p, 1, pos, dir, random, false);
    EXPECT_NEAR(1.0f, p.axisOfRotation[1].y, 1e-6f);  // from the offset
    // Now offset and direction are both along z and neither gives an axis, which leaves the fixed
    // y axis. It is set rather than computed, hence the exact comparison.
    pos = Vector3f(0, 0, 2);
    dir = Vector3f(0, 0, 1);
    EmitterStoreData(Matrix4x4f::identity, Vector3f::one, p, 2, pos, dir, random, false);
    EXPECT_EQ(1.0f, p.axisOfRotation[2].y);
    // A zero direction gives a resting particle.
    pos = Vector3f::zero;
    dir = Vector3f::zero;
    EmitterStoreData(Matrix4x4f::identity, Vector3f::one, p, 0, pos, dir, random, false);
    // Slot 0 held a velocity of length 2 from the first store, so a zero here shows that it was
    // overwritten, and that a zero direction is not normalised into NaN.
    EXPECT_EQ(0.0f, Magnitude(p.velocity[0]));
}

TEST(ParticleShape, ProceduralBounds)
{
    ShapeModule shape;
    shape.type = kShapeBox;
    shape.boxX = 2;
    shape.boxY = 4;
    shape.boxZ = 6;
    MinMaxAABB box;
    // Half of boxZ times the z scale is 3 * 2 = 6. Travel of up to 5 extends only the +z side,
    // because a box emits that way; the other faces stay at the start positions.
    shape.CalculateProceduralBounds(box, Vector3f(1, 1, 2), Vector2f(1, 5));
    EXPECT_EQ(-1.0f, box.m_Min.x);
    EXPECT_EQ(1.0f, box.m_Max.x);
    EXPECT_EQ(-6.0f, box.m_Min.z);
    EXPECT_EQ(11.0f, box.m_Max.z);  // 6 + 5 along +z

    shape.type = kShapeSphere;
    shape.radius = 2;
    // A sphere emits outward in every direction, so the travel widens all sides: 2 + 3 = 5.
    shape.CalculateProceduralBounds(box, Vector3f::one, Vector2f(0, 3));
    EXPECT_EQ(-5.0f, box.m_Min.y);
    EXPECT_EQ(5.0f, box.m_Max.y);
}

namespace
{
// The object model base is needed because these tests create real Mesh objects, look them up by
// instance ID and destroy them.
class ParticleShapeMesh : public ObjectModelTest
{
protected:
    // A mesh shape whose caches hold one triangle, emitting from its vertices.
    static void FillCaches(ShapeModule& shape)
    {
        shape.enabled = true;
        shape.type = kShapeMesh;
        shape.meshDistributionMode = kMeshDistributionVertices;
        // Each vertex has coordinates that sum to 1, so a sum of 1 means a particle was placed on
        // the mesh and 0 that it was left alone. The normals point along +y, away from the
        // particles' initial +z, so a turned velocity shows up as well.
        shape.meshVertices.push_back({Vector3f(1, 0, 0), Vector3f(0, 1, 0), ColorRGBA32(255, 255, 255, 255)});
        shape.meshVertices.push_back({Vector3f(0, 1, 0), Vector3f(0, 1, 0), ColorRGBA32(255, 255, 255, 255)});
        shape.meshVertices.push_back({Vector3f(0, 0, 1), Vector3f(0, 1, 0), ColorRGBA32(255, 255, 255, 255)});
        shape.meshTriangles.push_back({0.5f, {0, 1, 2}});
        shape.meshTotalArea = 0.5f;
    }
};
}  // namespace

TEST_F(ParticleShapeMesh, MeshEmissionNeedsTheMeshToExist)
{
    ShapeModule shape;
    FillCaches(shape);
    Mesh* mesh = NewObject<Mesh>();
    // Centre and extents give x from -1 to 1 and y from 1 to 3, a range the cached vertices do not
    // span, so the bounds checked below can only come from the mesh.
    mesh->SetBounds(AABB(Vector3f(0, 2, 0), Vector3f(1, 1, 1)));
    struct Case
    {
        const char* name;
        int meshID;
        bool emits;
    };
    // The order matters: the unknown ID comes after the mesh that was found, so it also shows that
    // a failed lookup clears the earlier success.
    const Case cases[] = {
        {"no mesh named", 0, false},
        {"a mesh that exists", mesh->GetInstanceID(), true},
        {"an id no object has", mesh->GetInstanceID() + 1000, false},
    };
    for (const Case& c : cases)
    {
        shape.mesh = PPtr<Mesh>(c.meshID);
        // The caches stay filled in all cases, so the result of this lookup alone decides whether
        // anything is emitted.
        shape.ResolveMesh();
        ParticleSystemParticles p = Emit(shape, Vector3f::one, Matrix4x4f::identity, 4);
        for (size_t i = 0; i < 4; ++i)
        {
            if (c.emits)
                EXPECT_NEAR(1.0f, p.position[i].x + p.position[i].y + p.position[i].z, 1e-6f) << c.name;
            else
                EXPECT_EQ(Vector3f::zero, p.position[i]) << c.name;
            // Particles that were not emitted keep their initial velocity of (0, 0, 2), whose y is
            // 0.
            EXPECT_NEAR(c.emits ? 2.0f : 0.0f, p.velocity[i].y, 1e-6f) << c.name << ": along the vertex normal";
        }
        MinMaxAABB box;
        // A speed range of zero adds no travel, leaving the bounds of the shape itself. Without a
        // mesh they shrink to zero.
        shape.CalculateProceduralBounds(box, Vector3f::one, Vector2f(0, 0));
        EXPECT_EQ(c.emits ? -1.0f : 0.0f, box.m_Min.x) << c.name << ": the mesh's own bounds";
        EXPECT_EQ(c.emits ? 3.0f : 0.0f, box.m_Max.y) << c.name;
    }

    // A mesh destroyed after it was found stops the emission at the next
    // frame's preparation.
    shape.mesh = mesh;
    shape.ResolveMesh();
    DestroySingleObject(mesh);
    // The caches still hold the vertices of the destroyed mesh, so it is this second lookup that
    // stops the emission.
    shape.ResolveMesh();
    ParticleSystemParticles p = Emit(shape, Vector3f::one, Matrix4x4f::identity, 2);
    EXPECT_EQ(Vector3f::zero, p.position[0]);
}

TEST_F(ParticleShapeMesh, PlaybackIntoAnUnpreparedSystemFindsItsMesh)
{
    // A sub-emitter's first particles come from playback, before the system
    // has been prepared in any frame: the emission itself looks the mesh up.
    Mesh* mesh = NewObject<Mesh>();
    ParticleSystem target;
    // Fills the caches without calling ResolveMesh, which leaves the lookup to the emission.
    FillCaches(target.GetShapeModule());
    target.GetShapeModule().mesh = mesh;
    // With no speed of their own and none from the command, the particles stay on their vertices
    // during the 0.02 s of the command, which the check on the coordinate sum depends on.
    target.GetInitialModule().speed.scalar = 0.0f;
    SubEmitterEmitCommand command;
    command.position = Vector3f::zero;
    command.velocity = Vector3f::zero;
    command.particlesToEmit = 3;
    command.deltaTime = 0.02f;
    ParticleSystem::Emit(target, command, kParticleSystemEmitModeMain);
    const ParticleSystemParticles& p = target.GetParticles();
    // Has to stop the test on a wrong count, as the loop would pass without checking anything if
    // nothing had been emitted.
    ASSERT_EQ(3u, p.array_size());
    for (size_t i = 0; i < p.array_size(); ++i)
        EXPECT_NEAR(1.0f, p.position[i].x + p.position[i].y + p.position[i].z, 1e-5f)
            << "on a mesh vertex, particle " << i;
    // The system is a local variable, so it is taken out of the manager before it goes out of
    // scope.
    target.RemoveFromManager();
}
