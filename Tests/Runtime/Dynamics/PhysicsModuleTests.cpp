// The physics module interface: installed with the manager's class, its
// rigid body, gravity and instance id answers; mesh extraction and cooking
// (submesh topologies, the lone triangle, mirrored and untransformed
// cooking); unscaled mesh colliders of one mesh sharing one cooked mesh,
// scaled or stale ones cooking their own, and a shared mesh changed or
// destroyed under its colliders; the module's entry in the module table.
#include <cstdlib>
#include <limits>
#include <vector>

#include "Runtime/Dynamics/DynamicsRegistration.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"
#include "Tests/Support/LogCapture.h"

namespace PhysicsModuleTests
{
// With no limit on the ray's length, a miss means that no shape lies under the ray, not that the
// ray stopped short.
constexpr float kModuleFar = std::numeric_limits<float>::infinity();

// The topology has a default, so a plain triangle list can be given by its indices alone; strips
// and quads name theirs.
struct SubMeshLayout
{
    std::vector<uint16_t> indices;
    GfxPrimitiveType topology = kPrimitiveTriangles;
};

// The helpers give a test a mesh, a collider on it, a ray from above and a direct way to the
// interface's cooking. Tests can so compare what the components build with what the module answers
// for the same mesh.
class PhysicsModuleTest : public DynamicsComponentTest
{
protected:
    // The vertex buffer is sized before the iterator is made, because the iterator writes straight
    // into it. Only the position channel is asked for. Indices are 16-bit, so a mesh built here
    // can address at most 65536 points.
    Mesh& MakeModuleMesh(const std::vector<Vector3f>& points, const std::vector<SubMeshLayout>& subMeshes)
    {
        Mesh& mesh = *NewObject<Mesh>();
        mesh.ResizeVertices(static_cast<uint32_t>(points.size()), 1u << kShaderChannelVertex);
        StrideIterator<Vector3f> p = mesh.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        for (size_t i = 0; i < points.size(); ++i)
            p[static_cast<int>(i)] = points[i];
        // The submeshes must exist before the loop below fills them by number. A single layout
        // goes straight into submesh 0.
        if (subMeshes.size() > 1)
            mesh.SetSubMeshCount(static_cast<uint32_t>(subMeshes.size()), false);
        for (size_t s = 0; s < subMeshes.size(); ++s)
            mesh.SetIndicesComplex(subMeshes[s].indices.data(), static_cast<uint32_t>(subMeshes[s].indices.size()),
                                   static_cast<uint32_t>(s), subMeshes[s].topology, kIndexFlagShortIndices);
        return mesh;
    }

    // A 2 × 2 square in the xz plane around the origin, facing up.
    Mesh& MakeModuleSquare()
    {
        // The winding decides which way the square faces. The first triangle's edges from point 0
        // are (0, 0, 2) and (2, 0, 2), whose cross product is (0, 4, 0): straight up.
        return MakeModuleMesh({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, {{{0, 1, 2, 0, 2, 3}}});
    }

    // The convex setting is left at its default here. A test that wants a hull sets it afterwards,
    // when the mesh is already assigned, so that change has to build the shape again.
    MeshCollider& MakeModuleMeshCollider(const char* name, const Vector3f& position, Mesh& mesh)
    {
        Vexel::GameObject& go = MakeNode(name, position);
        MeshCollider& collider = Add<MeshCollider>(go);
        collider.SetSharedMesh(PPtr<Mesh>(&mesh));
        return collider;
    }

    // The ray starts at y = 10, so the hit distance is 10 minus the height of the surface: a floor
    // at 0 is hit at 10, one lifted to 1 at 9.
    bool CastDownAt(float x, float z, RaycastHit& hit)
    {
        return manager->Raycast(Ray(Vector3f(x, 10, z), Vector3f(0, -1, 0)), kModuleFar, hit, -1);
    }

    // The cooked triangle mesh of a mesh through the interface (released
    // again; the copy of its triangles is answered), or nothing.
    static bool CookTriangles(Mesh& mesh, const Matrix4x4f& matrix, int transformType,
                              std::vector<uint32_t>& triangles, std::vector<PhysicsKit::Vec3>& points)
    {
        IPhysics& physics = *GetIPhysics();
        // The interface answers an untyped pointer for either kind of mesh. The false passed for
        // convex is what makes the cast to a triangle mesh below right; the two must change
        // together.
        void* made = physics.CreateNxMeshFromVexelMesh(&mesh, false, matrix, transformType);
        if (made == nullptr)
            return false;
        NxTriangleMesh& kitMesh = *static_cast<NxTriangleMesh*>(made);
        // Both lists are copied out before the release, since the kit mesh must not be used after
        // it. When cooking fails, the caller's vectors keep what they held.
        triangles = kitMesh.cooked->triangles;
        points = kitMesh.cooked->points;
        physics.ReleaseNxTriangleMesh(kitMesh);
        return true;
    }
};

TEST_F(PhysicsModuleTest, TheManagersClassInstallsTheModuleAndItAnswersFromTheComponents)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(nullptr, physics);

    manager->SetGravity(Vector3f(0, -3.5f, 1));
    EXPECT_EQ(Vector3f(0, -3.5f, 1), physics->GetGravity());

    Rigidbody& body = MakeBall("ball", Vector3f(0, 5, 0));
    IPhysics::RigidBodyState state;
    state.position = Vector3f(1, 2, 3);
    // A quarter turn about the y axis: y and w are the sine and cosine of 45 degrees, 0.7071 each.
    // It is read back with a tolerance because rotations may pick up rounding on the way, while
    // position and velocities are compared exactly.
    state.rotation = Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    state.velocity = Vector3f(4, 0, -1);
    state.angularVelocity = Vector3f(0, 2, 0);
    physics->SetRigidBodyState(body, state);
    IPhysics::RigidBodyState read;
    physics->GetRigidBodyState(body, &read);
    EXPECT_EQ(state.position, read.position);
    EXPECT_NEAR(state.rotation.y, read.rotation.y, 1e-5f);
    EXPECT_NEAR(state.rotation.w, read.rotation.w, 1e-5f);
    EXPECT_EQ(state.velocity, read.velocity);
    EXPECT_EQ(state.angularVelocity, read.angularVelocity);
    EXPECT_EQ(state.velocity, physics->GetRigidBodyVelocity(body));
    // A null target has to be accepted: the test passes here if the call simply returns.
    physics->GetRigidBodyState(body, nullptr);

    BoxCollider& box = MakeBox("box", Vector3f(5, 0, 0), Vector3f(1, 1, 1));
    // A collider with no material set answers id 0, so callers can tell "none" from a real
    // material by the number alone.
    EXPECT_EQ(0, physics->GetColliderMaterialInstanceID(box));
    PhysicMaterial& material = *NewObject<PhysicMaterial>();
    box.SetMaterial(&material);
    EXPECT_EQ(material.GetInstanceID(), physics->GetColliderMaterialInstanceID(box));

    Mesh& square = MakeModuleSquare();
    MeshCollider& meshCollider = MakeModuleMeshCollider("floor", Vector3f(0, 0, 0), square);
    EXPECT_EQ(square.GetInstanceID(), physics->GetColliderSharedMeshInstanceID(meshCollider));

    // Only a capsule takes a height; any other collider is left alone.
    Vexel::GameObject& capsuleObject = MakeNode("capsule", Vector3f(-5, 0, 0));
    CapsuleCollider& capsule = Add<CapsuleCollider>(capsuleObject);
    physics->CapsuleColliderSetHeight(capsule, 7.0f);
    EXPECT_EQ(7.0f, capsule.GetHeight());
    const Vector3f sizeBefore = box.GetSize();
    physics->CapsuleColliderSetHeight(box, 7.0f);
    EXPECT_EQ(sizeBefore, box.GetSize());

    // No record, no script value.
    EXPECT_EQ(nullptr, physics->ConvertContactToMono(nullptr).Get());
}

TEST_F(PhysicsModuleTest, ExtractionJoinsSubmeshesInOrderTurnsStripsIntoListsAndRefusesOtherTopologies)
{
    const std::vector<Vector3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {2, 0, 1}};
    struct Case
    {
        // For a case that extracts, only the indices are compared and the log must stay empty; for
        // a refused one, only the message is looked for. That is why each case leaves the other
        // field empty or null.
        const char* name;
        std::vector<SubMeshLayout> subMeshes;
        bool extracts;
        std::vector<uint16_t> indices;
        const char* message;
    };
    // The strip 0, 2, 1, 3 holds the triangles (0, 2, 1) and (2, 1, 3). Every second triangle of a
    // strip winds the other way, so it is listed as (1, 2, 3) to keep one facing. In the last case
    // the quads refuse the whole mesh, although the list before them is good.
    const std::vector<Case> cases = {
        {"two lists", {{{0, 2, 1}}, {{1, 3, 4}}}, true, {0, 2, 1, 1, 3, 4}, nullptr},
        {"a strip", {{{0, 2, 1, 3}, kPrimitiveTriangleStrip}}, true, {0, 2, 1, 1, 2, 3}, nullptr},
        {"list then quads", {{{0, 2, 1}}, {{1, 3, 5, 4}, kPrimitiveQuads}}, false, {},
         "Failed to extract collision data: non-triangle mesh."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        Mesh& mesh = MakeModuleMesh(points, c.subMeshes);
        dynamic_array<Vector3f> vertices;
        dynamic_array<uint16_t> indices;
        dynamic_array<uint16_t> remap;
        EXPECT_EQ(c.extracts, ExtractDataFromMesh(mesh, vertices, indices, remap));
        if (c.extracts)
        {
            EXPECT_EQ(c.indices, std::vector<uint16_t>(indices.begin(), indices.end()));
            // The six points all differ, so none are welded. Points that no triangle uses are kept
            // as well: the strip touches four of them and six still come out.
            EXPECT_EQ(points.size(), vertices.size());
            EXPECT_TRUE(log.Lines().empty());
        }
        else
            EXPECT_EQ(1, log.Count(c.message));
    }

    // Equal vertices are welded and the indices follow them.
    Mesh& doubled = MakeModuleMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}, {{{0, 2, 1, 3, 2, 4}}});
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;
    dynamic_array<uint16_t> remap;
    ASSERT_TRUE(ExtractDataFromMesh(doubled, vertices, indices, remap));
    // Points 1 and 3 are both (1, 0, 0), so five points become four. Index 3 then turns into 1 and
    // index 4 moves down to 3, which makes 0, 2, 1, 3, 2, 4 into 0, 2, 1, 1, 2, 3.
    EXPECT_EQ(4u, vertices.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 1, 1, 2, 3}), std::vector<uint16_t>(indices.begin(), indices.end()));

    // No vertices: false and no message; not readable: false with one.
    ScopedLogCapture log;
    EXPECT_FALSE(ExtractDataFromMesh(*NewObject<Mesh>(), vertices, indices, remap));
    EXPECT_TRUE(log.Lines().empty());
    Mesh& hidden = MakeModuleSquare();
    hidden.SetIsReadable(false);
    EXPECT_FALSE(ExtractDataFromMesh(hidden, vertices, indices, remap));
    EXPECT_EQ(1, log.Count("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"));
}

TEST_F(PhysicsModuleTest, CookingDoublesALoneTriangleMirrorsTheWindingAndIgnoresTheMatrixWithoutScale)
{
    IPhysics& physics = *GetIPhysics();
    Mesh& lone = MakeModuleMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{{0, 1, 2}}});
    std::vector<uint32_t> triangles;
    std::vector<PhysicsKit::Vec3> points;
    ASSERT_TRUE(CookTriangles(lone, Matrix4x4f::identity, kNoScaleTransform, triangles, points));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 1, 2}), triangles);

    // A scale of -2 along x turns the triangle over: its edges (0, 0, 1) and (1, 0, 0) give an
    // upward normal, but (0, 0, 1) and (-2, 0, 0) a downward one. Swapping the last two indices
    // makes it face up again. The type flags passed with the matrix announce the mirroring.
    Matrix4x4f mirror = Matrix4x4f::identity;
    mirror.Get(0, 0) = -2.0f;
    ASSERT_TRUE(CookTriangles(lone, mirror, kNonUniformScaleTransform | kOddNegativeScaleTransform, triangles, points));
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 1, 0, 2, 1}), triangles);
    EXPECT_EQ(-2.0f, points[2].x);

    // Type 0 says there is no scale, whatever the matrix holds.
    ASSERT_TRUE(CookTriangles(lone, mirror, kNoScaleTransform, triangles, points));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 0, 1, 2}), triangles);
    EXPECT_EQ(1.0f, points[2].x);

    // The loading thread's form: a stream, answered even when nothing
    // could be cooked into it; the main thread makes the mesh from it.
    MemoryStream* cooked = physics.CreateNxStreamFromVexelMesh(lone, true);
    ASSERT_NE(nullptr, cooked);
    EXPECT_GT(cooked->GetWritePosition(), 0u);
    // The convex flag must repeat the one the stream was cooked with, and the casts of the result
    // to a convex mesh rely on it too. The caller owns both the mesh and the stream and hands each
    // back through the interface.
    void* convex = physics.CreateNxMeshFromNxStream(true, *reinterpret_cast<const NxStream*>(cooked));
    ASSERT_NE(nullptr, convex);
    EXPECT_TRUE(static_cast<NxConvexMesh*>(convex)->cooked->convex);
    physics.ReleaseNxConvexMesh(*static_cast<NxConvexMesh*>(convex));
    physics.DeleteMemoryStream(cooked);

    ScopedLogCapture log;
    // Quads cannot be extracted, so nothing is written. The stream is still a real object that
    // must be deleted; a write position of 0 is what tells the caller that cooking failed, and
    // making a mesh from it gives null.
    Mesh& quads = MakeModuleMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {{{0, 1, 2, 3}, kPrimitiveQuads}});
    MemoryStream* empty = physics.CreateNxStreamFromVexelMesh(quads, false);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->GetWritePosition());
    EXPECT_EQ(nullptr, physics.CreateNxMeshFromNxStream(false, *reinterpret_cast<const NxStream*>(empty)));
    physics.DeleteMemoryStream(empty);
    // Deleting a null stream is allowed, so a caller needs no check of its own.
    physics.DeleteMemoryStream(nullptr);
    EXPECT_EQ(nullptr, physics.CreateNxMeshFromVexelMesh(&quads, false, Matrix4x4f::identity, 0));
    EXPECT_EQ(nullptr, physics.CreateNxMeshFromVexelMesh(nullptr, false, Matrix4x4f::identity, 0));
}

TEST_F(PhysicsModuleTest, HeightFieldsAreMadeAndReleasedThroughTheInterface)
{
    IPhysics& physics = *GetIPhysics();
    // 16-bit heights with material and tessellation bits above them: the
    // kit's grid takes the heights.
    const uint32_t tags = 5u << 16 | 1u << 23 | 5u << 24;
    // Two rows of three columns take six samples, and the stride of 4 is the size of one of them.
    // The height sits in the low 16 bits: 3 | tags must come out as 3, and 32766 shows that a
    // large height survives the bits above it.
    std::vector<uint32_t> samples = {0 | tags, 1 | tags, 2 | tags, 3 | tags, 4 | tags, 32766 | tags};
    NxHeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 3;
    desc.sampleStride = 4;
    desc.samples = samples.data();
    NxHeightField* field = physics.CreateNxHeightField(desc);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(3u, field->field->nbColumns);
    EXPECT_EQ((std::vector<int16_t>{0, 1, 2, 3, 4, 32766}), field->field->samples);

    // Reloaded in place: later shapes take the new grid.
    samples[0] = 700 | tags;
    EXPECT_TRUE(physics.LoadHeightFieldFromDesc(*field, desc));
    EXPECT_EQ(700, field->field->samples[0]);
    // A refused reload must leave the field as it was, since the check comes before any sample is
    // replaced; the 700 from the last good load is still there.
    desc.sampleStride = 2;
    EXPECT_FALSE(physics.LoadHeightFieldFromDesc(*field, desc)) << "a stride other than one sample";
    EXPECT_EQ(700, field->field->samples[0]) << "the field stays as it was";
    physics.ReleaseHeightField(*field);

    ScopedLogCapture log;
    // The stride is put right before the row count is spoiled, and the row count before the
    // samples are taken away. Each refusal can then come only from the one value under test.
    desc.sampleStride = 4;
    desc.nbRows = 1;
    EXPECT_EQ(nullptr, physics.CreateNxHeightField(desc)) << "one row";
    desc.nbRows = 2;
    desc.samples = nullptr;
    EXPECT_EQ(nullptr, physics.CreateNxHeightField(desc)) << "no samples";
}

TEST_F(PhysicsModuleTest, UnscaledCollidersOfOneMeshShareItsCookedMeshAndReleasingOneLeavesTheOther)
{
    Mesh& square = MakeModuleSquare();
    MeshCollider& first = MakeModuleMeshCollider("first", Vector3f(0, 0, 0), square);
    MeshCollider& second = MakeModuleMeshCollider("second", Vector3f(0, 0, 5), square);
    ASSERT_NE(nullptr, first.GetShape());
    ASSERT_NE(nullptr, second.GetShape());
    EXPECT_TRUE(first.UsesSharedKitMesh());
    EXPECT_TRUE(second.UsesSharedKitMesh());
    // Equal addresses, not just equal contents, show that the second collider did not cook again.
    // The next check ties that address to the mesh's own shared kit mesh.
    EXPECT_EQ(first.GetCookedMesh(), second.GetCookedMesh());
    EXPECT_EQ(static_cast<NxTriangleMesh*>(square.GetSharedNxMesh())->cooked.get(), first.GetCookedMesh());

    Vexel::DestroyObjectHighLevel(&first.GetGameObject());
    ASSERT_NE(nullptr, second.GetShape());
    RaycastHit hit;
    ASSERT_TRUE(CastDownAt(0.0f, 5.0f, hit));
    EXPECT_EQ(&second, hit.m_Collider);
    // The second square covers z from 4 to 6, so a ray at z = 0 could only hit the first one. The
    // miss shows that its shape went away with its object.
    EXPECT_FALSE(CastDownAt(0.0f, 0.0f, hit));
    // The mesh keeps its shared cooking for the next user.
    MeshCollider& third = MakeModuleMeshCollider("third", Vector3f(0, 0, -5), square);
    EXPECT_EQ(second.GetCookedMesh(), third.GetCookedMesh());
}

TEST_F(PhysicsModuleTest, AScaledColliderCooksItsOwnMeshAndReturnsToTheSharedOneAtScaleOne)
{
    Mesh& square = MakeModuleSquare();
    MeshCollider& plain = MakeModuleMeshCollider("plain", Vector3f(0, 0, 5), square);
    MeshCollider& scaled = MakeModuleMeshCollider("scaled", Vector3f(0, 0, 0), square);
    // At scale 2 the square reaches from -2 to 2. A ray at x = 1.5 therefore hits the scaled floor
    // but passes beside the plain one, which ends at x = 1, so the same x tells the two cookings
    // apart.
    TransformOf(scaled).SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_NE(nullptr, scaled.GetShape());
    EXPECT_FALSE(scaled.UsesSharedKitMesh());
    EXPECT_NE(plain.GetCookedMesh(), scaled.GetCookedMesh());
    RaycastHit hit;
    ASSERT_TRUE(CastDownAt(1.5f, 0.0f, hit));
    EXPECT_EQ(&scaled, hit.m_Collider);
    // The shared mesh was not scaled with it.
    EXPECT_FALSE(CastDownAt(1.5f, 5.0f, hit));

    TransformOf(scaled).SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_TRUE(scaled.UsesSharedKitMesh());
    EXPECT_EQ(plain.GetCookedMesh(), scaled.GetCookedMesh());
    EXPECT_FALSE(CastDownAt(1.5f, 0.0f, hit));
}

TEST_F(PhysicsModuleTest, ChangedVerticesLeaveSharingShapesAsBuiltAndARebuildCooksTheNewVertices)
{
    Mesh& square = MakeModuleSquare();
    MeshCollider& first = MakeModuleMeshCollider("first", Vector3f(0, 0, 0), square);
    MeshCollider& second = MakeModuleMeshCollider("second", Vector3f(0, 0, 5), square);
    // Kept from before the change, to show below that the second collider still stands on the very
    // same cooked mesh.
    const PhysicsKit::CookedMesh* shared = first.GetCookedMesh();

    // Lift the square by one.
    StrideIterator<Vector3f> p = square.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    for (int i = 0; i < 4; ++i)
        p[i].y = 1.0f;
    // Writing through the iterator does not tell the mesh anything, so the change has to be
    // announced. The shapes already built stay at y = 0, which is why the next ray still travels
    // 10.
    square.SetChannelsDirty(1u << kShaderChannelVertex, false);

    RaycastHit hit;
    ASSERT_TRUE(CastDownAt(0.0f, 0.0f, hit));
    EXPECT_NEAR(10.0f, hit.m_Distance, 1e-4f);
    EXPECT_EQ(shared, second.GetCookedMesh());

    // Switching the collider off and on makes its shape again. The shared cooking no longer
    // matches the vertices, so this one cooks its own and is hit at 9, while the second, not
    // rebuilt, is still hit at 10.
    first.SetEnabled(false);
    first.SetEnabled(true);
    ASSERT_NE(nullptr, first.GetShape());
    EXPECT_FALSE(first.UsesSharedKitMesh());
    ASSERT_TRUE(CastDownAt(0.0f, 0.0f, hit));
    EXPECT_NEAR(9.0f, hit.m_Distance, 1e-4f);
    ASSERT_TRUE(CastDownAt(0.0f, 5.0f, hit));
    EXPECT_NEAR(10.0f, hit.m_Distance, 1e-4f);
}

TEST_F(PhysicsModuleTest, DestroyingASharedMeshReleasesEveryShapeAndLeavesNothingDangling)
{
    for (bool convex : {false, true})
    {
        SCOPED_TRACE(convex ? "convex" : "triangles");
        // The fifth point lifts the mesh out of its plane. The four corners alone are flat, and
        // the convex round needs points that enclose a volume.
        Mesh& square = MakeModuleMesh({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {0, 1, 0}},
                                      {{{0, 1, 2, 0, 2, 3, 0, 4, 1}}});
        MeshCollider& first = MakeModuleMeshCollider("first", Vector3f(0, 0, 0), square);
        MeshCollider& second = MakeModuleMeshCollider("second", Vector3f(0, 0, 5), square);
        first.SetConvex(convex);
        second.SetConvex(convex);
        ASSERT_NE(nullptr, first.GetShape());
        ASSERT_TRUE(first.UsesSharedKitMesh());
        // The mesh goes first, while both colliders still use its shared cooking. Each of them has
        // to let go of its shape and its cooked mesh at that moment.
        Vexel::DestroyObjectHighLevel(&square);
        EXPECT_EQ(nullptr, first.GetShape());
        EXPECT_EQ(nullptr, second.GetShape());
        EXPECT_EQ(nullptr, first.GetCookedMesh());
        RaycastHit hit;
        EXPECT_FALSE(CastDownAt(0.0f, 0.0f, hit));
        // A move makes a collider without a shape try to build one. It must find that the mesh is
        // gone and stay without a shape.
        TransformOf(second).SetPosition(Vector3f(0, 1, 5));
        EXPECT_EQ(nullptr, second.GetShape());
        // The colliders are destroyed after their mesh, which must work without reaching for it.
        // It also clears the scene, since the next round puts its colliders in the same places.
        Vexel::DestroyObjectHighLevel(&first.GetGameObject());
        Vexel::DestroyObjectHighLevel(&second.GetGameObject());
    }
}

// The audio finds a body by its class id alone and hands the component to
// the interface as a rigid body: both must name the same object.
TEST_F(PhysicsModuleTest, ABodyFoundByItsClassIdIsTheRigidBodyTheInterfaceAnswersFor)
{
    Rigidbody& body = MakeBall("moving", Vector3f(0, 5, 0));
    body.SetVelocity(Vector3f(1.5f, -2, 0.25f));
    Vexel::Component* found = body.GetGameObject().QueryComponentImplementation(54);
    ASSERT_EQ(static_cast<Vexel::Component*>(&body), found);
    // The line above compares after a conversion that may adjust the pointer; this one compares
    // the bare addresses. They must agree, because the reinterpret_cast below adjusts nothing and
    // would otherwise hand over a wrong address.
    EXPECT_EQ(static_cast<void*>(&body), static_cast<void*>(found));
    const Vector3f v = GetIPhysics()->GetRigidBodyVelocity(*reinterpret_cast<Rigidbody*>(found));
    EXPECT_FLOAT_EQ(1.5f, v.x);
    EXPECT_FLOAT_EQ(-2.0f, v.y);
    EXPECT_FLOAT_EQ(0.25f, v.z);
}

// In a child process, so that the table starts empty: a fresh run of the
// program (not a fork of this one, whose table the tests before may have
// filled).
TEST(PhysicsModuleRegistrationDeathTest, TheEntryPointRecordsOneModuleWithBothHalves)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Checks made inside the child would not reach the parent's results, so the outcome travels as
    // the exit code: 0 only if the one entry has both callbacks. A crash in the child fails the
    // test as well, as it is no normal exit.
    EXPECT_EXIT(
        {
            RegisterModule_Physics();
            const ModuleRegistrationInfo& entry = GetRegisteredModule(0);
            const bool ok = GetRegisteredModuleCount() == 1 && entry.registerClassesCallback != nullptr &&
                            entry.registerIcallsCallback == &RegisterPhysicsICallModule;
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
}  // namespace PhysicsModuleTests
