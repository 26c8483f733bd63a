// The 2D settings (clamps, layer test, gravity, tolerances) and the
// world's creation and rebuilding.
#include <cmath>

#include "Tests/Runtime/Physics2D/Physics2DSceneFixture.h"
#include "Tests/Support/LogCapture.h"

// Writes fields of the shared settings object, calls the method that checks or pushes them, and
// reads the effect back from the live b2World, the tuning values or the fields themselves. In
// these tests a changed field reaches the world through such a call, not by the assignment alone.
// The world starts with one static ground body, and whether that body carries a fixture decides if
// the world may be rebuilt. Most tests need no simulation step; the last one steps to show that a
// body still falls after bad gravity was refused.
TEST_F(Physics2DSceneTest, WorldStartsWithGroundBodyOnly)
{
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
    EXPECT_EQ(GetPhysicsGroundBody2D()->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().y, -9.81f);
    EXPECT_EQ(GetIPhysics2D(), GetPhysics2DManager());
}

// Each value starts outside one bound, so each clamp is seen by itself: both iteration counts rise
// to 1, the rotation speed drops from 5000000 to 1000000, the penetration drops from 3 to 1, and
// the time to sleep rises from 0 to 0.0001.
TEST_F(Physics2DSceneTest, ConsistencyClampsStoredSettings)
{
    settings->m_VelocityIterations = 0;
    settings->m_PositionIterations = -5;
    settings->m_MaxRotationSpeed = 5000000.f;
    settings->m_MinPenetrationForPenalty = 3.f;
    settings->m_TimeToSleep = 0.f;
    // The layer test picks a word by its first layer, so all 32 words must exist; three would
    // leave layers 3 to 31 without one.
    settings->m_LayerCollisionMatrix.resize(3);
    settings->CheckConsistency();
    EXPECT_EQ(settings->m_VelocityIterations, 1);
    EXPECT_EQ(settings->m_PositionIterations, 1);
    EXPECT_EQ(settings->m_MaxRotationSpeed, 1000000.f);
    EXPECT_EQ(settings->m_MinPenetrationForPenalty, 1.f);
    EXPECT_FLOAT_EQ(settings->m_TimeToSleep, 0.0001f);
    EXPECT_EQ(settings->m_LayerCollisionMatrix.size(), 32u);
}

TEST_F(Physics2DSceneTest, TolerancesReachTheSolverInRadians)
{
    settings->UpdateBox2DProperties();
    // The settings hold degrees and the solver takes radians: 8 * pi / 180 = 0.13962634, and 2 *
    // pi / 180 = 0.034906585 for the sleep tolerance.
    EXPECT_NEAR(GetBox2DTuning().maxAngularCorrection, 0.13962634f, 1e-7f);
    EXPECT_NEAR(GetBox2DTuning().angularSleepTolerance, 0.034906585f, 1e-8f);
    // The limit is handed over squared: 100 * 100 = 10000.
    EXPECT_FLOAT_EQ(GetBox2DTuning().maxTranslationSquared, 10000.f);
}

TEST_F(Physics2DSceneTest, LayerTestReadsTheFirstLayersWordAndRefusesOutOfRangeLayers)
{
    // By default no pair is ignored, so each true result below comes from a word written in this
    // test.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            ASSERT_FALSE(settings->GetIgnoreLayerCollision(a, b)) << a << "," << b;
    // A cleared bit means the pair is ignored. Word 31 becomes 0x7FFFFFFF, where only bit 31, the
    // layer's own, is off.
    settings->SetLayerCollisionWord(31, ~(1u << 31));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(31, 31));
    settings->SetLayerCollisionWord(3, ~(1u << 5));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(3, 5));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(5, 3));  // only the first layer picks the word

    ScopedLogCapture log;
    // A layer outside 0 to 31 is answered with false, the same as a colliding pair, and each such
    // call logs once, which gives the count of 2.
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(32, 0));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(0, -1));
    EXPECT_EQ(log.Count("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"), 2);
}

TEST_F(Physics2DSceneTest, GravityWakesSleepingDynamicBodiesUnlessZero)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 5, 0), Vector2f(1, 1), true);
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    rigidbody.GetBody()->SetAwake(false);
    settings->m_Gravity = Vector2f(0, 0);
    // Pushing zero gravity changes the world but gives a resting body no reason to move, so it
    // stays asleep; the push of -1 below must wake it.
    settings->UpdateBox2DGravity();
    EXPECT_TRUE(rigidbody.IsSleeping());
    settings->m_Gravity = Vector2f(0, -1);
    settings->UpdateBox2DGravity();
    EXPECT_FALSE(rigidbody.IsSleeping());
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().y, -1.f);

    // World gravity is still -1, but a body with gravity scale 0 does not feel it, so the push
    // passes it over. It has to be put to sleep again first because the push before woke it.
    rigidbody.SetGravityScale(0.f);
    rigidbody.GetBody()->SetAwake(false);
    settings->UpdateBox2DGravity();
    EXPECT_TRUE(rigidbody.IsSleeping());
}

TEST_F(Physics2DSceneTest, SceneUnloadRebuildsOnlyAnEmptyWorld)
{
    // Made without the dynamic flag, the box has no body of its own and its fixture goes on the
    // ground body.
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 0, 0), Vector2f(1, 1));
    b2World* before = GetPhysics2DWorld();
    RecreatePhysicsWorld2D();
    EXPECT_EQ(GetPhysics2DWorld(), before);  // the ground body holds a fixture

    // Cleanup takes the fixture off the ground body, so the next call may rebuild. The new world
    // reads its gravity from the settings without a separate push.
    box.Cleanup(false);
    settings->m_Gravity = Vector2f(1, 2);
    RecreatePhysicsWorld2D();
    // A new world may be given the address of the deleted one, so the gravity shows the rebuild
    // and not the pointer.
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().x, 1.f);
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().y, 2.f);
}

TEST_F(Physics2DSceneTest, MaterialClampsStoredValues)
{
    PhysicsMaterial2D& material = *NewObject<PhysicsMaterial2D>();
    struct Case
    {
        // The range is 0 to 100000. NaN compares false with both bounds, so range tests alone
        // would let it through; it has to come out as 0.
        float in, out;
    } cases[] = {{-1.f, 0.f}, {200000.f, 100000.f}, {0.7f, 0.7f}, {NAN, 0.f}};
    for (const Case& c : cases)
    {
        material.friction = material.bounciness = c.in;
        material.CheckConsistency();
        EXPECT_EQ(material.friction, c.out) << c.in;
        EXPECT_EQ(material.bounciness, c.out) << c.in;
    }
}

TEST_F(Physics2DSceneTest, LoadedSettingsPushTheirGravity)
{
    settings->m_Gravity = Vector2f(0.5f, -2.f);
    // Loading pushes the gravity by itself; no UpdateBox2DGravity call is needed after it.
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().x, 0.5f);
    EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().y, -2.f);
}

// Gravity that is not finite, from damaged settings, would make every
// dynamic body's pose NaN at the next step (and the step's correction puts
// each back at the origin): the world keeps the gravity it had, whether
// the settings are loaded or the world is made again after an unload.
TEST_F(Physics2DSceneTest, GravityThatIsNotFiniteLeavesTheWorldsGravity)
{
    // The first vector has a usable y of -9.81. It must be refused as a whole, since taking the
    // good component alone would break the -2 expected below.
    const Vector2f damaged[] = {Vector2f(NAN, -9.81f), Vector2f(0.f, INFINITY), Vector2f(-INFINITY, NAN)};
    for (const Vector2f& gravity : damaged)
    {
        SCOPED_TRACE(testing::Message() << "gravity " << gravity.x << ", " << gravity.y);
        // Each pass first pushes a finite gravity, so there is a known value for the world to
        // keep.
        settings->m_Gravity = Vector2f(0.f, -2.f);
        settings->UpdateBox2DGravity();
        ScopedLogCapture log;
        settings->m_Gravity = gravity;
        settings->CheckConsistency();
        settings->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().x, 0.f);
        EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().y, -2.f);

        // Set again so that the rebuild meets the damaged value, whatever the check and the load
        // left in the field.
        settings->m_Gravity = gravity;
        RecreatePhysicsWorld2D();
        EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().x, 0.f);
        EXPECT_FLOAT_EQ(GetPhysics2DWorld()->GetGravity().y, -2.f);
        // One message comes from the load and one from the rebuild; CheckConsistency adds none.
        EXPECT_EQ(log.Count("Physics 2D gravity must be finite; the world keeps its gravity."), 2);

        // A falling body falls, rather than being put back at the origin.
        BoxCollider2D& box = MakeBox("Falling", Vector3f(3, 5, 0), Vector2f(1, 1), true);
        // With gravity (0, -2) five steps lower the box by less than 1 and leave x at 3. A box put
        // back at the origin would fail both the x and the lower y check.
        Step(5);
        const b2Vec2 position = box.GetGameObject().QueryComponent<Rigidbody2D>()->GetBody()->GetPosition();
        EXPECT_FLOAT_EQ(position.x, 3.f);
        EXPECT_LT(position.y, 5.f);
        EXPECT_GT(position.y, 4.f);
        // The next pass rebuilds the world, which needs it empty again.
        DestroyObjectHighLevel(&box.GetGameObject());
    }
}
