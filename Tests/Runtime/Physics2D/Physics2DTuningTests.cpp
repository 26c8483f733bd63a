// The 2D settings' tuning values where the library takes them: the polygon
// radius on each polygon and edge shape made after it, the velocity
// threshold on every fixture (new and old), and the sleep values in the
// engine's own putting of resting bodies to sleep.
#include <cmath>

#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Tests/Runtime/Physics2D/Physics2DSceneFixture.h"

namespace Physics2DTuningTests
{
float FixtureRadius(const Collider2D& collider)
{
    return collider.GetFixtures().empty() ? -1.f : collider.GetFixtures()[0]->GetShape()->m_radius;
}

TEST_F(Physics2DSceneTest, ThePolygonRadiusIsTheSkinOfEachPolygonAndEdgeShapeMadeAfterIt)
{
    // A box at rest on a box: Box2D holds polygons apart by their radii
    // (less its slop of 0.005).
    for (const float radius : {0.0001f, 0.1f})
    {
        TearDown();
        SetUp();
        settings->m_MinPenetrationForPenalty = radius;
        settings->UpdateBox2DProperties();
        BoxCollider2D& ground = MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector2f(20, 1));
        BoxCollider2D& box = MakeBox("Box", Vector3f(0, 1, 0), Vector2f(1, 1), true);
        Vexel::GameObject& go = MakeNode("Edge", Vector3f(30, 0, 0));
        EdgeCollider2D& edge = Add<EdgeCollider2D>(go);
        const Vector2f points[] = {Vector2f(0, 0), Vector2f(1, 0)};
        edge.SetPoints(points, 2);
        edge.RecreateCollider(false, nullptr);
        EXPECT_FLOAT_EQ(FixtureRadius(ground), radius);
        EXPECT_FLOAT_EQ(FixtureRadius(box), radius);
        EXPECT_FLOAT_EQ(FixtureRadius(edge), radius);
        Step(150);
        const float gap = box.GetGameObject().QueryComponent<Transform>()->GetPosition().y - 0.5f;
        EXPECT_NEAR(gap, 2.f * radius - 0.005f, 0.005f) << radius;
        // A shape keeps the radius it was made with.
        settings->m_MinPenetrationForPenalty = 0.05f;
        settings->UpdateBox2DProperties();
        EXPECT_FLOAT_EQ(FixtureRadius(box), radius);
    }
}

TEST_F(Physics2DSceneTest, TheVelocityThresholdDecidesWhetherABouncyBoxBouncesOnEveryFixture)
{
    // A box of bounciness 1 dropped 0.5 m meets the ground at 3.1 m/s:
    // above a threshold of 1 it bounces back up, below one of 5 it stops.
    // The threshold set after the boxes were made holds for them too.
    struct Case
    {
        float threshold;
        bool setAfter;
        bool bounces;
    };
    for (const Case c : {Case{1.f, false, true}, Case{5.f, false, false}, Case{5.f, true, false}})
    {
        TearDown();
        SetUp();
        if (!c.setAfter)
        {
            settings->m_VelocityThreshold = c.threshold;
            settings->UpdateBox2DProperties();
        }
        PhysicsMaterial2D& bouncy = *NewObject<PhysicsMaterial2D>();
        bouncy.bounciness = 1.f;
        BoxCollider2D& ground = MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector2f(20, 1));
        ground.SetMaterial(&bouncy);
        ground.RecreateCollider(false, nullptr);
        BoxCollider2D& box = MakeBox("Box", Vector3f(0, 1.0f, 0), Vector2f(1, 1), true);
        box.SetMaterial(&bouncy);
        box.RecreateCollider(false, nullptr);
        if (c.setAfter)
        {
            settings->m_VelocityThreshold = c.threshold;
            settings->UpdateBox2DProperties();
            EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetRestitutionThreshold(), c.threshold);
        }
        float lowest = 10.f, highestAfter = -10.f;
        for (int i = 0; i < 100; ++i)
        {
            Step();
            const float y = box.GetGameObject().QueryComponent<Transform>()->GetPosition().y;
            if (y < lowest)
                lowest = y;
            else if (lowest < 0.6f)
                highestAfter = std::max(highestAfter, y);
        }
        ASSERT_LT(lowest, 0.6f) << c.threshold;
        if (c.bounces)
            EXPECT_GT(highestAfter, 0.8f) << c.threshold;
        else
            EXPECT_LT(highestAfter, 0.55f) << c.threshold << (c.setAfter ? " set after" : "");
    }
}

TEST_F(Physics2DSceneTest, TheSleepValuesDecideWhenARestingBodySleeps)
{
    // A box resting on the ground sleeps once it has rested the time to
    // sleep; a body drifting or turning slowly in the air counts as
    // resting only below the tolerances.
    struct Case
    {
        const char* name;
        float timeToSleep, linearTolerance, angularToleranceDegrees;
        bool onGround;
        Vector2f velocity;
        float turnDegrees;  // a second
        int steps;
        bool asleep;
    };
    const Case cases[] = {
        {"resting, default", 0.5f, 0.01f, 2.f, true, Vector2f(0, 0), 0.f, 75, true},
        {"resting, 2 s to sleep", 2.f, 0.01f, 2.f, true, Vector2f(0, 0), 0.f, 75, false},
        {"resting, 0.1 s to sleep", 0.1f, 0.01f, 2.f, true, Vector2f(0, 0), 0.f, 20, true},
        {"drifting at 0.05", 0.5f, 0.01f, 2.f, false, Vector2f(0.05f, 0), 0.f, 100, false},
        {"drifting at 0.05 under 0.1", 0.5f, 0.1f, 2.f, false, Vector2f(0.05f, 0), 0.f, 100, true},
        {"turning at 10", 0.5f, 0.01f, 2.f, false, Vector2f(0, 0), 10.f, 100, false},
        {"turning at 10 under 20", 0.5f, 0.01f, 20.f, false, Vector2f(0, 0), 10.f, 100, true},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        settings->m_TimeToSleep = c.timeToSleep;
        settings->m_LinearSleepTolerance = c.linearTolerance;
        settings->m_AngularSleepTolerance = c.angularToleranceDegrees;
        settings->UpdateBox2DProperties();
        if (c.onGround)
            MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector2f(20, 1));
        BoxCollider2D& box = MakeBox("Box", Vector3f(0, c.onGround ? 0.5f : 5.f, 0), Vector2f(1, 1), true);
        Rigidbody2D& body = *box.GetGameObject().QueryComponent<Rigidbody2D>();
        if (!c.onGround)
            body.SetGravityScale(0.f);
        body.GetBody()->SetLinearVelocity(b2Vec2(c.velocity.x, c.velocity.y));
        body.GetBody()->SetAngularVelocity(c.turnDegrees * 3.14159265f / 180.f);
        body.GetBody()->SetLinearDamping(0.f);
        body.GetBody()->SetAngularDamping(0.f);
        Step(c.steps);
        EXPECT_EQ(body.IsSleeping(), c.asleep) << c.name;
    }
}
}  // namespace Physics2DTuningTests
