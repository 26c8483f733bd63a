// The physics kit's stream in memory: growth, reads past the end, wrapped
// buffers, and mesh cooking through it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Dynamics/MemoryStream.h"

TEST(MemoryStreamTests, GrowsByAPageForSmallStoresAndTwiceTheSizeForLargeOnes)
{
    struct GrowthCase
    {
        unsigned initialCapacity;
        std::vector<uint32_t> stores;
        unsigned expectedCapacity;
    };
    const GrowthCase cases[] = {
        {0, {5000}, 10000},
        {0, {10}, 4096},
        {0, {4096}, 4096},
        {0, {4097}, 8194},
        // Exactly filling the capacity grows too: a store must end below it.
        {16, {16}, 16 + 4096},
        {16, {15}, 16},
        {0, {10, 4000, 100}, 8192},
    };
    for (const GrowthCase& c : cases)
    {
        MemoryStream stream(nullptr, c.initialCapacity);
        uint32_t total = 0;
        for (uint32_t n : c.stores)
        {
            const std::vector<unsigned char> bytes(n, static_cast<unsigned char>(n & 0xFF));
            stream.storeBuffer(bytes.data(), n);
            total += n;
        }
        EXPECT_EQ(stream.GetCapacity(), c.expectedCapacity) << c.stores.front();
        EXPECT_EQ(stream.GetWritePosition(), total);
        // The bytes written before a growth were carried over.
        EXPECT_EQ(stream.GetBuffer()[0], static_cast<unsigned char>(c.stores.front() & 0xFF));
    }
}

TEST(MemoryStreamTests, ValuesReadBackInOrderAndPastTheEndAnswerZero)
{
    MemoryStream stream(nullptr, 0);
    stream.storeByte(0xAB).storeWord(0x1234).storeDword(0xDEADBEEF).storeFloat(1.5f).storeDouble(-2.25);
    EXPECT_EQ(stream.GetWritePosition(), 1u + 2u + 4u + 4u + 8u);
    EXPECT_EQ(stream.readByte(), 0xAB);
    EXPECT_EQ(stream.readWord(), 0x1234);
    EXPECT_EQ(stream.readDword(), 0xDEADBEEFu);
    EXPECT_EQ(stream.readFloat(), 1.5f);
    EXPECT_EQ(stream.readDouble(), -2.25);
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.GetReadPosition(), 19u);
    // A read that does not fit leaves the position, so a smaller one still
    // reads what is there.
    MemoryStream small(nullptr, 0);
    small.storeWord(7);
    EXPECT_EQ(small.readDword(), 0u);
    EXPECT_EQ(small.GetReadPosition(), 0u);
    EXPECT_EQ(small.readWord(), 7u);
}

TEST(MemoryStreamTests, UnwrittenCapacityIsNeverRead)
{
    // An owned buffer has capacity beyond what was written; those bytes hold
    // nothing and are not handed out.
    MemoryStream stream(nullptr, 64);
    stream.storeDword(42);
    EXPECT_EQ(stream.readDword(), 42u);
    EXPECT_EQ(stream.readDword(), 0u);
    unsigned char out[16] = {};
    stream.readBuffer(out, 16);
    EXPECT_EQ(stream.GetReadPosition(), 4u);
}

TEST(MemoryStreamTests, WrappedBufferIsReadableAndCopiedWhenItGrows)
{
    unsigned char data[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    {
        MemoryStream stream(data, sizeof(data));
        EXPECT_EQ(stream.readDword(), 1u);
        EXPECT_EQ(stream.readDword(), 2u);
        EXPECT_EQ(stream.readByte(), 0u);
        // Storing overwrites from the start; past the capacity the stream
        // moves to a buffer of its own and leaves the caller's alone.
        stream.storeDword(9);
        EXPECT_EQ(data[0], 9);
        stream.storeDword(10);
        EXPECT_NE(stream.GetBuffer(), data);
        EXPECT_EQ(stream.GetCapacity(), 8u + 4096u);
        EXPECT_EQ(data[4], 2);
    }
    // The wrapped buffer outlives the stream untouched by its destruction.
    EXPECT_EQ(data[0], 9);
}

TEST(MemoryStreamTests, CookedMeshesRoundTripThroughTheStream)
{
    // A single triangle given twice, as the cooking of one-triangle meshes
    // does.
    const PhysicsKit::Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const uint16_t indices[] = {0, 2, 1, 0, 2, 1};
    PhysicsKit::CookMeshDesc desc;
    desc.numVertices = 3;
    desc.points = points;
    desc.numTriangles = 2;
    desc.triangles = indices;
    desc.triangleStrideBytes = 6;
    desc.flags = PhysicsKit::kCook16BitIndices;
    MemoryStream stream(nullptr, 0);
    ASSERT_TRUE(PhysicsKit::CookTriangleMesh(desc, stream));
    auto mesh = PhysicsKit::CreateMeshFromStream(stream, false);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->triangles, (std::vector<uint32_t>{0, 2, 1, 0, 2, 1}));

    MemoryStream hull(nullptr, 0);
    ASSERT_TRUE(PhysicsKit::CookConvexMesh(desc, hull));
    // Cooked bytes handed over as a wrapped buffer read the same.
    std::vector<unsigned char> copy(hull.GetBuffer(), hull.GetBuffer() + hull.GetWritePosition());
    MemoryStream wrapped(copy.data(), static_cast<unsigned>(copy.size()));
    auto convex = PhysicsKit::CreateMeshFromStream(wrapped, true);
    ASSERT_NE(convex, nullptr);
    EXPECT_EQ(convex->points.size(), 3u);
    EXPECT_EQ(convex->points[1].x, 1.0f);
}
