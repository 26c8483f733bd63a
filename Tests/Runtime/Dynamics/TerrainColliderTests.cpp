// Terrain colliders: a ray cast down onto the terrain hits its height map's
// height there; the field sits at the transform's position unrotated; the
// same data twice builds once; new heights reach the shape; destroyed or
// damaged data leaves no shape, the damage with a message.
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Quaternion.h"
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
