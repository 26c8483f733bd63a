// Rigidbody2D: the mass rule, forces, kinematic switching and the step's
// write-back to transforms.
#include <cmath>

#include "Tests/Runtime/Physics2D/Physics2DSceneFixture.h"

TEST_F(Physics2DSceneTest, MassIsTheComponentsAndTheAreaOnlyPlacesTheCentre)
{
    Vexel::GameObject& go = MakeNode("Body", Vector3f(0, 0, 0));
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(go);
    Vexel::GameObject& big = MakeNode("Big", Vector3f(0, 0, 0), go.QueryComponent<Transform>());
    Vexel::GameObject& small = MakeNode("Small", Vector3f(5, 0, 0), go.QueryComponent<Transform>());
    BoxCollider2D& a = Add<BoxCollider2D>(big);
    a.SetSize(Vector2f(2, 2));
    a.RecreateCollider(false, nullptr);
    BoxCollider2D& b = Add<BoxCollider2D>(small);
    b.RecreateCollider(false, nullptr);
    b2Body& body = *rigidbody.GetBody();
    EXPECT_FLOAT_EQ(body.GetMass(), 1.f);
    // Areas 4 at x 0 and 1 at x 5: the centre is at 5 * 1 / 5 = 1.
    EXPECT_NEAR(body.GetLocalCenter().x, 1.f, 1e-5f);
    // Central inertia of the fixtures (4 * 8/12 + 1 * 2/12 about their own
    // centres, plus the parallel-axis terms 4 * 1 + 1 * 16) over their mass
    // 5, times the component's mass 1.
    const float fixtures = 4.f * 8.f / 12.f + 2.f / 12.f + 4.f * 1.f + 16.f;
    EXPECT_NEAR(body.GetInertia() - body.GetMass() * body.GetLocalCenter().LengthSquared(), fixtures / 5.f, 1e-3f);

    rigidbody.SetMass(3.f);
    EXPECT_FLOAT_EQ(body.GetMass(), 3.f);
    EXPECT_NEAR(body.GetLocalCenter().x, 1.f, 1e-5f);
}

TEST_F(Physics2DSceneTest, TriggerOnlyBodyKeepsItsMassAndTurnsWithInertiaOne)
{
    Vexel::GameObject& go = MakeNode("Body", Vector3f(0, 0, 0));
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(go);
    rigidbody.SetMass(2.f);
    BoxCollider2D& trigger = Add<BoxCollider2D>(go);
    trigger.SetIsTrigger(true);
    trigger.SetSize(Vector2f(4, 4));
    trigger.RecreateCollider(false, nullptr);
    b2Body& body = *rigidbody.GetBody();
    EXPECT_FLOAT_EQ(body.GetMass(), 2.f);
    EXPECT_FLOAT_EQ(body.GetInertia(), 1.f);
    EXPECT_FLOAT_EQ(body.GetLocalCenter().x, 0.f);

    rigidbody.SetFixedAngle(true);
    EXPECT_FLOAT_EQ(body.GetInertia(), 0.f);
    EXPECT_FLOAT_EQ(body.GetMass(), 2.f);
}

TEST_F(Physics2DSceneTest, ImpulseAddsVelocityAtOnceAndKinematicBodiesIgnoreForces)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 0, 0), Vector2f(1, 1), true);
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    rigidbody.SetMass(2.f);
    rigidbody.AddForce(Vector2f(1, 0), kForceMode2DImpulse);
    EXPECT_FLOAT_EQ(rigidbody.GetVelocity().x, 0.5f);
    rigidbody.AddForce(Vector2f(NAN, 0), kForceMode2DImpulse);
    EXPECT_FLOAT_EQ(rigidbody.GetVelocity().x, 0.5f);

    rigidbody.SetIsKinematic(true);
    EXPECT_FLOAT_EQ(rigidbody.GetVelocity().x, 0.f);
    rigidbody.AddForce(Vector2f(1, 0), kForceMode2DImpulse);
    EXPECT_FLOAT_EQ(rigidbody.GetVelocity().x, 0.f);
    EXPECT_FLOAT_EQ(rigidbody.GetBody()->GetMass(), 0.f);
    rigidbody.SetIsKinematic(false);
    EXPECT_FLOAT_EQ(rigidbody.GetVelocity().x, 0.f);
    EXPECT_FLOAT_EQ(rigidbody.GetBody()->GetMass(), 2.f);
}

TEST_F(Physics2DSceneTest, StepWritesTheBodysPoseBackKeepingZAndTilt)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 10, 4), Vector2f(1, 1), true);
    Transform& transform = *box.GetGameObject().QueryComponent<Transform>();
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    rigidbody.GetBody()->SetAngularVelocity(1.f);
    Step(10);
    EXPECT_LT(transform.GetPosition().y, 10.f);
    EXPECT_FLOAT_EQ(transform.GetPosition().y, rigidbody.GetBody()->GetPosition().y);
    EXPECT_FLOAT_EQ(transform.GetPosition().z, 4.f);
    const Quaternionf q = transform.GetRotation();
    EXPECT_NEAR(2.f * std::atan2(q.z, q.w), rigidbody.GetBody()->GetAngle(), 1e-5f);
    // The write-back did not rebuild the collider (its fixture is the same).
    EXPECT_EQ(box.GetFixtures().size(), 1u);
}

TEST_F(Physics2DSceneTest, MovingTheTransformTeleportsAndWakesTheBody)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 0, 0), Vector2f(1, 1), true);
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    rigidbody.GetBody()->SetAwake(false);
    box.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(7, 8, 0));
    EXPECT_FLOAT_EQ(rigidbody.GetBody()->GetPosition().x, 7.f);
    EXPECT_FLOAT_EQ(rigidbody.GetBody()->GetPosition().y, 8.f);
    EXPECT_FALSE(rigidbody.IsSleeping());
    EXPECT_TRUE(box.OverlapPoint(Vector2f(7, 8)));
}

TEST_F(Physics2DSceneTest, NonFiniteBodyPoseIsPutBackAtTheOrigin)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(3, 3, 0), Vector2f(1, 1), true);
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    rigidbody.GetBody()->SetTransform(b2Vec2(NAN, 1), 0);
    rigidbody.GetBody()->SetLinearVelocity(b2Vec2(NAN, 0));
    Step();
    const Vector3f position = box.GetGameObject().QueryComponent<Transform>()->GetPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y));
    EXPECT_NEAR(position.x, 0.f, 1e-3f);
}

TEST_F(Physics2DSceneTest, RemovingTheRigidbodyHandsCollidersToTheGroundBody)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(2, 0, 0), Vector2f(1, 1), true);
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    ASSERT_EQ(box.GetRigidbody(), &rigidbody);
    rigidbody.Cleanup(Vexel::kNormalDeactivate);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), GetPhysicsGroundBody2D());
    EXPECT_TRUE(box.OverlapPoint(Vector2f(2, 0)));
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
}

TEST_F(Physics2DSceneTest, DeepHierarchiesShareTheLastDepthList)
{
    Transform* parent = nullptr;
    Vexel::GameObject* deepest = nullptr;
    for (int i = 0; i < 70; ++i)
    {
        deepest = &MakeNode("Node", Vector3f(0, 0, 0), parent);
        parent = deepest->QueryComponent<Transform>();
    }
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(*deepest);
    rigidbody.Create();
    const std::vector<Rigidbody2D*>& last = GetPhysics2DManager()->GetDepthList(63);
    EXPECT_NE(std::find(last.begin(), last.end(), &rigidbody), last.end());
}
