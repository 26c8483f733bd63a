// Rigidbody2D: the mass rule, forces, kinematic switching and the step's
// write-back to transforms.
#include <cmath>

#include "Runtime/Input/TimeManager.h"
#include "Tests/Runtime/Physics2D/Physics2DSceneFixture.h"

// Two child boxes with areas 4 and 1 hang below one body. If the mass came from the fixtures it
// would be 5. It stays at the component's 1, and the areas act only as weights for the centre and
// the inertia.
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
    // No size is set here, so this box keeps the default of one unit a side, which gives the area
    // of 1 used below.
    b.RecreateCollider(false, nullptr);
    b2Body& body = *rigidbody.GetBody();
    EXPECT_FLOAT_EQ(body.GetMass(), 1.f);
    // Areas 4 at x 0 and 1 at x 5: the centre is at 5 * 1 / 5 = 1.
    EXPECT_NEAR(body.GetLocalCenter().x, 1.f, 1e-5f);
    // Central inertia of the fixtures (4 * 8/12 + 1 * 2/12 about their own
    // centres, plus the parallel-axis terms 4 * 1 + 1 * 16) over their mass
    // 5, times the component's mass 1.
    const float fixtures = 4.f * 8.f / 12.f + 2.f / 12.f + 4.f * 1.f + 16.f;
    // Box2D reports inertia about the body's origin, so mass times squared centre distance is
    // taken off to get the central value. The fixtures sum to 22.833, which over 5 gives 4.567.
    // GetInertia itself is thus about 5.567.
    EXPECT_NEAR(body.GetInertia() - body.GetMass() * body.GetLocalCenter().LengthSquared(), fixtures / 5.f, 1e-3f);

    rigidbody.SetMass(3.f);
    // The new mass reaches the Box2D body at once, with no step or collider rebuild between.
    // Scaling the mass must leave the centre where the areas put it.
    EXPECT_FLOAT_EQ(body.GetMass(), 3.f);
    EXPECT_NEAR(body.GetLocalCenter().x, 1.f, 1e-5f);
}

// A trigger adds nothing to the mass data. Were the 4 by 4 box counted, a mass of 2 would give an
// inertia of 2 * 32 / 12 = 5.33 instead of the fallback of 1.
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
    // Zero inertia is how Box2D holds a body's angle. Fixing the angle has to rework the mass data
    // without losing the mass set earlier.
    EXPECT_FLOAT_EQ(body.GetInertia(), 0.f);
    EXPECT_FLOAT_EQ(body.GetMass(), 2.f);
}

TEST_F(Physics2DSceneTest, ImpulseAddsVelocityAtOnceAndKinematicBodiesIgnoreForces)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 0, 0), Vector2f(1, 1), true);
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    rigidbody.SetMass(2.f);
    rigidbody.AddForce(Vector2f(1, 0), kForceMode2DImpulse);
    // Impulse over mass is 1 / 2 = 0.5, readable before any step has run.
    EXPECT_FLOAT_EQ(rigidbody.GetVelocity().x, 0.5f);
    // A NaN force must be dropped whole. Once in the velocity it would spread to the pose in the
    // next step.
    rigidbody.AddForce(Vector2f(NAN, 0), kForceMode2DImpulse);
    EXPECT_FLOAT_EQ(rigidbody.GetVelocity().x, 0.5f);

    // Switching to kinematic clears the velocity, and Box2D reports mass 0 for such a body. The
    // component keeps its own mass of 2, which is why it can be restored below, while the lost
    // velocity is not.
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
    // The spin makes the angle differ from zero, so the rotation check below can't pass on an
    // untouched transform.
    rigidbody.GetBody()->SetAngularVelocity(1.f);
    // Kept to compare after the steps: a rebuilt collider would hold a new fixture, and rebuilding
    // on each write-back would also drop its contacts.
    const b2Fixture* fixture = box.GetFixtures()[0];
    Step(10);
    EXPECT_LT(transform.GetPosition().y, 10.f);
    EXPECT_FLOAT_EQ(transform.GetPosition().y, rigidbody.GetBody()->GetPosition().y);
    EXPECT_FLOAT_EQ(transform.GetPosition().z, 4.f);
    const Quaternionf q = transform.GetRotation();
    // For a turn by angle a about z, q.z is sin(a / 2) and q.w is cos(a / 2), so twice their atan2
    // gives a back.
    EXPECT_NEAR(2.f * std::atan2(q.z, q.w), rigidbody.GetBody()->GetAngle(), 1e-5f);
    // The write-back did not rebuild the collider (its fixture is the same).
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0], fixture);
}

TEST_F(Physics2DSceneTest, MovingTheTransformTeleportsAndWakesTheBody)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 0, 0), Vector2f(1, 1), true);
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    // The body is put to sleep first, so that being awake at the end can only come from the move.
    rigidbody.GetBody()->SetAwake(false);
    // No step follows: a write to the transform has to reach the body, and with it the fixtures
    // used by OverlapPoint, straight away.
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
    // Both the pose and the velocity are spoiled, so putting back the position alone would not be
    // enough: the next integration would make it NaN again.
    rigidbody.GetBody()->SetTransform(b2Vec2(NAN, 1), 0);
    rigidbody.GetBody()->SetLinearVelocity(b2Vec2(NAN, 0));
    Step();
    const Vector3f position = box.GetGameObject().QueryComponent<Transform>()->GetPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y));
    // Only x is held to the origin; y need only be finite.
    EXPECT_NEAR(position.x, 0.f, 1e-3f);
}

TEST_F(Physics2DSceneTest, RemovingTheRigidbodyHandsCollidersToTheGroundBody)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(2, 0, 0), Vector2f(1, 1), true);
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    ASSERT_EQ(box.GetRigidbody(), &rigidbody);
    // Deactivating must move the collider over to the ground body before its old body goes, as
    // Box2D destroys a body's fixtures along with it.
    rigidbody.Cleanup(Vexel::kNormalDeactivate);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), GetPhysicsGroundBody2D());
    // The fixture now holds world coordinates instead of body ones, and the box must still cover
    // the same place.
    EXPECT_TRUE(box.OverlapPoint(Vector2f(2, 0)));
    // The one body left is the ground body, so the rigidbody's own body is gone.
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
}

TEST_F(Physics2DSceneTest, DeepHierarchiesShareTheLastDepthList)
{
    Transform* parent = nullptr;
    Vexel::GameObject* deepest = nullptr;
    // The chain gives the last node 69 ancestors, more than the highest list index, 63, used
    // below. Depths past the end must be clamped to that list rather than index beyond it.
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

namespace
{
// The transform's positions after the last two fixed steps, from which the expected drawn pose is
// worked out. Callers fill both with the starting position, so the record is valid even before a
// step has run.
struct StepRecord2D
{
    Vector3f previous, current;
};
}

// Puts a clock of its own in the manager context, so a test decides how many fixed steps run and
// how much time is left over. The clock is installed after the base scene is set up and withdrawn
// before that scene is torn down.
class Physics2DInterpolationTest : public Physics2DSceneTest
{
protected:
    void SetUp() override
    {
        Physics2DSceneTest::SetUp();
        time = NewObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->ResetTime();
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        Physics2DSceneTest::TearDown();
    }

    // Runs the fixed steps due by the given time, recording the transform
    // after each; returns the elapsed time past the last step.
    float RunUntil(double when, Transform& transform, StepRecord2D& record)
    {
        time->SetTime(when);
        // StepFixedTime moves the fixed clock on and says whether a step is due, so each true
        // result must be paired with exactly one FixedUpdate.
        while (time->StepFixedTime())
        {
            GetPhysics2DManager()->FixedUpdate();
            // Shifted before the new pose is read, or both entries would be the same.
            // DynamicUpdate is not called in this loop, so the recorded poses come from the steps
            // and not from interpolation.
            record.previous = record.current;
            record.current = transform.GetPosition();
        }
        return float(time->GetCurTime()) - float(time->GetFixedTime().curTime);
    }

    // A box extrapolated along x at 2 units a second, without gravity or
    // damping.
    Rigidbody2D& ExtrapolatedBoxAtTwoUnitsASecond()
    {
        BoxCollider2D& box = MakeBox("Box", Vector3f(0, 0, 0), Vector2f(1, 1), true);
        Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
        rigidbody.SetInterpolation(kExtrapolate2D);
        // With gravity and damping off the velocity stays constant, so the expected position is a
        // plain 2 * elapsed past the last step.
        rigidbody.SetGravityScale(0.f);
        rigidbody.GetBody()->SetLinearDamping(0.f);
        rigidbody.GetBody()->SetLinearVelocity(b2Vec2(2, 0));
        return rigidbody;
    }

    TimeManager* time = nullptr;
};

TEST_F(Physics2DInterpolationTest, InterpolationShowsThePoseBetweenTheLastTwoSteps)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 10, 0), Vector2f(1, 1), true);
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    rigidbody.SetInterpolation(kInterpolate2D);
    rigidbody.GetBody()->SetLinearVelocity(b2Vec2(0, -5));
    Transform& transform = *box.GetGameObject().QueryComponent<Transform>();
    StepRecord2D record{transform.GetPosition(), transform.GetPosition()};
    const float elapsed = RunUntil(0.25, transform, record);
    ASSERT_EQ(GetPhysics2DManager()->GetInterpolationList().size(), 1u);
    // The share of a step passed since the last one. With a step of 0.02, for example, time 0.25
    // leaves 0.01 over and t is 0.5.
    const float t = std::min(1.f, std::max(0.f, elapsed / time->GetFixedDeltaTime()));
    // Near t = 0 the drawn pose would equal the previous step's, and the test could not tell
    // blending from simply lagging a step.
    ASSERT_GT(t, 0.05f);
    GetPhysics2DManager()->DynamicUpdate();
    const float expected = record.previous.y + (record.current.y - record.previous.y) * t;
    EXPECT_NEAR(transform.GetPosition().y, expected, 1e-4f);
    // The box falls, so a pose drawn between the two steps lies above the latest one.
    EXPECT_GT(transform.GetPosition().y, record.current.y);
    // The interpolation's own write did not move the body.
    EXPECT_NEAR(rigidbody.GetBody()->GetPosition().y, record.current.y, 1e-5f);
}

TEST_F(Physics2DInterpolationTest, ExtrapolationRunsAheadAlongTheVelocity)
{
    Rigidbody2D& rigidbody = ExtrapolatedBoxAtTwoUnitsASecond();
    Transform& transform = *rigidbody.GetGameObject().QueryComponent<Transform>();
    StepRecord2D record{transform.GetPosition(), transform.GetPosition()};
    const float elapsed = RunUntil(0.25, transform, record);
    GetPhysics2DManager()->DynamicUpdate();
    // The drawn pose leads the body, which stays at the last step's position as the next check
    // shows.
    EXPECT_NEAR(transform.GetPosition().x, record.current.x + 2.f * elapsed, 1e-4f);
    EXPECT_NEAR(rigidbody.GetBody()->GetPosition().x, record.current.x, 1e-5f);
}

TEST_F(Physics2DInterpolationTest, RigidbodyAddedLaterJoinsTheInterpolationListAtTheNextStep)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 0, 0), Vector2f(1, 1), true);
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    rigidbody.SetInterpolation(kInterpolate2D);
    // Setting the mode alone does not enlist the body; the next step does. Leaving the list is
    // immediate, as the Cleanup below shows.
    EXPECT_TRUE(GetPhysics2DManager()->GetInterpolationList().empty());
    Step();
    EXPECT_EQ(GetPhysics2DManager()->GetInterpolationList().size(), 1u);
    rigidbody.Cleanup(Vexel::kNormalDeactivate);
    EXPECT_TRUE(GetPhysics2DManager()->GetInterpolationList().empty());
}

// Far into a session the clock's seconds outgrow a float's precision: the
// time since the last fixed step is taken in double before it is made a
// float, or the drawn pose moves in coarse jumps between steps.
TEST_F(Physics2DInterpolationTest, ExtrapolationLongIntoASessionRunsAheadByTheExactTimeSinceTheStep)
{
    Rigidbody2D& rigidbody = ExtrapolatedBoxAtTwoUnitsASecond();
    Transform& transform = *rigidbody.GetGameObject().QueryComponent<Transform>();
    StepRecord2D record{transform.GetPosition(), transform.GetPosition()};
    // The frame's step budget runs out and the fixed time catches up.
    RunUntil(40000.0, transform, record);
    ASSERT_EQ(time->GetFixedTime().curTime, 40000.0);
    // Too short a move for another step, which the assertion on elapsed confirms. Near 40000
    // floats lie 1/256 apart, so 40000.013 becomes 40000.01172. Subtracting after that rounding
    // would put the box about 0.0026 units off, well beyond the tolerance of 1e-4.
    RunUntil(40000.013, transform, record);
    const double elapsed = time->GetCurTime() - time->GetFixedTime().curTime;
    ASSERT_NEAR(elapsed, 0.013, 1e-6);
    GetPhysics2DManager()->DynamicUpdate();
    EXPECT_NEAR(transform.GetPosition().x, record.current.x + 2.f * float(elapsed), 1e-4f);
}

// Interpolation switched on for a body already stepped without it takes
// effect from the next step, as it does for a body that starts with it.
TEST_F(Physics2DInterpolationTest, InterpolationSwitchedOnLaterJoinsTheListAtTheNextStep)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 10, 0), Vector2f(1, 1), true);
    Rigidbody2D& rigidbody = *box.GetGameObject().QueryComponent<Rigidbody2D>();
    Transform& transform = *box.GetGameObject().QueryComponent<Transform>();
    StepRecord2D record{transform.GetPosition(), transform.GetPosition()};
    RunUntil(0.1, transform, record);
    ASSERT_TRUE(GetPhysics2DManager()->GetInterpolationList().empty());

    rigidbody.SetInterpolation(kInterpolate2D);
    // The same record goes on from the first run, so its two poses are the last two steps, both
    // taken with interpolation on or off alike.
    const float elapsed = RunUntil(0.25, transform, record);
    ASSERT_EQ(GetPhysics2DManager()->GetInterpolationList().size(), 1u);
    const float t = std::min(1.f, std::max(0.f, elapsed / time->GetFixedDeltaTime()));
    ASSERT_GT(t, 0.05f);
    GetPhysics2DManager()->DynamicUpdate();
    EXPECT_NEAR(transform.GetPosition().y, record.previous.y + (record.current.y - record.previous.y) * t, 1e-4f);

    // Turning it off is checked after a step, when the body must have left the list.
    rigidbody.SetInterpolation(kNoInterpolation2D);
    Step();
    EXPECT_TRUE(GetPhysics2DManager()->GetInterpolationList().empty());
}

TEST_F(Physics2DSceneTest, RigidbodyAddedLaterTakesOverTheCollidersBelowIt)
{
    Vexel::GameObject& go = MakeNode("Body", Vector3f(1, 2, 0));
    Vexel::GameObject& child = MakeNode("Child", Vector3f(3, 2, 0), go.QueryComponent<Transform>());
    BoxCollider2D& own = Add<BoxCollider2D>(go);
    BoxCollider2D& below = Add<BoxCollider2D>(child);
    ASSERT_EQ(own.GetRigidbody(), nullptr);
    // Adding the component is enough to rebind both colliders: no RecreateCollider call is made
    // here, for the one on the same node or the one on the child.
    Rigidbody2D& rigidbody = Add<Rigidbody2D>(go);
    EXPECT_EQ(own.GetRigidbody(), &rigidbody);
    EXPECT_EQ(below.GetRigidbody(), &rigidbody);
    EXPECT_TRUE(below.OverlapPoint(Vector2f(3, 2)));
    // The child lies at 3 - 1 = 2 in the body's frame, so equal areas give (0 + 2) / 2 = 1.
    EXPECT_NEAR(rigidbody.GetBody()->GetLocalCenter().x, 1.f, 1e-5f);  // halfway between the two unit boxes
}
