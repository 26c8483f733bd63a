// Joint components over the main kit scene: the descriptions they give the
// kit, hand-worked cases stepped through the manager (a fixed joint holding,
// a hinge's limits, a spring's rest length), breaks reported once and the
// broken joint destroyed, bodies going away under a joint, and each joint's
// stored form.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace
{
// Joint fields hold angles in degrees and the kit's descriptions hold radians, so the expected
// values below are written as degrees / 180 · this constant; 90 degrees, for example, becomes
// 1.5708.
constexpr float kJointTestPi = 3.1415927f;

// Copies what the kit holds for the joint at this moment. The copy does not follow later changes,
// so a test calls this again after each Create or setter it wants to see. Without a kit joint it
// answers a default description, which is why tests assert GetKitJoint() first where the
// difference matters.
PhysicsKit::JointDesc SavedDesc(const Vexel::Joint& joint)
{
    PhysicsKit::JointDesc desc;
    if (joint.GetKitJoint() != nullptr)
        joint.GetKitJoint()->saveToDesc(desc);
    return desc;
}

float Distance(const Vector3f& a, const Vector3f& b) { return Magnitude(a - b); }

// The worst a receiver can do: destroy at once, immediate destruction
// briefly allowed inside the message.
void DestroyInsideMessage(Object* object)
{
    // The ban is lifted around this one call and then set to true, whatever it was before. The
    // helper therefore belongs inside a message handler, where the ban is in force, and would
    // leave the ban on if called elsewhere.
    SetDisableImmediateDestruction(false);
    Vexel::DestroyObjectHighLevel(object);
    SetDisableImmediateDestruction(true);
}
}  // namespace

// Adds blocks, joints and the kit scene to the component fixture. The numbers in these tests rest
// on a step of 0.02 s (the continuous tests have 200 m/s cover 4 m a step), so 25 steps are half a
// second and 50 a whole one, with gravity at 9.81 unless a test turns it off.
class DynamicsJointTest : public DynamicsComponentTest
{
protected:
    // The collider goes on before the body, so the body finds a shape and has an actor by the time
    // a joint is added. A body without colliders has no actor, and its joint then gets no kit
    // joint. The block is half a metre wide, so blocks a metre apart leave a gap of 0.5 between
    // them.
    Rigidbody& MakeBlock(const char* name, const Vector3f& position, float mass = 1.0f)
    {
        BoxCollider& box = MakeBox(name, position, Vector3f(0.5f, 0.5f, 0.5f));
        Rigidbody& body = Add<Rigidbody>(box.GetGameObject());
        body.SetMass(mass);
        return body;
    }

    // Adding the component to an active body already makes a kit joint, against the world. With a
    // connected body the joint is then told of it and woken again, so the kit joint that comes
    // back names that body's actor as its second one. Pass no connected body to keep the world as
    // the other side.
    template <class T>
    T& AddJoint(Rigidbody& body, Rigidbody* connected = nullptr)
    {
        T& joint = Add<T>(body.GetGameObject());
        if (connected != nullptr)
        {
            joint.SetConnectedBody(connected);
            joint.AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        return joint;
    }

    // Asks for the scene at each call instead of keeping a reference. The fixture's SetUp asserts
    // that it exists, and a fatal failure there keeps the test body from running, so the
    // dereference has a scene behind it.
    PhysicsKit::Scene& Scene() { return *GetDynamicsScene(); }
};

// The free block is the control: it shows that gravity acted during the same steps. In one second
// it falls about 4.9 m, from 4 to roughly -0.9, while the held one may move by no more than a
// centimetre.
TEST_F(DynamicsJointTest, FixedJointWithoutConnectedBodyHoldsTheBodyWhereItWas)
{
    Rigidbody& held = MakeBlock("Held", Vector3f(0, 4, 0));
    Rigidbody& free = MakeBlock("Free", Vector3f(3, 4, 0));
    Vexel::FixedJoint& joint = AddJoint<Vexel::FixedJoint>(held);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(Scene().getNbJoints(), 1);
    const PhysicsKit::JointDesc desc = SavedDesc(joint);
    // The kit gets no fixed type of its own here: the joint is a six-degree one with its motions
    // locked. A null second actor stands for the world.
    EXPECT_EQ(desc.type, PhysicsKit::kJointD6);
    EXPECT_EQ(desc.actors[0], held.GetActor());
    EXPECT_EQ(desc.actors[1], nullptr);
    EXPECT_EQ(desc.xMotion, PhysicsKit::kMotionLocked);
    EXPECT_EQ(desc.twistMotion, PhysicsKit::kMotionLocked);
    EXPECT_EQ(desc.maxForce, FLT_MAX) << "an infinite break force reaches the kit as the largest float";
    EXPECT_EQ(desc.userData, &joint);
    // The world side's anchor is the body's anchor in the world.
    EXPECT_FLOAT_EQ(desc.localAnchor[1].y, 4.0f);
    Step(50);
    EXPECT_NEAR(TransformOf(held).GetPosition().y, 4.0f, 0.01f);
    EXPECT_LT(TransformOf(free).GetPosition().y, 0.0f);
}

// Only the first body is pushed, so the second can follow only through the joint. The pair also
// falls and may turn, so the test compares the distance between the two, a metre at the start, and
// not their positions.
TEST_F(DynamicsJointTest, FixedJointKeepsTwoBodiesTogetherAndSurvivesANewColliderOnItsBody)
{
    Rigidbody& a = MakeBlock("A", Vector3f(0, 4, 0));
    Rigidbody& b = MakeBlock("B", Vector3f(1, 4, 0));
    Vexel::FixedJoint& joint = AddJoint<Vexel::FixedJoint>(b, &a);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(SavedDesc(joint).actors[1], a.GetActor());
    a.SetVelocity(Vector3f(0, 0, 3));
    Step(25);
    EXPECT_NEAR(Distance(TransformOf(a).GetPosition(), TransformOf(b).GetPosition()), 1.0f, 0.02f);
    // Another collider makes the body's actor again: the joint follows it.
    Add<SphereCollider>(a.GetGameObject());
    // The actor pointer is read again from the body because the one from before the new collider
    // is gone. A count of one joint shows that the replacement did not leave the earlier kit joint
    // behind in the scene.
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(SavedDesc(joint).actors[1], a.GetActor());
    EXPECT_EQ(joint.GetKitJoint()->getState(), PhysicsKit::kJointSimulating);
    EXPECT_EQ(Scene().getNbJoints(), 1);
    Step(25);
    EXPECT_NEAR(Distance(TransformOf(a).GetPosition(), TransformOf(b).GetPosition()), 1.0f, 0.02f);
}

TEST_F(DynamicsJointTest, HingeDescriptionsFromItsFields)
{
    Rigidbody& body = MakeBlock("Door", Vector3f(0, 0, 0));
    Vexel::HingeJoint& hinge = AddJoint<Vexel::HingeJoint>(body);
    struct Case
    {
        float min, max;
        size_t errors;
        float low, high;  // degrees at the kit
    };
    // Each limit is clamped to ±360 first, with one error for each that was out of range, and only
    // then are the two compared. So 30 and -30 are exchanged without an error, while 500 and 400
    // both become 360, are equal by then and stay in place.
    const Case cases[] = {{-400.0f, 400.0f, 2, -360.0f, 360.0f},
                          {30.0f, -30.0f, 0, -30.0f, 30.0f},
                          {-10.0f, 20.0f, 0, -10.0f, 20.0f},
                          {500.0f, 400.0f, 2, 360.0f, 360.0f}};
    for (const Case& c : cases)
    {
        hinge.m_UseLimits = true;
        hinge.m_Limits.min = c.min;
        hinge.m_Limits.max = c.max;
        hinge.m_Limits.minBounce = 0.25f;
        hinge.m_Limits.maxBounce = 0.75f;
        // Made anew for each case and before Create, so the count holds only the lines of this
        // case's Create.
        ScopedLogCapture log;
        hinge.Create();
        EXPECT_EQ(log.Lines().size(), c.errors) << c.min << " " << c.max;
        for (const std::string& line : log.Lines())
            EXPECT_NE(line.find("Joint limits for hinge joint out of bounds. Limits need to be between -360 and "
                                "360 degrees."),
                      std::string::npos);
        const PhysicsKit::JointDesc desc = SavedDesc(hinge);
        EXPECT_NEAR(desc.limitLow.value, c.low / 180.0f * kJointTestPi, 1e-5f);
        // For 30 and -30 the kit's low limit is the field's maximum and must bring its bounce of
        // 0.75 along. For 500 and 400 the fields are reversed too, but after clamping nothing is
        // exchanged, so the low limit keeps 0.25.
        EXPECT_NEAR(desc.limitHigh.value, c.high / 180.0f * kJointTestPi, 1e-5f);
        // Exchanged whole: each angle keeps its own bounce.
        const bool exchanged = c.min > c.max && c.low < c.high;
        EXPECT_EQ(desc.limitLow.restitution, exchanged ? 0.75f : 0.25f);
        EXPECT_EQ(desc.limitLow.hardness, 0.0f);
        EXPECT_EQ(hinge.m_Limits.min, c.min) << "the field keeps its value";
    }
    hinge.m_UseLimits = false;
    hinge.m_Limits.min = hinge.m_Limits.max = 0.0f;
    hinge.m_UseMotor = true;
    hinge.m_Motor.targetVelocity = 360.0f;
    hinge.m_Motor.force = 7.0f;
    hinge.m_UseSpring = true;
    hinge.m_Spring.targetPosition = 90.0f;
    hinge.Create();
    const PhysicsKit::JointDesc desc = SavedDesc(hinge);
    // The motor's speed is converted like an angle, from 360 degrees a second to 2π, while its
    // force passes through unchanged. The spring's target of 90 degrees becomes π/2.
    EXPECT_NEAR(desc.motor.velTarget, 2.0f * kJointTestPi, 1e-5f);
    EXPECT_EQ(desc.motor.maxForce, 7.0f);
    EXPECT_NEAR(desc.spring.targetValue, kJointTestPi / 2.0f, 1e-5f);
    // Compared as a whole and not bit by bit, so a flag left over from the Creates in the loop
    // above would fail here.
    EXPECT_EQ(desc.flags, PhysicsKit::kRevoluteMotorEnabled | PhysicsKit::kRevoluteSpringEnabled)
        << "the saved flags are replaced";
}

// A torque drives the body against one limit and then the other, a swing of 65 degrees in all.
// Gravity is off so that the torque is the only load on the hinge.
TEST_F(DynamicsJointTest, HingeLimitHoldsAgainstATorque)
{
    Scene().setGravity({0, 0, 0});
    Rigidbody& body = MakeBlock("Lid", Vector3f(0, 0, 0));
    Vexel::HingeJoint& hinge = AddJoint<Vexel::HingeJoint>(body);
    // A live joint keeps its frames through Create: the axis goes in by
    // its setter.
    hinge.SetAxis(Vector3f(0, 0, 1));
    hinge.m_UseLimits = true;
    hinge.m_Limits.min = -20.0f;
    hinge.m_Limits.max = 45.0f;
    hinge.Create();
    // The torque acts for one step, so it is added again before each one. A hundred steps give the
    // body two seconds to reach the limit and come to rest against it.
    for (int i = 0; i < 100; ++i)
    {
        body.AddTorque(Vector3f(0, 0, 2), 0);
        Step();
    }
    const Quaternionf q = TransformOf(body).GetRotation();
    // For a turn about z alone, z and w of the quaternion are the sine and cosine of half the
    // angle. At 45 degrees they are 0.383 and 0.924, atan2 gives 22.5 degrees, and doubling it
    // gives 45. The kit's own angle is checked beside it, so both must agree on sign and zero
    // point.
    EXPECT_NEAR(2.0f * std::atan2(q.z, q.w) * 180.0f / kJointTestPi, 45.0f, 2.0f);
    EXPECT_NEAR(hinge.GetKitJoint()->getAngle() * 180.0f / kJointTestPi, 45.0f, 2.0f);
    for (int i = 0; i < 100; ++i)
    {
        body.AddTorque(Vector3f(0, 0, -2), 0);
        Step();
    }
    EXPECT_NEAR(hinge.GetKitJoint()->getAngle() * 180.0f / kJointTestPi, -20.0f, 2.0f);
    EXPECT_NEAR(TransformOf(body).GetPosition().x, 0.0f, 0.01f) << "the body stays on its hinge";
}

// First the default values and the exchange of a reversed range are read from the description,
// without a step; then the spring is set up again and stepped until the weight hangs still.
TEST_F(DynamicsJointTest, SpringJointHangsAtItsRangePlusTheWeightsStretch)
{
    Rigidbody& body = MakeBlock("Weight", Vector3f(0, 0, 0), 2.0f);
    Vexel::SpringJoint& spring = AddJoint<Vexel::SpringJoint>(body);
    // Reset's values at the kit.
    PhysicsKit::JointDesc desc = SavedDesc(spring);
    EXPECT_EQ(desc.type, PhysicsKit::kJointDistance);
    EXPECT_FLOAT_EQ(desc.spring.spring, 2.0f);
    EXPECT_FLOAT_EQ(desc.spring.damper, 0.2f);
    EXPECT_FLOAT_EQ(desc.minDistance, 0.0f);
    EXPECT_FLOAT_EQ(desc.maxDistance, 0.5f);
    EXPECT_EQ(desc.flags, 7u);
    // Minimum above maximum reaches the kit exchanged.
    spring.m_MinDistance = 1.0f;
    // With a minimum of 1 and a maximum of 0.25 the kit must still get a range that is in order,
    // 0.25 to 1.
    spring.m_MaxDistance = 0.25f;
    spring.Create();
    desc = SavedDesc(spring);
    EXPECT_FLOAT_EQ(desc.minDistance, 0.25f);
    EXPECT_FLOAT_EQ(desc.maxDistance, 1.0f);

    // Hung a metre below a world point: 1 + m g / k.
    spring.m_Spring = 200.0f;
    // For a mass of 2 and a spring of 200 the critical damping is 2 · √(200 · 2) = 40, so the
    // weight sinks to its rest height without swinging about it and the 300 steps, six seconds,
    // are ample.
    spring.m_Damper = 40.0f;
    spring.m_MinDistance = 0.0f;
    spring.m_MaxDistance = 1.0f;
    // Must come before the Create below: while this is on, Create works out the connected anchor
    // from the body's own anchor and would replace the point given here.
    spring.SetAutoConfigureConnectedAnchor(false);
    spring.SetConnectedAnchor(Vector3f(0, 1, 0));
    spring.Create();
    Step(300);
    // The stretch is 2 · 9.81 / 200 = 0.0981, so the weight hangs 1.0981 below the point at y = 1,
    // at about -0.098. It began exactly at the maximum distance, where the spring does not pull
    // yet.
    EXPECT_NEAR(TransformOf(body).GetPosition().y, 1.0f - (1.0f + 2.0f * 9.81f / 200.0f), 0.005f);
}

// Body A stands at the origin, so its anchor (1, 2, 0) is the same point in the world. Seen from B
// at x = 5 that point is (1 - 5, 2, 0) = (-4, 2, 0). Neither body is turned, so no rotation enters
// the sum.
TEST_F(DynamicsJointTest, AutoConfiguredConnectedAnchorIsTheAnchorInTheConnectedBodysSpace)
{
    Rigidbody& a = MakeBlock("A", Vector3f(0, 0, 0));
    Rigidbody& b = MakeBlock("B", Vector3f(5, 0, 0));
    Vexel::HingeJoint& hinge = AddJoint<Vexel::HingeJoint>(a);
    hinge.m_Anchor = Vector3f(1, 2, 0);
    hinge.SetConnectedBody(&b);
    hinge.Create();
    EXPECT_EQ(hinge.GetConnectedAnchor(), Vector3f(-4, 2, 0));
    const PhysicsKit::JointDesc desc = SavedDesc(hinge);
    EXPECT_FLOAT_EQ(desc.localAnchor[1].x, -4.0f);
    EXPECT_FLOAT_EQ(desc.localAnchor[0].y, 2.0f);

    // A zero axis acts as x; an anchor along the axis still gives a normal.
    Vexel::HingeJoint& degenerate = AddJoint<Vexel::HingeJoint>(b);
    degenerate.m_Axis = Vector3f(0, 0, 0);
    degenerate.m_Anchor = Vector3f(2, 0, 0);
    degenerate.Create();
    const PhysicsKit::JointDesc d = SavedDesc(degenerate);
    EXPECT_FLOAT_EQ(d.localAxis[0].x, 1.0f);
    const Vector3f n = FromKit(d.localNormal[0]);
    // The normal must have length one and stand at right angles to the axis. With the axis along x
    // that means its x is zero; which direction it takes in the y-z plane is left open.
    EXPECT_NEAR(Magnitude(n), 1.0f, 1e-5f);
    EXPECT_NEAR(n.x, 0.0f, 1e-5f);
}

TEST_F(DynamicsJointTest, ConnectedBodyThatIsItsOwnIsClearedAndAnInactiveOneCountsAsTheWorld)
{
    Rigidbody& a = MakeBlock("A", Vector3f(0, 0, 0));
    Rigidbody& b = MakeBlock("B", Vector3f(2, 0, 0));
    Vexel::FixedJoint& joint = AddJoint<Vexel::FixedJoint>(a, &a);
    // A joint from a body to itself could hold nothing, and CheckConsistency drops the reference,
    // leaving the joint with the world as its other side.
    joint.CheckConsistency();
    EXPECT_EQ(joint.GetConnectedBody(), nullptr);

    joint.SetConnectedBody(&b);
    joint.Create();
    PhysicsKit::Joint* first = joint.GetKitJoint();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SavedDesc(joint).actors[1], b.GetActor());
    b.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    // Create looks at the connected body's state at the time of the call. B is inactive now, so
    // the second actor becomes null. The kit joint kept in "first" has been replaced from here on
    // and must not be used.
    joint.Create();
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(SavedDesc(joint).actors[1], nullptr);
    EXPECT_EQ(Scene().getNbJoints(), 1) << "the old kit joint was released";
}

// A mass of 10 weighs 98.1, nearly twice the break force of 50, so holding the body still is
// already too much for the joint and no push is needed.
TEST_F(DynamicsJointTest, BreakForceSendsOnJointBreakOnceAndDestroysTheJoint)
{
    Rigidbody& heavy = MakeBlock("Heavy", Vector3f(0, 0, 0), 10.0f);
    Record(heavy.GetGameObject());
    Vexel::FixedJoint& joint = AddJoint<Vexel::FixedJoint>(heavy);
    // Kept because the steps destroy the joint: after them the reference dangles, and only looking
    // up the ID can tell that the object is gone.
    const int id = joint.GetInstanceID();
    joint.SetBreakForce(50.0f);
    joint.Create();
    EXPECT_EQ(SavedDesc(joint).maxForce, 50.0f) << "a finite limit reaches the kit unchanged";
    Step(10);
    const std::vector<std::string> breaks = LogOf("Heavy:OnJointBreak");
    ASSERT_EQ(breaks.size(), 1u);
    // The recorder writes the force as a rounded whole number after the message name, so cutting
    // off the prefix leaves text that stoi can read. The force reported must be at least the limit
    // that it broke.
    EXPECT_GE(std::stoi(breaks[0].substr(std::string("Heavy:OnJointBreak:").size())), 50);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr) << "the broken joint is destroyed";
    EXPECT_EQ(Scene().getNbJoints(), 0);
    // Ten steps are 0.2 s, in which a free body falls about 0.2 m. The bound of 0.1 leaves room
    // for the steps it took to break.
    EXPECT_LT(TransformOf(heavy).GetPosition().y, -0.1f);
    // A paused refresh and more steps report nothing again.
    manager->RefreshWhenPaused();
    Step(3);
    EXPECT_EQ(LogOf("Heavy:OnJointBreak").size(), 1u);
}

// The handler destroys what the step is still busy with, and the step would destroy the broken
// joint itself afterwards. One message must come out, and the joint must be gone, whichever of the
// two acts first.
TEST_F(DynamicsJointTest, JointDestroyedInsideItsOwnBreakMessageIsSafe)
{
    // The joint itself, or its whole game object (the body cannot go
    // alone: the joint needs it).
    for (bool destroyObject : {false, true})
    {
        // Both rounds share one scene and one log, which is not cleared between them. Different
        // names keep their entries apart, and the 10 m between the blocks keeps them from
        // touching.
        Rigidbody& heavy = MakeBlock(destroyObject ? "Object" : "Joint", Vector3f(destroyObject ? 10.0f : 0.0f, 0, 0), 10.0f);
        ContactRecorder3D& recorder = Record(heavy.GetGameObject());
        // The handler is a plain function pointer, so the lambdas cannot capture anything and
        // reach their victim through the recorder. Destroying the recorder's own game object is
        // possible because OnMessage calls the handler last and does not touch the recorder
        // afterwards.
        if (destroyObject)
            recorder.onMessage = [](ContactRecorder3D& self, int) { DestroyInsideMessage(&self.GetGameObject()); };
        else
            recorder.onMessage = [](ContactRecorder3D& self, int) {
                DestroyInsideMessage(self.GetGameObject().QueryComponent<Vexel::FixedJoint>());
            };
        Vexel::FixedJoint& joint = AddJoint<Vexel::FixedJoint>(heavy);
        const int id = joint.GetInstanceID();
        joint.SetBreakForce(1.0f);
        joint.Create();
        Step(3);
        EXPECT_EQ(LogOf(destroyObject ? "Object:OnJointBreak" : "Joint:OnJointBreak").size(), 1u)
            << ::testing::PrintToString(ContactRecorder3D::Log());
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
        Step(2);
    }
}

TEST_F(DynamicsJointTest, ConnectedBodyDestroyedLeavesTheJointToTheWorldAtItsNextCreate)
{
    Rigidbody& a = MakeBlock("A", Vector3f(0, 4, 0));
    Rigidbody& b = MakeBlock("B", Vector3f(1, 4, 0));
    Vexel::FixedJoint& joint = AddJoint<Vexel::FixedJoint>(a, &b);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    // Losing an actor leaves the kit joint in place but broken. That differs from a break by
    // force: the component stays alive and no break message is sent.
    DestroyObjectHighLevel(&b.GetGameObject());
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(joint.GetKitJoint()->getState(), PhysicsKit::kJointBroken);
    Step(5);  // holds nothing, reports nothing
    EXPECT_TRUE(LogOf("A:OnJointBreak").empty());
    // Waking the joint makes a working one again, now against the world because the connected body
    // is gone. The body fell during the five steps before, so it is held where it is now, and the
    // height to compare with is read only after them.
    joint.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(joint.GetKitJoint()->getState(), PhysicsKit::kJointSimulating);
    EXPECT_EQ(SavedDesc(joint).actors[1], nullptr);
    const float y = TransformOf(a).GetPosition().y;
    Step(25);
    EXPECT_NEAR(TransformOf(a).GetPosition().y, y, 0.01f);
    EXPECT_EQ(Scene().getNbJoints(), 1);
}

// The kit joint lives only while the game object is active, but the component and its fields
// outlast it. Values set in between must therefore show up in the kit joint that activation makes.
TEST_F(DynamicsJointTest, DeactivationAndDestructionReleaseTheKitJoint)
{
    Rigidbody& a = MakeBlock("A", Vector3f(0, 0, 0));
    Vexel::HingeJoint& hinge = AddJoint<Vexel::HingeJoint>(a);
    ASSERT_EQ(Scene().getNbJoints(), 1);
    a.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(Scene().getNbJoints(), 0);
    // Setters without a kit joint only store.
    hinge.SetAxis(Vector3f(0, 1, 0));
    hinge.SetEnableCollision(true);
    EXPECT_EQ(hinge.GetAxis(), Vector3f(0, 1, 0));
    EXPECT_TRUE(hinge.m_EnableCollision);
    a.GetGameObject().Activate();
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_NE(SavedDesc(hinge).jointFlags & PhysicsKit::kJointCollisionEnabled, 0u);
    // With a live kit joint the setter reaches the kit directly: the flag is gone from the
    // description without a Create.
    hinge.SetEnableCollision(false);
    EXPECT_EQ(SavedDesc(hinge).jointFlags & PhysicsKit::kJointCollisionEnabled, 0u);
    DestroyObjectHighLevel(&hinge);
    EXPECT_EQ(Scene().getNbJoints(), 0);
}

TEST_F(DynamicsJointTest, CharacterJointLimitsAndTargetRotation)
{
    Rigidbody& limb = MakeBlock("Limb", Vector3f(0, 0, 0));
    // Turned before the joint is added, since the joint takes its target rotation from the body as
    // it stands at creation. The quaternion holds the sine and cosine of 22.5 degrees, half the
    // angle.
    TransformOf(limb).SetRotation(Quaternionf(0, 0.38268343f, 0, 0.92387953f));  // 45° about y
    Vexel::CharacterJoint& joint = AddJoint<Vexel::CharacterJoint>(limb);
    PhysicsKit::JointDesc desc = SavedDesc(joint);
    EXPECT_EQ(desc.xMotion, PhysicsKit::kMotionLocked);
    EXPECT_EQ(desc.swing1Motion, PhysicsKit::kMotionLimited);
    EXPECT_NEAR(desc.twistLimitLow.value, -20.0f / 180.0f * kJointTestPi, 1e-5f);
    EXPECT_NEAR(desc.twistLimitHigh.value, 70.0f / 180.0f * kJointTestPi, 1e-5f);
    EXPECT_NEAR(desc.swing1Limit.value, 40.0f / 180.0f * kJointTestPi, 1e-5f);
    // The description asks for a slerp drive and already carries its spring of 50, yet the drive's
    // type is zero, so it does nothing until it is switched on.
    EXPECT_EQ(desc.slerpDrive.driveType, 0u) << "the drive is off";
    EXPECT_FLOAT_EQ(desc.slerpDrive.spring, 50.0f);
    EXPECT_EQ(desc.flags, PhysicsKit::kD6SlerpDrive);
    // The target is the body's rotation at creation, the drive orientation
    // C · R⁻¹ · C⁻¹.
    const Quaternionf r = TransformOf(limb).GetRotation();
    EXPECT_NEAR(Dot(joint.GetTargetRotation(), r), 1.0f, 1e-5f);
    const Quaternionf c = joint.GetConfigurationRotation();
    const Quaternionf expected = c * Conjugate(r) * Conjugate(c);
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with one.
    EXPECT_NEAR(std::fabs(Dot(FromKit(desc.driveOrientation), expected)), 1.0f, 1e-5f);
    // A quaternion of zeros is no rotation and cannot be normalised, so the setter stores the
    // identity in its place.
    joint.SetTargetRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(joint.GetTargetRotation().w, 1.0f);

    // Lower twist above upper: exchanged whole.
    joint.m_LowTwistLimit = {50.0f, 0.5f, 0, 0};
    joint.m_HighTwistLimit = {-30.0f, 0.1f, 0, 0};
    // The limit of -30 moves to the low side with its restitution of 0.1, and the one of 50 to the
    // high side with its 0.5. Swapping the angles alone would leave each with the other's
    // restitution.
    joint.Create();
    desc = SavedDesc(joint);
    EXPECT_NEAR(desc.twistLimitLow.value, -30.0f / 180.0f * kJointTestPi, 1e-5f);
    EXPECT_EQ(desc.twistLimitLow.restitution, 0.1f);
    EXPECT_EQ(desc.twistLimitHigh.restitution, 0.5f);

    // Consistency: swings within 0..180, twists within -180..180.
    joint.m_Swing1Limit.limit = -10.0f;
    joint.m_HighTwistLimit.limit = 200.0f;
    // Works on the fields alone: a swing of -10 becomes 0 and a twist of 200 becomes 180.
    joint.CheckConsistency();
    EXPECT_EQ(joint.m_Swing1Limit.limit, 0.0f);
    EXPECT_EQ(joint.m_HighTwistLimit.limit, 180.0f);

    // A twist axis along the swing axis still gives an orthonormal frame.
    joint.m_Axis = Vector3f(0, 1, 0);
    // Both axes now point along y, so their cross product is zero and cannot supply the third
    // direction. The joint has to pick another normal, and the checks below ask only that it is at
    // right angles to the axis and of length one.
    joint.SetSwingAxis(Vector3f(0, 1, 0));
    desc = SavedDesc(joint);
    EXPECT_NEAR(Dot(FromKit(desc.localAxis[0]), FromKit(desc.localNormal[0])), 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(FromKit(desc.localNormal[0])), 1.0f, 1e-5f);
}

TEST_F(DynamicsJointTest, ConfigurableJointFreeByDefaultAndSwappedOrWorldAxesWhenAsked)
{
    Rigidbody& body = MakeBlock("Cart", Vector3f(0, 0, 0));
    Vexel::ConfigurableJoint& joint = AddJoint<Vexel::ConfigurableJoint>(body);
    PhysicsKit::JointDesc desc = SavedDesc(joint);
    EXPECT_EQ(desc.xMotion, PhysicsKit::kMotionFree);
    EXPECT_EQ(desc.twistMotion, PhysicsKit::kMotionFree);
    EXPECT_NEAR(desc.projectionAngle, 5.0f / 180.0f * kJointTestPi, 1e-6f);
    Step(25);
    // Half a second of free fall is 0.5 · 9.81 · 0.5² = 1.23 m, so the joint, though present,
    // holds nothing back.
    EXPECT_NEAR(TransformOf(body).GetPosition().y, -0.5f * 9.81f * 0.25f, 0.05f) << "free: it falls";

    // Locked y holds it; slerp for any non-zero drive mode.
    joint.m_YMotion = PhysicsKit::kMotionLocked;
    joint.m_RotationDriveMode = 2;
    joint.m_LowAngularXLimit = {40.0f, 0.3f, 0, 0};
    // Low 40 and high 10 are the wrong way round, so the kit's low limit is 10 and brings the
    // restitution of 0.6 with it.
    joint.m_HighAngularXLimit = {10.0f, 0.6f, 0, 0};
    joint.Create();
    desc = SavedDesc(joint);
    EXPECT_EQ(desc.yMotion, PhysicsKit::kMotionLocked);
    EXPECT_EQ(desc.flags, PhysicsKit::kD6SlerpDrive);
    EXPECT_NEAR(desc.twistLimitLow.value, 10.0f / 180.0f * kJointTestPi, 1e-5f);
    EXPECT_EQ(desc.twistLimitLow.restitution, 0.6f);
    // The reloaded joint kept its frames: locked y pulls the body back to
    // the height the joint was made at.
    Step(25);
    EXPECT_NEAR(TransformOf(body).GetPosition().y, 0.0f, 0.02f);

    // Axes in the world however the body is turned; the anchor stays local.
    Rigidbody& turned = MakeBlock("Turned", Vector3f(5, 0, 0));
    TransformOf(turned).SetRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));  // 90° about z
    Vexel::ConfigurableJoint& world = AddJoint<Vexel::ConfigurableJoint>(turned);
    world.m_ConfiguredInWorldSpace = true;
    world.m_Anchor = Vector3f(1, 0, 0);
    world.Create();
    world.AwakeFromLoad(kDefaultAwakeFromLoad);
    world.SetAxis(Vector3f(1, 0, 0));
    world.SetAnchor(Vector3f(1, 0, 0));
    desc = SavedDesc(world);
    // World x in the turned body's frame is its -y.
    EXPECT_NEAR(desc.localAxis[0].y, -1.0f, 1e-5f);
    // Taken as a world offset, (1, 0, 0) would have become (0, -1, 0) in the turned body, as the
    // axis did. It stays at x = 1, which shows that the world setting applies to axes and not to
    // the anchor.
    EXPECT_NEAR(desc.localAnchor[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(desc.localAxis[1].x, 1.0f, 1e-5f);

    // Swapped: the world is the kit's first actor and the frames follow.
    Rigidbody& swapped = MakeBlock("Swapped", Vector3f(0, 10, 0));
    Vexel::ConfigurableJoint& swap = AddJoint<Vexel::ConfigurableJoint>(swapped);
    // Drops the live kit joint, so that the wake below builds a new one from the fields and does
    // not carry over frames from a joint made with the actors in the other order.
    swap.Cleanup();
    swap.m_SwapBodies = true;
    swap.m_Anchor = Vector3f(0, 1, 0);
    swap.AwakeFromLoad(kDefaultAwakeFromLoad);
    desc = SavedDesc(swap);
    EXPECT_EQ(desc.actors[0], nullptr);
    EXPECT_EQ(desc.actors[1], swapped.GetActor());
    EXPECT_FLOAT_EQ(desc.localAnchor[1].y, 1.0f);
    // The body stands at y = 10 with its anchor 1 above it, so the world's side is at 11. Moving
    // the anchor to 2 must move the world's side as well, to 12.
    EXPECT_FLOAT_EQ(desc.localAnchor[0].y, 11.0f);
    swap.SetAnchor(Vector3f(0, 2, 0));
    desc = SavedDesc(swap);
    EXPECT_FLOAT_EQ(desc.localAnchor[1].y, 2.0f);
    EXPECT_FLOAT_EQ(desc.localAnchor[0].y, 12.0f);
}

TEST_F(DynamicsJointTest, DamagedValuesFromDataLeaveNoKitJointAndNoNaN)
{
    Rigidbody& body = MakeBlock("Body", Vector3f(0, 2, 0));
    Vexel::HingeJoint& hinge = AddJoint<Vexel::HingeJoint>(body);
    // Without this the joint made by AddJoint would still be there, and the checks for a null kit
    // joint would not show that the damaged values were refused.
    hinge.Cleanup();
    hinge.m_Anchor = Vector3f(NAN, 0, 0);
    {
        ScopedLogCapture log;
        hinge.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(hinge.GetKitJoint(), nullptr);
        EXPECT_FALSE(log.Lines().empty());
    }
    hinge.m_Anchor = Vector3f(0, 0, 0);
    hinge.SetBreakForce(NAN);
    {
        ScopedLogCapture log;
        hinge.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    }
    // The body goes on without a joint, and its position must stay finite.
    Step(5);
    EXPECT_TRUE(std::isfinite(TransformOf(body).GetPosition().y));
    // Infinity is a valid break force, unlike NaN: it means a joint that does not break, and
    // reaches the kit as the largest float. The earlier refusals leave no mark on the component.
    hinge.SetBreakForce(INFINITY);
    hinge.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(hinge.GetKitJoint(), nullptr) << "the next Create tries again";
}

// Each joint is written, read into a new object of its class and compared field by field. The
// objects have no game object, so this concerns the stored fields alone. Source values differ from
// the defaults where a field is checked for being stored, since a field that was skipped would
// otherwise go unnoticed.
TEST_F(DynamicsJointTest, StoredFormRoundTripOfEveryJoint)
{
    Rigidbody& other = MakeBlock("Other", Vector3f(3, 0, 0));
    auto fillBase = [&](Vexel::Joint& j) {
        j.SetConnectedBody(&other);
        j.m_Anchor = Vector3f(1, 2, 3);
        j.m_Axis = Vector3f(0, 0, 1);
        j.m_AutoConfigureConnectedAnchor = false;
        j.m_ConnectedAnchor = Vector3f(4, 5, 6);
        j.m_BreakForce = 11.0f;
        j.m_BreakTorque = 12.0f;
        j.m_EnableCollision = true;
    };
    // The flags say which of the shared fields the class stores. Where one is false the target
    // must still show the default: an anchor at zero, an axis along x, automatic configuration on.
    // The source had other values, so these also prove that the field was left out.
    auto checkBase = [&](const Vexel::Joint& j, bool axis, bool anchors) {
        EXPECT_EQ(j.GetConnectedBody(), &other);
        EXPECT_EQ(j.m_Anchor, anchors ? Vector3f(1, 2, 3) : Vector3f::zero);
        EXPECT_EQ(j.m_Axis, axis ? Vector3f(0, 0, 1) : Vector3f(1, 0, 0));
        EXPECT_EQ(j.m_AutoConfigureConnectedAnchor, !anchors);
        EXPECT_EQ(j.m_ConnectedAnchor, anchors ? Vector3f(4, 5, 6) : Vector3f::zero);
        EXPECT_EQ(j.m_BreakForce, 11.0f);
        EXPECT_EQ(j.m_BreakTorque, 12.0f);
        EXPECT_TRUE(j.m_EnableCollision);
    };
    {
        Vexel::FixedJoint& source = *NewObject<Vexel::FixedJoint>();
        fillBase(source);
        Vexel::FixedJoint& target = *NewObject<Vexel::FixedJoint>();
        ReadStoredObject(WriteStoredObject(source), target);
        // A fixed joint stores neither axis nor anchors, only the connected body, the break limits
        // and the collision setting.
        checkBase(target, false, false);
    }
    {
        Vexel::SpringJoint& source = *NewObject<Vexel::SpringJoint>();
        fillBase(source);
        source.m_Spring = 3.0f;
        source.m_Damper = 4.0f;
        source.m_MinDistance = 0.5f;
        source.m_MaxDistance = 2.5f;
        Vexel::SpringJoint& target = *NewObject<Vexel::SpringJoint>();
        ReadStoredObject(WriteStoredObject(source), target);
        // The spring joint stores its anchors but not the axis.
        checkBase(target, false, true);
        EXPECT_EQ(target.m_Spring, 3.0f);
        EXPECT_EQ(target.m_Damper, 4.0f);
        EXPECT_EQ(target.m_MinDistance, 0.5f);
        EXPECT_EQ(target.m_MaxDistance, 2.5f);
    }
    {
        Vexel::HingeJoint& source = *NewObject<Vexel::HingeJoint>();
        fillBase(source);
        source.m_UseSpring = true;
        source.m_Spring = {1.0f, 2.0f, 3.0f};
        source.m_UseMotor = true;
        source.m_Motor = {4.0f, 5.0f, 1};
        source.m_UseLimits = true;
        // The braces follow the order in which the fields are declared: the minimum with its two
        // values, then the maximum with its own. Reordering the struct would shift these numbers
        // without a compile error.
        source.m_Limits = {-6.0f, 0.1f, 0.9f, 7.0f, 0.2f, 0.8f};
        Vexel::HingeJoint& target = *NewObject<Vexel::HingeJoint>();
        ReadStoredObject(WriteStoredObject(source), target);
        checkBase(target, true, true);
        EXPECT_TRUE(target.m_UseSpring && target.m_UseMotor && target.m_UseLimits);
        EXPECT_EQ(target.m_Spring.targetPosition, 3.0f);
        EXPECT_EQ(target.m_Motor.freeSpin, 1);
        EXPECT_EQ(target.m_Limits.min, -6.0f);
        EXPECT_EQ(target.m_Limits.max, 7.0f);
        EXPECT_EQ(target.m_Limits.maxBounce, 0.2f);
        EXPECT_EQ(target.m_Limits.minHardness, 0.0f) << "hardness is not stored";
    }
    {
        Vexel::CharacterJoint& source = *NewObject<Vexel::CharacterJoint>();
        fillBase(source);
        source.m_SwingAxis = Vector3f(0, 0, 1);
        source.m_LowTwistLimit = {-5.0f, 0.1f, 0.2f, 0.3f};
        source.m_Swing2Limit = {15.0f, 0.4f, 0.5f, 0.6f};
        Vexel::CharacterJoint& target = *NewObject<Vexel::CharacterJoint>();
        ReadStoredObject(WriteStoredObject(source), target);
        checkBase(target, true, true);
        EXPECT_EQ(target.m_SwingAxis, Vector3f(0, 0, 1));
        EXPECT_EQ(target.m_LowTwistLimit.damper, 0.3f);
        EXPECT_EQ(target.m_Swing2Limit.limit, 15.0f);
        // Not set in the source, so the default of 70 must come through the round trip as well.
        // The same idea is behind the checks of m_XMotion and m_XDrive further down.
        EXPECT_EQ(target.m_HighTwistLimit.limit, 70.0f);
    }
    {
        Vexel::ConfigurableJoint& source = *NewObject<Vexel::ConfigurableJoint>();
        fillBase(source);
        source.m_SecondaryAxis = Vector3f(1, 0, 0);
        source.m_ZMotion = 1;
        source.m_AngularYMotion = 0;
        source.m_LinearLimit = {2.0f, 0.1f, 0, 0};
        source.m_AngularZLimit = {30.0f, 0, 0, 0};
        source.m_TargetPosition = Vector3f(1, 1, 1);
        source.m_YDrive = {3, 10.0f, 1.0f, 99.0f};
        source.m_TargetRotation = Quaternionf(0, 1, 0, 0);
        source.m_RotationDriveMode = 1;
        source.m_SlerpDrive.mode = 1;
        source.m_ProjectionMode = 1;
        source.m_ProjectionDistance = 0.3f;
        source.m_ProjectionAngle = 9.0f;
        source.m_ConfiguredInWorldSpace = true;
        source.m_SwapBodies = true;
        Vexel::ConfigurableJoint& target = *NewObject<Vexel::ConfigurableJoint>();
        ReadStoredObject(WriteStoredObject(source), target);
        checkBase(target, true, true);
        EXPECT_EQ(target.m_SecondaryAxis, Vector3f(1, 0, 0));
        EXPECT_EQ(target.m_ZMotion, 1);
        EXPECT_EQ(target.m_AngularYMotion, 0);
        EXPECT_EQ(target.m_XMotion, 2);
        EXPECT_EQ(target.m_LinearLimit.limit, 2.0f);
        EXPECT_EQ(target.m_AngularZLimit.limit, 30.0f);
        EXPECT_EQ(target.m_TargetPosition, Vector3f(1, 1, 1));
        EXPECT_EQ(target.m_YDrive.mode, 3);
        EXPECT_EQ(target.m_YDrive.maximumForce, 99.0f);
        EXPECT_EQ(target.m_XDrive.maximumForce, FLT_MAX);
        EXPECT_EQ(target.m_TargetRotation.y, 1.0f);
        EXPECT_EQ(target.m_RotationDriveMode, 1);
        EXPECT_EQ(target.m_SlerpDrive.mode, 1);
        EXPECT_EQ(target.m_ProjectionMode, 1);
        EXPECT_EQ(target.m_ProjectionDistance, 0.3f);
        EXPECT_EQ(target.m_ProjectionAngle, 9.0f);
        EXPECT_TRUE(target.m_ConfiguredInWorldSpace);
        EXPECT_TRUE(target.m_SwapBodies);
    }
}

TEST_F(DynamicsJointTest, JointClassesAreRegisteredWithTheModuleOnly)
{
    struct Entry
    {
        int id;
        const char* name;
    };
    const Entry entries[] = {{57, "Joint"},          {59, "HingeJoint"},  {138, "FixedJoint"},
                             {144, "CharacterJoint"}, {145, "SpringJoint"}, {153, "ConfigurableJoint"}};
    // The base's own entry passes too, as a class counts as derived from itself.
    for (const Entry& e : entries)
    {
        EXPECT_EQ(Object::ClassIDToString(e.id), std::string(e.name));
        EXPECT_TRUE(Object::IsDerivedFromClassID(e.id, 57));
    }
    EXPECT_EQ(Object::Produce(57, 0, kMemBaseObject, kCreateObjectDefault), nullptr) << "the base is abstract";
}

// If the kit joint were made while the body has no actor, its null side would mean the world and
// the other body would be pinned in the air. The joint waits instead, and the first collider,
// which gives the body its actor, brings the kit joint with it without a call to Create.
TEST_F(DynamicsJointTest, BodyWithoutCollidersGetsItsJointWhenItsFirstColliderComes)
{
    Rigidbody& anchor = MakeBlock("Anchor", Vector3f(0, 4, 0));
    Vexel::GameObject& go = MakeNode("Bare", Vector3f(1, 4, 0));
    Rigidbody& bare = Add<Rigidbody>(go);
    ASSERT_EQ(bare.GetActor(), nullptr);
    Vexel::FixedJoint& joint = Add<Vexel::FixedJoint>(go);
    joint.SetConnectedBody(&anchor);
    joint.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(joint.GetKitJoint(), nullptr) << "no actor of its own: the anchor is not held in its place";
    EXPECT_EQ(Scene().getNbJoints(), 0);
    Add<BoxCollider>(go);
    ASSERT_NE(bare.GetActor(), nullptr);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(SavedDesc(joint).actors[0], bare.GetActor());
    EXPECT_EQ(SavedDesc(joint).actors[1], anchor.GetActor());
    Step(25);
    EXPECT_NEAR(Distance(TransformOf(anchor).GetPosition(), TransformOf(bare).GetPosition()), 1.0f, 0.02f);
}

// The shared joint fields in the stored type tree: 2048 on the pre-fields,
// the axis also marked as a vector node; the break limits carry nothing.
// The character joint's swing axis and the configurable joint's vectors
// and target rotation are vector nodes too; its motions and drive mode
// are plain.
TEST_F(DynamicsComponentTest, JointFieldsCarryTheirTypeTreeFlags)
{
    struct Case
    {
        Object* joint;
        const char* field;
        uint32_t flags;
    };
    Object* hinge = NewObject<Vexel::HingeJoint>();
    Object* character = NewObject<Vexel::CharacterJoint>();
    Object* configurable = NewObject<Vexel::ConfigurableJoint>();
    const Case cases[] = {
        {hinge, "m_ConnectedBody", 2048},
        {hinge, "m_Anchor", 2048},
        {hinge, "m_Axis", 2048 | 0x200000},
        {hinge, "m_AutoConfigureConnectedAnchor", 2048},
        {hinge, "m_ConnectedAnchor", 2048},
        {hinge, "m_BreakForce", 0},
        {hinge, "m_EnableCollision", 0},
        {character, "m_SwingAxis", 0x200000},
        {configurable, "m_SecondaryAxis", 0x200000},
        {configurable, "m_TargetPosition", 0x200000},
        {configurable, "m_TargetVelocity", 0x200000},
        {configurable, "m_TargetRotation", 0x200000},
        {configurable, "m_TargetAngularVelocity", 0x200000},
        {configurable, "m_XMotion", 0},
        {configurable, "m_RotationDriveMode", 0},
    };
    for (const Case& c : cases)
    {
        TypeTree tree;
        GenerateTypeTree(*c.joint, &tree);
        const std::string wanted = c.field;
        // Searches only the direct children of the root, which is where a joint's own fields
        // stand. The check that follows must be fatal, since the iterator is dereferenced after
        // it.
        const auto node = std::find_if(tree.m_Children.begin(), tree.m_Children.end(),
                                       [&](const TypeTree& child) { return child.m_Name == wanted; });
        ASSERT_NE(node, tree.m_Children.end()) << c.joint->GetClassName() << " " << c.field;
        // Only these two bits are compared. A zero in the table means that neither is set, not
        // that the node has no other flags.
        EXPECT_EQ(node->m_MetaFlag & (2048u | 0x200000u), c.flags) << c.joint->GetClassName() << " " << c.field;
    }
}
