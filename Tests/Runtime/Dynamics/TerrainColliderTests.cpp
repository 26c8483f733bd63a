// Terrain colliders: a ray cast down onto the terrain hits its height map's
// height there; the field sits at the transform's position unrotated; the
// same data twice builds once; new heights reach the shape; destroyed or
// damaged data leaves no shape, the damage with a message.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"
#include "Tests/Support/LogCapture.h"

namespace TerrainColliderTests
{
constexpr float kFar = std::numeric_limits<float>::infinity();

class TerrainColliderTest : public DynamicsComponentTest
{
protected:
    // 17 × 17 samples over 32 × 32 metres, 10 high: a bowl plus a ridge, so
    // that every sample differs from its transposed one.
    TerrainData& MakeData(float heightScale = 10.0f)
    {
        TerrainData& data = *NewObject<TerrainData>();
        std::vector<int16_t> heights(17 * 17);
        for (int x = 0; x < 17; ++x)
            for (int y = 0; y < 17; ++y)
                heights[size_t(x) * 17 + size_t(y)] = int16_t((x * 1500 + y * 300 + (x - 8) * (x - 8) * 40) % 32767);
        data.GetHeightmap().SetHeights(17, heights, Vector3f(2.0f, heightScale, 2.0f));
        return data;
    }

    TerrainCollider& MakeTerrain(const Vector3f& position, TerrainData* data)
    {
        Vexel::GameObject& go = MakeNode("terrain", position);
        TerrainCollider& collider = Add<TerrainCollider>(go);
        collider.SetTerrainData(PPtr<TerrainData>(data));
        return collider;
    }

    bool CastDown(float x, float z, RaycastHit& hit)
    {
        return manager->Raycast(Ray(Vector3f(x, 100, z), Vector3f(0, -1, 0)), kFar, hit, -1);
    }
};

TEST_F(TerrainColliderTest, ARayDownHitsTheHeightMapsHeightAtEverySample)
{
    TerrainData& data = MakeData();
    const Vector3f origin(-10, 3, 5);
    TerrainCollider& collider = MakeTerrain(origin, &data);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(PhysicsKit::kShapeHeightField, collider.GetShape()->getType());
    const Heightmap& heightmap = data.GetHeightmap();
    for (int x = 0; x < 17; x += 3)
        for (int y = 0; y < 17; y += 4)
        {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // A hair inside the terrain's edges.
            const float px = float(x) * 2.0f + (x == 0 ? 0.001f : 0.0f) - (x == 16 ? 0.001f : 0.0f);
            const float pz = float(y) * 2.0f + (y == 0 ? 0.001f : 0.0f) - (y == 16 ? 0.001f : 0.0f);
            RaycastHit hit;
            ASSERT_TRUE(CastDown(origin.x + px, origin.z + pz, hit));
            EXPECT_NEAR(origin.y + heightmap.GetHeight(x, y), hit.m_Point.y, 0.01f);
            EXPECT_EQ(&collider, hit.m_Collider);
        }
    // Between samples: the interpolated height, wherever the cells split.
    RaycastHit hit;
    ASSERT_TRUE(CastDown(origin.x + 7.0f, origin.z + 9.0f, hit));
    EXPECT_NEAR(origin.y + heightmap.GetInterpolatedHeight(7.0f / 32.0f, 9.0f / 32.0f), hit.m_Point.y, 0.2f);
    EXPECT_FALSE(CastDown(origin.x - 0.5f, origin.z + 1.0f, hit));
    EXPECT_FALSE(CastDown(origin.x + 33.0f, origin.z + 1.0f, hit));
}

TEST_F(TerrainColliderTest, ABallOnASlopedCellRestsOnTheSurfaceTheTerrainsHeightQueryGivesOnEitherSideOfItsDiagonal)
{
    // Samples alternate low and high like a chequerboard, so every cell's
    // two diagonals are 2.4 m apart in height: a collider cutting its cells
    // along the other diagonal puts the ball a metre off the drawn surface.
    TerrainData& data = *NewObject<TerrainData>();
    std::vector<int16_t> heights(17 * 17);
    for (int x = 0; x < 17; ++x)
        for (int y = 0; y < 17; ++y)
            heights[size_t(x) * 17 + size_t(y)] = int16_t((x + y) % 2 == 0 ? 2000 : 10000);
    data.GetHeightmap().SetHeights(17, heights, Vector3f(2.0f, 10.0f, 2.0f));
    const Vector3f origin(-10, 3, 5);
    ASSERT_NE(nullptr, MakeTerrain(origin, &data).GetShape());
    const Heightmap& heightmap = data.GetHeightmap();
    // The drawn height at a point of the terrain's frame (metres).
    auto drawn = [&](float x, float z) { return heightmap.GetInterpolatedHeight(x / 32.0f, z / 32.0f); };

    struct Spot
    {
        const char* name;
        float x, z;  // in the terrain's frame: cell (x / 2, z / 2), fractions as given
    };
    const float radius = 0.1f;
    for (const Spot& spot : {Spot{"towards the next row, high first corner", 2.0f * 3.7f, 2.0f * 4.25f},
                             Spot{"towards the next column, high first corner", 2.0f * 6.2f, 2.0f * 9.75f},
                             Spot{"towards the next row, low first corner", 2.0f * 8.75f, 2.0f * 2.3f},
                             Spot{"towards the next column, low first corner", 2.0f * 10.25f, 2.0f * 12.7f}})
    {
        SCOPED_TRACE(spot.name);
        RaycastHit hit;
        ASSERT_TRUE(CastDown(origin.x + spot.x, origin.z + spot.z, hit));
        EXPECT_NEAR(origin.y + drawn(spot.x, spot.z), hit.m_Point.y, 0.01f);

        // The drawn surface's normal there (from its height query), and
        // gravity straight into it, so that a ball on the drawn slope
        // neither rolls nor slides.
        const float e = 0.01f;
        const float slopeX = (drawn(spot.x + e, spot.z) - drawn(spot.x - e, spot.z)) / (2.0f * e);
        const float slopeZ = (drawn(spot.x, spot.z + e) - drawn(spot.x, spot.z - e)) / (2.0f * e);
        ASSERT_GT(std::fabs(slopeX) + std::fabs(slopeZ), 0.5f) << "a sloped cell";
        const Vector3f normal = Normalize(Vector3f(-slopeX, 1.0f, -slopeZ));
        manager->SetGravity(normal * -9.81f);
        const Vector3f surface(spot.x, drawn(spot.x, spot.z), spot.z);
        Rigidbody& ball = MakeBall("Ball", origin + surface + normal * (radius + 0.3f), radius);
        Step(100);
        // It touches the surface under it along the normal, where the
        // height query says the surface is, and stays there.
        const Vector3f touches = TransformOf(ball).GetPosition() - origin - normal * radius;
        EXPECT_NEAR(drawn(touches.x, touches.z), touches.y, 0.02f);
        EXPECT_NEAR(0.0f, Magnitude(touches - surface), 0.05f);
        EXPECT_LT(Magnitude(ball.GetVelocity()), 0.05f);
        Vexel::DestroyObjectHighLevel(&ball.GetGameObject());
    }
}

TEST_F(TerrainColliderTest, ABoxSlidesOnAnIcyTerrainAndStopsOnARoughOneAsOnABoxColliderOfTheSameMaterial)
{
    // A 0.5 m box started at 4 m/s along x over a flat terrain (or a box
    // collider) of the height map's material, for 2 s. Ice (friction 0.02,
    // the smaller combined) lets it slide about 8 m; a rough material
    // (friction 1, the larger) stops it within about 0.8 m; the default
    // material (0.6) in between. The rough material comes after 128 others,
    // so its index needs more than the samples' 7 bits.
    struct Case
    {
        const char* name;
        float friction;
        int combine;
        int padding;  // materials made before it
    };
    const Case cases[] = {
        {"ice", 0.02f, PhysicsKit::kCombineMin, 0},
        {"rough", 1.0f, PhysicsKit::kCombineMax, 130},
        {"default", -1.0f, 0, 0},
    };
    std::vector<float> onTerrain, onBox;
    for (const Case& c : cases)
        for (bool terrain : {true, false})
        {
            TearDown();
            SetUp();
            for (int i = 0; i < c.padding; ++i)
                NewObject<PhysicMaterial>()->AwakeFromLoad(kDefaultAwakeFromLoad);
            PhysicMaterial* material = nullptr;
            if (c.friction >= 0.0f)
            {
                material = NewObject<PhysicMaterial>();
                material->Reset();
                material->GetValues().dynamicFriction = material->GetValues().staticFriction = c.friction;
                material->GetValues().frictionCombine = c.combine;
                material->AwakeFromLoad(kDefaultAwakeFromLoad);
                ASSERT_GE(material->GetMaterialIndex(), c.padding) << c.name;
            }
            if (terrain)
            {
                TerrainData& data = *NewObject<TerrainData>();
                data.GetHeightmap().SetHeights(17, std::vector<int16_t>(17 * 17, 0), Vector3f(2.0f, 10.0f, 2.0f));
                data.GetHeightmap().m_DefaultPhysicMaterial.instanceID = material ? material->GetInstanceID() : 0;
                ASSERT_NE(nullptr, MakeTerrain(Vector3f(-16, 0, -16), &data).GetShape()) << c.name;
            }
            else
            {
                BoxCollider& ground = MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(32, 1, 32));
                if (material)
                    ground.SetMaterial(material);
            }
            BoxCollider& box = MakeBox("Box", Vector3f(-10, 0.25f, 0), Vector3f(0.5f, 0.5f, 0.5f));
            Rigidbody& body = Add<Rigidbody>(box.GetGameObject());
            body.SetVelocity(Vector3f(4, 0, 0));
            Step(100);
            (terrain ? onTerrain : onBox).push_back(body.GetPosition().x + 10.0f);
        }
    // The terrain's cells meet the box at their edges too, so it slows
    // somewhat sooner than on one flat face; the material is the same.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(onTerrain[i], onBox[i], 0.25f * onBox[i] + 0.1f) << cases[i].name;
    EXPECT_GT(onTerrain[0], 6.0f) << "ice";
    EXPECT_LT(onTerrain[1], 1.0f) << "rough";
    EXPECT_GT(onTerrain[2], onTerrain[1] + 0.2f) << "default";
    EXPECT_LT(onTerrain[2], onTerrain[0] - 2.0f) << "default";
}

TEST_F(TerrainColliderTest, TheFieldFollowsTheTransformsPositionButNotItsRotation)
{
    TerrainData& data = MakeData();
    TerrainCollider& collider = MakeTerrain(Vector3f(0, 0, 0), &data);
    Transform& transform = TransformOf(collider);
    // Half a turn about y: rotating the field would put it at negative x.
    transform.SetRotation(Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    transform.SetPosition(Vector3f(100, 2, 0));
    RaycastHit hit;
    ASSERT_TRUE(CastDown(100.0f + 4.0f, 6.0f, hit));
    EXPECT_NEAR(2.0f + data.GetHeightmap().GetHeight(2, 3), hit.m_Point.y, 0.01f);
    EXPECT_FALSE(CastDown(4.0f, 6.0f, hit));
}

TEST_F(TerrainColliderTest, TheSameDataTwiceBuildsOnceAndNewHeightsReachTheShape)
{
    TerrainData& data = MakeData();
    TerrainCollider& collider = MakeTerrain(Vector3f(0, 0, 0), &data);
    PhysicsKit::Shape* shape = collider.GetShape();
    ASSERT_NE(nullptr, shape);
    collider.SetTerrainData(PPtr<TerrainData>(&data));
    EXPECT_EQ(shape, collider.GetShape());

    // A flat map at full height, announced as the data's users hear it.
    data.GetHeightmap().SetHeights(17, std::vector<int16_t>(17 * 17, 32766), Vector3f(2.0f, 10.0f, 2.0f));
    MessageData message;
    message.SetInt(TerrainData::Heightmap);
    collider.GetGameObject().SendMessageAny(kTerrainChanged, message);
    RaycastHit hit;
    ASSERT_TRUE(CastDown(5.0f, 5.0f, hit));
    EXPECT_NEAR(10.0f, hit.m_Point.y, 1e-3f);

    // No data: no shape.
    collider.SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_FALSE(CastDown(5.0f, 5.0f, hit));
}

TEST_F(TerrainColliderTest, CollidersShareTheHeightMapsFieldAndAreMadeAgainWhenTheDataWakes)
{
    TerrainData& data = MakeData();
    Heightmap& heightmap = data.GetHeightmap();
    TerrainCollider& first = MakeTerrain(Vector3f(0, 0, 0), &data);
    TerrainCollider& second = MakeTerrain(Vector3f(40, 0, 0), &data);
    ASSERT_NE(nullptr, first.GetShape());
    ASSERT_NE(nullptr, second.GetShape());
    EXPECT_TRUE(first.IsOnHeightmapList());
    EXPECT_EQ(2u, heightmap.GetTerrainColliderCount());
    ITerrainManager& terrains = *GetITerrainManager();
    NxHeightField* field = terrains.Heightmap_GetNxHeightField(heightmap);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(field, terrains.Heightmap_GetNxHeightField(heightmap)) << "one field for the height map";

    // Heights changed behind the colliders' backs reach both shapes when the
    // data wakes: the field is reloaded, then each collider made again.
    std::fill(heightmap.m_Heights.begin(), heightmap.m_Heights.end(), int16_t(32766));
    RaycastHit hit;
    ASSERT_TRUE(CastDown(5.0f, 5.0f, hit));
    EXPECT_GT(10.0f - hit.m_Point.y, 0.5f) << "the shape still holds the heights it was made with";
    data.AwakeFromLoad(kDefaultAwakeFromLoad);
    for (const float x : {5.0f, 45.0f})
    {
        ASSERT_TRUE(CastDown(x, 5.0f, hit));
        EXPECT_NEAR(10.0f, hit.m_Point.y, 1e-3f) << x;
    }
    EXPECT_EQ(2u, heightmap.GetTerrainColliderCount());

    // A collider without a shape is off the list.
    second.SetEnabled(false);
    EXPECT_FALSE(second.IsOnHeightmapList());
    EXPECT_EQ(1u, heightmap.GetTerrainColliderCount());

    // The default physic material's kit index, all of it.
    PhysicMaterial& material = *NewObject<PhysicMaterial>();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_GT(material.GetMaterialIndex(), 0);
    EXPECT_EQ(0, terrains.Heightmap_GetMaterialIndex(heightmap));
    heightmap.m_DefaultPhysicMaterial.instanceID = material.GetInstanceID();
    EXPECT_EQ(material.GetMaterialIndex(), terrains.Heightmap_GetMaterialIndex(heightmap));
}

TEST_F(TerrainColliderTest, DestroyedDataReleasesTheShapeAndADisabledColliderHasNone)
{
    TerrainData& data = MakeData();
    TerrainCollider& collider = MakeTerrain(Vector3f(0, 0, 0), &data);
    ASSERT_NE(nullptr, collider.GetShape());
    MessageData message;
    message.SetInt(TerrainData::WillBeDestroyed);
    collider.GetGameObject().SendMessageAny(kTerrainChanged, message);
    EXPECT_EQ(nullptr, collider.GetShape());

    TerrainCollider& disabled = MakeTerrain(Vector3f(50, 0, 0), nullptr);
    disabled.SetEnabled(false);
    disabled.SetTerrainData(PPtr<TerrainData>(&MakeData()));
    EXPECT_EQ(nullptr, disabled.GetShape());
    disabled.SetEnabled(true);
    EXPECT_NE(nullptr, disabled.GetShape());
}

TEST_F(TerrainColliderTest, DamagedHeightScalesAreRefusedWithAMessage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TerrainCollider& good = MakeTerrain(Vector3f(0, 0, 0), &MakeData());
    for (const Vector3f& scale : {Vector3f(2, nan, 2), Vector3f(nan, 10, 2), Vector3f(2, 10, inf),
                                  Vector3f(2, -10, 2), Vector3f(0, 10, 2)})
    {
        ScopedLogCapture log;
        TerrainData& data = MakeData();
        data.GetHeightmap().m_Scale = scale;
        TerrainCollider& damaged = MakeTerrain(Vector3f(40, 0, 0), &data);
        EXPECT_EQ(nullptr, damaged.GetShape());
        EXPECT_EQ(1, log.Count("has a scale that is not finite and positive"));
    }
    {
        ScopedLogCapture log;
        TerrainData& data = MakeData();
        data.GetHeightmap().m_Heights.resize(100);
        TerrainCollider& damaged = MakeTerrain(Vector3f(40, 0, 0), &data);
        EXPECT_EQ(nullptr, damaged.GetShape());
        EXPECT_EQ(1, log.Count("holds the wrong number of samples"));
    }
    RaycastHit hit;
    ASSERT_TRUE(CastDown(5.0f, 5.0f, hit));
    EXPECT_EQ(&good, hit.m_Collider);
    EXPECT_FALSE(CastDown(45.0f, 5.0f, hit));
}
}

namespace TerrainColliderTests
{
TEST_F(TerrainColliderTest, ABodyOnTheTerrainsGameObjectCannotCarryItsFieldAndNothingBreaks)
{
    TerrainData& data = MakeData();
    TerrainCollider& collider = MakeTerrain(Vector3f(0, 0, 0), &data);
    ScopedLogCapture log;
    Rigidbody& body = Add<Rigidbody>(collider.GetGameObject());
    EXPECT_FALSE(log.Lines().empty());
    Step(5);
    EXPECT_TRUE(std::isfinite(TransformOf(body).GetPosition().y));
    // Without the body the terrain is solid again.
    Vexel::DestroyObjectHighLevel(&body);
    collider.SetEnabled(false);
    collider.SetEnabled(true);
    RaycastHit hit;
    ASSERT_TRUE(CastDown(5.0f, 5.0f, hit));
    EXPECT_EQ(&collider, hit.m_Collider);
}
}

// Trees whose prototype's prefab has a capsule collider stand on the
// terrain as upright capsules of the terrain collider: rays hit them, their
// sizes follow the instance's scales, and they go with the field.
namespace TerrainColliderTests
{
class TerrainTreeTest : public TerrainColliderTest
{
protected:
    // An inactive prefab (its own capsule stands nowhere) with a capsule of
    // the radius, height and centre, on the layer.
    Vexel::GameObject& MakeTreePrefab(float radius, float height, const Vector3f& centre, int layer = 0)
    {
        Vexel::GameObject& prefab = MakeNode("tree prefab", Vector3f(0, 0, 0));
        prefab.SetLayer(layer);
        CapsuleCollider& capsule = Add<CapsuleCollider>(prefab);
        capsule.SetRadius(radius);
        capsule.SetHeight(height);
        capsule.SetCenter(centre);
        prefab.Deactivate(Vexel::kNormalDeactivate);
        return prefab;
    }

    static void AddPrototype(TerrainData& data, Vexel::GameObject* prefab)
    {
        TreePrototype prototype;
        prototype.prefab = prefab;
        data.GetTreeDatabase().m_TreePrototypes.push_back(prototype);
    }

    static void AddTree(TerrainData& data, const Vector3f& position, float width, float height, int index)
    {
        TreeInstance tree;
        tree.position = position;
        tree.widthScale = width;
        tree.heightScale = height;
        tree.index = index;
        data.GetTreeDatabase().m_TreeInstances.push_back(tree);
    }

    static void TreeBounds(const TerrainCollider& collider, size_t i, Vector3f& min, Vector3f& max)
    {
        PhysicsKit::Vec3 low, high;
        collider.GetTreeActors()[i]->getShape(0)->getWorldBounds(low, high);
        min = FromKit(low);
        max = FromKit(high);
    }
};

TEST_F(TerrainTreeTest, ARayAgainstATreeOnTheTerrainHitsItsCapsule)
{
    TerrainData& data = MakeData();
    AddPrototype(data, &MakeTreePrefab(0.5f, 4.0f, Vector3f(0, 2, 0), 3));
    // Half way across the 32 × 32 terrain at a quarter of its height of 10:
    // the capsule's centre at (16, 2.5 + 2, 16) from a terrain at (4, 0, 4).
    AddTree(data, Vector3f(0.5f, 0.25f, 0.5f), 1.0f, 1.0f, 0);
    TerrainCollider& collider = MakeTerrain(Vector3f(4, 0, 4), &data);
    ASSERT_EQ(1u, collider.GetTreeActors().size());
    EXPECT_EQ(3, collider.GetTreeActors()[0]->getShape(0)->getGroup());

    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(0, 4.5f, 20), Vector3f(1, 0, 0)), 20.0f, hit, -1));
    EXPECT_NEAR(19.5f, hit.m_Point.x, 1e-3f);
    EXPECT_NEAR(-1.0f, hit.m_Normal.x, 1e-3f);
    EXPECT_EQ(&collider, hit.m_Collider);
    // Top of the upper cap: 4.5 + (4 − 1) / 2 + 0.5 above the terrain's y.
    ASSERT_TRUE(CastDown(20.0f, 20.0f, hit));
    EXPECT_NEAR(100.0f - 6.5f, hit.m_Distance, 1e-3f);
    // Only layer 3 holds the tree: a mask without it reaches the ground.
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(20, 100, 20), Vector3f(0, -1, 0)), kFar, hit, ~(1 << 3)));
    EXPECT_GT(hit.m_Distance, 100.0f - 6.0f);
}

TEST_F(TerrainTreeTest, CapsuleSizesFollowTheInstancesScalesClampedAndTheCentreKeepsItsSign)
{
    struct Case
    {
        const char* name;
        float radius, height;
        Vector3f centre;
        float width, heightScale;
        float expectedRadius, expectedHeight;
        Vector3f expectedCentre;  // from the tree's point on the terrain
    };
    const Case cases[] = {
        {"plain", 0.5f, 4.0f, {0, 0, 0}, 1.0f, 1.0f, 0.5f, 3.0f, {0, 0, 0}},
        {"caps meet", 0.5f, 2.0f, {0, 0, 0}, 2.0f, 1.0f, 1.0f, 1e-5f, {0, 0, 0}},
        {"negative width", 0.5f, 4.0f, {1, 1, 0.5f}, -2.0f, 1.0f, 1.0f, 2.0f, {-2, 1, -1}},
        {"height scaled", 0.5f, 4.0f, {0, 1, 0}, 1.0f, 2.0f, 0.5f, 7.0f, {0, 2, 0}},
        {"zero width", 0.5f, 4.0f, {0, 0, 0}, 0.0f, 1.0f, 1e-5f, 4.0f, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TerrainData& data = MakeData();
        AddPrototype(data, &MakeTreePrefab(c.radius, c.height, c.centre));
        AddTree(data, Vector3f(0.25f, 0.5f, 0.75f), c.width, c.heightScale, 0);
        TerrainCollider& collider = MakeTerrain(Vector3f(0, 0, 0), &data);
        ASSERT_EQ(1u, collider.GetTreeActors().size());
        Vector3f min, max;
        TreeBounds(collider, 0, min, max);
        const Vector3f centre = Vector3f(8, 5, 24) + c.expectedCentre;
        EXPECT_NEAR(centre.x - c.expectedRadius, min.x, 1e-4f);
        EXPECT_NEAR(centre.x + c.expectedRadius, max.x, 1e-4f);
        EXPECT_NEAR(centre.z + c.expectedRadius, max.z, 1e-4f);
        EXPECT_NEAR(centre.y + c.expectedHeight / 2 + c.expectedRadius, max.y, 1e-4f);
        EXPECT_NEAR(centre.y - c.expectedHeight / 2 - c.expectedRadius, min.y, 1e-4f);
        collider.SetEnabled(false);
    }
}

TEST_F(TerrainTreeTest, TreesWithoutAPrototypePrefabOrCapsuleAndDamagedOnesGetNone)
{
    TerrainData& data = MakeData();
    AddPrototype(data, &MakeTreePrefab(0.5f, 4.0f, Vector3f(0, 0, 0)));
    AddPrototype(data, nullptr);
    Vexel::GameObject& bare = MakeNode("bare prefab", Vector3f(0, 0, 0));
    bare.Deactivate(Vexel::kNormalDeactivate);
    AddPrototype(data, &bare);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AddTree(data, Vector3f(0.1f, 0, 0.1f), 1, 1, 5);   // no such prototype
    AddTree(data, Vector3f(0.2f, 0, 0.2f), 1, 1, -1);  // nor this
    AddTree(data, Vector3f(0.3f, 0, 0.3f), 1, 1, 1);   // no prefab
    AddTree(data, Vector3f(0.4f, 0, 0.4f), 1, 1, 2);   // no capsule
    AddTree(data, Vector3f(nan, 0, 0.5f), 1, 1, 0);    // damaged
    AddTree(data, Vector3f(0.5f, 0, 0.5f), nan, 1, 0);
    AddTree(data, Vector3f(0.5f, 0, 0.5f), 1, kFar, 0);
    AddTree(data, Vector3f(0.6f, 0, 0.6f), 1, 1, 0);   // the good one
    ScopedLogCapture log;
    TerrainCollider& collider = MakeTerrain(Vector3f(0, 0, 0), &data);
    ASSERT_EQ(1u, collider.GetTreeActors().size());
    EXPECT_EQ(1, log.Count("not finite gets no collider"));
    Vector3f min, max;
    TreeBounds(collider, 0, min, max);
    EXPECT_NEAR(0.6f * 32.0f, (min.x + max.x) / 2, 1e-4f);
}

TEST_F(TerrainTreeTest, TreeCollidersGoWithTheFieldAndAreNotMadeWhenTurnedOff)
{
    TerrainData& data = MakeData();
    AddPrototype(data, &MakeTreePrefab(0.5f, 4.0f, Vector3f(0, 2, 0)));
    AddTree(data, Vector3f(0.5f, 0.25f, 0.5f), 1.0f, 1.0f, 0);
    const int before = GetDynamicsScene()->getNbActors();
    TerrainCollider& collider = MakeTerrain(Vector3f(0, 0, 0), &data);
    EXPECT_EQ(before + 2, GetDynamicsScene()->getNbActors());
    RaycastHit hit;
    // Along the terrain's middle to the tree's axis: the ground there rises
    // above the ray only beyond it.
    const Ray atTree(Vector3f(0, 4.5f, 16), Vector3f(1, 0, 0));
    const float toAxis = 16.0f;
    EXPECT_TRUE(manager->Raycast(atTree, toAxis, hit, -1));

    collider.SetEnabled(false);
    EXPECT_TRUE(collider.GetTreeActors().empty());
    EXPECT_EQ(before, GetDynamicsScene()->getNbActors());
    collider.SetEnabled(true);
    EXPECT_EQ(1u, collider.GetTreeActors().size());

    // Making the field again makes the trees once, not twice.
    collider.ReCreate();
    EXPECT_EQ(before + 2, GetDynamicsScene()->getNbActors());

    // The data's destruction takes the trees with the field.
    MessageData message;
    message.SetInt(TerrainData::WillBeDestroyed);
    collider.GetGameObject().SendMessageAny(kTerrainChanged, message);
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_TRUE(collider.GetTreeActors().empty());
    EXPECT_FALSE(manager->Raycast(atTree, toAxis, hit, -1));

    // Turned off: the terrain is solid, its trees are not.
    TerrainCollider& plain = MakeTerrain(Vector3f(0, 0, 0), nullptr);
    plain.SetCreateTreeColliders(false);
    plain.SetTerrainData(PPtr<TerrainData>(&data));
    ASSERT_NE(nullptr, plain.GetShape());
    EXPECT_TRUE(plain.GetTreeActors().empty());
    EXPECT_FALSE(manager->Raycast(atTree, toAxis, hit, -1));
    EXPECT_TRUE(CastDown(16.0f, 16.0f, hit));
    EXPECT_EQ(&plain, hit.m_Collider);

    // A destroyed collider releases its trees.
    plain.SetCreateTreeColliders(true);
    plain.ReCreate();
    ASSERT_EQ(1u, plain.GetTreeActors().size());
    Vexel::DestroyObjectHighLevel(&plain.GetGameObject());
    EXPECT_EQ(before, GetDynamicsScene()->getNbActors());
}
}  // namespace TerrainColliderTests
