// Mesh cooking of the physics kit: the round trip through a stream into a
// kit mesh that shapes use, winding flips, refused descriptions and
// damaged streams.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tests/Platform/PhysicsKit/MemoryKitStream.h"

namespace
{
// Gathers error messages while it lives. Setting the output replaces the previous one, so only one
// collector should exist at a time.
struct CookMessages
{
    std::vector<std::string> lines;
    CookMessages()
    {
        PhysicsKit::SetErrorOutput([this](const char* m) { lines.emplace_back(m); });
    }
    ~CookMessages() { PhysicsKit::SetErrorOutput(nullptr); }
};

// A 2 by 2 square in the plane y = 0, centred on the origin.
const std::vector<PhysicsKit::Vec3> kQuadPoints = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
// Wound so that both triangles face up: for 0, 2, 1 the cross product of the edges (2, 0, 2) and
// (2, 0, 0) is (0, 4, 0).
const std::vector<uint16_t> kQuadIndices = {0, 2, 1, 0, 3, 2};

// The description points into the constant arrays above and owns nothing. Flags passed in replace
// the default, so a caller that leaves out the 16-bit flag must also supply wide indices and their
// stride.
PhysicsKit::CookMeshDesc QuadDesc(uint32_t flags = PhysicsKit::kCook16BitIndices)
{
    PhysicsKit::CookMeshDesc desc;
    desc.numVertices = static_cast<uint32_t>(kQuadPoints.size());
    desc.points = kQuadPoints.data();
    desc.numTriangles = 2;
    desc.triangles = kQuadIndices.data();
    // Three 16-bit indices of 2 bytes each.
    desc.triangleStrideBytes = 6;
    desc.flags = flags;
    return desc;
}
}  // namespace

TEST(PhysicsKitCookingTests, TriangleMeshRoundTripsIntoAShapeThatRaysHit)
{
    MemoryKitStream stream;
    ASSERT_TRUE(PhysicsKit::CookTriangleMesh(QuadDesc(), stream));
    auto mesh = PhysicsKit::CreateMeshFromStream(stream, false);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->points.size(), 4u);
    // The indices went in as 16-bit values and come back as 32-bit ones, in the same order.
    EXPECT_EQ(mesh->triangles, (std::vector<uint32_t>{0, 2, 1, 0, 3, 2}));

    auto scene = PhysicsKit::CreateScene(PhysicsKit::SceneDesc{});
    PhysicsKit::ActorDesc actor;
    actor.shapes.emplace_back();
    PhysicsKit::SetShapeMesh(actor.shapes[0], *mesh);
    ASSERT_NE(scene->createActor(actor), nullptr);
    PhysicsKit::RaycastHit hit;
    // x = 0.5 and z = 0.2 lie off the diagonal x = z, so the ray meets the inside of the first
    // triangle and not the shared edge.
    ASSERT_NE(scene->raycastClosestShape(PhysicsKit::Ray{{0.5f, 3, 0.2f}, {0, -1, 0}}, PhysicsKit::kAllShapes, hit,
                                         ~0u, 10.0f),
              nullptr);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    // An upward normal shows that the winding survived the round trip.
    EXPECT_NEAR(hit.worldNormal.y, 1.0f, 1e-4f);
}

TEST(PhysicsKitCookingTests, FlipFlagReversesTheWindingAndWideIndicesWork)
{
    const std::vector<uint32_t> wide = {0, 2, 1, 0, 3, 2};
    // Without the 16-bit flag the indices are read as 32-bit values, hence the wide array and a
    // stride of 3 * 4 = 12.
    PhysicsKit::CookMeshDesc desc = QuadDesc(PhysicsKit::kCookFlipNormals);
    desc.triangles = wide.data();
    desc.triangleStrideBytes = 12;
    MemoryKitStream stream;
    ASSERT_TRUE(PhysicsKit::CookTriangleMesh(desc, stream));
    auto mesh = PhysicsKit::CreateMeshFromStream(stream, false);
    ASSERT_NE(mesh, nullptr);
    // The last two indices of each triangle change places: 0, 2, 1 becomes 0, 1, 2.
    EXPECT_EQ(mesh->triangles, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(PhysicsKitCookingTests, ConvexMeshRoundTripsAndKindsDoNotMix)
{
    MemoryKitStream stream;
    ASSERT_TRUE(PhysicsKit::CookConvexMesh(QuadDesc(), stream));
    // Copied before the first read, so that the second read starts from the same state.
    MemoryKitStream copy = stream;
    auto convex = PhysicsKit::CreateMeshFromStream(stream, true);
    ASSERT_NE(convex, nullptr);
    EXPECT_TRUE(convex->convex);
    EXPECT_EQ(convex->points.size(), 4u);
    // A convex mesh keeps its points alone, although the description also named triangles.
    EXPECT_TRUE(convex->triangles.empty());
    CookMessages messages;
    // The data is sound but was cooked as convex, so asking for a triangle mesh must fail with one
    // message.
    EXPECT_EQ(PhysicsKit::CreateMeshFromStream(copy, false), nullptr);
    EXPECT_EQ(messages.lines.size(), 1u);
}

TEST(PhysicsKitCookingTests, RefusedDescriptionsWriteNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<PhysicsKit::Vec3> badPoints = {{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    // Four points allow indices 0 to 3, so 4 is the first one out of range.
    const std::vector<uint16_t> outOfRange = {0, 1, 4};
    struct RefuseCase
    {
        const char* name;
        PhysicsKit::CookMeshDesc desc;
    };
    // Each bad description starts as the good quad and differs in what its name says, so the
    // refusal can be put down to that.
    PhysicsKit::CookMeshDesc noPoints = QuadDesc();
    noPoints.numVertices = 0;
    PhysicsKit::CookMeshDesc nanPoint = QuadDesc();
    nanPoint.points = badPoints.data();
    PhysicsKit::CookMeshDesc badIndex = QuadDesc();
    badIndex.numTriangles = 1;
    badIndex.triangles = outOfRange.data();
    PhysicsKit::CookMeshDesc shortStride = QuadDesc();
    // Less than the 6 bytes that three 16-bit indices take.
    shortStride.triangleStrideBytes = 4;
    PhysicsKit::CookMeshDesc noTriangles = QuadDesc();
    noTriangles.numTriangles = 0;
    const RefuseCase cases[] = {{"no points", noPoints},
                                {"NaN point", nanPoint},
                                {"index out of range", badIndex},
                                {"short stride", shortStride},
                                {"no triangles", noTriangles}};
    for (const RefuseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CookMessages messages;
        MemoryKitStream stream;
        EXPECT_FALSE(PhysicsKit::CookTriangleMesh(c.desc, stream));
        // Refusal has to come before the first write, or half a mesh would be left in the stream.
        EXPECT_TRUE(stream.bytes.empty());
        EXPECT_FALSE(messages.lines.empty());
    }
    CookMessages messages;
    MemoryKitStream stream;
    // Convex cooking checks the points too. The triangle cases are not tried on it.
    EXPECT_FALSE(PhysicsKit::CookConvexMesh(nanPoint, stream));
    EXPECT_FALSE(PhysicsKit::CookConvexMesh(noPoints, stream));
}

TEST(PhysicsKitCookingTests, DamagedStreamsGiveNoMesh)
{
    MemoryKitStream good;
    ASSERT_TRUE(PhysicsKit::CookTriangleMesh(QuadDesc(), good));
    // Offsets: tag 0, version 4, vertex count 8, points 12..59, triangle
    // count 60, indices 64.
    struct DamageCase
    {
        const char* name;
        size_t offset;
        uint32_t value;
        size_t truncateTo;  // 0: keep the length
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t nanBits;
    // Copies the float's bits, so that the table can hold NaN as a 32-bit value like the others.
    std::memcpy(&nanBits, &nan, 4);
    // Offset 16 is the y of the first point, and 68 the second index of the first triangle, where
    // 9 exceeds the highest index, 3. The huge counts are far beyond what the stream holds.
    const DamageCase cases[] = {
        {"wrong tag", 0, 0x12345678u, 0},
        {"wrong version", 4, 7u, 0},
        {"huge vertex count", 8, 0xFFFFFFF0u, 0},
        {"zero vertex count", 8, 0u, 0},
        {"NaN point", 16, nanBits, 0},
        {"huge triangle count", 60, 0x7FFFFFFFu, 0},
        {"index out of range", 68, 9u, 0},
        // Cut short: the missing indices read as 0, which is in range, but
        // the missing triangle count reads as 0.
        {"truncated before the triangles", 0, 0, 60},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryKitStream damaged = good;
        // A case either shortens the stream or overwrites four bytes; when it shortens, offset and
        // value are not used.
        if (c.truncateTo)
            damaged.bytes.resize(c.truncateTo);
        else
            std::memcpy(damaged.bytes.data() + c.offset, &c.value, 4);
        CookMessages messages;
        EXPECT_EQ(PhysicsKit::CreateMeshFromStream(damaged, false), nullptr);
        EXPECT_EQ(messages.lines.size(), 1u);
    }
    // A stream with no bytes at all is refused as well, here when a convex mesh is asked for.
    MemoryKitStream empty;
    CookMessages messages;
    EXPECT_EQ(PhysicsKit::CreateMeshFromStream(empty, true), nullptr);
}
