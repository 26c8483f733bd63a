// Cloth in the physics kit: cloth mesh cooking and its damaged forms, a
// cloth hanging from attached corners, attachments let go, tearing,
// pressure, sleeping, refused descriptions and replay determinism; then
// collision with each kind of shape, friction, mutual collision, self
// collision of a folded cloth at rest and dropped onto itself fast, two-way
// attachments, thickness clamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tests/Platform/PhysicsKit/MemoryKitStream.h"
#include "Platform/PhysicsKit/RecordingScene.h"

namespace
{
constexpr float kClothStep = 0.02f;

// An n × n grid of vertices over a square of the given side in the x-z
// plane at height y, vertex (i, j) at index j · n + i.
struct ClothGrid
{
    std::vector<PhysicsKit::Vec3> points;
    std::vector<uint16_t> triangles;
};

// Two triangles a cell of a grid of rows × columns vertices, vertex
// (row r, column c) at index r · columns + c.
std::vector<uint16_t> GridTriangles(int rows, int columns)
{
    std::vector<uint16_t> triangles;
    for (int r = 0; r + 1 < rows; ++r)
    {
        for (int c = 0; c + 1 < columns; ++c)
        {
            const auto a = static_cast<uint16_t>(r * columns + c);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto below = static_cast<uint16_t>(a + columns);
            const auto d = static_cast<uint16_t>(below + 1);
            triangles.insert(triangles.end(), {a, below, b, b, below, d});
        }
    }
    return triangles;
}

ClothGrid MakeClothGrid(int n, float side, float y = 0.0f)
{
    ClothGrid grid;
    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
            grid.points.push_back({side * static_cast<float>(i) / static_cast<float>(n - 1), y,
                                   side * static_cast<float>(j) / static_cast<float>(n - 1)});
    }
    grid.triangles = GridTriangles(n, n);
    return grid;
}

PhysicsKit::ClothMeshDesc ClothMeshOf(const ClothGrid& grid, bool tearable)
{
    PhysicsKit::ClothMeshDesc desc;
    desc.numVertices = static_cast<uint32_t>(grid.points.size());
    desc.points = grid.points.data();
    desc.numTriangles = static_cast<uint32_t>(grid.triangles.size() / 3);
    desc.triangles = grid.triangles.data();
    desc.triangleStrideBytes = 6;
    desc.flags = PhysicsKit::kClothMesh16BitIndices | (tearable ? PhysicsKit::kClothMeshTearable : 0u);
    return desc;
}

std::shared_ptr<const PhysicsKit::ClothMesh> CookGrid(const ClothGrid& grid, bool tearable = false)
{
    MemoryKitStream stream;
    if (!PhysicsKit::CookClothMesh(ClothMeshOf(grid, tearable), stream))
        return nullptr;
    return PhysicsKit::CreateClothMeshFromStream(stream);
}

// The arrays a cloth writes into, with room for `factor` times the
// vertices.
struct ClothBuffers
{
    std::vector<PhysicsKit::Vec3> positions, normals;
    std::vector<uint16_t> indices, parents;
    uint32_t vertexCount = 0, indexCount = 0, parentCount = 0;

    void Prepare(PhysicsKit::ClothDesc& desc, size_t factor)
    {
        const size_t v = desc.clothMesh->points.size() * factor;
        positions.assign(v, {});
        normals.assign(v, {});
        indices.assign(desc.clothMesh->triangles.size(), 0);
        desc.meshData.verticesPos = positions.data();
        desc.meshData.verticesNormal = normals.data();
        desc.meshData.maxVertices = static_cast<uint32_t>(v);
        desc.meshData.numVertices = &vertexCount;
        desc.meshData.indices = indices.data();
        desc.meshData.maxIndices = static_cast<uint32_t>(indices.size());
        desc.meshData.numIndices = &indexCount;
        if (factor > 1)
        {
            parents.assign(v, 0);
            desc.meshData.parentIndices = parents.data();
            desc.meshData.maxParentIndices = static_cast<uint32_t>(parents.size());
            desc.meshData.numParentIndices = &parentCount;
        }
    }
};

PhysicsKit::Actor* ClothAnchor(PhysicsKit::Scene& scene, PhysicsKit::Vec3 at, float half = 0.05f)
{
    PhysicsKit::ActorDesc desc;
    desc.globalPose.position = at;
    PhysicsKit::ShapeDesc box;
    box.halfExtents = {half, half, half};
    desc.shapes.push_back(box);
    return scene.createActor(desc);
}

struct ClothMessages
{
    std::vector<std::string> lines;
    ClothMessages()
    {
        PhysicsKit::SetErrorOutput([this](const char* m) { lines.emplace_back(m); });
    }
    ~ClothMessages() { PhysicsKit::SetErrorOutput(nullptr); }
};

void StepCloth(PhysicsKit::Scene& scene, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        scene.simulate(kClothStep);
        scene.fetchResults();
    }
}

// A 1 m square of 7 × 7 vertices hanging from its corners (0, 0, 0) and
// (1, 0, 0), each inside a small static box.
struct HangingCloth
{
    std::unique_ptr<PhysicsKit::Scene> scene = PhysicsKit::CreateScene({});
    ClothBuffers buffers;
    PhysicsKit::Cloth* cloth = nullptr;
    PhysicsKit::Actor* left = nullptr;
    PhysicsKit::Actor* right = nullptr;
    static constexpr int kSide = 7;

    explicit HangingCloth(bool tearable = false, float tearFactor = 1.5f, uint32_t attachFlags = 0)
    {
        PhysicsKit::ClothDesc desc;
        desc.clothMesh = CookGrid(MakeClothGrid(kSide, 1.0f), tearable);
        desc.flags |= PhysicsKit::kClothDamping | PhysicsKit::kClothBending |
                      (tearable ? PhysicsKit::kClothTearable : 0u);
        desc.bendingStiffness = 0.2f;
        desc.dampingCoefficient = 0.05f;
        desc.tearFactor = tearFactor;
        buffers.Prepare(desc, tearable ? 2 : 1);
        cloth = scene->createCloth(desc);
        left = ClothAnchor(*scene, {0, 0, 0});
        right = ClothAnchor(*scene, {1, 0, 0});
        if (cloth)
        {
            cloth->attachToShape(*left->getShape(0), attachFlags);
            cloth->attachToShape(*right->getShape(0), attachFlags);
        }
    }
    float LowestY() const
    {
        float y = 0;
        for (uint32_t i = 0; i < buffers.vertexCount; ++i)
            y = std::min(y, buffers.positions[i].y);
        return y;
    }
};

bool ClothAllFinite(const ClothBuffers& b)
{
    for (uint32_t i = 0; i < b.vertexCount; ++i)
    {
        const auto& p = b.positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    }
    return true;
}

TEST(PhysicsKitClothTests, CookedClothMeshRoundTripsPointsTrianglesAndTearability)
{
    const ClothGrid grid = MakeClothGrid(3, 2.0f);
    auto mesh = CookGrid(grid, true);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->points.size(), 9u);
    EXPECT_FLOAT_EQ(mesh->points[8].x, 2.0f);
    EXPECT_FLOAT_EQ(mesh->points[8].z, 2.0f);
    ASSERT_EQ(mesh->triangles.size(), grid.triangles.size());
    for (size_t i = 0; i < grid.triangles.size(); ++i)
        EXPECT_EQ(mesh->triangles[i], grid.triangles[i]);
    EXPECT_TRUE(mesh->tearable);
    EXPECT_FALSE(CookGrid(grid, false)->tearable);
}

TEST(PhysicsKitClothTests, DamagedClothMeshesAreRefusedWithAMessage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<PhysicsKit::Vec3> points;
        std::vector<uint16_t> triangles;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no points", {}, {0, 1, 2}, "no points"},
        {"no triangles", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {}, "no triangles"},
        {"index out of range", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}, "out of range"},
        {"vertex used twice", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 1}, "used twice"},
        {"point not finite", {{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}}, {0, 1, 2}, "not finite"},
    };
    for (const Case& c : cases)
    {
        ClothMessages messages;
        ClothGrid grid{c.points, c.triangles};
        MemoryKitStream stream;
        EXPECT_FALSE(PhysicsKit::CookClothMesh(ClothMeshOf(grid, false), stream)) << c.name;
        EXPECT_TRUE(stream.bytes.empty()) << c.name;
        ASSERT_EQ(messages.lines.size(), 1u) << c.name;
        EXPECT_NE(messages.lines[0].find(c.message), std::string::npos) << c.name << ": " << messages.lines[0];
    }
}

TEST(PhysicsKitClothTests, DamagedClothStreamsAreRefused)
{
    MemoryKitStream good;
    ASSERT_TRUE(PhysicsKit::CookClothMesh(ClothMeshOf(MakeClothGrid(3, 1.0f), false), good));
    struct Case
    {
        const char* name;
        size_t offset;  // byte changed, or the length kept when truncating
        uint32_t value;
        bool truncate;
    };
    // Layout: tag, version, tearable, vertex count, points, triangle count, indices.
    const size_t triangleCount = 16 + 9 * 12;
    const std::vector<Case> cases = {
        {"wrong tag", 0, 0x12345678u, false},
        {"tearable not 0 or 1", 8, 7u, false},
        {"huge vertex count", 12, 0xFFFFFFF0u, false},
        {"NaN point", 16, 0x7FC00000u, false},
        {"huge triangle count", triangleCount, 0xFFFFFFF0u, false},
        {"index out of range", triangleCount + 4, 9u, false},
        {"cut inside the indices", triangleCount + 10, 0, true},
    };
    for (const Case& c : cases)
    {
        ClothMessages messages;
        MemoryKitStream damaged;
        damaged.bytes = good.bytes;
        if (c.truncate)
            damaged.bytes.resize(c.offset);
        else
            std::memcpy(damaged.bytes.data() + c.offset, &c.value, 4);
        EXPECT_EQ(PhysicsKit::CreateClothMeshFromStream(damaged), nullptr) << c.name;
        EXPECT_FALSE(messages.lines.empty()) << c.name;
    }
    EXPECT_NE(PhysicsKit::CreateClothMeshFromStream(good), nullptr);
}

TEST(PhysicsKitClothTests, ClothHangingFromTwoCornersSettlesBelowThem)
{
    HangingCloth h;
    ASSERT_NE(h.cloth, nullptr);
    EXPECT_EQ(h.cloth->getNbAttachedVertices(), 2);
    // Before the first step the cloth reports its initial shape.
    ASSERT_EQ(h.buffers.vertexCount, 49u);
    EXPECT_EQ(h.buffers.indexCount, 6u * 36u);
    EXPECT_FLOAT_EQ(h.buffers.positions[48].z, 1.0f);
    StepCloth(*h.scene, 300);
    const std::vector<PhysicsKit::Vec3> settled(h.buffers.positions.begin(), h.buffers.positions.end());
    StepCloth(*h.scene, 1);
    ASSERT_TRUE(ClothAllFinite(h.buffers));
    // The corners stay where their boxes hold them.
    EXPECT_NEAR(h.buffers.positions[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(h.buffers.positions[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(h.buffers.positions[6].x, 1.0f, 1e-5f);
    EXPECT_NEAR(h.buffers.positions[6].y, 0.0f, 1e-5f);
    // The far edge hangs: no vertex is above the corners, and none further
    // from the nearer corner than its distance along the cloth (1 m for the
    // far corners, about 1.118 m for the middle of the far edge) with the
    // give of the links (a fifth).
    for (uint32_t i = 0; i < h.buffers.vertexCount; ++i)
        EXPECT_LE(h.buffers.positions[i].y, 1e-3f) << i;
    const float farCorner = h.buffers.positions[42].y;
    const float farMiddle = h.buffers.positions[45].y;
    EXPECT_LT(farCorner, -0.8f);
    EXPECT_GT(farCorner, -1.2f);
    EXPECT_LT(farMiddle, -0.8f);
    EXPECT_GT(farMiddle, -1.118f * 1.2f);
    EXPECT_GT(h.LowestY(), -1.35f);
    // Settled: one more step moves nothing by more than a few millimetres.
    for (uint32_t i = 0; i < h.buffers.vertexCount; ++i)
    {
        EXPECT_NEAR(h.buffers.positions[i].y, settled[i].y, 5e-3f) << i;
        EXPECT_NEAR(h.buffers.positions[i].z, settled[i].z, 5e-3f) << i;
    }
    // The normals are of unit length.
    const auto& n = h.buffers.normals[24];
    EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-4f);
}

TEST(PhysicsKitClothTests, ADetachedOrReleasedAttachmentLetsTheClothFall)
{
    HangingCloth h;
    ASSERT_NE(h.cloth, nullptr);
    StepCloth(*h.scene, 50);
    h.cloth->detachFromShape(*h.left->getShape(0));
    EXPECT_EQ(h.cloth->getNbAttachedVertices(), 1);
    StepCloth(*h.scene, 50);
    // Hanging from the right corner alone, the left corner swings down.
    EXPECT_LT(h.buffers.positions[0].y, -0.5f);
    EXPECT_NEAR(h.buffers.positions[6].y, 0.0f, 1e-5f);
    // Releasing the other anchor's actor ends its attachment at the next step.
    h.scene->releaseActor(*h.right);
    StepCloth(*h.scene, 1);
    EXPECT_EQ(h.cloth->getNbAttachedVertices(), 0);
    StepCloth(*h.scene, 30);
    EXPECT_LT(h.buffers.positions[6].y, -0.5f);
    EXPECT_TRUE(ClothAllFinite(h.buffers));
}

TEST(PhysicsKitClothTests, AMovedAnchorCarriesItsVertices)
{
    HangingCloth h;
    ASSERT_NE(h.cloth, nullptr);
    StepCloth(*h.scene, 5);
    ASSERT_TRUE(h.right->setGlobalPose({{1.0f, 0.5f, 0.0f}, {}}));
    StepCloth(*h.scene, 1);
    EXPECT_NEAR(h.buffers.positions[6].y, 0.5f, 1e-5f);
    EXPECT_NEAR(h.buffers.positions[6].x, 1.0f, 1e-5f);
}

TEST(PhysicsKitClothTests, AnOverstretchedTearableClothSplitsVertices)
{
    // Pulled down hard from two corners, the cloth tears; a cloth that may
    // not tear keeps its vertices under the same pull.
    for (bool tearable : {true, false})
    {
        HangingCloth h(tearable, 1.05f);
        ASSERT_NE(h.cloth, nullptr);
        h.cloth->setExternalAcceleration({0, -400.0f, 0});
        h.cloth->setStretchingStiffness(0.2f);
        StepCloth(*h.scene, 20);
        ASSERT_TRUE(ClothAllFinite(h.buffers));
        EXPECT_EQ(h.buffers.indexCount, 6u * 36u) << "triangles are never lost";
        if (!tearable)
        {
            EXPECT_EQ(h.buffers.vertexCount, 49u);
            continue;
        }
        ASSERT_GT(h.buffers.vertexCount, 49u);
        ASSERT_EQ(h.buffers.parentCount, h.buffers.vertexCount);
        for (uint32_t i = 0; i < 49u; ++i)
            EXPECT_EQ(h.buffers.parents[i], i);
        for (uint32_t i = 49; i < h.buffers.parentCount; ++i)
            EXPECT_LT(h.buffers.parents[i], i) << "a torn vertex splits from one that existed";
        // Every vertex, old or new, is used by a triangle.
        std::vector<bool> used(h.buffers.vertexCount, false);
        for (uint32_t i = 0; i < h.buffers.indexCount; ++i)
        {
            ASSERT_LT(h.buffers.indices[i], h.buffers.vertexCount);
            used[h.buffers.indices[i]] = true;
        }
        for (uint32_t i = 0; i < h.buffers.vertexCount; ++i)
            EXPECT_TRUE(used[i]) << i;
        // Tearing stops at the buffers' room.
        StepCloth(*h.scene, 100);
        EXPECT_LE(h.buffers.vertexCount, 98u);
    }
}

TEST(PhysicsKitClothTests, ATearableAttachmentLetsGoUnderAHardPull)
{
    for (uint32_t flags : {uint32_t{PhysicsKit::kClothAttachmentTearable}, 0u})
    {
        HangingCloth h(false, 1.5f, flags);
        ASSERT_NE(h.cloth, nullptr);
        h.cloth->setAttachmentTearFactor(1.1f);
        h.cloth->setExternalAcceleration({0, -400.0f, 0});
        h.cloth->setStretchingStiffness(0.2f);
        StepCloth(*h.scene, 10);
        EXPECT_EQ(h.cloth->getNbAttachedVertices(), flags ? 0 : 2) << flags;
    }
}

TEST(PhysicsKitClothTests, TheSameClothSteppedTwiceGivesIdenticalVertices)
{
    auto run = [] {
        HangingCloth h(true, 1.3f);
        h.cloth->setExternalAcceleration({1.0f, -30.0f, 0.5f});
        StepCloth(*h.scene, 80);
        return std::vector<PhysicsKit::Vec3>(h.buffers.positions.begin(),
                                             h.buffers.positions.begin() + h.buffers.vertexCount);
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(PhysicsKit::Vec3)), 0);
}

TEST(PhysicsKitClothTests, SleepingStaticAndWeightlessClothsStayPut)
{
    for (const char* mode : {"asleep", "static", "no gravity"})
    {
        HangingCloth h;
        ASSERT_NE(h.cloth, nullptr);
        const std::string m = mode;
        if (m == "asleep")
            h.cloth->putToSleep();
        else if (m == "static")
            h.cloth->setFlags(h.cloth->getFlags() | PhysicsKit::kClothStatic);
        else
            h.cloth->setFlags(h.cloth->getFlags() & ~PhysicsKit::kClothGravity);
        EXPECT_EQ(m == "asleep", h.cloth->isSleeping());
        StepCloth(*h.scene, 20);
        EXPECT_NEAR(h.buffers.positions[45].y, 0.0f, 1e-5f) << mode;
        if (m == "asleep")
        {
            h.cloth->wakeUp(0.4f);
            StepCloth(*h.scene, 20);
            EXPECT_LT(h.buffers.positions[45].y, -0.1f);
        }
    }
}

TEST(PhysicsKitClothTests, PressureInflatesAClosedCloth)
{
    // An octahedron of radius 1 in a weightless scene; with pressure its
    // vertices move out, without it they stay.
    const ClothGrid octahedron{{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                               {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5}};
    auto radius = [&](float pressure) {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::ClothDesc desc;
        desc.clothMesh = CookGrid(octahedron);
        desc.flags = pressure > 0 ? PhysicsKit::kClothPressure : 0u;
        desc.pressure = pressure;
        desc.stretchingStiffness = 0.05f;
        ClothBuffers buffers;
        buffers.Prepare(desc, 1);
        EXPECT_NE(scene->createCloth(desc), nullptr);
        StepCloth(*scene, 20);
        const auto& p = buffers.positions[0];
        return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    };
    EXPECT_NEAR(radius(0.0f), 1.0f, 1e-4f);
    EXPECT_GT(radius(200.0f), 1.01f);
}

TEST(PhysicsKitClothTests, PressureOnAnOpenClothLeavesItFinite)
{
    // A flat cloth encloses no volume; pressure on it must not divide by it.
    HangingCloth h;
    ASSERT_NE(h.cloth, nullptr);
    h.cloth->setFlags(h.cloth->getFlags() | PhysicsKit::kClothPressure);
    h.cloth->setPressure(5.0f);
    StepCloth(*h.scene, 30);
    EXPECT_TRUE(ClothAllFinite(h.buffers));
    EXPECT_LT(h.buffers.positions[45].y, -0.3f) << "it still hangs";
}

TEST(PhysicsKitClothTests, RefusedDescriptionsAndValuesGiveAMessage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto mesh = CookGrid(MakeClothGrid(3, 1.0f));
    struct Case
    {
        const char* name;
        std::function<void(PhysicsKit::ClothDesc&)> damage;
    };
    const std::vector<Case> cases = {
        {"no mesh", [](PhysicsKit::ClothDesc& d) { d.clothMesh = nullptr; }},
        {"NaN thickness", [&](PhysicsKit::ClothDesc& d) { d.thickness = nan; }},
        {"infinite pressure",
         [](PhysicsKit::ClothDesc& d) { d.pressure = std::numeric_limits<float>::infinity(); }},
        {"NaN acceleration", [&](PhysicsKit::ClothDesc& d) { d.externalAcceleration.y = nan; }},
        {"zero density", [](PhysicsKit::ClothDesc& d) { d.density = 0; }},
        {"zero stretching", [](PhysicsKit::ClothDesc& d) { d.stretchingStiffness = 0; }},
        {"bending above 1", [](PhysicsKit::ClothDesc& d) { d.bendingStiffness = 1.5f; }},
        {"tear factor 1", [](PhysicsKit::ClothDesc& d) { d.tearFactor = 1.0f; }},
        {"no position buffer", [](PhysicsKit::ClothDesc& d) { d.meshData.verticesPos = nullptr; }},
        {"vertex buffer too small", [](PhysicsKit::ClothDesc& d) { d.meshData.maxVertices = 8; }},
        {"index buffer too small", [](PhysicsKit::ClothDesc& d) { d.meshData.maxIndices = 3; }},
    };
    for (const Case& c : cases)
    {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::ClothDesc desc;
        desc.clothMesh = mesh;
        ClothBuffers buffers;
        buffers.Prepare(desc, 1);
        c.damage(desc);
        ClothMessages messages;
        EXPECT_EQ(scene->createCloth(desc), nullptr) << c.name;
        EXPECT_EQ(scene->getNbCloths(), 0) << c.name;
        EXPECT_EQ(messages.lines.size(), 1u) << c.name;
    }
    // A mesh without area: all its points on one line.
    {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::ClothDesc desc;
        desc.clothMesh = CookGrid(ClothGrid{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}});
        ClothBuffers buffers;
        buffers.Prepare(desc, 1);
        ClothMessages messages;
        EXPECT_EQ(scene->createCloth(desc), nullptr);
        ASSERT_EQ(messages.lines.size(), 1u);
        EXPECT_NE(messages.lines[0].find("without area"), std::string::npos);
    }
    // Non-finite values on a live cloth are refused and leave it as it was.
    HangingCloth h;
    ASSERT_NE(h.cloth, nullptr);
    ClothMessages messages;
    h.cloth->setExternalAcceleration({nan, 0, 0});
    h.cloth->setPressure(nan);
    h.cloth->setThickness(std::numeric_limits<float>::infinity());
    EXPECT_EQ(messages.lines.size(), 3u);
    EXPECT_FLOAT_EQ(h.cloth->getExternalAcceleration().x, 0.0f);
    EXPECT_FLOAT_EQ(h.cloth->getThickness(), 0.01f);
    StepCloth(*h.scene, 5);
    EXPECT_TRUE(ClothAllFinite(h.buffers));
}

TEST(PhysicsKitClothTests, TheRecordingSceneWritesClothCalls)
{
    PhysicsKit::RecordingScene scene;
    PhysicsKit::ClothDesc desc;
    desc.clothMesh = CookGrid(MakeClothGrid(3, 1.0f), true);
    desc.flags = PhysicsKit::kClothGravity | PhysicsKit::kClothTearable;
    ClothBuffers buffers;
    buffers.Prepare(desc, 2);
    PhysicsKit::Cloth* cloth = scene.createCloth(desc);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(scene.getNbCloths(), 1);
    scene.releaseCloth(*cloth);
    EXPECT_EQ(scene.getNbCloths(), 0);
    ASSERT_EQ(scene.CallsOf("createCloth").size(), 1u);
    const std::string line = scene.CallsOf("createCloth")[0];
    EXPECT_NE(line.find("(9 points,8 triangles,tearable) flags 0x1020"), std::string::npos) << line;
    EXPECT_NE(line.find("buffers 18 24 18"), std::string::npos) << line;
    EXPECT_EQ(scene.CallsOf("releaseCloth"), std::vector<std::string>{"releaseCloth 9"});
}
}  // namespace

namespace
{
TEST(PhysicsKitClothTests, ConstrainedVerticesStayWithinTheirMaximumDistances)
{
    // A free cloth under gravity whose vertices are held near their start:
    // row j may move at most 0.1 · j away.
    auto scene = PhysicsKit::CreateScene({});
    const ClothGrid grid = MakeClothGrid(4, 1.0f);
    PhysicsKit::ClothDesc desc;
    desc.clothMesh = CookGrid(grid);
    ClothBuffers buffers;
    buffers.Prepare(desc, 1);
    PhysicsKit::Cloth* cloth = scene->createCloth(desc);
    ASSERT_NE(cloth, nullptr);
    std::vector<PhysicsKit::ClothConstrainCoefficients> coefficients(16);
    for (int i = 0; i < 16; ++i)
        coefficients[static_cast<size_t>(i)].maxDistance = 0.1f * static_cast<float>(i / 4);
    ASSERT_TRUE(cloth->setConstrainPositions(grid.points.data(), 16));
    ASSERT_TRUE(cloth->setConstrainCoefficients(coefficients.data(), 16));
    StepCloth(*scene, 50);
    for (int i = 0; i < 16; ++i)
    {
        const auto& p = buffers.positions[static_cast<size_t>(i)];
        const auto& q = grid.points[static_cast<size_t>(i)];
        const float d = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
        EXPECT_LE(d, 0.1f * static_cast<float>(i / 4) + 1e-5f) << i;
        if (i >= 12)
        {
            EXPECT_GT(d, 0.25f) << "the free row fell as far as it may: " << i;
        }
    }
    // Teleported to new constrain positions, the vertices start there.
    std::vector<PhysicsKit::Vec3> moved = grid.points;
    for (auto& p : moved)
        p.y += 5.0f;
    ASSERT_TRUE(cloth->setPositions(moved.data(), 16));
    ASSERT_TRUE(cloth->setConstrainPositions(moved.data(), 16));
    StepCloth(*scene, 1);
    EXPECT_NEAR(buffers.positions[0].y, 5.0f, 1e-5f);
    EXPECT_GT(buffers.positions[15].y, 4.6f);
}

TEST(PhysicsKitClothTests, ConstraintsOfTheWrongCountOrNotFiniteAreRefused)
{
    HangingCloth h;
    ASSERT_NE(h.cloth, nullptr);
    std::vector<PhysicsKit::Vec3> points(49);
    std::vector<PhysicsKit::ClothConstrainCoefficients> coefficients(49);
    ClothMessages messages;
    EXPECT_FALSE(h.cloth->setConstrainPositions(points.data(), 48));
    EXPECT_FALSE(h.cloth->setPositions(nullptr, 49));
    points[7].y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(h.cloth->setConstrainNormals(points.data(), 49));
    coefficients[3].maxDistance = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(h.cloth->setConstrainCoefficients(coefficients.data(), 49));
    EXPECT_EQ(messages.lines.size(), 4u);
    StepCloth(*h.scene, 5);
    EXPECT_TRUE(ClothAllFinite(h.buffers));
}
}  // namespace

// Collision with the scene's shapes and with itself, and attachments that
// pull their bodies.
namespace
{
constexpr float kClothThickness = 0.05f;

// A 1 m square of 9 × 9 vertices at height y, centred on x = z = 0.5,
// with the given flags on top of gravity, bending and damping.
struct DroppedCloth
{
    ClothBuffers buffers;
    PhysicsKit::Cloth* cloth = nullptr;

    DroppedCloth(PhysicsKit::Scene& scene, float y, uint32_t flags = 0, float friction = 0.5f, float damping = 0.1f)
    {
        PhysicsKit::ClothDesc desc;
        desc.clothMesh = CookGrid(MakeClothGrid(9, 1.0f, y));
        desc.flags |= PhysicsKit::kClothBending | PhysicsKit::kClothDamping | flags;
        desc.bendingStiffness = 0.5f;
        desc.dampingCoefficient = damping;
        desc.thickness = kClothThickness;
        desc.friction = friction;
        buffers.Prepare(desc, 1);
        cloth = scene.createCloth(desc);
    }
    PhysicsKit::Vec3 Centre() const { return buffers.positions[40]; }
};

PhysicsKit::Actor* ClothObstacle(PhysicsKit::Scene& scene, const PhysicsKit::ShapeDesc& shape, PhysicsKit::Vec3 at,
                                 bool dynamic = false, float mass = 1.0f, uint32_t bodyFlags = 0)
{
    PhysicsKit::ActorDesc desc;
    desc.globalPose.position = at;
    desc.shapes.push_back(shape);
    desc.dynamic = dynamic;
    desc.body.mass = mass;
    desc.body.flags = bodyFlags;
    return scene.createActor(desc);
}

float ClothLength(const PhysicsKit::Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

PhysicsKit::Vec3 ClothMinus(const PhysicsKit::Vec3& a, const PhysicsKit::Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Signed distances from the surfaces, worked out here for a shape centred
// at c.
float BoxDistance(const PhysicsKit::Vec3& p, const PhysicsKit::Vec3& c, float half)
{
    const PhysicsKit::Vec3 q{std::fabs(p.x - c.x) - half, std::fabs(p.y - c.y) - half, std::fabs(p.z - c.z) - half};
    const PhysicsKit::Vec3 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f)};
    return ClothLength(outside) + std::min(std::max({q.x, q.y, q.z}), 0.0f);
}

TEST(PhysicsKitClothTests, ADroppedClothRestsOnEachKindOfShapeAtItsThickness)
{
    const PhysicsKit::Vec3 centre{0.5f, -0.6f, 0.5f};
    PhysicsKit::ShapeDesc sphere;
    sphere.type = PhysicsKit::kShapeSphere;
    sphere.radius = 0.3f;
    PhysicsKit::ShapeDesc box;
    box.halfExtents = {0.3f, 0.3f, 0.3f};
    PhysicsKit::ShapeDesc capsule;
    capsule.type = PhysicsKit::kShapeCapsule;
    capsule.radius = 0.3f;
    capsule.height = 0.2f;
    PhysicsKit::ShapeDesc hull;
    hull.type = PhysicsKit::kShapeConvex;
    for (int i = 0; i < 8; ++i)
        hull.points.push_back({(i & 1) ? 0.3f : -0.3f, (i & 2) ? 0.3f : -0.3f, (i & 4) ? 0.3f : -0.3f});
    // A floor of two triangles 4 m wide, and a flat height field.
    PhysicsKit::ShapeDesc mesh;
    mesh.type = PhysicsKit::kShapeMesh;
    mesh.points = {{-2, 0.3f, -2}, {2, 0.3f, -2}, {2, 0.3f, 2}, {-2, 0.3f, 2}};
    mesh.triangles = {0, 2, 1, 0, 3, 2};
    PhysicsKit::ShapeDesc field;
    field.type = PhysicsKit::kShapeHeightField;
    PhysicsKit::HeightFieldDesc fieldDesc;
    fieldDesc.nbRows = fieldDesc.nbColumns = 5;
    fieldDesc.samples.assign(25, 3);
    field.heightField = PhysicsKit::CreateHeightField(fieldDesc);
    field.heightScale = 0.1f;
    field.localPose.position = {-2.0f, 0.0f, -2.0f};  // the field's first sample at its corner
    struct Case
    {
        const char* name;
        PhysicsKit::ShapeDesc shape;
        std::function<float(const PhysicsKit::Vec3&)> distance;  // signed, from the surface
        float top;                                              // of the shape, under the cloth's centre
    };
    const std::vector<Case> cases = {
        {"sphere", sphere, [&](const PhysicsKit::Vec3& p) { return ClothLength(ClothMinus(p, centre)) - 0.3f; },
         centre.y + 0.3f},
        {"box", box, [&](const PhysicsKit::Vec3& p) { return BoxDistance(p, centre, 0.3f); }, centre.y + 0.3f},
        {"capsule", capsule,
         [&](const PhysicsKit::Vec3& p) {
             const PhysicsKit::Vec3 axis{centre.x, std::clamp(p.y, centre.y - 0.1f, centre.y + 0.1f), centre.z};
             return ClothLength(ClothMinus(p, axis)) - 0.3f;
         },
         centre.y + 0.4f},
        {"convex hull", hull, [&](const PhysicsKit::Vec3& p) { return BoxDistance(p, centre, 0.3f); },
         centre.y + 0.3f},
        {"triangle mesh", mesh, [&](const PhysicsKit::Vec3& p) { return p.y - (centre.y + 0.3f); }, centre.y + 0.3f},
        {"height field", field, [&](const PhysicsKit::Vec3& p) { return p.y - (centre.y + 0.3f); },
         centre.y + 0.3f},
    };
    for (const Case& c : cases)
    {
        auto scene = PhysicsKit::CreateScene({});
        ASSERT_NE(ClothObstacle(*scene, c.shape, centre), nullptr) << c.name;
        DroppedCloth d(*scene, 0.0f);
        ASSERT_NE(d.cloth, nullptr) << c.name;
        StepCloth(*scene, 150);
        ASSERT_TRUE(ClothAllFinite(d.buffers)) << c.name;
        for (uint32_t i = 0; i < d.buffers.vertexCount; ++i)
            EXPECT_GE(c.distance(d.buffers.positions[i]), kClothThickness - 2e-3f) << c.name << " vertex " << i;
        // The middle rests on top, the thickness above it.
        EXPECT_NEAR(d.Centre().y, c.top + kClothThickness, 5e-3f) << c.name;
        EXPECT_NEAR(d.Centre().x, 0.5f, 0.02f) << c.name;
    }
}

TEST(PhysicsKitClothTests, AFastClothStopsOnATriangleMeshFromTheSideItCameFrom)
{
    // Falling 5 m onto a one-sided floor of two triangles, the cloth moves
    // about 0.2 m a step, four times its thickness, when it arrives; from
    // below, rising with an upward pull, it stays under the floor.
    PhysicsKit::ShapeDesc mesh;
    mesh.type = PhysicsKit::kShapeMesh;
    mesh.points = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
    mesh.triangles = {0, 2, 1, 0, 3, 2};
    for (float side : {1.0f, -1.0f})
    {
        auto scene = PhysicsKit::CreateScene({});
        ASSERT_NE(ClothObstacle(*scene, mesh, {}), nullptr);
        DroppedCloth d(*scene, 5.0f * side, 0, 0.5f, 0.0f);
        ASSERT_NE(d.cloth, nullptr);
        if (side < 0)
            d.cloth->setExternalAcceleration({0, 2.0f * 9.81f, 0});
        StepCloth(*scene, 100);
        for (uint32_t i = 0; i < d.buffers.vertexCount; ++i)
            EXPECT_GE(d.buffers.positions[i].y * side, kClothThickness - 2e-3f) << side << " vertex " << i;
        EXPECT_NEAR(d.Centre().y, kClothThickness * side, 5e-3f) << side;
    }
}

TEST(PhysicsKitClothTests, WithCollisionOffOrItsGroupSwitchedOffTheClothFallsThrough)
{
    PhysicsKit::ShapeDesc box;
    box.halfExtents = {2.0f, 0.1f, 2.0f};
    box.group = 3;
    for (const char* mode : {"colliding", "collision off", "groups switched off"})
    {
        const std::string m = mode;
        auto scene = PhysicsKit::CreateScene({});
        ASSERT_NE(ClothObstacle(*scene, box, {0.5f, -0.5f, 0.5f}), nullptr);
        if (m == "groups switched off")
            scene->setGroupCollisionFlag(0, 3, false);
        DroppedCloth d(*scene, 0.0f, m == "collision off" ? uint32_t{PhysicsKit::kClothDisableCollision} : 0u);
        ASSERT_NE(d.cloth, nullptr);
        StepCloth(*scene, 50);
        // 1 s of free fall is 4.9 m.
        if (m == "colliding")
            EXPECT_NEAR(d.Centre().y, -0.4f + kClothThickness, 5e-3f) << mode;
        else
            EXPECT_LT(d.Centre().y, -1.0f) << mode;
    }
}

TEST(PhysicsKitClothTests, FrictionHoldsAClothPushedAlongAFloorUpToItsShareOfTheWeight)
{
    // Pushed along x at 2 m/s² on a floor: friction 0.5 holds up to
    // 0.5 · 9.81; without friction it slides 1/2 · 2 · t² (1 m in 1 s).
    PhysicsKit::ShapeDesc floor;
    floor.halfExtents = {10.0f, 0.1f, 10.0f};
    for (float friction : {0.5f, 0.0f})
    {
        auto scene = PhysicsKit::CreateScene({});
        ASSERT_NE(ClothObstacle(*scene, floor, {0, -0.1f - kClothThickness, 0}), nullptr);
        DroppedCloth d(*scene, 0.0f, 0, friction, 0.0f);
        ASSERT_NE(d.cloth, nullptr);
        StepCloth(*scene, 10);
        const float start = d.Centre().x;
        d.cloth->setExternalAcceleration({2.0f, 0, 0});
        StepCloth(*scene, 50);
        const float moved = d.Centre().x - start;
        if (friction > 0)
            EXPECT_NEAR(moved, 0.0f, 0.01f);
        else
            EXPECT_NEAR(moved, 1.0f, 0.1f);
        EXPECT_NEAR(d.Centre().y, 0.0f, 5e-3f) << "it stays on the floor";
    }
}

TEST(PhysicsKitClothTests, MutualCollisionPushesABodyByTheCollisionResponse)
{
    // A weightless body under a falling cloth: pushed only with mutual
    // collision, and harder with the larger response.
    PhysicsKit::ShapeDesc box;
    box.halfExtents = {0.3f, 0.3f, 0.3f};
    std::vector<float> speeds;
    for (float response : {0.0f, 0.2f, 1.0f})
    {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::Actor* body =
            ClothObstacle(*scene, box, {0.5f, -0.6f, 0.5f}, true, 1.0f, PhysicsKit::kBodyDisableGravity);
        ASSERT_NE(body, nullptr);
        DroppedCloth d(*scene, 0.0f, response > 0 ? uint32_t{PhysicsKit::kClothCollisionTwoWay} : 0u);
        ASSERT_NE(d.cloth, nullptr);
        d.cloth->setCollisionResponseCoefficient(response);
        StepCloth(*scene, 30);
        speeds.push_back(body->getLinearVelocity().y);
        EXPECT_TRUE(ClothAllFinite(d.buffers));
    }
    EXPECT_EQ(speeds[0], 0.0f);
    EXPECT_LT(speeds[1], -0.01f);
    EXPECT_LT(speeds[2], speeds[1] * 2.0f);
}

// Two layers the gap apart joined at x = 1 (a cloth folded over itself):
// the lower at y = 0.1, 9 points along the fold, then the strip up the fold
// every 0.1 m, then the upper layer's 9 back along it, each by 5 across;
// above a floor at y = 0.
ClothGrid FoldedGrid(float gap = 0.3f)
{
    ClothGrid grid;
    std::vector<PhysicsKit::Vec3> path;
    for (int i = 0; i <= 8; ++i)
        path.push_back({0.125f * static_cast<float>(i), 0.1f, 0});
    const int strip = static_cast<int>(std::lround(gap / 0.1f)) - 1;
    for (int k = 1; k <= strip; ++k)
        path.push_back({1.0f, 0.1f + gap * static_cast<float>(k) / static_cast<float>(strip + 1), 0});
    for (int i = 8; i >= 0; --i)
        path.push_back({0.125f * static_cast<float>(i), 0.1f + gap, 0});
    const int across = 5;
    for (const auto& p : path)
        for (int j = 0; j < across; ++j)
            grid.points.push_back({p.x, p.y, 0.125f * static_cast<float>(j)});
    grid.triangles = GridTriangles(static_cast<int>(path.size()), across);
    return grid;
}

TEST(PhysicsKitClothTests, SelfCollisionKeepsTheLayersOfAFoldedClothApart)
{
    const float apart = 0.1f;
    for (bool self : {true, false})
    {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::ShapeDesc floor;
        floor.halfExtents = {10.0f, 0.1f, 10.0f};
        ASSERT_NE(ClothObstacle(*scene, floor, {0, -0.1f, 0}), nullptr);
        PhysicsKit::ClothDesc desc;
        desc.clothMesh = CookGrid(FoldedGrid());
        desc.flags |= PhysicsKit::kClothDamping | (self ? uint32_t{PhysicsKit::kClothSelfCollision} : 0u);
        desc.dampingCoefficient = 0.2f;
        desc.thickness = 0.01f;
        desc.selfCollisionThickness = apart;
        ClothBuffers buffers;
        buffers.Prepare(desc, 1);
        ASSERT_NE(scene->createCloth(desc), nullptr);
        StepCloth(*scene, 100);
        ASSERT_TRUE(ClothAllFinite(buffers));
        // The upper layer's points away from the fold (path 13 to 19, x up
        // to 0.75) from the lower layer's (path 0 to 8).
        float nearest = 1e9f;
        for (int i = 13; i <= 19; ++i)
            for (int j = 0; j < 5; ++j)
                for (int k = 0; k < 9 * 5; ++k)
                    nearest = std::min(nearest, ClothLength(ClothMinus(buffers.positions[static_cast<size_t>(i * 5 + j)],
                                                                      buffers.positions[static_cast<size_t>(k)])));
        if (self)
            EXPECT_GT(nearest, 0.6f * apart);
        else
            EXPECT_LT(nearest, 0.3f * apart);
    }
}

// The height at (x, z) of the surface between grid rows first and last (5
// points a row) of a folded grid's vertices, where its triangles seen from
// above cover the point; false where none does.
bool LayerHeightAt(const ClothBuffers& b, int first, int last, float x, float z, float& height)
{
    for (int r = first; r < last; ++r)
        for (int j = 0; j < 4; ++j)
        {
            const int a = r * 5 + j, below = a + 5;
            const int corners[2][3] = {{a, below, a + 1}, {a + 1, below, below + 1}};
            for (const auto& t : corners)
            {
                const PhysicsKit::Vec3& p0 = b.positions[static_cast<size_t>(t[0])];
                const PhysicsKit::Vec3& p1 = b.positions[static_cast<size_t>(t[1])];
                const PhysicsKit::Vec3& p2 = b.positions[static_cast<size_t>(t[2])];
                const float d = (p1.x - p0.x) * (p2.z - p0.z) - (p2.x - p0.x) * (p1.z - p0.z);
                if (std::fabs(d) < 1e-9f)
                    continue;
                const float u = ((x - p0.x) * (p2.z - p0.z) - (p2.x - p0.x) * (z - p0.z)) / d;
                const float v = ((p1.x - p0.x) * (z - p0.z) - (x - p0.x) * (p1.z - p0.z)) / d;
                if (u < 0.0f || v < 0.0f || u + v > 1.0f)
                    continue;
                height = p0.y + u * (p1.y - p0.y) + v * (p2.y - p0.y);
                return true;
            }
        }
    return false;
}

// The vertices that passed through one of the cloth's triangles in a step,
// seen from their places before and after it: the vertex and the corners
// moving straight between them, a vertex that ends on the other side of a
// triangle's plane passed through it when, where it met the plane (found
// by cutting the motion into 64 parts), it was inside the triangle. A
// triangle the vertex is a corner of is its own; in the folded grids no
// other lies within the thickness in the rest mesh.
int PassesThrough(const std::vector<PhysicsKit::Vec3>& before, const std::vector<PhysicsKit::Vec3>& after,
                  const std::vector<uint16_t>& triangles)
{
    auto at = [](const PhysicsKit::Vec3& a, const PhysicsKit::Vec3& b, float t) {
        return PhysicsKit::Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    };
    auto cross = [](const PhysicsKit::Vec3& a, const PhysicsKit::Vec3& b) {
        return PhysicsKit::Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto dot = [](const PhysicsKit::Vec3& a, const PhysicsKit::Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    // Only a triangle whose corners' paths' box meets the vertex's path can
    // have been passed through.
    struct Box
    {
        PhysicsKit::Vec3 lo, hi;
    };
    auto grow = [](Box& box, const PhysicsKit::Vec3& p) {
        box.lo = {std::min(box.lo.x, p.x), std::min(box.lo.y, p.y), std::min(box.lo.z, p.z)};
        box.hi = {std::max(box.hi.x, p.x), std::max(box.hi.y, p.y), std::max(box.hi.z, p.z)};
    };
    std::vector<Box> paths(before.size()), faces(triangles.size() / 3);
    for (size_t v = 0; v < before.size(); ++v)
    {
        paths[v] = {before[v], before[v]};
        grow(paths[v], after[v]);
    }
    for (size_t t = 0; t < faces.size(); ++t)
    {
        faces[t] = paths[triangles[3 * t]];
        grow(faces[t], paths[triangles[3 * t + 1]].lo);
        grow(faces[t], paths[triangles[3 * t + 1]].hi);
        grow(faces[t], paths[triangles[3 * t + 2]].lo);
        grow(faces[t], paths[triangles[3 * t + 2]].hi);
    }
    int passes = 0;
    for (size_t v = 0; v < before.size(); ++v)
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const size_t c[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
            if (c[0] == v || c[1] == v || c[2] == v)
                continue;
            const Box& f = faces[t / 3];
            const Box& p = paths[v];
            if (p.hi.x < f.lo.x || p.hi.y < f.lo.y || p.hi.z < f.lo.z || p.lo.x > f.hi.x || p.lo.y > f.hi.y ||
                p.lo.z > f.hi.z)
                continue;
            // The vertex's height over the plane (times twice the area).
            auto side = [&](float s, PhysicsKit::Vec3* weights) {
                const PhysicsKit::Vec3 p = at(before[v], after[v], s), a = at(before[c[0]], after[c[0]], s);
                const PhysicsKit::Vec3 b = at(before[c[1]], after[c[1]], s), d = at(before[c[2]], after[c[2]], s);
                const PhysicsKit::Vec3 ab = ClothMinus(b, a), ad = ClothMinus(d, a), ap = ClothMinus(p, a);
                const PhysicsKit::Vec3 n = cross(ab, ad);
                if (weights)
                {
                    const float area = dot(n, n);
                    weights->y = dot(cross(ap, ad), n) / area;
                    weights->z = dot(cross(ab, ap), n) / area;
                    weights->x = 1.0f - weights->y - weights->z;
                }
                return dot(ap, n);
            };
            const float start = side(0.0f, nullptr), end = side(1.0f, nullptr);
            if (start == 0.0f || (start < 0.0f) == (end < 0.0f))
                continue;
            float previous = start;
            for (int k = 1; k <= 64; ++k)
            {
                const float s = static_cast<float>(k) / 64.0f;
                const float now = side(s, nullptr);
                if ((now < 0.0f) != (previous < 0.0f))
                {
                    PhysicsKit::Vec3 w;
                    side(s - 1.0f / 64.0f + (1.0f / 64.0f) * previous / (previous - now), &w);
                    passes += w.x > -1e-3f && w.y > -1e-3f && w.z > -1e-3f;
                    break;
                }
                previous = now;
            }
        }
    return passes;
}

// Drops the upper layer of a cloth folded 1 m over itself onto the lower
// one, which lies on a thick floor, with the given acceleration downwards
// on top of gravity (the upper layer meets the lower at about
// √(2 (g + a) · 0.9) m/s), for 30 steps; answers the number of vertices
// that passed through one of the cloth's triangles in a step
// (PassesThrough), and of vertex positions found on the wrong side of the
// other layer at the end of a step (upper vertices below the lower layer's
// surface, lower vertices above the upper's) away from the fold, where the
// layers crumple into each other (rows that lay at x up to 0.625, against
// the other layer's rows there).
int FoldedDropCrossings(float acceleration, std::vector<PhysicsKit::Vec3>* final = nullptr)
{
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::ShapeDesc floor;
    floor.halfExtents = {10.0f, 5.0f, 10.0f};
    ClothObstacle(*scene, floor, {0, -5.0f, 0});
    PhysicsKit::ClothDesc desc;
    const ClothGrid grid = FoldedGrid(1.0f);
    desc.clothMesh = CookGrid(grid);
    desc.flags |= PhysicsKit::kClothDamping | PhysicsKit::kClothSelfCollision;
    desc.dampingCoefficient = 0.2f;
    desc.thickness = 0.01f;
    desc.selfCollisionThickness = 0.05f;
    desc.externalAcceleration = {0, -acceleration, 0};
    ClothBuffers buffers;
    buffers.Prepare(desc, 1);
    if (scene->createCloth(desc) == nullptr)
        return -1;
    const int rows = static_cast<int>(grid.points.size() / 5);
    // The upper layer's rows that lay at x = 0.625 down to 0.
    const int upper = rows - 6;
    int crossings = 0;
    std::vector<PhysicsKit::Vec3> before(desc.clothMesh->points.begin(), desc.clothMesh->points.end());
    for (int step = 0; step < 30; ++step)
    {
        StepCloth(*scene, 1);
        const std::vector<PhysicsKit::Vec3> after(buffers.positions.begin(),
                                                  buffers.positions.begin() + buffers.vertexCount);
        const int passed = PassesThrough(before, after, grid.triangles);
        crossings += passed;
        before = after;
        for (int r = 0; r < rows; ++r)
        {
            const bool inUpper = r >= upper;
            if (!inUpper && r > 5)
                continue;
            for (int j = 0; j < 5; ++j)
            {
                const PhysicsKit::Vec3& p = buffers.positions[static_cast<size_t>(r * 5 + j)];
                float height = 0.0f;
                if (!LayerHeightAt(buffers, inUpper ? 0 : upper, inUpper ? 5 : rows - 1, p.x, p.z, height))
                    continue;
                crossings += inUpper ? (p.y < height) : (p.y > height);
            }
        }
    }
    if (final)
        final->assign(buffers.positions.begin(), buffers.positions.begin() + buffers.vertexCount);
    return crossings;
}

TEST(PhysicsKitClothTests, AClothDroppedFoldedOntoItselfNeverPassesThroughItsOwnSurface)
{
    // The upper layer meets the lower at 10, 19 and 38 m/s: 0.2 to 0.76 m
    // a step, against a self-collision thickness of 0.05 (at these speeds
    // the layers passed through each other when only nearness kept them
    // apart; the slower drop of gravity alone is the test above's).
    for (const float acceleration : {40.0f, 190.0f, 790.0f})
    {
        std::vector<PhysicsKit::Vec3> final;
        EXPECT_EQ(FoldedDropCrossings(acceleration, &final), 0) << acceleration;
        ASSERT_FALSE(final.empty());
        // It did come down: the upper layer's far edge (the last row, from
        // 1.1 m) lies over the lower layer (at 0.1, pressed towards the
        // floor) and has come most of the way.
        for (size_t j = final.size() - 5; j < final.size(); ++j)
        {
            EXPECT_LT(final[j].y, 0.5f) << acceleration;
            EXPECT_GT(final[j].y, 0.0f) << acceleration;
        }
    }
}

TEST(PhysicsKitClothTests, TheSameFoldedDropSteppedTwiceGivesIdenticalVertices)
{
    std::vector<PhysicsKit::Vec3> first, second;
    FoldedDropCrossings(40.0f, &first);
    FoldedDropCrossings(40.0f, &second);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(PhysicsKit::Vec3)), 0);
}

// A weightless bar of the given mass along the near edge (z = 0) of a
// 1 m² cloth of 7 × 7 vertices and 1 kg, not yet attached.
struct BarCloth
{
    std::unique_ptr<PhysicsKit::Scene> scene = PhysicsKit::CreateScene({});
    PhysicsKit::Actor* body = nullptr;
    PhysicsKit::Cloth* cloth = nullptr;
    ClothBuffers buffers;

    BarCloth(float mass, float response)
    {
        PhysicsKit::ShapeDesc bar;
        bar.halfExtents = {0.6f, 0.05f, 0.05f};
        body = ClothObstacle(*scene, bar, {0.5f, 0, 0}, true, mass, PhysicsKit::kBodyDisableGravity);
        PhysicsKit::ClothDesc desc;
        desc.clothMesh = CookGrid(MakeClothGrid(7, 1.0f));
        desc.flags |= PhysicsKit::kClothDamping | PhysicsKit::kClothBending;
        desc.dampingCoefficient = 0.2f;
        desc.bendingStiffness = 0.2f;
        desc.attachmentResponseCoefficient = response;
        buffers.Prepare(desc, 1);
        if (body)
            cloth = scene->createCloth(desc);
    }
};

TEST(PhysicsKitClothTests, ATwoWayAttachmentPullsALightBodyDownByABoundedAmount)
{
    // A weightless 0.1 kg bar holds a settled 1 m² cloth of 1 kg by its
    // top edge for 0.5 s. Held one way (or with no response) it stays;
    // held two ways it sinks, the more so with the larger response, and
    // never faster than the cloth could fall: 1/2 · 9.81 · 0.5².
    struct Case
    {
        uint32_t flags;
        float response;
    };
    const std::vector<Case> cases = {
        {0u, 1.0f},
        {PhysicsKit::kClothAttachmentTwoWay, 0.0f},
        {PhysicsKit::kClothAttachmentTwoWay, 0.2f},
        {PhysicsKit::kClothAttachmentTwoWay, 1.0f},
    };
    std::vector<float> sinks;
    for (const Case& c : cases)
    {
        BarCloth b(0.1f, c.response);
        ASSERT_NE(b.cloth, nullptr);
        PhysicsKit::Actor* body = b.body;
        PhysicsKit::Cloth* cloth = b.cloth;
        const ClothBuffers& buffers = b.buffers;
        ASSERT_EQ(cloth->attachToShape(*body->getShape(0), 0), 7);
        auto& scene = b.scene;
        StepCloth(*scene, 200);
        ASSERT_EQ(body->getGlobalPose().position.y, 0.0f);
        cloth->detachFromShape(*body->getShape(0));
        ASSERT_EQ(cloth->attachToShape(*body->getShape(0), c.flags), 7);
        StepCloth(*scene, 25);
        ASSERT_TRUE(ClothAllFinite(buffers));
        const PhysicsKit::Vec3 at = body->getGlobalPose().position;
        sinks.push_back(-at.y);
        EXPECT_GE(-at.y, 0.0f) << c.response;
        EXPECT_LE(-at.y, 0.5f * 9.81f * 0.25f + 0.01f) << c.response;
        EXPECT_NEAR(at.x, 0.5f, 0.05f) << "down, not aside";
        // The cloth hangs from the bar where it is now.
        EXPECT_NEAR(buffers.positions[3].y, at.y, 1e-4f);
    }
    EXPECT_EQ(sinks[0], 0.0f);
    EXPECT_EQ(sinks[1], 0.0f);
    EXPECT_GT(sinks[2], 0.1f);
    EXPECT_GT(sinks[3], sinks[2]);
}

TEST(PhysicsKitClothTests, ReleasedColliderUnderTheClothLetsItFallOn)
{
    for (bool attached : {false, true})
    {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::ShapeDesc sphere;
        sphere.type = PhysicsKit::kShapeSphere;
        sphere.radius = 0.3f;
        PhysicsKit::Actor* under = ClothObstacle(*scene, sphere, {0.5f, -0.4f, 0.5f}, true, 0.5f,
                                                 PhysicsKit::kBodyDisableGravity);
        ASSERT_NE(under, nullptr);
        DroppedCloth d(*scene, 0.0f, PhysicsKit::kClothCollisionTwoWay);
        ASSERT_NE(d.cloth, nullptr);
        if (attached)
            d.cloth->attachToShape(*under->getShape(0), PhysicsKit::kClothAttachmentTwoWay);
        StepCloth(*scene, 30);
        scene->releaseActor(*under);
        StepCloth(*scene, 30);
        ASSERT_TRUE(ClothAllFinite(d.buffers));
        EXPECT_LT(d.Centre().y, -0.8f) << attached;
        EXPECT_EQ(d.cloth->getNbAttachedVertices(), 0);
    }
}

TEST(PhysicsKitClothTests, DamagedThicknessIsBroughtIntoRangeWithAMessage)
{
    struct Case
    {
        float given;
        float kept;
        size_t messages;
    };
    const std::vector<Case> cases = {
        {0.0f, 0.0f, 0},
        {0.3f, 0.3f, 0},
        {-1.0f, 0.0f, 1},
        {1e30f, PhysicsKit::kMaxClothThickness, 1},
    };
    for (const Case& c : cases)
    {
        auto scene = PhysicsKit::CreateScene({});
        ClothMessages messages;
        PhysicsKit::ClothDesc desc;
        desc.clothMesh = CookGrid(MakeClothGrid(3, 1.0f));
        desc.thickness = c.given;
        desc.selfCollisionThickness = c.given;
        ClothBuffers buffers;
        buffers.Prepare(desc, 1);
        PhysicsKit::Cloth* cloth = scene->createCloth(desc);
        ASSERT_NE(cloth, nullptr) << c.given;
        EXPECT_EQ(cloth->getThickness(), c.kept) << c.given;
        EXPECT_EQ(cloth->getSelfCollisionThickness(), c.kept) << c.given;
        EXPECT_EQ(messages.lines.size(), 2 * c.messages) << c.given;
        cloth->setThickness(0.1f);
        cloth->setThickness(c.given);
        cloth->setSelfCollisionThickness(c.given);
        EXPECT_EQ(cloth->getThickness(), c.kept) << c.given;
        EXPECT_EQ(cloth->getSelfCollisionThickness(), c.kept) << c.given;
        EXPECT_EQ(messages.lines.size(), 4 * c.messages) << c.given;
    }
    // The thickest cloth on a sphere stays finite and outside it.
    auto scene = PhysicsKit::CreateScene({});
    PhysicsKit::ShapeDesc sphere;
    sphere.type = PhysicsKit::kShapeSphere;
    ASSERT_NE(ClothObstacle(*scene, sphere, {0.5f, -1.0f, 0.5f}), nullptr);
    DroppedCloth d(*scene, 0.0f, PhysicsKit::kClothSelfCollision);
    ClothMessages messages;
    d.cloth->setThickness(1e30f);
    d.cloth->setSelfCollisionThickness(1e30f);
    StepCloth(*scene, 20);
    EXPECT_TRUE(ClothAllFinite(d.buffers));
    for (uint32_t i = 0; i < d.buffers.vertexCount; ++i)
        EXPECT_GE(ClothLength(ClothMinus(d.buffers.positions[i], {0.5f, -1.0f, 0.5f})),
                  0.5f + PhysicsKit::kMaxClothThickness - 1e-2f);
}

TEST(PhysicsKitClothTests, ACollidingSceneSteppedTwiceGivesIdenticalVerticesAndPoses)
{
    auto run = [] {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::ShapeDesc sphere;
        sphere.type = PhysicsKit::kShapeSphere;
        sphere.radius = 0.3f;
        PhysicsKit::Actor* ball = ClothObstacle(*scene, sphere, {0.45f, -0.5f, 0.55f}, true, 0.5f);
        PhysicsKit::ShapeDesc floor;
        floor.halfExtents = {5.0f, 0.1f, 5.0f};
        ClothObstacle(*scene, floor, {0, -1.0f, 0});
        DroppedCloth d(*scene, 0.0f, PhysicsKit::kClothSelfCollision | PhysicsKit::kClothCollisionTwoWay);
        d.cloth->setCollisionResponseCoefficient(0.5f);
        d.cloth->setSelfCollisionThickness(0.05f);
        StepCloth(*scene, 80);
        std::vector<PhysicsKit::Vec3> out(d.buffers.positions.begin(),
                                          d.buffers.positions.begin() + d.buffers.vertexCount);
        out.push_back(ball->getGlobalPose().position);
        return out;
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(PhysicsKit::Vec3)), 0);
}

TEST(PhysicsKitClothTests, AHangingClothPullsItsTwoWayBodyWithTheResponseTimesItsWeight)
{
    // A weightless 1000 kg bar holding a settled 1 kg cloth is pulled down
    // by response · 9.81 N; a one-way attachment does not pull.
    struct Case
    {
        uint32_t flags;
        float response;
        float force;
    };
    const std::vector<Case> cases = {
        {0u, 1.0f, 0.0f},
        {PhysicsKit::kClothAttachmentTwoWay, 0.2f, 0.2f * 9.81f},
        {PhysicsKit::kClothAttachmentTwoWay, 1.0f, 9.81f},
    };
    for (const Case& c : cases)
    {
        BarCloth b(1000.0f, c.response);
        ASSERT_NE(b.cloth, nullptr);
        PhysicsKit::Actor* body = b.body;
        ASSERT_EQ(b.cloth->attachToShape(*body->getShape(0), c.flags), 7);
        auto& scene = b.scene;
        StepCloth(*scene, 300);
        const float before = body->getLinearVelocity().y;
        StepCloth(*scene, 10);
        const float force = -(body->getLinearVelocity().y - before) * 1000.0f / (10 * kClothStep);
        EXPECT_NEAR(force, c.force, 0.01f * c.force + 1e-4f) << c.response;
    }
}
}  // namespace

namespace
{
bool ClothPoseFinite(const PhysicsKit::Actor& actor)
{
    const PhysicsKit::Pose p = const_cast<PhysicsKit::Actor&>(actor).getGlobalPose();
    const PhysicsKit::Vec3 v = const_cast<PhysicsKit::Actor&>(actor).getLinearVelocity();
    return std::isfinite(p.position.x + p.position.y + p.position.z + p.rotation.x + p.rotation.y + p.rotation.z +
                         p.rotation.w + v.x + v.y + v.z);
}
}  // namespace

TEST(PhysicsKitClothTests, DamagedDensityFrictionAndResponsesAreBroughtIntoRange)
{
    // Values a damaged stored cloth (or a script) hands the kit. A density
    // of 1e30 with mutual collision threw the body under the cloth to
    // infinity and the cloth to NaN; a friction of -1e30 threw a vertex
    // sliding on the floor to infinity; the self-collision grid then cast
    // NaN to an integer. Each is brought into range with a message, and
    // nothing leaves the finite.
    struct Case
    {
        const char* name;
        std::function<void(PhysicsKit::ClothDesc&)> damage;
        std::function<void(PhysicsKit::Cloth&)> set;
    };
    const std::vector<Case> cases = {
        {"density 1e30", [](PhysicsKit::ClothDesc& d) { d.density = 1e30f; }, nullptr},
        {"friction -1e30", [](PhysicsKit::ClothDesc& d) { d.friction = -1e30f; }, nullptr},
        {"friction 1e30", [](PhysicsKit::ClothDesc& d) { d.friction = 1e30f; }, nullptr},
        {"collision response 1e30", [](PhysicsKit::ClothDesc& d) { d.collisionResponseCoefficient = 1e30f; },
         nullptr},
        {"attachment response -1e30", [](PhysicsKit::ClothDesc& d) { d.attachmentResponseCoefficient = -1e30f; },
         nullptr},
        {"set friction -1e30", nullptr, [](PhysicsKit::Cloth& c) { c.setFriction(-1e30f); }},
        {"set collision response 1e30", nullptr,
         [](PhysicsKit::Cloth& c) { c.setCollisionResponseCoefficient(1e30f); }},
        {"set attachment response 1e30", nullptr,
         [](PhysicsKit::Cloth& c) { c.setAttachmentResponseCoefficient(1e30f); }},
    };
    for (const Case& c : cases)
    {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::ShapeDesc floor;
        floor.halfExtents = {10.0f, 0.1f, 10.0f};
        ASSERT_NE(ClothObstacle(*scene, floor, {0, -0.1f, 0}), nullptr);
        PhysicsKit::ShapeDesc box;
        box.halfExtents = {0.2f, 0.2f, 0.2f};
        PhysicsKit::Actor* body = ClothObstacle(*scene, box, {0.5f, 0.2f, 0.5f}, true, 1.0f);
        ASSERT_NE(body, nullptr);
        PhysicsKit::Actor* anchor = ClothAnchor(*scene, {0, 0.6f, 0});
        PhysicsKit::ClothDesc desc;
        desc.clothMesh = CookGrid(MakeClothGrid(9, 1.0f, 0.6f));
        desc.flags |= PhysicsKit::kClothBending | PhysicsKit::kClothCollisionTwoWay | PhysicsKit::kClothSelfCollision;
        desc.thickness = 0.02f;
        desc.selfCollisionThickness = 0.02f;
        desc.bendingStiffness = 0.5f;
        desc.externalAcceleration = {3.0f, 0, 0};
        ClothBuffers buffers;
        buffers.Prepare(desc, 1);
        if (c.damage)
            c.damage(desc);
        ClothMessages messages;
        PhysicsKit::Cloth* cloth = scene->createCloth(desc);
        ASSERT_NE(cloth, nullptr) << c.name;
        cloth->attachToShape(*anchor->getShape(0), PhysicsKit::kClothAttachmentTwoWay);
        if (c.set)
            c.set(*cloth);
        EXPECT_FALSE(messages.lines.empty()) << c.name;
        EXPECT_GE(cloth->getFriction(), 0.0f) << c.name;
        EXPECT_LE(cloth->getFriction(), 1.0f) << c.name;
        EXPECT_LE(cloth->getDensity(), 1e6f) << c.name;
        int step = 0;
        for (; step < 100 && ClothAllFinite(buffers) && ClothPoseFinite(*body); ++step)
        {
            scene->simulate(kClothStep);
            scene->fetchResults();
        }
        EXPECT_EQ(step, 100) << c.name << ": not finite after this step";
        // Nor was any vertex thrown off into the distance.
        float farthest = 0.0f;
        for (uint32_t i = 0; i < buffers.vertexCount; ++i)
            farthest = std::max({farthest, std::fabs(buffers.positions[i].x), std::fabs(buffers.positions[i].y),
                                 std::fabs(buffers.positions[i].z)});
        EXPECT_LT(farthest, 100.0f) << c.name;
    }
}

namespace
{
// Whether the segment pq passes through triangle abc (not merely touches).
bool SegmentThroughTriangle(const PhysicsKit::Vec3& p, const PhysicsKit::Vec3& q, const PhysicsKit::Vec3& a,
                            const PhysicsKit::Vec3& b, const PhysicsKit::Vec3& c)
{
    auto sub = [](const PhysicsKit::Vec3& x, const PhysicsKit::Vec3& y) {
        return std::array<double, 3>{double(x.x) - y.x, double(x.y) - y.y, double(x.z) - y.z};
    };
    auto cross = [](const std::array<double, 3>& x, const std::array<double, 3>& y) {
        return std::array<double, 3>{x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    };
    auto dot = [](const std::array<double, 3>& x, const std::array<double, 3>& y) {
        return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    };
    const auto n = cross(sub(b, a), sub(c, a));
    const double dp = dot(sub(p, a), n), dq = dot(sub(q, a), n);
    if ((dp > 0) == (dq > 0) || dp == 0 || dq == 0)
        return false;
    const double t = dp / (dp - dq);
    const PhysicsKit::Vec3 x{static_cast<float>(p.x + t * (double(q.x) - p.x)),
                             static_cast<float>(p.y + t * (double(q.y) - p.y)),
                             static_cast<float>(p.z + t * (double(q.z) - p.z))};
    const double wa = dot(cross(sub(b, x), sub(c, x)), n), wb = dot(cross(sub(c, x), sub(a, x)), n),
                 wc = dot(cross(sub(a, x), sub(b, x)), n);
    return (wa > 0 && wb > 0 && wc > 0) || (wa < 0 && wb < 0 && wc < 0);
}

// The distance between segments pq and rs.
float SegmentDistance(const PhysicsKit::Vec3& p, const PhysicsKit::Vec3& q, const PhysicsKit::Vec3& r,
                      const PhysicsKit::Vec3& s)
{
    const PhysicsKit::Vec3 d1 = ClothMinus(q, p), d2 = ClothMinus(s, r), w = ClothMinus(p, r);
    auto dot = [](const PhysicsKit::Vec3& x, const PhysicsKit::Vec3& y) {
        return double(x.x) * y.x + double(x.y) * y.y + double(x.z) * y.z;
    };
    const double a = dot(d1, d1), b = dot(d1, d2), c = dot(d2, d2), d = dot(d1, w), e = dot(d2, w);
    const double denom = a * c - b * b;
    double sc = denom > 1e-12 ? std::clamp((b * e - c * d) / denom, 0.0, 1.0) : 0.0;
    double tc = c > 1e-12 ? (b * sc + e) / c : 0.0;
    if (tc < 0.0 || tc > 1.0)
    {
        tc = std::clamp(tc, 0.0, 1.0);
        sc = a > 1e-12 ? std::clamp((tc * b - d) / a, 0.0, 1.0) : 0.0;
    }
    const double x = w.x + sc * d1.x - tc * d2.x, y = w.y + sc * d1.y - tc * d2.y, z = w.z + sc * d1.z - tc * d2.z;
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

// A strip one triangle wide: two rows of vertices 0.5 m apart along its
// length (none within 0.1 m of the middle), 0.2 m across it.
void AddStrip(ClothGrid& grid, bool alongX, float y)
{
    const auto first = static_cast<uint16_t>(grid.points.size());
    for (float along : {-0.75f, -0.25f, 0.25f, 0.75f})
        for (float across : {-0.1f, 0.1f})
            grid.points.push_back(alongX ? PhysicsKit::Vec3{along, y, across} : PhysicsKit::Vec3{across, y, along});
    for (uint16_t k = 0; k < 3; ++k)
    {
        const auto a = static_cast<uint16_t>(first + 2 * k);
        grid.triangles.insert(grid.triangles.end(), {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2),
                                                     static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 3),
                                                     static_cast<uint16_t>(a + 2)});
    }
}
}  // namespace

TEST(PhysicsKitClothTests, TwoStripsDroppedCrosswiseStayApartWhereOnlyTheirEdgesMeet)
{
    // Neither strip has a vertex over the other: where they cross only
    // edges meet edges. The upper one falls onto the lower one on the floor
    // and must come to lie across it, for 10 s of steps its edges never
    // through the other's triangles nor nearer the other's edges than half
    // the self-collision thickness; without self collision it falls
    // through onto the floor, into the other's plane.
    for (bool self : {true, false})
    {
        auto scene = PhysicsKit::CreateScene({});
        PhysicsKit::ShapeDesc floor;
        floor.halfExtents = {5.0f, 0.1f, 5.0f};
        ASSERT_NE(ClothObstacle(*scene, floor, {0, -0.1f, 0}), nullptr);
        ClothGrid grid;
        AddStrip(grid, true, 0.05f);
        AddStrip(grid, false, 0.5f);
        PhysicsKit::ClothDesc desc;
        desc.clothMesh = CookGrid(grid);
        desc.flags |= PhysicsKit::kClothDamping | (self ? uint32_t{PhysicsKit::kClothSelfCollision} : 0u);
        desc.dampingCoefficient = 0.2f;
        desc.thickness = 0.01f;
        desc.selfCollisionThickness = 0.03f;
        ClothBuffers buffers;
        buffers.Prepare(desc, 1);
        ASSERT_NE(scene->createCloth(desc), nullptr);
        int through = 0;
        float nearest = 1e9f;
        for (int step = 0; step < 500; ++step)
        {
            scene->simulate(kClothStep);
            scene->fetchResults();
            ASSERT_TRUE(ClothAllFinite(buffers)) << step;
            const auto& x = buffers.positions;
            // Each strip's edges against the other strip's triangles.
            for (int strip = 0; strip < 2; ++strip)
            {
                const int other = 1 - strip;
                for (size_t t = 0; t < 6; ++t)
                {
                    const uint16_t* tri = &buffers.indices[static_cast<size_t>(other) * 18 + 3 * t];
                    for (size_t u = 0; u < 6; ++u)
                    {
                        const uint16_t* edge = &buffers.indices[static_cast<size_t>(strip) * 18 + 3 * u];
                        for (int k = 0; k < 3; ++k)
                        {
                            through += SegmentThroughTriangle(x[edge[k]], x[edge[(k + 1) % 3]], x[tri[0]], x[tri[1]],
                                                              x[tri[2]]);
                            for (int j = 0; j < 3; ++j)
                                nearest = std::min(nearest, SegmentDistance(x[edge[k]], x[edge[(k + 1) % 3]], x[tri[j]],
                                                                            x[tri[(j + 1) % 3]]));
                        }
                    }
                }
            }
        }
        // The upper strip's middle: over the lower one, or on the floor.
        const float middle = 0.5f * (buffers.positions[10].y + buffers.positions[12].y);
        if (self)
        {
            EXPECT_EQ(through, 0);
            EXPECT_GT(nearest, 0.5f * desc.selfCollisionThickness);
            EXPECT_GT(middle, buffers.positions[2].y + 0.5f * desc.selfCollisionThickness);
        }
        else
        {
            EXPECT_LT(nearest, 1e-3f);
            EXPECT_LT(middle, 0.02f);
        }
    }
}
