// Stepping generated scenes: bodies built from their colliders, pose
// write-back, trigger and collision messages per pair over steps, replay,
// forces, and objects destroyed or disabled from inside the messages.
#include <cmath>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"

namespace
{
// Collapses runs of equal lines into "line xN", so a sequence over many
// steps reads as enter, stays, exit.
std::vector<std::string> Runs(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < lines.size())
    {
        size_t j = i;
        while (j < lines.size() && lines[j] == lines[i])
            ++j;
        out.push_back(j - i == 1 ? lines[i] : lines[i] + " x" + std::to_string(j - i));
        i = j;
    }
    return out;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
}  // namespace

TEST_F(DynamicsComponentTest, BodyFallsUnderGravityAndItsTransformFollows)
{
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 10, 0));
    ASSERT_NE(ball.GetActor(), nullptr);
    EXPECT_TRUE(ball.GetActor()->isDynamic());
    EXPECT_EQ(ball.GetColliders().size(), 1u);
    Step(50);  // one second
    const float y = TransformOf(ball).GetPosition().y;
    // Free fall of g / 2 over one second, within the integrator's error.
    EXPECT_NEAR(y, 10.0f - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(ball.GetVelocity().y, -9.81f, 0.05f);

    // Without gravity it keeps its speed.
    ball.SetUseGravity(false);
    const float before = ball.GetVelocity().y;
    Step(5);
    EXPECT_NEAR(ball.GetVelocity().y, before, 1e-3f);
}

TEST_F(DynamicsComponentTest, ChildCollidersJoinTheBodyAndReparentingMovesShapes)
{
    Vexel::GameObject& root = MakeNode("Root", Vector3f(0, 0, 0));
    Rigidbody& body = Add<Rigidbody>(root);
    EXPECT_EQ(body.GetActor(), nullptr) << "no shapes yet, no actor";
    BoxCollider& own = Add<BoxCollider>(root);
    Vexel::GameObject& child = MakeNode("Child", Vector3f(3, 0, 0), &TransformOf(body));
    SphereCollider& sphere = Add<SphereCollider>(child);
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_EQ(body.GetActor()->getNbShapes(), 2);
    EXPECT_EQ(own.GetRigidbody(), &body);
    EXPECT_EQ(sphere.GetRigidbody(), &body);
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f) << "the body's mass stays as set";

    // The child's shape sits 3 along x in the body's frame.
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(3, 5, 0), Vector3f(0, -1, 0)), 10.0f, hit, -1));
    EXPECT_EQ(hit.m_Collider, &sphere);
    EXPECT_NEAR(hit.m_Point.y, 0.5f, 1e-3f);

    // Off the body: the child's collider becomes static on its own actor.
    TransformOf(sphere).SetParent(nullptr, 0);
    EXPECT_EQ(sphere.GetRigidbody(), nullptr);
    ASSERT_NE(sphere.GetShape(), nullptr);
    EXPECT_FALSE(sphere.GetShape()->getActor().isDynamic());
    EXPECT_EQ(body.GetActor()->getNbShapes(), 1);
    // Back under it.
    TransformOf(sphere).SetParent(&TransformOf(body), 0);
    EXPECT_EQ(sphere.GetRigidbody(), &body);
    EXPECT_EQ(body.GetActor()->getNbShapes(), 2);

    // The body going away leaves both colliders static.
    DestroyObjectHighLevel(&body);
    EXPECT_EQ(own.GetRigidbody(), nullptr);
    EXPECT_EQ(sphere.GetRigidbody(), nullptr);
    ASSERT_NE(own.GetShape(), nullptr);
    EXPECT_FALSE(own.GetShape()->getActor().isDynamic());
}

TEST_F(DynamicsComponentTest, TriggerEnterStayAndExitPerPairOverSteps)
{
    BoxCollider& trigger = MakeBox("Trigger", Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    trigger.SetIsTrigger(true);
    Record(trigger.GetGameObject());
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 2, 0));
    Record(ball.GetGameObject());
    // A second ball far away never meets it.
    Rigidbody& other = MakeBall("Other", Vector3f(20, 2, 0));
    Record(other.GetGameObject());

    Step(80);
    const std::vector<std::string> triggerRuns = Runs(LogOf("Trigger:"));
    ASSERT_EQ(triggerRuns.size(), 3u);
    EXPECT_EQ(triggerRuns[0], "Trigger:OnTriggerEnter:Ball");
    EXPECT_TRUE(StartsWith(triggerRuns[1], "Trigger:OnTriggerStay:Ball x")) << triggerRuns[1];
    EXPECT_EQ(triggerRuns[2], "Trigger:OnTriggerExit:Ball");
    const std::vector<std::string> ballRuns = Runs(LogOf("Ball:"));
    ASSERT_EQ(ballRuns.size(), 3u);
    EXPECT_EQ(ballRuns[0], "Ball:OnTriggerEnter:Trigger");
    EXPECT_EQ(ballRuns[2], "Ball:OnTriggerExit:Trigger");
    EXPECT_TRUE(LogOf("Other:").empty());
}

TEST_F(DynamicsComponentTest, CollisionMessagesReachBothSidesWithTheContactForce)
{
    BoxCollider& ground = MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10));
    Record(ground.GetGameObject());
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 1, 0));
    ball.SetMass(2.0f);
    Record(ball.GetGameObject());
    Step(100);
    const std::vector<std::string> ballRuns = Runs(LogOf("Ball:"));
    ASSERT_GE(ballRuns.size(), 2u);
    EXPECT_EQ(ballRuns[0], "Ball:OnCollisionEnter:Ground");
    EXPECT_TRUE(StartsWith(ballRuns[1], "Ball:OnCollisionStay:Ground")) << ballRuns[1];
    EXPECT_EQ(Runs(LogOf("Ground:"))[0], "Ground:OnCollisionEnter:Ball");
    // Resting: the normal force carries the ball's weight, m g.
    EXPECT_NEAR(Magnitude(ContactRecorder3D::lastCollision.impactForceSum), 2.0f * 9.81f, 2.0f);
    EXPECT_NEAR(TransformOf(ball).GetPosition().y, 0.5f, 0.05f);

    // Lifted away: the pair ends with an exit on both sides.
    ContactRecorder3D::Log().clear();
    ball.SetUseGravity(false);
    ball.SetVelocity(Vector3f(0, 5, 0));
    Step(10);
    EXPECT_EQ(LogOf("Ball:").back(), "Ball:OnCollisionExit:Ground");
    EXPECT_EQ(LogOf("Ground:").back(), "Ground:OnCollisionExit:Ball");
}

TEST_F(DynamicsComponentTest, StaticColliderWithoutHandlersReportsNothing)
{
    // Group 0 on both sides: the pair flags ask for no reports.
    BoxCollider& ground = MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10));
    Record(ground.GetGameObject(), 0);
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 1, 0));
    Record(ball.GetGameObject(), 0);
    EXPECT_EQ(ground.GetShape()->getActor().getGroup(), 0);
    Step(60);
    EXPECT_TRUE(ContactRecorder3D::Log().empty());
    // Enter and exit handled only: group 1, no stays.
    ContactRecorder3D& recorder = *ground.GetGameObject().QueryComponent<ContactRecorder3D>();
    recorder.supported = 2;
    ground.GetGameObject().SetSupportedMessagesDirty();
    EXPECT_EQ(ground.GetShape()->getActor().getGroup(), 1);
    recorder.supported = 1;
    ground.GetGameObject().SetSupportedMessagesDirty();
    EXPECT_EQ(ground.GetShape()->getActor().getGroup(), 2);
}

TEST_F(DynamicsComponentTest, TheSameSceneSteppedTwiceGivesIdenticalPoses)
{
    const std::vector<float> first = ExpectTheSameTwice([this]() {
        MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 6; ++i)
        {
            Rigidbody& body = MakeBall("Ball", Vector3f(0.3f * i, 1.0f + 1.1f * i, 0.1f * i));
            body.SetAngularVelocity(Vector3f(0.5f * i, 0, 1));
            bodies.push_back(&body);
        }
        Step(120);
        return bodies;
    });
    // The bodies did move and tumble.
    ASSERT_GT(first.size(), 1u);
    EXPECT_LT(first[1], 7.0f);
}

TEST_F(DynamicsComponentTest, KinematicBodiesFollowTheirTransformAndIgnoreForces)
{
    Rigidbody& body = MakeBall("Kinematic", Vector3f(0, 5, 0));
    body.SetIsKinematic(true);
    body.AddForce(Vector3f(100, 0, 0), 0);
    body.AddTorque(Vector3f(0, 100, 0), 0);
    Step(10);
    EXPECT_EQ(TransformOf(body).GetPosition(), Vector3f(0, 5, 0));
    TransformOf(body).SetPosition(Vector3f(2, 5, 0));
    EXPECT_TRUE(body.GetDisableReadback());
    Step(1);
    EXPECT_NEAR(body.GetPosition().x, 2.0f, 1e-5f);

    // An unknown force mode pushes nothing.
    Rigidbody& dynamic = MakeBall("Dynamic", Vector3f(20, 5, 0));
    dynamic.SetUseGravity(false);
    dynamic.AddForce(Vector3f(10, 0, 0), 42);
    dynamic.AddForce(Vector3f(0, 0, 3), 2);  // velocity change
    Step(1);
    EXPECT_EQ(dynamic.GetVelocity().x, 0.0f);
    EXPECT_NEAR(dynamic.GetVelocity().z, 3.0f, 1e-4f);
}

TEST_F(DynamicsComponentTest, ConstantForcePushesEveryFixedStepAndComplainsWithoutABody)
{
    Rigidbody& body = MakeBall("Pushed", Vector3f(0, 0, 0));
    body.SetUseGravity(false);
    ConstantForce& force = Add<ConstantForce>(body.GetGameObject());
    force.m_Force = Vector3f(2, 0, 0);  // 2 N on 1 kg
    for (int i = 0; i < 10; ++i)
    {
        force.FixedUpdate();
        Step();
    }
    EXPECT_NEAR(body.GetVelocity().x, 2.0f * 0.2f, 1e-3f);

    Vexel::GameObject& lone = MakeNode("Lone", Vector3f(0, 0, 0));
    ConstantForce& loneForce = Add<ConstantForce>(lone);
    EXPECT_NO_FATAL_FAILURE(loneForce.FixedUpdate());
}

TEST_F(DynamicsComponentTest, ReportsAreDeliveredOnceAndPausedRefreshesReportNewObjects)
{
    BoxCollider& trigger = MakeBox("Trigger", Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    trigger.SetIsTrigger(true);
    Record(trigger.GetGameObject());
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 0, 0));
    ball.SetUseGravity(false);
    Step();
    const size_t delivered = ContactRecorder3D::Log().size();
    EXPECT_EQ(delivered, 1u) << "the trigger's enter (the ball has no receiver)";
    // Delivering again sends nothing twice.
    manager->ProcessRecordedReports();
    EXPECT_EQ(ContactRecorder3D::Log().size(), delivered);

    // Time standing still: a ball made now is reported by the refresh,
    // and nothing moves.
    ContactRecorder3D::Log().clear();
    Rigidbody& late = MakeBall("Late", Vector3f(0.5f, 0, 0));
    late.SetVelocity(Vector3f(1, 0, 0));
    manager->RefreshWhenPaused();
    const std::vector<std::string> refreshed = LogOf("Trigger:");
    EXPECT_EQ(refreshed, (std::vector<std::string>{"Trigger:OnTriggerStay:Ball", "Trigger:OnTriggerEnter:Late"}));
    EXPECT_EQ(TransformOf(late).GetPosition(), Vector3f(0.5f, 0, 0));
}

TEST_F(DynamicsComponentTest, AnEmptyMainSceneIsMadeAgainWithItsMaterials)
{
    PhysicMaterial& material = *NewObject<PhysicMaterial>();
    material.Reset();
    material.GetValues().dynamicFriction = 0.3f;
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    manager->SetGravity(Vector3f(0, -1, 0));
    PhysicsKit::Scene* before = GetDynamicsScene();

    // Not while something is in it.
    BoxCollider& box = MakeBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    RecreateDynamicsScene();
    EXPECT_EQ(GetDynamicsScene(), before);
    box.SetEnabled(false);

    RecreateDynamicsScene();
    PhysicsKit::Scene* after = GetDynamicsScene();
    ASSERT_NE(after, nullptr);
    EXPECT_FLOAT_EQ(after->getGravity().y, -1.0f) << "the manager's settings again";
    PhysicsKit::MaterialDesc desc;
    ASSERT_GT(material.GetMaterialIndex(), 0);
    ASSERT_TRUE(after->saveToDesc(material.GetMaterialIndex(), desc));
    EXPECT_FLOAT_EQ(desc.dynamicFriction, 0.3f);
    // The collider gets its shape in the new scene.
    box.SetEnabled(true);
    EXPECT_EQ(after->getNbActors(), 1);
    RaycastHit hit;
    EXPECT_TRUE(manager->Raycast(Ray(Vector3f(0, 5, 0), Vector3f(0, -1, 0)), 10.0f, hit, -1));
}

TEST_F(DynamicsComponentTest, InterpolatedBodiesBlendBetweenStepsAndExtrapolatedOnesRunAhead)
{
    // As the manager's per-frame pass does: bodies keep their actors' poses
    // while their transforms are set between the steps.
    auto blend = [this](Rigidbody& rigidbody, float t, float dt) {
        manager->SetTransformMessageEnabled(false);
        rigidbody.InterpolateTransform(t, dt);
        manager->SetTransformMessageEnabled(true);
    };
    Rigidbody& body = MakeBall("Blended", Vector3f(0, 0, 0));
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(10, 0, 0));
    EXPECT_FALSE(manager->IsInterpolated(body));
    body.m_Interpolate = 1;
    body.UpdateInterpolationNode();
    EXPECT_TRUE(manager->IsInterpolated(body));
    EXPECT_TRUE(body.IsInterpolationDisabled()) << "until the next step";

    Step();  // from x 0 to 0.2
    EXPECT_FALSE(body.IsInterpolationDisabled());
    const float stepped = body.GetPosition().x;
    EXPECT_NEAR(stepped, 0.2f, 1e-4f);
    blend(body, 0.25f, 0.005f);
    EXPECT_NEAR(TransformOf(body).GetPosition().x, 0.25f * stepped, 1e-5f);
    // Before the next step the transform goes back to the body's pose.
    ASSERT_TRUE(manager->IsInterpolated(body));
    ASSERT_FALSE(body.IsSleeping());
    manager->ResetInterpolatedTransformPosition();
    EXPECT_NEAR(TransformOf(body).GetPosition().x, stepped, 1e-5f);

    // Moved by hand: no blending until the next step.
    body.SetPosition(Vector3f(5, 0, 0));
    blend(body, 0.5f, 0.01f);
    EXPECT_NEAR(TransformOf(body).GetPosition().x, stepped, 1e-5f);

    // Extrapolation: position and rotation run ahead at the velocities.
    Rigidbody& ahead = MakeBall("Ahead", Vector3f(0, 10, 0));
    ahead.SetUseGravity(false);
    ahead.m_Interpolate = 2;
    ahead.UpdateInterpolationNode();
    ahead.SetVelocity(Vector3f(0, 0, 4));
    ahead.SetAngularVelocity(Vector3f(0, 3.14159265f, 0));
    Step();
    const Vector3f at = ahead.GetPosition();
    blend(ahead, 0.0f, 0.5f);
    EXPECT_NEAR(TransformOf(ahead).GetPosition().z, at.z + 2.0f, 1e-3f);
    // Half a second at half a turn a second: a quarter turn further about y.
    const Quaternionf expected = Quaternionf(0.0f, std::sin(3.14159265f / 4.0f), 0.0f, std::cos(3.14159265f / 4.0f)) *
                                 ahead.GetRotation();
    EXPECT_NEAR(std::fabs(Dot(TransformOf(ahead).GetRotation(), expected)), 1.0f, 1e-4f);

    // No interpolation mode: out of the list; no actor: out of the list.
    body.m_Interpolate = 0;
    body.UpdateInterpolationNode();
    EXPECT_FALSE(manager->IsInterpolated(body));
    DestroyObjectHighLevel(ahead.GetGameObject().QueryComponent<SphereCollider>());
    EXPECT_FALSE(manager->IsInterpolated(ahead));
    manager->Update();  // without a time manager: nothing, and no crash
}

// Frozen axes: a falling body frozen on y stays at its height and one
// frozen in rotation does not turn; releasing an axis wakes a sleeping
// body, freezing one does not.
TEST_F(DynamicsComponentTest, FrozenAxesHoldTheBodyAndReleasingOneWakesIt)
{
    struct Case
    {
        int constraints;
        bool falls;
        bool turns;
    };
    const Case cases[] = {{0, true, true}, {4, false, true}, {16 | 32 | 64, true, false}, {2 | 8, true, true}};
    for (const Case& c : cases)
    {
        Rigidbody& body = MakeBall("Ball", Vector3f(0, 10, 0), 0.5f);
        body.SetConstraints(c.constraints);
        body.SetAngularVelocity(Vector3f(0, 0, 3));
        Step(20);
        EXPECT_EQ(TransformOf(body).GetPosition().y < 9.5f, c.falls) << c.constraints;
        if (!c.falls)
            EXPECT_NEAR(TransformOf(body).GetPosition().y, 10.0f, 1e-4f) << c.constraints;
        EXPECT_EQ(Magnitude(body.GetAngularVelocity()) > 1.0f, c.turns) << c.constraints;
        Vexel::DestroyObjectHighLevel(&body.GetGameObject());
    }

    Rigidbody& resting = MakeBall("Resting", Vector3f(0, 10, 0), 0.5f);
    resting.SetConstraints(4);
    Step(2);
    ASSERT_NE(resting.GetActor(), nullptr);
    resting.GetActor()->putToSleep();
    resting.SetConstraints(4 | 16);
    EXPECT_TRUE(resting.IsSleeping()) << "freezing one more axis wakes nothing";
    resting.SetConstraints(16);
    EXPECT_FALSE(resting.IsSleeping()) << "releasing y wakes it";
    Step(20);
    EXPECT_LT(TransformOf(resting).GetPosition().y, 9.5f);
}
