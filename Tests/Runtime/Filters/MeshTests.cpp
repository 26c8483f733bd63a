// Mesh: ids, users, index splicing and its errors, triangles and primitive
// counts, bounds, clearing, copying through a matrix and the skin caches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Filters/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Masks for MakeMesh, which places vertex v at (v, 2v, -v). Many of the bounds and positions
// expected below follow from that rule.
const uint32_t kPositions = 1u << kShaderChannelVertex;
const uint32_t kNormals = 1u << kShaderChannelNormal;
const uint32_t kMeshUV0 = 1u << kShaderChannelTexCoord0;

// A mesh has id 0 until AwakeFromLoad gives it one, and destroying the mesh releases the id for
// the next mesh that awakes.
TEST_F(MeshTest, NewMeshAndRuntimeIdsReuseTheLastReleased)
{
    Mesh* a = NewMesh();
    EXPECT_EQ(1u, a->GetSubMeshCount());
    EXPECT_EQ(0u, a->GetVertexCount());
    EXPECT_TRUE(a->IsReadable());
    EXPECT_EQ(0u, a->GetRuntimeId());
    EXPECT_EQ(Vector3f::zero, a->GetLocalAABB().m_Extent);
    a->AwakeFromLoad(kDefaultAwakeFromLoad);
    Mesh* b = NewMesh();
    b->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The id is read before a is destroyed, since the mesh can't be asked afterwards. b stays
    // alive, so the id c receives can only match first if a's was reused.
    const uint32_t first = a->GetRuntimeId();
    // An id of its own (first + 1 when no test before released one; the
    // ids they released are reused first).
    EXPECT_NE(first, b->GetRuntimeId());
    DestroySingleObject(a);
    Mesh* c = NewMesh();
    c->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(first, c->GetRuntimeId());
}

TEST_F(MeshTest, SplicingIndicesMovesLaterSubMeshes)
{
    Mesh* mesh = MakeMesh(4, kPositions);
    mesh->SetSubMeshCount(2, false);
    const uint16_t tail[3] = {1, 2, 3};
    ASSERT_TRUE(mesh->SetIndicesComplex(tail, 3, 1, kPrimitiveTriangles, kIndexFlagShortIndices));
    // Sub-mesh 0 is still empty, so the indices of sub-mesh 1 start at byte 0 although it comes
    // second.
    EXPECT_EQ(0u, mesh->GetSubMesh(1).firstByte);
    // Without kIndexFlagShortIndices the input is read as 32-bit, yet the mesh stores 16-bit
    // indices. Six of them put in front move sub-mesh 1 to byte 6 * 2 = 12.
    const uint32_t head[6] = {0, 1, 2, 2, 3, 0};
    ASSERT_TRUE(mesh->SetIndicesComplex(head, 6, 0, kPrimitiveTriangles, 0));
    EXPECT_EQ(12u, mesh->GetSubMesh(1).firstByte);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 1, 2, 3}), Indices16(*mesh));
    // Null with a count of 0 is a valid way to empty a sub-mesh. The later indices close the gap,
    // which brings sub-mesh 1 back to byte 0.
    ASSERT_TRUE(mesh->SetIndicesComplex(nullptr, 0, 0, kPrimitiveTriangles, 0));
    EXPECT_EQ(0u, mesh->GetSubMesh(1).firstByte);
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3}), Indices16(*mesh));
}

TEST_F(MeshTest, SetIndicesErrorsLeaveTheMeshUnchanged)
{
    // One case for each reason to refuse: index 5 on four vertices, five indices for triangles,
    // sub-mesh 3 of a mesh with one, and a null pointer with a count of 3.
    struct Case
    {
        std::vector<uint32_t> indices;
        bool null;
        uint32_t subMesh;
        GfxPrimitiveType topology;
        const char* message;
    } cases[] = {
        {{0, 1, 5}, false, 0, kPrimitiveTriangles,
         "Failed setting triangles. Some indices are referencing out of bounds vertices."},
        {{0, 1, 2, 3, 0}, false, 0, kPrimitiveTriangles,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {{0, 1, 2}, false, 3, kPrimitiveTriangles, "Failed setting triangles. Submesh index is out of bounds."},
        {{0, 1, 2}, true, 0, kPrimitiveTriangles, "failed setting triangles. triangles is NULL"},
    };
    Mesh* mesh = MakeMesh(4, kPositions);
    // The starting list differs from the start of every refused one, so a call that wrote before
    // it checked would show in the comparison.
    const uint32_t initial[3] = {3, 2, 1};
    ASSERT_TRUE(mesh->SetIndicesComplex(initial, 3, 0, kPrimitiveTriangles, 0));
    for (const Case& c : cases)
    {
        ScopedLogCapture capture;
        // The size still comes from the vector when null is passed. A count of 0 would turn the
        // call into a valid emptying of the sub-mesh.
        EXPECT_FALSE(mesh->SetIndicesComplex(c.null ? nullptr : c.indices.data(),
                                             static_cast<uint32_t>(c.indices.size()), c.subMesh, c.topology, 0));
        EXPECT_EQ(1, capture.Count(c.message)) << c.message;
        EXPECT_EQ((std::vector<uint16_t>{3, 2, 1}), Indices16(*mesh));
    }
    // The rule of whole primitives is applied to triangles and not to quads: five quad indices are
    // accepted.
    const uint32_t quad[5] = {0, 1, 2, 3, 0};
    EXPECT_TRUE(mesh->SetIndicesComplex(quad, 5, 0, kPrimitiveQuads, 0));
}

TEST_F(MeshTest, LargeIndicesAreRefusedRatherThanWrapped)
{
    // With 65538 vertices the index 65537 is within range, so the refusal comes from the 16-bit
    // storage and not from the bounds check. Cut to 16 bits it would be 1, a valid but wrong
    // vertex.
    Mesh* mesh = MakeMesh(65538, kPositions);
    const uint32_t indices[3] = {65537, 0, 1};
    ScopedLogCapture capture;
    EXPECT_FALSE(mesh->SetIndicesComplex(indices, 3, 0, kPrimitiveTriangles, 0));
    EXPECT_EQ(0u, mesh->GetTotalndexCount());
}

TEST_F(MeshTest, VertexRangeAndBounds)
{
    Mesh* mesh = MakeMesh(4, kPositions);
    // The range runs from the lowest to the highest index used: 2 to 3, so the first vertex is 2
    // and the count 2. Those vertices are (2, 4, -2) and (3, 6, -3), whose middle is (2.5, 5,
    // -2.5).
    const uint16_t indices[3] = {2, 3, 3};
    ASSERT_TRUE(mesh->SetIndicesComplex(indices, 3, 0, kPrimitiveTriangles, kIndexFlagShortIndices));
    EXPECT_EQ(2u, mesh->GetSubMesh(0).firstVertex);
    EXPECT_EQ(2u, mesh->GetSubMesh(0).vertexCount);
    EXPECT_EQ(Vector3f(2.5f, 5, -2.5f), mesh->GetSubMesh(0).localAABB.m_Center);

    // A blend shape moving vertex 0 by (0, 2, 0) widens the mesh box only.
    Mesh* shaped = MakeMesh(2, kPositions);
    StrideIterator<Vector3f> p = shaped->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    p[0] = Vector3f(0, 0, 0);
    p[1] = Vector3f(1, 0, 0);
    BlendShapeVertex moved;
    moved.vertex = Vector3f(0, 2, 0);
    moved.index = 0;
    shaped->GetBlendShapeData().vertices.push_back(moved);
    // A triangle without area is enough to make both vertices count for the sub-mesh bounds.
    const uint16_t line[3] = {0, 1, 0};
    ASSERT_TRUE(shaped->SetIndicesComplex(line, 3, 0, kPrimitiveTriangles, kIndexFlagShortIndices));
    shaped->RecalculateBounds();
    // The mesh box takes in vertex 0 moved by its shape, y = 0 + 2, while the sub-mesh box is
    // built from the unmoved positions and stays at 0.
    EXPECT_EQ(2.0f, shaped->GetLocalAABB().GetMax().y);
    EXPECT_EQ(0.0f, shaped->GetSubMesh(0).localAABB.GetMax().y);
}

// The sub-meshes made in one step come out as the sub-mesh count and the
// index lists set one by one make them: indices, ranges, bounds (a NaN
// position skipped alike), the errors of refused lists and the bounds
// notifications.
TEST_F(MeshTest, TriangleListsInOneStepMatchTheListsSetOneByOne)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<uint16_t>> lists;
        bool nanVertex;
        // Positions set before, by vertex.
        std::vector<std::pair<int, Vector3f>> positions = {};
    };
    // The two zeros compare equal but differ in their bits, so which one ends up in a box can be
    // seen by the memcmp of the bounds below.
    const float z = 0.0f, nz = -0.0f;
    // A quad is written as six indices, 1 2 0 2 3 0 counted from its first vertex, so corners 0
    // and 2 appear twice. The cases mix lists of that pattern with lists that break it, are empty
    // or are refused.
    const Case cases[] = {
        {"one list of two quads", {{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}}, false},
        {"empty lists between", {{}, {5, 6, 4, 6, 7, 4}, {}, {1, 2, 0}, {}}, false},
        {"nothing to draw", {{}}, false},
        {"a NaN vertex among the indexed ones", {{1, 2, 0, 2, 3, 0}, {3, 4, 5}}, true},
        {"an index past the vertices", {{1, 2, 0}, {6, 7, 8}, {2, 3, 4}}, false},
        {"not whole triangles", {{1, 2, 0, 2}}, false},
        {"more lists than a text mesh has",
         {{1, 2, 0}, {}, {2, 3, 4}, {}, {}, {3, 4, 5}, {}, {}, {7, 5, 6}, {}, {4, 2, 6, 6, 1, 3}},
         false},
        // The bounds keep the first of equal corners met (0 and -0: the box
        // of corners all at one of them is centred there), and a quad's
        // repeated corners are read once: both as list by list.
        {"quads with corners at 0 and -0",
         {{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}},
         false,
         {{0, Vector3f(z, z, z)}, {1, Vector3f(nz, nz, nz)}, {2, Vector3f(z, z, z)}, {3, Vector3f(nz, nz, nz)},
          {4, Vector3f(z, z, z)}, {5, Vector3f(nz, z, nz)}, {6, Vector3f(z, nz, z)}, {7, Vector3f(nz, nz, nz)}}},
        {"two triangles that are not a quad", {{1, 2, 0, 3, 4, 5}}, false},
        {"a NaN corner a quad repeats", {{1, 2, 0, 2, 3, 0}}, false, {{2, Vector3f(std::nanf(""), 1, nz)}}},
    };
    struct Counter
    {
        int bounds = 0;
        // Kind 1 tells users that the bounds changed. Other kinds are not counted.
        static void Count(void* user, int kind) { static_cast<Counter*>(user)->bounds += kind == 1; }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first mesh is built list by list and serves as the reference, the second in one
        // call. Both start from the same eight vertices, with the special positions written before
        // any list is set.
        Mesh* meshes[2] = {MakeMesh(8, kPositions), MakeMesh(8, kPositions)};
        Counter counters[2];
        std::vector<std::string> logs[2];
        for (int m = 0; m < 2; ++m)
        {
            if (c.nanVertex)
                meshes[m]->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[2].y = std::nanf("");
            for (const auto& [vertex, position] : c.positions)
                meshes[m]->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[vertex] = position;
            meshes[m]->AddTransientUser(&counters[m], &Counter::Count);
            ScopedLogCapture log;
            const uint32_t count = uint32_t(c.lists.size());
            if (m == 0)
            {
                // The sub-meshes must exist before their lists are set. Empty lists are skipped in
                // the loop, so those sub-meshes stay as the count made them.
                meshes[m]->SetSubMeshCount(count, false);
                for (uint32_t s = 0; s < count; ++s)
                    if (!c.lists[s].empty())
                        meshes[m]->SetIndicesComplex(c.lists[s].data(), uint32_t(c.lists[s].size()), s,
                                                     kPrimitiveTriangles, kIndexFlagShortIndices);
            }
            else
            {
                // Pointers and sizes are parallel arrays with one entry for each sub-mesh, empty
                // ones included, so that position s still means sub-mesh s. The pointers refer to
                // the case's own lists, which outlive the call.
                std::vector<const uint16_t*> data;
                std::vector<uint32_t> sizes;
                for (const std::vector<uint16_t>& list : c.lists)
                {
                    data.push_back(list.data());
                    sizes.push_back(uint32_t(list.size()));
                }
                meshes[m]->SetTriangleLists16(data.data(), sizes.data(), count);
            }
            logs[m] = log.Lines();
            // The counters are locals of this loop pass while the mesh lives on, so each is taken
            // off before its storage goes.
            meshes[m]->RemoveTransientUser(&counters[m]);
        }
        EXPECT_EQ(logs[0], logs[1]);
        EXPECT_EQ(counters[0].bounds, counters[1].bounds);
        EXPECT_EQ(Indices16(*meshes[0]), Indices16(*meshes[1]));
        // The counts must agree before the loop, which reads the same sub-mesh index from both
        // meshes.
        ASSERT_EQ(meshes[0]->GetSubMeshCount(), meshes[1]->GetSubMeshCount());
        for (uint32_t s = 0; s < meshes[0]->GetSubMeshCount(); ++s)
        {
            const SubMesh& a = meshes[0]->GetSubMesh(s);
            const SubMesh& b = meshes[1]->GetSubMesh(s);
            EXPECT_EQ(a.firstByte, b.firstByte) << "sub-mesh " << s;
            EXPECT_EQ(a.indexCount, b.indexCount) << "sub-mesh " << s;
            EXPECT_EQ(a.topology, b.topology) << "sub-mesh " << s;
            EXPECT_EQ(a.firstVertex, b.firstVertex) << "sub-mesh " << s;
            EXPECT_EQ(a.vertexCount, b.vertexCount) << "sub-mesh " << s;
            // Comparing bytes is stricter than comparing values: 0 and -0 count as different, and
            // a NaN matches itself only when its bits agree.
            EXPECT_EQ(0, std::memcmp(&a.localAABB, &b.localAABB, sizeof(AABB))) << "sub-mesh " << s;
        }
    }
}

// A list whose range and bounds the caller found is set as SetTriangleLists16
// sets it, and refused, untouched, where that would not take it in one step.
TEST_F(MeshTest, ATriangleListWithItsBoundsIsSetAsInOneStep)
{
    // Two quads over vertices 4 to 11, so the matching range is first vertex 4 and count 8.
    const uint16_t quads[12] = {5, 6, 4, 6, 7, 4, 9, 10, 8, 10, 11, 8};
    Mesh* expected = MakeMesh(12, kPositions);
    const uint16_t* lists[1] = {quads};
    const uint32_t counts[1] = {12};
    expected->SetTriangleLists16(lists, counts, 1);
    Mesh* mesh = MakeMesh(12, kPositions);
    // The box covers exactly the vertices the list uses. The caller has to get this right, as the
    // expected mesh finds its bounds from the indices themselves.
    MinMaxAABB box;
    for (int v = 4; v < 12; ++v)
        box.Encapsulate(mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[v]);
    ASSERT_TRUE(mesh->SetTriangleList16WithBounds(quads, 12, 4, 8, box));
    EXPECT_EQ(Indices16(*mesh), Indices16(*expected));
    const SubMesh& a = mesh->GetSubMesh(0);
    const SubMesh& b = expected->GetSubMesh(0);
    EXPECT_EQ(a.indexCount, b.indexCount);
    EXPECT_EQ(a.firstVertex, b.firstVertex);
    EXPECT_EQ(a.vertexCount, b.vertexCount);
    EXPECT_EQ(0, std::memcmp(&a.localAABB, &b.localAABB, sizeof(AABB)));

    // Past the vertices, or on a mesh of two sub-meshes: refused.
    Mesh* few = MakeMesh(8, kPositions);
    // The range ends at 4 + 8 = 12 but this mesh has 8 vertices. The call returns false and the
    // mesh stays without indices.
    EXPECT_FALSE(few->SetTriangleList16WithBounds(quads, 12, 4, 8, box));
    EXPECT_EQ(few->GetTotalndexCount(), 0u);
    Mesh* two = MakeMesh(12, kPositions);
    // The call works on a mesh with a single sub-mesh. It refuses one with two and leaves both in
    // place instead of dropping the second.
    two->SetSubMeshCount(2, false);
    EXPECT_FALSE(two->SetTriangleList16WithBounds(quads, 12, 4, 8, box));
    EXPECT_EQ(two->GetSubMeshCount(), 2u);
    // Nothing to draw: one empty sub-mesh.
    Mesh* empty = MakeMesh(4, kPositions);
    // With a count of 0 a null list and an empty box are accepted. The result is a success that
    // leaves one sub-mesh with no indices.
    EXPECT_TRUE(empty->SetTriangleList16WithBounds(nullptr, 0, 0, 0, MinMaxAABB()));
    EXPECT_EQ(empty->GetSubMeshCount(), 1u);
    EXPECT_EQ(empty->GetSubMesh(0).indexCount, 0u);
}

// The list, the mesh's bounds and its channels set in one step make the
// mesh the three steps make, with its users told of the bounds once.
TEST_F(MeshTest, ATriangleListAndTheMeshBoundsAreSetTogether)
{
    struct Counter
    {
        int bounds = 0;
        static void Count(void* user, int kind) { static_cast<Counter*>(user)->bounds += kind == 1; }
    };
    const uint16_t quads[12] = {5, 6, 4, 6, 7, 4, 9, 10, 8, 10, 11, 8};
    const AABB bounds(Vector3f(1.0f, 2.0f, 0.0f), Vector3f(3.0f, 4.0f, 0.0f));
    for (const uint32_t count : {12u, 0u})
    {
        SCOPED_TRACE(count);
        Mesh* meshes[2] = {MakeMesh(12, kPositions), MakeMesh(12, kPositions)};
        Counter counters[2];
        for (Mesh* mesh : meshes)
        {
            // Both meshes start from the same zero bounds, and this happens before the counters
            // are added, so it adds nothing to their counts.
            mesh->SetBounds(AABB::zero);
            mesh->SetChannelsDirty(0, false);
        }
        MinMaxAABB box;
        for (int v = 4; v < 12; ++v)
            box.Encapsulate(meshes[0]->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[v]);
        // A list with nothing to draw goes with an empty range, 0 and 0, to match its count.
        const uint32_t first = count != 0 ? 4 : 0, range = count != 0 ? 8 : 0;
        for (int m = 0; m < 2; ++m)
            meshes[m]->AddTransientUser(&counters[m], &Counter::Count);
        // The three separate steps are the reference: the list with its box, the mesh bounds, then
        // the changed channels.
        ASSERT_TRUE(meshes[0]->SetTriangleList16WithBounds(quads, count, first, range, box));
        meshes[0]->SetBounds(bounds);
        meshes[0]->SetChannelsDirty(kPositions, false);
        ASSERT_TRUE(meshes[1]->SetTriangleList16AndBounds(quads, count, first, range, box, bounds, kPositions));
        EXPECT_EQ(Indices16(*meshes[0]), Indices16(*meshes[1]));
        const SubMesh& a = meshes[0]->GetSubMesh(0);
        const SubMesh& b = meshes[1]->GetSubMesh(0);
        EXPECT_EQ(a.indexCount, b.indexCount);
        EXPECT_EQ(a.firstVertex, b.firstVertex);
        EXPECT_EQ(a.vertexCount, b.vertexCount);
        EXPECT_EQ(0, std::memcmp(&a.localAABB, &b.localAABB, sizeof(AABB)));
        EXPECT_EQ(0, std::memcmp(&meshes[0]->GetLocalAABB(), &meshes[1]->GetLocalAABB(), sizeof(AABB)));
        EXPECT_EQ(meshes[0]->IsVertexBufferDirty(), meshes[1]->IsVertexBufferDirty());
        EXPECT_EQ(meshes[0]->IsIndexBufferDirty(), meshes[1]->IsIndexBufferDirty());
        // Step by step, a list with indices tells of changed bounds once and SetBounds once more,
        // which makes 2. An empty list tells nobody, so SetBounds leaves 1. The combined call
        // tells once in both cases.
        EXPECT_EQ(counters[0].bounds, count != 0 ? 2 : 1);
        EXPECT_EQ(counters[1].bounds, 1);
        for (int m = 0; m < 2; ++m)
            meshes[m]->RemoveTransientUser(&counters[m]);
    }
    // Refused as the list alone is: nothing set, nobody told.
    Mesh* two = MakeMesh(12, kPositions);
    two->SetSubMeshCount(2, false);
    // Zero bounds differ from the ones passed in, so a refused call that had already stored its
    // bounds would be caught.
    two->SetBounds(AABB::zero);
    Counter counter;
    two->AddTransientUser(&counter, &Counter::Count);
    EXPECT_FALSE(two->SetTriangleList16AndBounds(quads, 12, 4, 8, MinMaxAABB(), bounds, kPositions));
    EXPECT_EQ(0, std::memcmp(&two->GetLocalAABB(), &AABB::zero, sizeof(AABB)));
    EXPECT_EQ(counter.bounds, 0);
    EXPECT_EQ(two->GetTotalndexCount(), 0u);
    two->RemoveTransientUser(&counter);
}

// One-frame users are told of changed bounds and of the mesh's end in the
// order they came, whichever leave first and whether the first of them is
// still there; a user that takes another off in its callback does not stop
// the pass in hand from telling it; the mesh has users until the last goes.
TEST_F(MeshTest, OneFrameUsersAreToldInTheOrderTheyCame)
{
    struct User;
    struct Log
    {
        // Each call adds the user's name and the kind, so a string such as a1b1 holds both who was
        // told and in which order.
        std::string calls;
        Mesh* mesh = nullptr;
    };
    struct User
    {
        char name;
        Log* log;
        User* takesOff = nullptr;
        // The call is logged before the other user is taken off, so the log shows the order of the
        // telling. Kind 0 stands for the mesh's end and 1 for changed bounds.
        static void Tell(void* user, int kind)
        {
            User& self = *static_cast<User*>(user);
            self.log->calls += self.name;
            self.log->calls += kind == 0 ? '0' : '1';
            if (self.takesOff != nullptr)
                self.log->mesh->RemoveTransientUser(self.takesOff);
        }
    };
    struct Case
    {
        const char* name;
        std::string added;
        std::string removed;
        std::string told;
    };
    // Users are added and removed letter by letter, and told is the log expected after one change
    // of the bounds. In the last case z was not added to the mesh, and removing it must change
    // nothing.
    const Case cases[] = {
        {"one", "a", "", "a1"},
        {"one gone", "a", "a", ""},
        {"three", "abc", "", "a1b1c1"},
        {"the first gone", "abc", "a", "b1c1"},
        {"a middle one gone", "abc", "b", "a1c1"},
        {"the last gone", "abc", "c", "a1b1"},
        {"all gone", "abc", "bca", ""},
        {"one not there", "ab", "z", "a1b1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log log;
        Mesh* mesh = MakeMesh(4, kPositions);
        log.mesh = mesh;
        std::vector<User> users;
        // The mesh is given the addresses of these users, so the vector must not move them. The
        // room for 32 is reserved first and the cases need far fewer.
        users.reserve(32);
        // Finds the user of that name or makes one, so that a removal passes the same address the
        // addition did.
        const auto user = [&](char name) -> User* {
            for (User& u : users)
                if (u.name == name)
                    return &u;
            users.push_back(User{name, &log});
            return &users.back();
        };
        for (char name : c.added)
            mesh->AddTransientUser(user(name), &User::Tell);
        for (char name : c.removed)
            mesh->RemoveTransientUser(user(name));
        // The mesh has users exactly when someone is left to be told, including the case where the
        // removals took the last one off.
        EXPECT_EQ(mesh->HasUsers(), !c.told.empty());
        mesh->SetBounds(AABB(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f)));
        EXPECT_EQ(log.calls, c.told);
        // One more after the removals comes last.
        mesh->AddTransientUser(user('z'), &User::Tell);
        log.calls.clear();
        mesh->SetBounds(AABB(Vector3f(2.0f, 2.0f, 2.0f), Vector3f(1.0f, 1.0f, 1.0f)));
        EXPECT_EQ(log.calls, c.told + "z1");
        log.calls.clear();
        DestroySingleObject(mesh);
        // Destroying the mesh tells the same users in the same order, with kind 0 in place of 1:
        // a1c1z1 becomes a0c0z0.
        std::string ended = c.told + "z1";
        for (char& ch : ended)
            if (ch == '1')
                ch = '0';
        EXPECT_EQ(log.calls, ended);
    }

    // The same user twice leaves with one call, both times gone.
    {
        Log log;
        Mesh* mesh = MakeMesh(4, kPositions);
        User a{'a', &log}, b{'b', &log};
        mesh->AddTransientUser(&a, &User::Tell);
        mesh->AddTransientUser(&b, &User::Tell);
        // The order is now a, b, a. The one removal below must drop both entries of a, or the log
        // would hold an a1 next to the b1.
        mesh->AddTransientUser(&a, &User::Tell);
        mesh->RemoveTransientUser(&a);
        mesh->SetBounds(AABB(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f)));
        EXPECT_EQ(log.calls, "b1");
        mesh->RemoveTransientUser(&b);
        EXPECT_FALSE(mesh->HasUsers());
        DestroySingleObject(mesh);
        // The log still holds just the earlier b1: with the last user gone, the mesh's end is told
        // to nobody.
        EXPECT_EQ(log.calls, "b1");
    }

    // The first takes the second off as it is told, the second the first:
    // both are told in that pass, and neither in the next.
    for (const bool firstTakesOff : {true, false})
    {
        SCOPED_TRACE(firstTakesOff);
        Log log;
        Mesh* mesh = MakeMesh(4, kPositions);
        log.mesh = mesh;
        User a{'a', &log}, b{'b', &log}, c{'c', &log};
        (firstTakesOff ? a.takesOff : b.takesOff) = firstTakesOff ? &b : &a;
        mesh->AddTransientUser(&a, &User::Tell);
        mesh->AddTransientUser(&b, &User::Tell);
        mesh->AddTransientUser(&c, &User::Tell);
        // A user taken off during this pass is still told in it, whether it comes before or after
        // the one that removes it. The removal shows from the next pass on.
        mesh->SetBounds(AABB(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f)));
        EXPECT_EQ(log.calls, "a1b1c1");
        log.calls.clear();
        // Without this the user that is left would ask for the removal again in the second pass,
        // and that pass could no longer show the effect of the first removal alone.
        a.takesOff = b.takesOff = nullptr;
        mesh->SetBounds(AABB(Vector3f(2.0f, 2.0f, 2.0f), Vector3f(1.0f, 1.0f, 1.0f)));
        EXPECT_EQ(log.calls, firstTakesOff ? "a1c1" : "b1c1");
        log.calls.clear();
        DestroySingleObject(mesh);
        EXPECT_EQ(log.calls, firstTakesOff ? "a0c0" : "b0c0");
    }
}

TEST_F(MeshTest, TrianglesOfEveryTopologyAndPrimitiveCounts)
{
    Mesh* mesh = MakeMesh(8, kPositions);
    mesh->SetSubMeshCount(3, false);
    const uint16_t tri[3] = {0, 1, 2};
    const uint16_t lines[2] = {0, 1};
    const uint16_t quad[4] = {4, 5, 6, 7};
    ASSERT_TRUE(mesh->SetIndicesComplex(tri, 3, 0, kPrimitiveTriangles, kIndexFlagShortIndices));
    ASSERT_TRUE(mesh->SetIndicesComplex(lines, 2, 1, kPrimitiveLines, kIndexFlagShortIndices));
    ASSERT_TRUE(mesh->SetIndicesComplex(quad, 4, 2, kPrimitiveQuads, kIndexFlagShortIndices));
    std::vector<uint32_t> triangles;
    ScopedLogCapture capture;
    mesh->GetTriangles(triangles);
    // The quad 4 5 6 7 splits along 4 and 6 into the triangles 4 5 6 and 4 6 7. The line sub-mesh
    // adds nothing but one log line, and the sub-mesh after it is still read.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 4, 5, 6, 4, 6, 7}), triangles);
    EXPECT_EQ(1, capture.Count("Failed getting triangles. Submesh topology is lines or points."));
    // Sub-mesh 9 does not exist on a mesh of three. The capture is the one from above, so the
    // count checks this message alone.
    mesh->AppendTriangles(triangles, 9);
    EXPECT_EQ(1, capture.Count("Failed getting triangles. Submesh index is out of bounds."));

    // The counts are 6 / 3, 5 - 2, 8 / 4 quads of two triangles each, 5 / 2 with the odd index
    // dropped, 4 - 1 and 3 points. A strip of one index gives 0 instead of falling below zero.
    struct Case
    {
        GfxPrimitiveType topology;
        uint32_t count;
        int primitives;
    } cases[] = {{kPrimitiveTriangles, 6, 2}, {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveQuads, 8, 4},
                 {kPrimitiveLines, 5, 2},     {kPrimitiveLineStrip, 4, 3},     {kPrimitivePoints, 3, 3},
                 {kPrimitiveTriangleStrip, 1, 0}};
    Mesh* counted = MakeMesh(8, kPositions);
    counted->SetSubMeshCount(static_cast<uint32_t>(std::size(cases)), false);
    // Index 0 is valid on any mesh with vertices, so one array of zeros serves every topology. Its
    // length is the largest count in the table, 8.
    const uint16_t zeros[8] = {};
    int expected = 0;
    for (uint32_t i = 0; i < std::size(cases); ++i)
    {
        ASSERT_TRUE(counted->SetIndicesComplex(zeros, cases[i].count, i, cases[i].topology, kIndexFlagShortIndices));
        expected += cases[i].primitives;
    }
    EXPECT_EQ(expected, counted->GetPrimitiveCount());
    // Cutting the count to 3 drops the later sub-meshes from the total: 17 becomes 2 + 3 + 4 = 9.
    counted->SetSubMeshCount(3, false);
    EXPECT_EQ(2 + 3 + 4, counted->GetPrimitiveCount());
}

TEST_F(MeshTest, ClearKeepsOrDropsTheLayout)
{
    for (bool keep : {true, false})
    {
        Mesh* mesh = MakeMesh(3, kPositions | kMeshUV0);
        const uint16_t tri[3] = {0, 1, 2};
        ASSERT_TRUE(mesh->SetIndicesComplex(tri, 3, 0, kPrimitiveTriangles, kIndexFlagShortIndices));
        mesh->Clear(keep);
        EXPECT_EQ(0u, mesh->GetVertexCount());
        // Kept channels remain in the mask even with no vertices, so a later resize can use the
        // same layout. In either case one empty sub-mesh remains.
        EXPECT_EQ(keep ? (kPositions | kMeshUV0) : 0u, mesh->GetAvailableChannels());
        EXPECT_EQ(1u, mesh->GetSubMeshCount());
        EXPECT_EQ(0u, mesh->GetTotalndexCount());
    }
}

// A refill is Clear(true) and a resize: a skinned mesh with shapes and two
// sub-meshes comes out as the two steps leave it; a mesh of the same size
// and channels keeps its vertices (where they are, as they were) and the
// room of its indices.
TEST_F(MeshTest, ARefillIsAClearAndAResizeThatKeepsTheRoom)
{
    const uint32_t channels = kPositions | kMeshUV0;
    Mesh* meshes[2];
    for (Mesh*& mesh : meshes)
    {
        // Both meshes get skin, a blend shape and a second sub-mesh, so that the refill has
        // something of each to clear.
        mesh = MakeSkinnedTestQuad();
        BlendShapeVertex moved;
        moved.vertex = Vector3f(0, 0, 3);
        mesh->GetBlendShapeData().vertices.push_back(moved);
        mesh->SetSubMeshCount(2, false);
    }
    meshes[0]->RefillKeepingRoom(8, channels);
    meshes[1]->Clear(true);
    meshes[1]->ResizeVertices(8, channels);
    for (Mesh* mesh : meshes)
    {
        EXPECT_EQ(8u, mesh->GetVertexCount());
        EXPECT_EQ(channels, mesh->GetAvailableChannels());
        EXPECT_EQ(1u, mesh->GetSubMeshCount());
        EXPECT_EQ(0u, mesh->GetTotalndexCount());
        EXPECT_TRUE(mesh->GetSkin().empty());
        EXPECT_TRUE(mesh->GetBlendShapeData().vertices.empty());
        EXPECT_EQ(nullptr, mesh->GetSkinInfluence(2));
    }
    // Equal channel masks are not enough: the channels must also be spread over the streams in the
    // same way and with the same strides.
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        EXPECT_EQ(meshes[1]->GetVertexData().GetStream(s).channelMask,
                  meshes[0]->GetVertexData().GetStream(s).channelMask);
        EXPECT_EQ(meshes[1]->GetVertexData().GetStream(s).stride, meshes[0]->GetVertexData().GetStream(s).stride);
    }

    Mesh* mesh = MakeMesh(6, channels);
    const uint16_t tris[6] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(mesh->SetIndicesComplex(tris, 6, 0, kPrimitiveTriangles, kIndexFlagShortIndices));
    // The address and the capacity are noted before the refill, since afterwards there would be
    // nothing to compare them with.
    const uint8_t* bytes = mesh->GetVertexData().GetDataPtr();
    const size_t room = mesh->GetIndexBuffer().capacity();
    // Same size and same channels: the call returns 0 and the vertex block stays where it is.
    // Vertex 5 still holds (5, 10, -5), so a caller that wants new vertices has to write them
    // itself.
    EXPECT_EQ(0u, mesh->RefillKeepingRoom(6, channels));
    EXPECT_EQ(bytes, mesh->GetVertexData().GetDataPtr());
    EXPECT_EQ(Vector3f(5, 10, -5), mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[5]);
    EXPECT_EQ(0u, mesh->GetTotalndexCount());
    // The index count drops to 0 while the capacity stays, so a new list of up to the old length
    // needs no allocation.
    EXPECT_EQ(room, mesh->GetIndexBuffer().capacity());
    EXPECT_EQ(1u, mesh->GetSubMeshCount());
    EXPECT_EQ(0u, mesh->GetSubMeshes()[0].indexCount);
}

// A refill with a writer is the refill, the writer and the list with the
// mesh bounds set after it (or, where the list is refused, the lists, the
// bounds and the channels set one by one): the same mesh and the same
// one-frame users told the same, in the same order; where the writer
// writes nothing, the mesh as the refill leaves it.
TEST_F(MeshTest, ARefillWithAWriterIsTheRefillTheWriterAndTheList)
{
    struct Recorder
    {
        std::vector<int> kinds;
        static void Record(void* user, int kind) { static_cast<Recorder*>(user)->kinds.push_back(kind); }
    };
    struct Writer
    {
        bool writes;
        std::vector<uint16_t> list;
        uint32_t firstVertex, vertexCount;
        int calls = 0;
        // The callback writes the vertices straight into the refilled mesh and describes the list
        // in fill. Returning false means nothing was written, and fill is then left untouched.
        static bool Write(void* context, Mesh& mesh, TriangleList16Fill& fill)
        {
            Writer& writer = *static_cast<Writer*>(context);
            ++writer.calls;
            if (!writer.writes)
                return false;
            // Every byte: the vertices a resize adds hold what the block held.
            std::memset(mesh.GetVertexData().GetDataPtr(), 0, mesh.GetVertexData().GetDataSize());
            StrideIterator<Vector3f> p = mesh.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
            for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
                p[int(v)] = Vector3f(float(v), -0.5f * float(v), 0.0f);
            fill.list = writer.list.empty() ? nullptr : writer.list.data();
            fill.count = uint32_t(writer.list.size());
            fill.firstVertex = writer.firstVertex;
            fill.vertexCount = writer.vertexCount;
            // The box matches vertices 4 to 11 at (v, -0.5v, 0): x from 4 to 11 and y from -5.5 to
            // -2. It agrees with the quads list, whose indices cover the same vertices.
            fill.box = MinMaxAABB(Vector3f(4.0f, -5.5f, 0.0f), Vector3f(11.0f, -2.0f, 0.0f));
            fill.bounds = AABB(Vector3f(1.0f, 2.0f, 0.0f), Vector3f(3.0f, 4.0f, 0.0f));
            return true;
        }
    };
    const uint32_t channels = kPositions | kMeshUV0;
    const std::vector<uint16_t> quads = {5, 6, 4, 6, 7, 4, 9, 10, 8, 10, 11, 8};
    struct Case
    {
        const char* name;
        bool skinned;
        uint32_t vertices;
        bool writes;
        std::vector<uint16_t> list;
        uint32_t firstVertex, vertexCount;
        // How many times users hear from the mesh over the whole refill, which is 0 when the
        // writer writes nothing.
        size_t boundsTold;
    } cases[] = {
        {"two quads", false, 12, true, quads, 4, 8, 1},
        {"two quads on a skinned mesh of shapes", true, 12, true, quads, 4, 8, 1},
        {"nothing drawn", false, 8, true, {}, 0, 0, 1},
        // Set as a list of its own and the bounds after it: told twice.
        {"a range past the vertices", false, 12, true, quads, 4, 12, 2},
        {"nothing written", true, 12, false, quads, 4, 8, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* meshes[2];
        Recorder recorders[2];
        for (int m = 0; m < 2; ++m)
        {
            meshes[m] = c.skinned ? MakeSkinnedTestQuad() : MakeMesh(6, channels);
            if (c.skinned)
            {
                meshes[m]->GetBlendShapeData().vertices.push_back(BlendShapeVertex());
                meshes[m]->SetSubMeshCount(2, false);
            }
            meshes[m]->SetChannelsDirty(0, false);
            // The recorders join after the meshes are prepared, so they hold nothing but what the
            // refill and its list send.
            meshes[m]->AddTransientUser(&recorders[m], &Recorder::Record);
        }
        // Each mesh has its own writer so that the calls can be counted apart. The second one must
        // be called once, also where the list is refused.
        Writer writers[2] = {{c.writes, c.list, c.firstVertex, c.vertexCount},
                             {c.writes, c.list, c.firstVertex, c.vertexCount}};
        // Mesh 0 goes through the separate steps and serves as the reference for the single call
        // on mesh 1.
        meshes[0]->RefillKeepingRoom(c.vertices, channels);
        TriangleList16Fill fill;
        if (Writer::Write(&writers[0], *meshes[0], fill))
        {
            const uint32_t changed = meshes[0]->GetAvailableChannels();
            // On a refusal nothing has been set yet, so the list, the bounds and the channels
            // follow one by one. The list and the bounds then each notify the users, which gives
            // the 2 in the table.
            if (!meshes[0]->SetTriangleList16AndBounds(fill.list, fill.count, fill.firstVertex, fill.vertexCount,
                                                       fill.box, fill.bounds, changed))
            {
                meshes[0]->SetTriangleLists16(&fill.list, &fill.count, 1);
                meshes[0]->SetBounds(fill.bounds);
                meshes[0]->SetChannelsDirty(changed, false);
            }
        }
        // The call hands back the writer's answer. It is true for the refused range as well, since
        // the mesh is still filled there.
        EXPECT_EQ(c.writes, meshes[1]->RefillWithTriangleList16(c.vertices, channels, &Writer::Write, &writers[1]));
        EXPECT_EQ(1, writers[1].calls);

        const Mesh& a = *meshes[0];
        const Mesh& b = *meshes[1];
        EXPECT_EQ(c.vertices, b.GetVertexCount());
        EXPECT_EQ(a.GetAvailableChannels(), b.GetAvailableChannels());
        ASSERT_EQ(a.GetVertexData().GetDataSize(), b.GetVertexData().GetDataSize());
        // Without a writer's output the new vertices hold whatever their memory held, so their
        // bytes are compared just where something was written.
        if (c.writes)
        {
            EXPECT_EQ(0, std::memcmp(a.GetVertexData().GetDataPtr(), b.GetVertexData().GetDataPtr(),
                                     a.GetVertexData().GetDataSize()));
        }
        EXPECT_EQ(Indices16(a), Indices16(b));
        EXPECT_EQ(c.writes ? c.list : std::vector<uint16_t>(), Indices16(b));
        ASSERT_EQ(a.GetSubMeshCount(), b.GetSubMeshCount());
        for (uint32_t s = 0; s < a.GetSubMeshCount(); ++s)
        {
            const SubMesh& x = a.GetSubMesh(s);
            const SubMesh& y = b.GetSubMesh(s);
            EXPECT_EQ(x.firstByte, y.firstByte);
            EXPECT_EQ(x.indexCount, y.indexCount);
            EXPECT_EQ(x.topology, y.topology);
            EXPECT_EQ(x.firstVertex, y.firstVertex);
            EXPECT_EQ(x.vertexCount, y.vertexCount);
            EXPECT_EQ(0, std::memcmp(&x.localAABB, &y.localAABB, sizeof(AABB)));
        }
        EXPECT_EQ(0, std::memcmp(&a.GetLocalAABB(), &b.GetLocalAABB(), sizeof(AABB)));
        EXPECT_EQ(a.IsVertexBufferDirty(), b.IsVertexBufferDirty());
        EXPECT_EQ(a.IsIndexBufferDirty(), b.IsIndexBufferDirty());
        EXPECT_TRUE(b.GetSkin().empty());
        EXPECT_TRUE(b.GetBlendShapeData().vertices.empty());
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            EXPECT_EQ(a.GetVertexData().GetStream(s).channelMask, b.GetVertexData().GetStream(s).channelMask);
            EXPECT_EQ(a.GetVertexData().GetStream(s).stride, b.GetVertexData().GetStream(s).stride);
        }
        // Equal vectors mean the same kinds in the same order, and the size on the next line then
        // fixes how many there were.
        EXPECT_EQ(recorders[0].kinds, recorders[1].kinds);
        EXPECT_EQ(c.boundsTold, recorders[1].kinds.size());
        for (int m = 0; m < 2; ++m)
            meshes[m]->RemoveTransientUser(&recorders[m]);
    }
}

TEST_F(MeshTest, CopyTransformedScalesPositionsAndRenormalisesNormals)
{
    Mesh* source = MakeMesh(2, kPositions | kNormals);
    StrideIterator<Vector3f> n = source->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    n[0] = Vector3f(0, 1, 0);
    // A zero normal has no direction to restore. It must come out as zero and not as the NaN that
    // dividing by its length would give.
    n[1] = Vector3f(0, 0, 0);
    Mesh* copy = NewMesh();
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    copy->CopyTransformed(*source, scale);
    StrideIterator<Vector3f> p = copy->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<Vector3f> cn = copy->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    // Vertex 1 is (1, 2, -1), doubled to (2, 4, -2). The first normal would have length 2 after
    // the matrix and is brought back to 1.
    EXPECT_EQ(Vector3f(2, 4, -2), p[1]);
    EXPECT_NEAR(1.0f, Magnitude(cn[0]), 1e-6f);
    EXPECT_EQ(Vector3f(0, 0, 0), cn[1]);
}

TEST_F(MeshTest, CopyTransformedReadsPackedNormalsAndTangents)
{
    // A mesh stored with stream compression keeps half-float normals and
    // tangents (or bytes, aggressively) where the device draws halves; its
    // scaled copy has float ones.
    const bool halves = gGraphicsCaps.hasVertexHalfFloat;
    gGraphicsCaps.hasVertexHalfFloat = true;
    const uint32_t kTangents = 1u << kShaderChannelTangent;
    for (uint8_t compression : {1, 2})
    {
        Mesh* source = NewMesh();
        source->SetStreamCompression(compression);
        source->ResizeVertices(1, kPositions | kNormals | kTangents);
        VertexData& data = source->GetVertexData();
        // If the channel were stored as floats, the packed values written below would be misread
        // and the conversion would not be tested at all.
        ASSERT_NE(kChannelFormatFloat, data.GetChannel(kShaderChannelNormal).format);
        // The iterators serve just to find the address of each channel. The data there is packed,
        // so it is written with memcpy and not through the vector types.
        void* normal = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal).GetPointer();
        void* tangent = data.MakeStrideIterator<Vector4f>(kShaderChannelTangent).GetPointer();
        *data.MakeStrideIterator<Vector3f>(kShaderChannelVertex) = Vector3f(1, 1, 1);
        if (compression == 1)
        {
            const uint16_t n[4] = {0, 0x3C00, 0, 0};       // (0, 1, 0)
            const uint16_t t[4] = {0x3C00, 0, 0, 0xBC00};  // (1, 0, 0), w -1
            std::memcpy(normal, n, sizeof(n));
            std::memcpy(tangent, t, sizeof(t));
        }
        else
        {
            // As bytes, 128 has to read back as about 0, 255 as about 1 and 0 as about -1. The
            // middle value does not land exactly on 0, which the tolerance of 0.01 allows for.
            const uint8_t n[4] = {128, 255, 128, 0};
            const uint8_t t[4] = {255, 128, 128, 0};
            std::memcpy(normal, n, sizeof(n));
            std::memcpy(tangent, t, sizeof(t));
        }
        Mesh* copy = NewMesh();
        Matrix4x4f scale;
        // The scale differs by axis, but the normal lies along y and the tangent along x. Their
        // directions hold, and their lengths of 3 and 2 have to be brought back to 1.
        scale.SetScale(Vector3f(2, 3, 1));
        copy->CopyTransformed(*source, scale);
        const VertexData& out = copy->GetVertexData();
        ASSERT_EQ(kChannelFormatFloat, out.GetChannel(kShaderChannelNormal).format);
        const Vector3f n = *out.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        const Vector4f t = *out.MakeStrideIterator<Vector4f>(kShaderChannelTangent);
        EXPECT_NEAR(0.0f, n.x, 0.01f) << int(compression);
        EXPECT_NEAR(1.0f, n.y, 0.01f) << int(compression);
        EXPECT_NEAR(1.0f, t.x, 0.01f) << int(compression);
        EXPECT_NEAR(0.0f, t.y, 0.01f) << int(compression);
        EXPECT_NEAR(-1.0f, t.w, 0.01f) << int(compression);
        EXPECT_EQ(Vector3f(2, 3, 1), *out.MakeStrideIterator<Vector3f>(kShaderChannelVertex));
    }
    gGraphicsCaps.hasVertexHalfFloat = halves;
}

TEST_F(MeshTest, SkinCachesFromTheFourBoneSkin)
{
    Mesh* mesh = MakeMesh(3, kPositions);
    // Eight bind poses make bone 7 a valid index, which the first vertex names with a weight of 0.
    mesh->GetBindPose().assign(8, Matrix4x4f::identity);
    mesh->GetSkin() = {{{0.6f, 0.2f, 0.2f, 0}, {1, 2, 3, 7}},
                       {{0, 0, 1, 0}, {4, 5, 6, 0}},
                       {{1, 0, 0, 0}, {0, 0, 0, 0}}};
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluence(2));
    ASSERT_NE(nullptr, two);
    // The first two weights are scaled to add up to 1 again: 0.6 / 0.8 = 0.75 and 0.2 / 0.8 =
    // 0.25. The third bone's share is dropped.
    EXPECT_FLOAT_EQ(0.75f, two[0].weight[0]);
    EXPECT_FLOAT_EQ(0.25f, two[0].weight[1]);
    // Two zero weights: the first bone takes the vertex instead of NaN.
    EXPECT_EQ(1.0f, two[1].weight[0]);
    EXPECT_EQ(0.0f, two[1].weight[1]);
    const int32_t* one = static_cast<const int32_t*>(mesh->GetSkinInfluence(1));
    // The one-bone form takes the first bone of the vertex, 4, although all of its weight lies on
    // bone 6.
    EXPECT_EQ(4, one[1]);
    // Three bones is not a form the mesh offers, so the result is null, as it is for any form on a
    // mesh without skin. Callers need to check for it.
    EXPECT_EQ(nullptr, mesh->GetSkinInfluence(3));
    // The highest index counts whatever its weight: bone 7 is named with weight 0 and still sets
    // the result.
    EXPECT_EQ(7, mesh->GetMaxBoneIndex());
    EXPECT_EQ(nullptr, MakeMesh(1, kPositions)->GetSkinInfluence(4));
}

TEST_F(MeshTest, BoneBoundsInBindSpaceWithBlendShapes)
{
    Mesh* mesh = MakeMesh(1, kPositions);
    mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[0] = Vector3f(1, 0, 0);
    Matrix4x4f up;
    up.SetTranslate(Vector3f(0, 2, 0));
    mesh->GetBindPose() = {up, Matrix4x4f::identity};
    // The vertex follows bone 0 entirely and names bone 1 with weight 0. Bone 0's pose lifts (1,
    // 0, 0) to (1, 2, 0), which is the whole of its box.
    mesh->GetSkin() = {{{1, 0, 0, 0}, {0, 1, 0, 0}}};
    std::vector<MinMaxAABB> bounds = mesh->GetCachedBonesBounds();
    ASSERT_EQ(2u, bounds.size());
    EXPECT_EQ(Vector3f(1, 2, 0), bounds[0].m_Min);
    EXPECT_EQ(Vector3f(1, 2, 0), bounds[0].m_Max);
    // A weight of 0 does not draw a vertex into a bone's bounds, so bone 1 has an invalid box that
    // users must test for before reading it.
    EXPECT_FALSE(bounds[1].IsValid());

    BlendShapeVertex moved;
    moved.vertex = Vector3f(0, 0, 3);
    mesh->GetBlendShapeData().vertices.push_back(moved);
    // The bounds are cached, so the mesh has to be told that its positions changed before the new
    // shape can show in them.
    mesh->SetChannelsDirty(kPositions, false);
    bounds = mesh->GetCachedBonesBounds();
    EXPECT_EQ(Vector3f(1, 2, 0), bounds[0].m_Min);
    // The box holds the vertex with and without the shape, so z runs from 0 to 3. The offset is a
    // direction: the pose's lift of 2 is not added a second time, and y stays at 2.
    EXPECT_EQ(Vector3f(1, 2, 3), bounds[0].m_Max);
}
}
