// The wheel collider: only on a rigid body, sizes from the y scale, the
// wheel mass, refused springs and curves, a body on four wheels settling
// where its springs carry it, and its stored form.
#include <string>

#include "Runtime/Dynamics/WheelCollider.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredObjectStreams.h"

class WheelColliderTest : public DynamicsComponentTest
{
protected:
    WheelCollider& AddWheel(Vexel::GameObject& go)
    {
        WheelCollider& wheel = Add<WheelCollider>(go);
        return wheel;
    }
};

TEST_F(WheelColliderTest, WithoutARigidBodyThereIsNoWheel)
{
    Vexel::GameObject& go = MakeNode("Loose", Vector3f(0, 1, 0));
    ScopedLogCapture log;
    WheelCollider& wheel = AddWheel(go);
    EXPECT_EQ(wheel.GetShape(), nullptr);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines()[0].find("WheelCollider requires an attached Rigidbody to function."), std::string::npos);
    // With a body it is one of the body's shapes.
    Rigidbody& body = Add<Rigidbody>(go);
    Add<BoxCollider>(go);
    wheel.Create(nullptr);
    ASSERT_NE(wheel.GetShape(), nullptr);
    EXPECT_EQ(wheel.GetShape()->getType(), PhysicsKit::kShapeWheel);
    EXPECT_EQ(wheel.GetRigidbody(), &body);
    EXPECT_FALSE(wheel.GetIsTrigger());
}

TEST_F(WheelColliderTest, SizesFollowTheYScaleAndTheMassIsKeptAboveZero)
{
    Vexel::GameObject& go = MakeNode("Scaled", Vector3f(0, 1, 0));
    TransformOf(*go.QueryComponent<Transform>()).SetLocalScale(Vector3f(3, 2, 5));
    Add<Rigidbody>(go);
    WheelCollider& wheel = AddWheel(go);
    wheel.SetRadius(0.5f);
    wheel.SetSuspensionDistance(0.2f);
    EXPECT_FLOAT_EQ(wheel.GetGlobalRadius(), 1.0f);
    EXPECT_FLOAT_EQ(wheel.GetGlobalSuspensionDistance(), 0.4f);
    ASSERT_NE(wheel.GetShape(), nullptr);
    EXPECT_EQ(wheel.GetShape()->getMaterial(), 2) << "the scene's material without friction";

    wheel.SetMass(0.0f);
    EXPECT_FLOAT_EQ(wheel.GetMass(), 0.00001f);
    EXPECT_FLOAT_EQ(wheel.GetInverseWheelMass(), 100000.0f);
    wheel.SetMass(0.00001f);  // the stored value: not clamped again
    EXPECT_FLOAT_EQ(wheel.GetMass(), 0.00001f);
    wheel.SetMass(4.0f);
    EXPECT_FLOAT_EQ(wheel.GetInverseWheelMass(), 0.25f);
}

TEST_F(WheelColliderTest, DamagedSpringOrCurveGivesNoWheelAndTheMessage)
{
    Vexel::GameObject& go = MakeNode("Car", Vector3f(0, 1, 0));
    Rigidbody& body = Add<Rigidbody>(go);
    Add<BoxCollider>(go);
    WheelCollider& wheel = AddWheel(go);
    ASSERT_NE(wheel.GetShape(), nullptr);
    {
        ScopedLogCapture log;
        wheel.SetSuspensionSpring(JointSpring{1.0f, -1.0f, 0.0f});
        EXPECT_EQ(wheel.GetShape(), nullptr);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_NE(log.Lines()[0].find("This collider has some illegal parameters."), std::string::npos);
    }
    ASSERT_NE(body.GetActor(), nullptr) << "the body keeps its other shapes";
    EXPECT_EQ(body.GetActor()->getNbShapes(), 1);
    wheel.SetSuspensionSpring(JointSpring{1.0f, 0.0f, 0.0f});
    wheel.Create(nullptr);
    EXPECT_NE(wheel.GetShape(), nullptr);
    {
        ScopedLogCapture log;
        WheelFrictionCurve broken;
        broken.asymptoteSlip = 0.5f;  // before the extremum
        wheel.SetSidewaysFriction(broken);
        EXPECT_EQ(wheel.GetShape(), nullptr);
        EXPECT_FALSE(log.Lines().empty());
    }
}

TEST_F(WheelColliderTest, BodyOnFourWheelsSettlesWhereItsSpringsCarryIt)
{
    MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(100, 1, 100));
    Vexel::GameObject& car = MakeNode("Car", Vector3f(0, 1.3f, 0));
    BoxCollider& hull = Add<BoxCollider>(car);
    hull.SetSize(Vector3f(2, 0.5f, 4));
    Rigidbody& body = Add<Rigidbody>(car);
    body.SetMass(4.0f);
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.5f, 1.5f})
        {
            Vexel::GameObject& hub = MakeNode("Hub", Vector3f(x, 0.8f, z), &TransformOf(body));
            WheelCollider& wheel = AddWheel(hub);
            wheel.SetRadius(0.25f);
            wheel.SetSuspensionDistance(0.5f);
            wheel.SetSuspensionSpring(JointSpring{100.0f, 20.0f, 0.0f});
            ASSERT_EQ(wheel.GetRigidbody(), &body);
        }
    ASSERT_EQ(body.GetActor()->getNbShapes(), 5);
    Step(200);
    // Each spring carries 9.81 N over 100 N/m; the wheel tops sit 0.5 below
    // the body's centre.
    EXPECT_NEAR(TransformOf(body).GetPosition().y, 0.5f + 0.75f - 0.0981f, 0.005f);
}

TEST_F(WheelColliderTest, AReparentedWheelKeepsItsBodyAndFollowsItsTransformOnIt)
{
    // A wheel under a car's body, moved (keeping its world pose) under a
    // loose object and then under another body: it stays the car's wheel,
    // one of the car's shapes where its transform is, and says nothing.
    // Any other collider moves to the body it is under now.
    Vexel::GameObject& car = MakeNode("Car", Vector3f(0, 2, 0));
    Add<BoxCollider>(car);
    Rigidbody& carBody = Add<Rigidbody>(car);
    carBody.SetUseGravity(false);
    Vexel::GameObject& hub = MakeNode("Hub", Vector3f(1, 1.5f, 0), &TransformOf(carBody));
    WheelCollider& wheel = AddWheel(hub);
    ASSERT_EQ(wheel.GetRigidbody(), &carBody);
    Vexel::GameObject& loose = MakeNode("Loose", Vector3f(0, 0, 0));
    Vexel::GameObject& truck = MakeNode("Truck", Vector3f(10, 2, 0));
    Add<BoxCollider>(truck);
    Rigidbody& truckBody = Add<Rigidbody>(truck);
    truckBody.SetUseGravity(false);

    ScopedLogCapture log;
    Transform& hubTransform = TransformOf(*hub.QueryComponent<Transform>());
    hubTransform.SetParent(&TransformOf(*loose.QueryComponent<Transform>()), Transform::kWorldPositionStays);
    ASSERT_NE(wheel.GetShape(), nullptr);
    EXPECT_EQ(wheel.GetRigidbody(), &carBody);
    EXPECT_EQ(carBody.GetActor()->getNbShapes(), 2);
    // Its new parent moves it: on the car's actor it is where it is now.
    TransformOf(*loose.QueryComponent<Transform>()).SetPosition(Vector3f(0, 0, 3));
    ASSERT_NE(wheel.GetShape(), nullptr);
    EXPECT_EQ(wheel.GetRigidbody(), &carBody);
    EXPECT_NEAR(wheel.GetShape()->getGlobalPose().position.z, 3.0f, 1e-4f);
    EXPECT_NEAR(wheel.GetShape()->getGlobalPose().position.x, 1.0f, 1e-4f);
    hubTransform.SetParent(&TransformOf(truckBody), Transform::kWorldPositionStays);
    EXPECT_EQ(wheel.GetRigidbody(), &carBody);
    EXPECT_EQ(truckBody.GetActor()->getNbShapes(), 1);
    EXPECT_TRUE(log.Lines().empty());

    // A box moved the same way goes to the truck.
    Vexel::GameObject& crate = MakeNode("Crate", Vector3f(-1, 1.5f, 0), &TransformOf(carBody));
    BoxCollider& box = Add<BoxCollider>(crate);
    ASSERT_EQ(box.GetRigidbody(), &carBody);
    TransformOf(*crate.QueryComponent<Transform>()).SetParent(&TransformOf(truckBody), Transform::kWorldPositionStays);
    EXPECT_EQ(box.GetRigidbody(), &truckBody);

    // Made again, the wheel takes the body it is under now.
    wheel.SetRadius(0.4f);
    EXPECT_EQ(wheel.GetRigidbody(), &truckBody);
}

TEST_F(WheelColliderTest, StoredFormRoundTrip)
{
    WheelCollider& source = *NewObject<WheelCollider>();
    source.Reset();
    source.SetCenter(Vector3f(1, 2, 3));
    source.SetRadius(0.4f);
    source.SetSuspensionDistance(0.3f);
    source.SetSuspensionSpring(JointSpring{5.0f, 6.0f, 0.5f});
    source.SetMass(20.0f);
    WheelFrictionCurve forward{0.5f, 100.0f, 1.5f, 50.0f, 2.0f};
    source.SetForwardFriction(forward);
    source.SetEnabled(false);
    WheelCollider& target = *NewObject<WheelCollider>();
    ReadStoredObject(WriteStoredObject(source), target);
    EXPECT_EQ(target.GetCenter(), Vector3f(1, 2, 3));
    EXPECT_EQ(target.GetRadius(), 0.4f);
    EXPECT_EQ(target.GetSuspensionDistance(), 0.3f);
    EXPECT_EQ(target.GetSuspensionSpring().targetPosition, 0.5f);
    EXPECT_EQ(target.GetMass(), 20.0f);
    EXPECT_FALSE(target.GetForwardFriction() != forward);
    EXPECT_EQ(target.GetSidewaysFriction().extremumValue, 20000.0f);
    EXPECT_FALSE(target.GetEnabled());
    EXPECT_EQ(Object::ClassIDToString(146), "WheelCollider");
    // A wheel made without Reset carries the kit's own tire values, which
    // the kit takes.
    WheelCollider& fresh = *NewObject<WheelCollider>();
    EXPECT_EQ(fresh.GetForwardFriction().stiffnessFactor, 1000000.0f);
    const WheelFrictionCurve& c = fresh.GetSidewaysFriction();
    EXPECT_TRUE((PhysicsKit::TireFunctionDesc{c.extremumSlip, c.extremumValue, c.asymptoteSlip, c.asymptoteValue,
                                              c.stiffnessFactor}
                     .IsValid()));
}
