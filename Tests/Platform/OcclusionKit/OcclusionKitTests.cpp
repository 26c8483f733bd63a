// The occlusion kit: its data built, written and loaded back, damaged data
// refused, and the queries of two rooms joined by a doorway: what the
// camera sees through the doorway's gate, open and shut, the boxes and
// lights tested against what it left, and the shadow casters of a light
// from above.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"

namespace
{
using namespace OcclusionKit;

Vector3 V(float x, float y, float z)
{
    Vector3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

AABB Box(const Vector3& centre, float half)
{
    AABB box;
    box.min = V(centre.x - half, centre.y - half, centre.z - half);
    box.max = V(centre.x + half, centre.y + half, centre.z + half);
    return box;
}

AABB Box(const Vector3& min, const Vector3& max)
{
    AABB box;
    box.min = min;
    box.max = max;
    return box;
}

// Room A (z 0 to 10) where the camera stands, room B (z -10 to 0) behind a
// wall at z = 0 with a doorway from -1 to 1 in x and y.
struct Rooms
{
    Rooms()
    {
        TomeBuilder builder;
        EXPECT_EQ(0, builder.addCell(Box(V(-5, -5, 0), V(5, 5, 10))));
        EXPECT_EQ(1, builder.addCell(Box(V(-5, -5, -10), V(5, 5, 0))));
        const Vector3 doorway[4] = {V(-1, -1, 0), V(1, -1, 0), V(1, 1, 0), V(-1, 1, 0)};
        EXPECT_TRUE(builder.addGate(40, 0, 1, doorway));
        builder.addObject(10, Box(V(0, 0, 5), 0.5f));     // in room A
        builder.addObject(11, Box(V(0, 0, -3), 0.5f));    // behind the doorway
        builder.addObject(12, Box(V(3.5f, 0, -3), 0.5f)); // behind the wall
        bytes = builder.build();
        tome = TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
    }
    ~Rooms() { TomeLoader::freeTome(tome); }
    std::vector<uint8_t> bytes;
    const Tome* tome = nullptr;
};

// A perspective camera (60 degrees, square) at position looking down -z
// (or down +x), or an orthographic one of half size 4.
CameraTransform Camera(const Vector3& position, bool orthographic = false, bool alongX = false)
{
    const float n = 0.5f, f = 50.0f;
    float projection[16] = {};
    if (orthographic)
    {
        projection[0] = projection[5] = 1.0f / 4.0f;
        projection[10] = -2.0f / (f - n);
        projection[14] = -(f + n) / (f - n);
        projection[15] = 1.0f;
    }
    else
    {
        const float cot = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
        projection[0] = projection[5] = cot;
        projection[10] = (f + n) / (n - f);
        projection[11] = -1.0f;
        projection[14] = 2.0f * f * n / (n - f);
    }
    // The view moves the world by -position; looking down +x it also
    // turns world (x, y, z) into view (z, y, -x).
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -position.x, -position.y, -position.z, 1};
    if (alongX)
    {
        const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, -position.z, -position.y, position.x, 1};
        std::copy(turned, turned + 16, view);
    }
    float clip[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + r] * view[c * 4 + k];
            clip[c * 4 + r] = sum;
        }
    CameraTransform camera;
    camera.set(clip, position);
    return camera;
}

struct Result
{
    explicit Result(const Tome& tome)
        : objectStore(static_cast<size_t>(tome.getObjectCount())), clusterStore(static_cast<size_t>(tome.getClusterCount())),
          objects(objectStore.data(), tome.getObjectCount()), clusters(clusterStore.data(), tome.getClusterCount()),
          visibility(&objects, &buffer, &clusters)
    {
    }
    std::vector<int> Objects() const { return std::vector<int>(objectStore.begin(), objectStore.begin() + objects.getSize()); }
    std::vector<int> Clusters() const
    {
        return std::vector<int>(clusterStore.begin(), clusterStore.begin() + clusters.getSize());
    }
    std::vector<int> objectStore;
    std::vector<int> clusterStore;
    IndexList objects;
    IndexList clusters;
    OcclusionBuffer buffer;
    Visibility visibility;
};

QueryExt::ErrorCode Query(const QueryExt& query, Result& result, const CameraTransform& camera)
{
    return query.queryPortalVisibility(QueryExt::QUERYFLAG_PORTAL_CULLING, result.visibility, camera, 0.0f, -1.0f);
}

// Data written as the loader reads it, whatever it holds: cells side by
// side along x, each 10 wide; gates of the given user ids joining cells 0
// and 1 through the rooms' doorway; objects as boxes.
std::vector<uint8_t> Raw(uint32_t cells, const std::vector<uint32_t>& gateIDs, const std::vector<AABB>& objects)
{
    std::vector<uint8_t> bytes;
    auto u32 = [&bytes](uint32_t value) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), b, b + 4);
    };
    auto f32 = [&u32](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    };
    auto vec = [&f32](const Vector3& v) { f32(v.x), f32(v.y), f32(v.z); };
    bytes = {'V', 'X', 'O', 'C'};
    u32(TomeLoader::kVersion);
    u32(cells);
    u32(uint32_t(gateIDs.size()));
    u32(uint32_t(objects.size()));
    for (uint32_t c = 0; c < cells; ++c)
    {
        vec(V(10.0f * float(c), 0, 0));
        vec(V(10.0f * float(c + 1), 10, 10));
    }
    for (uint32_t id : gateIDs)
    {
        u32(id);
        u32(0);
        u32(1);
        for (const Vector3& corner : {V(10, 4, 4), V(10, 6, 4), V(10, 6, 6), V(10, 4, 6)})
            vec(corner);
    }
    for (size_t i = 0; i < objects.size(); ++i)
    {
        u32(uint32_t(i));
        vec(objects[i].min);
        vec(objects[i].max);
    }
    return bytes;
}

std::vector<uint32_t> Distinct(uint32_t count)
{
    std::vector<uint32_t> ids(count);
    for (uint32_t i = 0; i < count; ++i)
        ids[i] = 100 + i;
    return ids;
}
} // namespace

TEST(OcclusionKitTomeTest, BuiltDataLoadsBackAndKeepsItsBytes)
{
    Rooms rooms;
    ASSERT_NE(nullptr, rooms.tome);
    const Tome& tome = *rooms.tome;
    EXPECT_EQ(Tome::STATUS_OK, tome.getStatus());
    EXPECT_EQ(2, tome.getClusterCount());
    EXPECT_EQ(1, tome.getGateCount());
    EXPECT_EQ(40u, tome.getGateUserID(0));
    EXPECT_EQ(3, tome.getObjectCount());
    EXPECT_EQ(12u, tome.getObjectUserID(2));
    EXPECT_EQ(3.0f, tome.getObject(2).bounds.min.x);
    EXPECT_EQ(1u, tome.getGateStateSize());
    EXPECT_EQ(-10.0f, tome.getBounds().min.z);
    EXPECT_EQ(10.0f, tome.getBounds().max.z);
    ASSERT_EQ(rooms.bytes.size(), tome.getSize());
    EXPECT_EQ(0, std::memcmp(rooms.bytes.data(), tome.getData(), tome.getSize()));
}

TEST(OcclusionKitTomeTest, DamagedDataIsRefusedAndAnOlderLayoutLoadsWithAStatus)
{
    const std::vector<uint8_t> good = Rooms().bytes;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto with = [&good](size_t at, const void* value, size_t size) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + at, value, size);
        return bytes;
    };
    const uint32_t huge = 0x7FFFFFFFu, none = 0, missingCell = 9, sameCell = 0;
    const float inverted = 20.0f;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> truncated = good;
    truncated.pop_back();
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    const size_t gate = 20 + 2 * 24;
    const Case cases[] = {
        {"empty", {}},
        {"a header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"not occlusion data", with(0, "XXXX", 4)},
        {"a byte short", truncated},
        {"a byte over", trailing},
        {"a cell count past the bytes", with(8, &huge, 4)},
        {"no cells", with(8, &none, 4)},
        {"a cell that is not a number", with(20, &nan, 4)},
        {"an inverted cell", with(20, &inverted, 4)},
        {"a gate to a cell that does not exist", with(gate + 8, &missingCell, 4)},
        {"a gate from a cell to itself", with(gate + 8, &sameCell, 4)},
        {"a gate corner that is not a number", with(gate + 12, &nan, 4)},
        {"an object that is not a number", with(gate + 60 + 4, &nan, 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nullptr, TomeLoader::loadFromBuffer(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_EQ(nullptr, TomeLoader::loadFromBuffer(nullptr, 64));

    const uint32_t older = 0;
    const std::vector<uint8_t> old = with(4, &older, 4);
    const Tome* tome = TomeLoader::loadFromBuffer(old.data(), old.size());
    ASSERT_NE(nullptr, tome);
    EXPECT_EQ(Tome::STATUS_UNSUPPORTED_VERSION, tome->getStatus());
    EXPECT_EQ(old.size(), tome->getSize());
    TomeLoader::freeTome(tome);

    TomeBuilder builder;
    builder.addCell(Box(V(0, 0, 0), 1.0f));
    const Vector3 quad[4] = {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)};
    EXPECT_FALSE(builder.addGate(1, 0, 3, quad)) << "a gate to a cell not added";
    EXPECT_FALSE(builder.build().empty());
    builder.addObject(1, Box(V(nan, 0, 0), 1.0f));
    EXPECT_TRUE(builder.build().empty()) << "an object the loader would refuse";
    EXPECT_TRUE(TomeBuilder().build().empty()) << "no cells";
}

TEST(OcclusionKitTomeTest, CountsPastWhatASceneHoldsAndGatesOfOneIDAreRefused)
{
    const std::vector<AABB> one = {Box(V(5, 5, 5), 1.0f)};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    // Objects each as long as the row of cells: every one touches all.
    const uint32_t row = 64;
    const AABB across = Box(V(0.5f, 1, 1), V(10.0f * row - 0.5f, 2, 2));
    const Case cases[] = {
        {"as many cells as a scene holds", Raw(Tome::kMaxCells, {}, one), true},
        {"a cell more", Raw(Tome::kMaxCells + 1, {}, one), false},
        {"as many gates as a scene holds", Raw(2, Distinct(Tome::kMaxGates), one), true},
        {"a gate more", Raw(2, Distinct(Tome::kMaxGates + 1), one), false},
        {"as many objects as a scene holds", Raw(2, {}, std::vector<AABB>(Tome::kMaxObjects, one[0])), true},
        {"an object more", Raw(2, {}, std::vector<AABB>(Tome::kMaxObjects + 1, one[0])), false},
        {"objects touching as many cells as are listed",
         Raw(row, {}, std::vector<AABB>(Tome::kMaxObjectCells / row, across)), true},
        {"an object touching cells past that", Raw(row, {}, std::vector<AABB>(Tome::kMaxObjectCells / row + 1, across)),
         false},
        {"3,000 copies of one gate", Raw(2, std::vector<uint32_t>(3000, 7), one), false},
        {"two gates of one id among others", [] {
             std::vector<uint32_t> ids = Distinct(40);
             ids[31] = ids[12];
             return Raw(2, ids, {});
         }(), false},
    };
    for (const Case& c : cases)
    {
        const Tome* tome = TomeLoader::loadFromBuffer(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.loads, tome != nullptr) << c.name;
        TomeLoader::freeTome(tome);
    }

    // The builder gives none of what would not load.
    TomeBuilder builder;
    builder.addCell(Box(V(0, 0, 0), V(10, 10, 10)));
    builder.addCell(Box(V(10, 0, 0), V(20, 10, 10)));
    const Vector3 quad[4] = {V(10, 4, 4), V(10, 6, 4), V(10, 6, 6), V(10, 4, 6)};
    EXPECT_TRUE(builder.addGate(7, 0, 1, quad));
    EXPECT_FALSE(builder.addGate(7, 1, 0, quad)) << "a gate of an id in use";
    EXPECT_FALSE(builder.build().empty());
    for (uint32_t i = 0; i < Tome::kMaxObjects; ++i)
        builder.addObject(i, Box(V(5, 5, 5), 1.0f));
    EXPECT_FALSE(builder.build().empty());
    builder.addObject(0, Box(V(5, 5, 5), 1.0f));
    EXPECT_TRUE(builder.build().empty()) << "an object past what a scene holds";
}

TEST(OcclusionKitQueryTest, AFloodOfGatesGivesNoAnswerWithinTheWorkLimit)
{
    // 3,000 open gates of their own ids through one doorway: every path
    // through one and back through another is a new path; the walk stops
    // at its bounds and says it has no answer.
    const std::vector<uint8_t> bytes = Raw(2, Distinct(3000), {Box(V(5, 5, 5), 1.0f), Box(V(15, 5, 5), 1.0f)});
    const Tome* tome = TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
    ASSERT_NE(nullptr, tome);
    QueryExt query(tome);
    // The camera in cell 0 looking down +x at the doorway.
    const CameraTransform camera = Camera(V(2, 5, 5), false, true);
    Result result(*tome);
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(QueryExt::ERROR_WORK_LIMIT, Query(query, result, camera)) << "frame " << frame;
        EXPECT_FALSE(result.buffer.isValid());
        EXPECT_EQ(0, result.objects.getSize());
        EXPECT_TRUE(result.buffer.testAABBVisibility(V(14, 4, 4), V(16, 6, 6))) << "no answer hides nothing";
    }
    // One of the gates alone answers: the far cell through the doorway.
    const std::vector<uint8_t> single = Raw(2, Distinct(1), {Box(V(5, 5, 5), 1.0f), Box(V(15, 5, 5), 0.5f)});
    const Tome* plain = TomeLoader::loadFromBuffer(single.data(), single.size());
    ASSERT_NE(nullptr, plain);
    QueryExt plainQuery(plain);
    Result answered(*plain);
    EXPECT_EQ(QueryExt::ERROR_OK, Query(plainQuery, answered, camera));
    EXPECT_EQ((std::vector<int>{0, 1}), answered.Clusters());
    EXPECT_EQ((std::vector<int>{0, 1}), answered.Objects());
    TomeLoader::freeTome(plain);
    TomeLoader::freeTome(tome);
}

TEST(OcclusionKitQueryTest, AShutGateHidesTheFarRoomAndAnOpenOneShowsWhatItsFrustumReaches)
{
    Rooms rooms;
    ASSERT_NE(nullptr, rooms.tome);
    QueryExt query(rooms.tome);
    uint8_t gates[1] = {0};
    query.setGateStates(gates);
    EXPECT_FALSE(query.isGateOpen(0));
    Result shut(*rooms.tome);
    ASSERT_EQ(QueryExt::ERROR_OK, Query(query, shut, Camera(V(0, 0, 8))));
    EXPECT_EQ(std::vector<int>{0}, shut.Objects());
    EXPECT_EQ(std::vector<int>{0}, shut.Clusters());
    EXPECT_FALSE(shut.buffer.testAABBVisibility(V(-0.5f, -0.5f, -3.5f), V(0.5f, 0.5f, -2.5f)));
    EXPECT_TRUE(shut.buffer.testAABBVisibility(V(-0.5f, -0.5f, 2.5f), V(0.5f, 0.5f, 3.5f)));

    gates[0] = 1;
    Result open(*rooms.tome);
    ASSERT_EQ(QueryExt::ERROR_OK, Query(query, open, Camera(V(0, 0, 8))));
    EXPECT_EQ((std::vector<int>{0, 1}), open.Objects()) << "the object behind the wall stays hidden";
    EXPECT_EQ((std::vector<int>{0, 1}), open.Clusters());
    const OcclusionBuffer& seen = open.buffer;
    EXPECT_TRUE(seen.testAABBVisibility(V(-0.5f, -0.5f, -3.5f), V(0.5f, 0.5f, -2.5f)));
    // Through a doorway of half width 1 at distance 8, at z = -3 the view
    // reaches x = 1.375: a box from 1.3 is seen, one from 1.45 is not.
    EXPECT_TRUE(seen.testAABBVisibility(V(1.3f, -0.2f, -3.2f), V(2.0f, 0.2f, -2.8f)));
    EXPECT_FALSE(seen.testAABBVisibility(V(1.45f, -0.2f, -3.2f), V(2.0f, 0.2f, -2.8f)));
    // Outside the cells the frustum alone decides: behind the camera no,
    // beyond room B yes.
    EXPECT_FALSE(seen.testAABBVisibility(V(-0.5f, -0.5f, 20), V(0.5f, 0.5f, 21)));
    EXPECT_TRUE(seen.testAABBVisibility(V(-0.5f, -0.5f, -31), V(0.5f, 0.5f, -30)));
    // A box on room B's back face, a rounding past it, is still inside:
    // hidden behind the wall.
    EXPECT_FALSE(seen.testAABBVisibility(V(3, 0, -10.00001f), V(4, 1, -9.8f)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(seen.testAABBVisibility(V(nan, 0, 0), V(1, 1, 1))) << "a box that is no box";

    // Without gate states every gate is open.
    query.setGateStates(nullptr);
    Result all(*rooms.tome);
    ASSERT_EQ(QueryExt::ERROR_OK, Query(query, all, Camera(V(0, 0, 8))));
    EXPECT_EQ((std::vector<int>{0, 1}), all.Objects());

    // A camera in room B looking away from the doorway: the object ahead
    // of it, none of room A behind it, and the one off to the side is out
    // of its frustum.
    Result behind(*rooms.tome);
    ASSERT_EQ(QueryExt::ERROR_OK, Query(query, behind, Camera(V(0, 0, -1))));
    EXPECT_EQ((std::vector<int>{1}), behind.Objects());
    EXPECT_EQ((std::vector<int>{1}), behind.Clusters());
}

TEST(OcclusionKitQueryTest, ACameraOutsideTheCellsGetsNoAnswer)
{
    Rooms rooms;
    QueryExt query(rooms.tome);
    Result result(*rooms.tome);
    EXPECT_EQ(QueryExt::ERROR_OUTSIDE_SCENE, Query(query, result, Camera(V(0, 0, 30))));
    EXPECT_FALSE(result.buffer.isValid());
    EXPECT_TRUE(result.buffer.testAABBVisibility(V(0, 0, -3), V(1, 1, -2))) << "an invalid buffer hides nothing";
    QueryExt empty(nullptr);
    EXPECT_EQ(QueryExt::ERROR_INVALID_ARGUMENT, Query(empty, result, Camera(V(0, 0, 8))));
}

TEST(OcclusionKitQueryTest, AnOrthographicCameraSeesTheDoorwaysWidthStraightOn)
{
    Rooms rooms;
    QueryExt query(rooms.tome);
    Result result(*rooms.tome);
    ASSERT_EQ(QueryExt::ERROR_OK, Query(query, result, Camera(V(0, 0, 8), true)));
    EXPECT_EQ((std::vector<int>{0, 1}), result.Objects());
    // Parallel rays: through a doorway up to x = 1 at any depth.
    EXPECT_TRUE(result.buffer.testAABBVisibility(V(0.9f, 0, -9), V(1.2f, 0.2f, -8)));
    EXPECT_FALSE(result.buffer.testAABBVisibility(V(1.1f, 0, -9), V(1.3f, 0.2f, -8)));
}

TEST(OcclusionKitQueryTest, LightsBehindTheWallOrAShutGateAreDropped)
{
    Rooms rooms;
    QueryExt query(rooms.tome);
    uint8_t gates[1] = {1};
    query.setGateStates(gates);
    Sphere spheres[3];
    spheres[0].center = V(0, 0, -2);  // behind the doorway
    spheres[0].radius = 1.5f;
    spheres[1].center = V(3.5f, 0, -3);  // behind the wall
    spheres[1].radius = 0.8f;
    spheres[2].center = V(0, 0, 4);  // in the camera's room
    spheres[2].radius = 1.0f;
    for (bool open : {true, false})
    {
        gates[0] = open ? 1 : 0;
        Result result(*rooms.tome);
        ASSERT_EQ(QueryExt::ERROR_OK, Query(query, result, Camera(V(0, 0, 8))));
        int store[3] = {0, 1, 2};
        IndexList lights(store, 3, 3);
        ASSERT_EQ(QueryExt::ERROR_OK, query.queryLocalLights(lights, 0, spheres, 3, result.clusters, result.buffer));
        const std::vector<int> kept(store, store + lights.getSize());
        EXPECT_EQ(open ? (std::vector<int>{0, 2}) : (std::vector<int>{2}), kept) << "open " << open;
    }
}

TEST(OcclusionKitQueryTest, CastersAreKeptWhereTheirShadowFallsIntoView)
{
    Rooms rooms;
    QueryExt query(rooms.tome);
    Result result(*rooms.tome);
    ASSERT_EQ(QueryExt::ERROR_OK, Query(query, result, Camera(V(0, 0, 8))));
    // The light is above: shadows fall down. Above the seen floor of room B
    // (not seen itself), and above the floor behind the wall.
    const Vector3 points[4] = {V(-0.5f, 3, -3.5f), V(0.5f, 4, -2.5f), V(3, 3, -3.5f), V(4, 4, -2.5f)};
    ASSERT_FALSE(result.buffer.testAABBVisibility(points[0], points[1])) << "the caster is not seen itself";
    int visibleStore[1] = {1};
    const IndexList visibleDynamic(visibleStore, 1, 1);
    const ShadowCuller culler(rooms.tome, &result.visibility, V(0, 1, 0), points, 2, &visibleDynamic);
    int dynamicStore[2];
    IndexList dynamic(dynamicStore, 2);
    ASSERT_EQ(QueryExt::ERROR_OK, query.queryDynamicShadowCasters(culler, dynamic, points, 2));
    ASSERT_EQ(2, dynamic.getSize()) << "the second is kept as the camera sees it";
    EXPECT_EQ(0, dynamic[0]);
    const ShadowCuller unseen(rooms.tome, &result.visibility, V(0, 1, 0), points, 2, nullptr);
    dynamic.clear();
    ASSERT_EQ(QueryExt::ERROR_OK, query.queryDynamicShadowCasters(unseen, dynamic, points, 2));
    EXPECT_EQ(1, dynamic.getSize());

    int staticStore[3];
    IndexList statics(staticStore, 3);
    ASSERT_EQ(QueryExt::ERROR_OK, query.queryStaticShadowCasters(culler, statics));
    EXPECT_EQ(2, statics.getSize()) << "the two objects seen; the one behind the wall sits on its shadow";
    EXPECT_EQ(1, staticStore[1]);
}

TEST(OcclusionKitQueryTest, ARingOfOpenGatesEndsTheWalk)
{
    // Four cells in a ring, each joined to the next: a walk that followed
    // every gate would never end.
    TomeBuilder builder;
    for (int i = 0; i < 4; ++i)
        builder.addCell(Box(V(10.0f * i, 0, 0), V(10.0f * i + 10, 10, 10)));
    for (int i = 0; i < 4; ++i)
    {
        const float x = 10.0f * float(i + 1);
        const Vector3 quad[4] = {V(x, 0, 0), V(x, 10, 0), V(x, 10, 10), V(x, 0, 10)};
        EXPECT_TRUE(builder.addGate(uint32_t(i), i, (i + 1) % 4, quad));
    }
    builder.addObject(0, Box(V(35, 5, 5), 1.0f));
    const std::vector<uint8_t> bytes = builder.build();
    const Tome* tome = TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
    ASSERT_NE(nullptr, tome);
    QueryExt query(tome);
    Result result(*tome);
    EXPECT_EQ(QueryExt::ERROR_OK, Query(query, result, Camera(V(5, 5, 9))));
    EXPECT_LE(result.buffer.getRegions().size(), 1024u);
    TomeLoader::freeTome(tome);
}
