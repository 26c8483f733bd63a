// A mesh's shared cooked collision meshes through a recording physics
// module: made on first request, cooked on the loading thread when the
// usage flags ask and turned into meshes at the awake, marked when the
// geometry changes under them, and released triangle mesh first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Tests/Runtime/Filters/MeshTestSupport.h"
#include "Tests/Support/NullPhysics.h"

namespace
{
// Hands out tokens for meshes and streams and records every call.
class RecordingPhysics : public NullPhysics
{
public:
    // The recorder installs itself as the global physics module and remembers the one before it,
    // which the destructor puts back. It therefore has to outlive the collision data whose calls
    // it should record.
    RecordingPhysics() : m_Previous(GetIPhysics()) { SetIPhysics(this); }
    ~RecordingPhysics() override { SetIPhysics(m_Previous); }

    // The returned pointer is the address of an int member and not a real mesh. It serves for
    // identity comparisons and must not be used as a mesh.
    void* CreateNxMeshFromVexelMesh(Mesh*, bool convex, const Matrix4x4f&, int) override
    {
        calls.push_back(convex ? "cook convex" : "cook triangles");
        return convex ? &convexMesh : &triangleMesh;
    }
    MemoryStream* CreateNxStreamFromVexelMesh(Mesh&, bool convex) override
    {
        calls.push_back(convex ? "stream convex" : "stream triangles");
        // The cast just gives the token the type that the interface asks for. Nothing in this
        // class reads through the pointer.
        return reinterpret_cast<MemoryStream*>(convex ? &convexStream : &triangleStream);
    }
    void* CreateNxMeshFromNxStream(bool convex, const NxStream& stream) override
    {
        // The stream handed back must be the one made for the same kind of mesh. A mix-up adds a
        // suffix to the recorded text, so the comparison of the call lists fails.
        const void* expected = convex ? &convexStream : &triangleStream;
        calls.push_back(std::string(convex ? "from stream convex" : "from stream triangles") +
                        (static_cast<const void*>(&stream) == expected ? "" : " (wrong stream)"));
        return convex ? &convexMesh : &triangleMesh;
    }
    void DeleteMemoryStream(MemoryStream* stream) override
    {
        calls.push_back(static_cast<void*>(stream) == &convexStream ? "delete convex stream"
                                                                    : "delete triangle stream");
    }
    void ReleaseNxTriangleMesh(NxTriangleMesh& mesh) override
    {
        // Only the address of the reference is taken. An unknown mesh is recorded as "release ?",
        // which matches no expected list.
        calls.push_back(static_cast<void*>(&mesh) == &triangleMesh ? "release triangles" : "release ?");
    }
    void ReleaseNxConvexMesh(NxConvexMesh& mesh) override
    {
        calls.push_back(static_cast<void*>(&mesh) == &convexMesh ? "release convex" : "release ?");
    }

    std::vector<std::string> calls;
    // The values are never used. Four separate members give four distinct addresses to act as
    // tokens.
    int triangleMesh = 0, convexMesh = 0, triangleStream = 0, convexStream = 0;

private:
    IPhysics* m_Previous;
};

typedef std::vector<std::string> Calls;

TEST_F(MeshTest, CollisionMeshesAreCookedOnFirstRequestAndReleasedTrianglesFirst)
{
    RecordingPhysics physics;
    Mesh& mesh = *MakeMesh(3, 1u << kShaderChannelVertex);
    {
        // The inner scope ends the life of the data while the recorder is still installed, so the
        // calls made by its destructor are recorded and can be checked afterwards.
        CollisionMeshData data;
        data.VertexDataHasChanged();
        EXPECT_FALSE(data.HasVertexDataChanged()) << "nothing cooked yet";
        EXPECT_EQ(&physics.triangleMesh, data.GetSharedNxMesh(mesh));
        // The second request must return the same mesh without cooking again. The call list below
        // proves it, as it holds a single "cook triangles".
        EXPECT_EQ(&physics.triangleMesh, data.GetSharedNxMesh(mesh));
        EXPECT_EQ(&physics.convexMesh, data.GetSharedNxConvexMesh(mesh));
        EXPECT_EQ((Calls{"cook triangles", "cook convex"}), physics.calls);
        data.VertexDataHasChanged();
        EXPECT_TRUE(data.HasVertexDataChanged());
        // Clearing here leaves just the destructor's calls for the check after the scope.
        physics.calls.clear();
    }
    EXPECT_EQ((Calls{"release triangles", "release convex"}), physics.calls);
}

TEST_F(MeshTest, CollisionMeshesCookedOnTheLoadingThreadBecomeMeshesAtTheAwake)
{
    RecordingPhysics physics;
    Mesh& mesh = *MakeMesh(3, 1u << kShaderChannelVertex);
    const struct
    {
        int usage;
        // The calls expected during the threaded load and then during the awake. Each stream is
        // deleted straight after its mesh is made, and triangles come before convex in both steps.
        Calls threaded, awake;
    } cases[] = {
        {0, {}, {}},
        {CollisionMeshData::kUsedAsMeshCollider,
         {"stream triangles"},
         {"from stream triangles", "delete triangle stream"}},
        {CollisionMeshData::kUsedAsConvexCollider, {"stream convex"}, {"from stream convex", "delete convex stream"}},
        {CollisionMeshData::kUsedAsMeshCollider | CollisionMeshData::kUsedAsConvexCollider,
         {"stream triangles", "stream convex"},
         {"from stream triangles", "delete triangle stream", "from stream convex", "delete convex stream"}},
    };
    for (const auto& c : cases)
    {
        // The flags are set before the load because the threaded step decides from them which
        // streams to cook.
        mesh.SetMeshUsageFlags(c.usage);
        CollisionMeshData data;
        // This also drops the releases that were recorded when the previous case's data was
        // destroyed at the end of its pass.
        physics.calls.clear();
        data.AwakeFromLoadThreaded(mesh);
        EXPECT_EQ(c.threaded, physics.calls) << c.usage;
        // A stream is no mesh: nothing to share until the awake.
        if ((c.usage & CollisionMeshData::kUsedAsMeshCollider) != 0)
            EXPECT_EQ(nullptr, data.GetSharedNxMesh(mesh)) << c.usage;
        physics.calls.clear();
        // Both flags are needed for this step: the data came from disk, and its streams were
        // already cooked on the loading thread. The fresh meshes match the geometry, so no change
        // is reported afterwards.
        data.AwakeFromLoad(static_cast<AwakeFromLoadMode>(kDidLoadFromDisk | kDidLoadThreaded));
        EXPECT_EQ(c.awake, physics.calls) << c.usage;
        EXPECT_FALSE(data.HasVertexDataChanged()) << c.usage;
        // The mesh is requested only where a triangle mesh exists. With nothing prepared a request
        // cooks one on the spot, as the first test shows, and case 0 would then no longer be the
        // one without cooked meshes.
        if ((c.usage & CollisionMeshData::kUsedAsMeshCollider) != 0)
            EXPECT_EQ(&physics.triangleMesh, data.GetSharedNxMesh(mesh)) << c.usage;
        // Awoken again, not from a file (a copy made by code): the cooked
        // meshes no longer follow the geometry.
        data.AwakeFromLoad(kDefaultAwakeFromLoad);
        // Case 0 has no cooked mesh that could fall behind the geometry, so it stays unchanged;
        // the other three report the change.
        EXPECT_EQ(c.usage != 0, data.HasVertexDataChanged()) << c.usage;
    }
}
}  // namespace
