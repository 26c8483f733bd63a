// Mesh colliders: ray casts against triangle and convex shapes cooked from
// a mesh, against hand-computed hits; the transform's scale cooked in; no
// mesh or an empty one giving no shape; the mesh's deletion releasing the
// shape; damaged vertices refused with a message; a change of rigid body
// making the shape again on the mesh it was cooked for; the smooth-sphere
// flag on the shape, and a ball rolled over a tessellated floor with it and
// without it.
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"
#include "Tests/Support/LogCapture.h"

namespace MeshColliderTests
{
constexpr float kFar = std::numeric_limits<float>::infinity();

class MeshColliderTest : public DynamicsComponentTest
{
protected:
    // A mesh of the given points and 16-bit triangle indices.
    Mesh& MakeMesh(const std::vector<Vector3f>& points, const std::vector<uint16_t>& indices)
    {
        Mesh& mesh = *NewObject<Mesh>();
        mesh.ResizeVertices(static_cast<uint32_t>(points.size()), 1u << kShaderChannelVertex);
        StrideIterator<Vector3f> p = mesh.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        for (size_t i = 0; i < points.size(); ++i)
            p[static_cast<int>(i)] = points[i];
        if (!indices.empty())
            mesh.SetIndicesComplex(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles,
                                   kIndexFlagShortIndices);
        return mesh;
    }

    // A 2 × 2 square in the xz plane around the origin, facing up.
    Mesh& MakeSquare()
    {
        return MakeMesh({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, {0, 1, 2, 0, 2, 3});
    }

    // A unit cube around the origin (its eight corners; the convex hull).
    Mesh& MakeCube()
    {
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
            corners.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        return MakeMesh(corners, {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                                  2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7});
    }

    MeshCollider& MakeMeshCollider(const char* name, const Vector3f& position, Mesh* mesh, bool convex = false)
    {
        Vexel::GameObject& go = MakeNode(name, position);
        MeshCollider& collider = Add<MeshCollider>(go);
        collider.SetConvex(convex);
        collider.SetSharedMesh(PPtr<Mesh>(mesh));
        return collider;
    }

    bool CastDown(float x, float z, RaycastHit& hit)
    {
        return manager->Raycast(Ray(Vector3f(x, 10, z), Vector3f(0, -1, 0)), kFar, hit, -1);
    }
};

TEST_F(MeshColliderTest, ARayDownHitsTheTriangleMeshAtTheHandComputedPoint)
{
    MeshCollider& collider = MakeMeshCollider("floor", Vector3f(0, 2, 0), &MakeSquare());
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(PhysicsKit::kShapeMesh, collider.GetShape()->getType());
    struct Case
    {
        float x, z;
        bool hits;
    };
    for (const Case& c : {Case{0.3f, 0.2f, true}, Case{-0.9f, 0.9f, true}, Case{0.9f, -0.9f, true},
                          Case{1.1f, 0.0f, false}, Case{0.0f, -1.2f, false}})
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z);
        RaycastHit hit;
        ASSERT_EQ(c.hits, CastDown(c.x, c.z, hit));
        if (!c.hits)
            continue;
        EXPECT_NEAR(8.0f, hit.m_Distance, 1e-4f);
        EXPECT_NEAR(c.x, hit.m_Point.x, 1e-4f);
        EXPECT_NEAR(2.0f, hit.m_Point.y, 1e-4f);
        EXPECT_NEAR(c.z, hit.m_Point.z, 1e-4f);
        EXPECT_NEAR(1.0f, std::fabs(hit.m_Normal.y), 1e-4f);
        EXPECT_EQ(&collider, hit.m_Collider);
    }
}

TEST_F(MeshColliderTest, TheTransformsScaleIsCookedInAndAScaleChangeCooksAgain)
{
    MeshCollider& collider = MakeMeshCollider("floor", Vector3f(0, 0, 0), &MakeSquare());
    RaycastHit hit;
    EXPECT_FALSE(CastDown(1.5f, 0.0f, hit));
    TransformOf(collider).SetLocalScale(Vector3f(2, 1, 2));
    ASSERT_NE(nullptr, collider.GetShape());
    ASSERT_TRUE(CastDown(1.5f, 0.0f, hit));
    EXPECT_NEAR(1.5f, hit.m_Point.x, 1e-4f);
    EXPECT_NEAR(10.0f, hit.m_Distance, 1e-4f);
    EXPECT_FALSE(CastDown(2.5f, 0.0f, hit));
    TransformOf(collider).SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_FALSE(CastDown(1.5f, 0.0f, hit));
}

TEST_F(MeshColliderTest, AConvexMeshColliderIsTheHullOfItsPoints)
{
    MeshCollider& collider = MakeMeshCollider("cube", Vector3f(0, 3, 0), &MakeCube(), true);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(PhysicsKit::kShapeConvex, collider.GetShape()->getType());
    // The kit's hulls carry a collision margin of a few centimetres, as its
    // own query tests allow.
    const float margin = 0.05f;
    RaycastHit hit;
    ASSERT_TRUE(CastDown(0.2f, -0.1f, hit));
    EXPECT_NEAR(6.5f, hit.m_Distance, margin);
    EXPECT_NEAR(1.0f, hit.m_Normal.y, 1e-3f);
    // From the side, through the hull's face at x = -0.5.
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(-5, 3, 0), Vector3f(1, 0, 0)), kFar, hit, -1));
    EXPECT_NEAR(4.5f, hit.m_Distance, margin);
    EXPECT_NEAR(-1.0f, hit.m_Normal.x, 1e-3f);
    // Switching back to a triangle mesh makes the shape again.
    collider.SetConvex(false);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(PhysicsKit::kShapeMesh, collider.GetShape()->getType());
}

TEST_F(MeshColliderTest, NoMeshOrAnEmptyOneGivesNoShapeAndNoMessage)
{
    ScopedLogCapture log;
    MeshCollider& none = MakeMeshCollider("none", Vector3f(0, 0, 0), nullptr);
    EXPECT_EQ(nullptr, none.GetShape());
    MeshCollider& pointsOnly = MakeMeshCollider("points", Vector3f(0, 0, 0), &MakeMesh({{0, 0, 0}, {1, 0, 0}}, {}));
    EXPECT_EQ(nullptr, pointsOnly.GetShape());
    EXPECT_TRUE(log.Lines().empty());
    RaycastHit hit;
    EXPECT_FALSE(CastDown(0.0f, 0.0f, hit));
}

TEST_F(MeshColliderTest, WithoutAShapeATransformChangeTriesAgain)
{
    // A mesh with points only gives no shape; once it has triangles, the
    // next move of the enabled collider builds it, a disabled one waits.
    for (const bool enabled : {true, false})
    {
        Mesh& mesh = MakeMesh({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, {});
        MeshCollider& collider = MakeMeshCollider(enabled ? "enabled" : "disabled", Vector3f(0, 0, 0), &mesh);
        ASSERT_EQ(nullptr, collider.GetShape());
        collider.SetEnabled(enabled);
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        mesh.SetIndicesComplex(indices, 6, 0, kPrimitiveTriangles, kIndexFlagShortIndices);
        EXPECT_EQ(nullptr, collider.GetShape()) << "nothing rebuilds before the move";
        TransformOf(collider).SetPosition(Vector3f(0, 1, 0));
        RaycastHit hit;
        EXPECT_EQ(collider.GetShape() != nullptr, enabled);
        EXPECT_EQ(CastDown(0.0f, 0.0f, hit), enabled);
        if (enabled)
            EXPECT_NEAR(hit.m_Point.y, 1.0f, 1e-4f);
        Vexel::DestroyObjectHighLevel(&collider);
    }
}

TEST_F(MeshColliderTest, SettingTheMeshTheShapeWasBuiltFromDoesNothing)
{
    Mesh& square = MakeSquare();
    MeshCollider& collider = MakeMeshCollider("floor", Vector3f(0, 0, 0), &square);
    PhysicsKit::Shape* shape = collider.GetShape();
    ASSERT_NE(nullptr, shape);
    collider.SetSharedMesh(PPtr<Mesh>(&square));
    EXPECT_EQ(shape, collider.GetShape());
    collider.SetSharedMesh(PPtr<Mesh>(&MakeCube()));
    RaycastHit hit;
    ASSERT_TRUE(CastDown(0.0f, 0.0f, hit));
    EXPECT_NEAR(9.5f, hit.m_Distance, 1e-4f);
}

TEST_F(MeshColliderTest, DestroyingTheMeshReleasesTheShapeAndALaterMoveFindsNoMesh)
{
    Mesh& square = MakeSquare();
    MeshCollider& collider = MakeMeshCollider("floor", Vector3f(0, 0, 0), &square);
    MeshCollider& other = MakeMeshCollider("other", Vector3f(0, 0, 5), &square);
    ASSERT_NE(nullptr, collider.GetShape());
    Vexel::DestroyObjectHighLevel(&square);
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_EQ(nullptr, other.GetShape());
    TransformOf(collider).SetPosition(Vector3f(0, 1, 0));
    EXPECT_EQ(nullptr, collider.GetShape());
    RaycastHit hit;
    EXPECT_FALSE(CastDown(0.0f, 0.0f, hit));
    // Destroying the collider afterwards touches no mesh.
    Vexel::DestroyObjectHighLevel(&collider);
}

TEST_F(MeshColliderTest, DamagedVerticesAreRefusedWithAMessageAndTheGoodNeighbourStays)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    MeshCollider& good = MakeMeshCollider("good", Vector3f(0, 0, 0), &MakeSquare());
    for (bool convex : {false, true})
        for (const Vector3f& bad : {Vector3f(nan, 0, 0), Vector3f(0, inf, 0), Vector3f(0, 0, -inf)})
        {
            ScopedLogCapture log;
            Mesh& mesh = MakeMesh({{-1, 0, -1}, bad, {1, 0, 1}, {1, 0, -1}}, {0, 1, 2, 0, 2, 3});
            MeshCollider& damaged = MakeMeshCollider("damaged", Vector3f(5, 0, 0), &mesh, convex);
            EXPECT_EQ(nullptr, damaged.GetShape());
            EXPECT_EQ(1, log.Count("This collider has some illegal parameters."));
        }
    // A scale that is not finite is refused before any cooking.
    {
        ScopedLogCapture log;
        MeshCollider& scaled = MakeMeshCollider("scaled", Vector3f(-5, 0, 0), &MakeSquare());
        TransformOf(scaled).SetLocalScale(Vector3f(nan, 1, 1));
        EXPECT_EQ(nullptr, scaled.GetShape());
        EXPECT_GE(log.Count("infinity or nan"), 1);
    }
    ASSERT_NE(nullptr, good.GetShape());
    RaycastHit hit;
    ASSERT_TRUE(CastDown(0.0f, 0.0f, hit));
    EXPECT_EQ(&good, hit.m_Collider);
}
}

namespace MeshColliderTests
{
TEST_F(MeshColliderTest, OnABodyAConvexMeshFallsAndATriangleMeshIsRefusedWithoutHarm)
{
    Rigidbody& body = Add<Rigidbody>(MakeMeshCollider("hull", Vector3f(0, 10, 0), &MakeCube(), true).GetGameObject());
    ScopedLogCapture log;
    MeshCollider& concave = MakeMeshCollider("concave", Vector3f(10, 10, 0), &MakeSquare());
    Rigidbody& refused = Add<Rigidbody>(concave.GetGameObject());
    EXPECT_FALSE(log.Lines().empty());
    Step(10);
    // The hull's body falls under gravity; the other steps without a NaN.
    EXPECT_LT(TransformOf(body).GetPosition().y, 10.0f);
    EXPECT_TRUE(std::isfinite(TransformOf(refused).GetPosition().y));
    Vexel::DestroyObjectHighLevel(&refused.GetGameObject());
    Step(1);
}

TEST_F(MeshColliderTest, AChangeOfBodyMakesTheShapeAgainOnTheMeshItWasCookedFor)
{
    // Scaled by 2: a hull cooked for this collider alone, 2 wide.
    Mesh& cube = MakeCube();
    MeshCollider& hull = MakeMeshCollider("hull", Vector3f(3, 5, 0), &cube, true);
    TransformOf(hull).SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_NE(nullptr, hull.GetShape());
    ASSERT_FALSE(hull.UsesSharedKitMesh());
    const PhysicsKit::CookedMesh* cooked = hull.GetCookedMesh();
    ASSERT_NE(nullptr, cooked);
    // The kit's hulls carry a collision margin of a few centimetres.
    const float margin = 0.05f;
    // The mesh is made twice as wide afterwards: a shape cooked again would
    // reach x = 5, the one cooked before only x = 4.
    StrideIterator<Vector3f> p = cube.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    for (int i = 0; i < 8; ++i)
        p[i].x *= 2.0f;
    cube.SetChannelsDirty(1u << kShaderChannelVertex, false);

    // Put under a body: the shape moves onto its actor, nothing is cooked.
    Vexel::GameObject& car = MakeNode("car", Vector3f(0, 5, 0));
    Rigidbody& body = Add<Rigidbody>(car);
    TransformOf(hull).SetParent(&TransformOf(body), Transform::kWorldPositionStays);
    EXPECT_EQ(&body, hull.GetRigidbody());
    EXPECT_EQ(cooked, hull.GetCookedMesh());
    RaycastHit hit;
    ASSERT_TRUE(CastDown(3.9f, 0.0f, hit));
    EXPECT_NEAR(4.0f, hit.m_Distance, margin);
    EXPECT_EQ(&hull, hit.m_Collider);
    EXPECT_FALSE(CastDown(4.5f, 0.0f, hit));

    // The body makes its actor again for a new collider: the hull keeps
    // its cooked mesh there too.
    Add<BoxCollider>(car).SetSize(Vector3f(1, 1, 1));
    EXPECT_EQ(&body, hull.GetRigidbody());
    EXPECT_EQ(cooked, hull.GetCookedMesh());
    ASSERT_TRUE(CastDown(3.9f, 0.0f, hit));
    EXPECT_EQ(&hull, hit.m_Collider);
    EXPECT_FALSE(CastDown(4.5f, 0.0f, hit));

    // Taken out again: static, still on the same cooked mesh.
    TransformOf(hull).SetParent(nullptr, Transform::kWorldPositionStays);
    EXPECT_EQ(nullptr, hull.GetRigidbody());
    ASSERT_NE(nullptr, hull.GetShape());
    EXPECT_EQ(cooked, hull.GetCookedMesh());
    ASSERT_TRUE(CastDown(3.9f, 0.0f, hit));
    EXPECT_NEAR(4.0f, hit.m_Distance, margin);
    EXPECT_FALSE(CastDown(4.5f, 0.0f, hit));

    // What no longer fits is cooked anew: another kind, then a new scale.
    hull.SetConvex(false);
    ASSERT_NE(nullptr, hull.GetShape());
    EXPECT_EQ(PhysicsKit::kShapeMesh, hull.GetShape()->getType());
    const PhysicsKit::CookedMesh* triangles = hull.GetCookedMesh();
    ASSERT_NE(nullptr, triangles);
    EXPECT_FALSE(triangles->convex);
    EXPECT_EQ(36u, triangles->triangles.size());
    ASSERT_TRUE(CastDown(4.5f, 0.0f, hit));
    hull.ReCreate();
    EXPECT_EQ(triangles, hull.GetCookedMesh());
    // Back at scale 1 the mesh's shared cooking is stale: its own again.
    TransformOf(hull).SetLocalScale(Vector3f(1, 1, 1));
    ASSERT_NE(nullptr, hull.GetShape());
    EXPECT_FALSE(hull.UsesSharedKitMesh());
    EXPECT_TRUE(CastDown(3.9f, 0.0f, hit));
    EXPECT_FALSE(CastDown(4.5f, 0.0f, hit));
}

TEST_F(MeshColliderTest, TheSmoothSphereFlagKeepsARollingBallFromJumpingOnTheFloorsInnerEdges)
{
    // A 20 m floor of 0.5 m cells, two triangles each; a ball of radius
    // 0.5 rolling across it at 10 m/s, slanting over edges and corners.
    const int n = 40;
    std::vector<Vector3f> points;
    std::vector<uint16_t> indices;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            points.emplace_back(-10.0f + 0.5f * i, 0.0f, -10.0f + 0.5f * j);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const auto a = static_cast<uint16_t>(j * (n + 1) + i), b = static_cast<uint16_t>(a + 1),
                       c = static_cast<uint16_t>(a + n + 1), d = static_cast<uint16_t>(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    Mesh& floor = MakeMesh(points, indices);
    for (const bool smooth : {false, true})
    {
        MeshCollider& collider = MakeMeshCollider("floor", Vector3f(0, 0, 0), &floor);
        collider.SetSmoothSphereCollisions(smooth);
        ASSERT_NE(nullptr, collider.GetShape());
        EXPECT_EQ(smooth ? uint32_t{PhysicsKit::kMeshSmoothSphereCollisions} : 0u, collider.GetShape()->getMeshFlags());
        Rigidbody& ball = MakeBall("ball", Vector3f(-8, 0.5f, 0.13f), 0.5f);
        ball.SetVelocity(Vector3f(10, 0, 3));
        ball.SetAngularVelocity(Vector3f(6, 0, -20));
        float rise = 0.0f;
        for (int i = 0; i < 80; ++i)
        {
            Step();
            rise = std::max(rise, TransformOf(ball).GetPosition().y - 0.5f);
        }
        if (smooth)
            EXPECT_LT(rise, 1e-3f);
        else
            EXPECT_GT(rise, 0.03f);
        Vexel::DestroyObjectHighLevel(&ball.GetGameObject());
        Vexel::DestroyObjectHighLevel(&collider.GetGameObject());
    }
    // A convex shape has no inner edges; the flag stays with the collider
    // and comes back on the triangle mesh.
    MeshCollider& collider = MakeMeshCollider("floor", Vector3f(0, 0, 0), &floor);
    collider.SetSmoothSphereCollisions(true);
    collider.SetConvex(true);
    EXPECT_EQ(0u, collider.GetShape()->getMeshFlags());
    collider.SetConvex(false);
    EXPECT_EQ(uint32_t{PhysicsKit::kMeshSmoothSphereCollisions}, collider.GetShape()->getMeshFlags());
}
}  // namespace MeshColliderTests
