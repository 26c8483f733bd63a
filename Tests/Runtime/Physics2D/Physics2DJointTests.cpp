// The 2D joints: anchors and scale, the ground body, self connection, the
// concrete joints' Box2D settings and the hinge's kept rest angle.
#include <algorithm>
#include <cmath>

#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Physics2D/Physics2DSceneFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Radians per degree, since Box2D takes angles in radians: 45 degrees becomes 0.785398.
constexpr float kDegrees2D = 3.14159265f / 180.f;
}

class Physics2DJointTest : public Physics2DSceneTest
{
protected:
    // Builds a node with a rigidbody and then the joint, in that order, so the joint finds a body
    // on its own object. The rigidbody is handed back through the optional pointer when a test
    // wants to connect or turn it.
    template <class T>
    T& MakeJoint(const char* name, const Vector3f& position, Rigidbody2D** body = nullptr)
    {
        Vexel::GameObject& go = MakeNode(name, position);
        Rigidbody2D& rigidbody = Add<Rigidbody2D>(go);
        if (body != nullptr)
            *body = &rigidbody;
        return Add<T>(go);
    }
};

TEST_F(Physics2DJointTest, UnconnectedJointHoldsTheBodyToAWorldPoint)
{
    HingeJoint2D& hinge = MakeJoint<HingeJoint2D>("Hinge", Vector3f(0, 0, 0));
    hinge.SetConnectedAnchor(Vector2f(2, 3));
    // Builds the Box2D joint from the values set just above. Tests call this after changing
    // settings and before reading the joint back.
    hinge.ReCreate(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // With no connected rigidbody the ground body stands in as body B. It sits at the origin, so
    // the connected anchor (2, 3) is also the world point.
    EXPECT_EQ(hinge.GetJoint()->GetBodyB(), GetPhysicsGroundBody2D());
    EXPECT_FLOAT_EQ(hinge.GetJoint()->GetAnchorB().x, 2.f);
    EXPECT_FLOAT_EQ(hinge.GetJoint()->GetAnchorB().y, 3.f);
    // Checks the way back as well, from the Box2D joint to the component that owns it.
    EXPECT_EQ(Joint2D::FromJoint(hinge.GetJoint()), &hinge);
}

TEST_F(Physics2DJointTest, AnchorFollowsTheLossyScale)
{
    HingeJoint2D& hinge = MakeJoint<HingeJoint2D>("Hinge", Vector3f(0, 0, 0));
    hinge.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 0.5f, 1));
    hinge.SetAnchor(Vector2f(1, 1));
    hinge.ReCreate(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // Box2D bodies have no scale, so it must be multiplied into the anchor: (1, 1) times (2, 0.5)
    // gives (2, 0.5).
    const b2Vec2 local = static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetLocalAnchorA();
    EXPECT_FLOAT_EQ(local.x, 2.f);
    EXPECT_FLOAT_EQ(local.y, 0.5f);
}

TEST_F(Physics2DJointTest, JointConnectedToItsOwnBodyWarnsAndMakesNothing)
{
    Rigidbody2D* body = nullptr;
    HingeJoint2D& hinge = MakeJoint<HingeJoint2D>("Door", Vector3f(0, 0, 0), &body);
    hinge.SetConnectedRigidBody(body);
    // Capturing starts after the setup, so the single line expected below can come only from the
    // attempt to create the joint.
    ScopedLogCapture log;
    hinge.ReCreate(true);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.Count("Cannot create 2D joint on 'Door' as it connects to itself.\n"), 1);
}

TEST_F(Physics2DJointTest, HingeLimitsReachBox2DOrderedAndInRadians)
{
    HingeJoint2D& hinge = MakeJoint<HingeJoint2D>("Hinge", Vector3f(0, 0, 0));
    hinge.m_UseLimits = true;
    // The limits are given the wrong way round on purpose. Box2D requires lower to be no greater
    // than upper, so they have to be swapped on the way in, giving about -0.5236 and 0.5236
    // radians.
    hinge.m_AngleLimits.m_LowerAngle = 30.f;
    hinge.m_AngleLimits.m_UpperAngle = -30.f;
    hinge.ReCreate(true);
    auto* joint = static_cast<b2RevoluteJoint*>(hinge.GetJoint());
    ASSERT_NE(joint, nullptr);
    EXPECT_TRUE(joint->IsLimitEnabled());
    EXPECT_NEAR(joint->GetLowerLimit(), -30.f * kDegrees2D, 1e-6f);
    EXPECT_NEAR(joint->GetUpperLimit(), 30.f * kDegrees2D, 1e-6f);
    // The swap applies to what Box2D receives; the stored value keeps the order it was given.
    EXPECT_EQ(hinge.m_AngleLimits.m_LowerAngle, 30.f);
}

TEST_F(Physics2DJointTest, StoredJointValuesAreClamped)
{
    SliderJoint2D& slider = MakeJoint<SliderJoint2D>("Slider", Vector3f(0, 0, 0));
    slider.m_TranslationLimits.m_LowerTranslation = 2.f;
    // An upper limit below the lower one is raised to meet it, here from -1 to 2. Unlike the
    // hinge's angles, the pair is not swapped, and the stored value itself changes.
    slider.m_TranslationLimits.m_UpperTranslation = -1.f;
    slider.CheckConsistency();
    EXPECT_EQ(slider.m_TranslationLimits.m_UpperTranslation, 2.f);

    DistanceJoint2D& distance = MakeJoint<DistanceJoint2D>("Distance", Vector3f(5, 0, 0));
    // A length of zero is lifted to a small positive minimum.
    distance.m_Distance = 0.f;
    distance.CheckConsistency();
    EXPECT_EQ(distance.m_Distance, 0.005f);

    SpringJoint2D& spring = MakeJoint<SpringJoint2D>("Spring", Vector3f(9, 0, 0));
    spring.m_DampingRatio = 1.5f;
    // A NaN coordinate must not reach the solver, where it would spread to the body's position. By
    // the time the joint is built, x has to read 0.
    spring.SetAnchor(Vector2f(NAN, 1));
    spring.CheckConsistency();
    EXPECT_EQ(spring.m_DampingRatio, 1.f);
    spring.ReCreate(true);
    ASSERT_NE(spring.GetJoint(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(spring.GetJoint())->GetLocalAnchorA().x, 0.f);
}

TEST_F(Physics2DJointTest, SliderAxisAndWheelDefaults)
{
    SliderJoint2D& slider = MakeJoint<SliderJoint2D>("Slider", Vector3f(0, 0, 0));
    // The axis is the cosine and sine of the angle, so 90 degrees gives (0, 1). The cosine is not
    // exactly zero in float, hence the tolerance.
    slider.m_Angle = 90.f;
    slider.ReCreate(true);
    ASSERT_NE(slider.GetJoint(), nullptr);
    const b2Vec2 axis = static_cast<b2PrismaticJoint*>(slider.GetJoint())->GetLocalAxisA();
    EXPECT_NEAR(axis.x, 0.f, 1e-6f);
    EXPECT_NEAR(axis.y, 1.f, 1e-6f);

    Rigidbody2D* other = nullptr;
    // This hinge is a by-product; the call is made for the rigidbody that the wheel connects to
    // below.
    MakeJoint<HingeJoint2D>("Car", Vector3f(5, 0, 0), &other);
    WheelJoint2D& wheel = MakeJoint<WheelJoint2D>("Wheel", Vector3f(5, -1, 0));
    wheel.ReCreate(true);
    EXPECT_EQ(wheel.GetJoint(), nullptr);  // a wheel needs a connected body
    wheel.SetConnectedRigidBody(other);
    // The same component recovers: the earlier failure leaves nothing behind that stops the joint
    // being made once a body is connected.
    wheel.ReCreate(true);
    auto* joint = static_cast<b2WheelJoint*>(wheel.GetJoint());
    ASSERT_NE(joint, nullptr);
    // None of these values were set by the test, so they pin the defaults: a vertical suspension
    // axis, the motor off and a spring with some stiffness.
    EXPECT_NEAR(joint->GetLocalAxisA().y, 1.f, 1e-6f);
    EXPECT_FALSE(joint->IsMotorEnabled());
    EXPECT_GT(joint->GetStiffness(), 0.f);
}

TEST_F(Physics2DJointTest, RopeLetsTheBodiesComeCloserButNotFarther)
{
    DistanceJoint2D& rope = MakeJoint<DistanceJoint2D>("Rope", Vector3f(0, 0, 0));
    // Without gravity the body moves only by the velocity given below, and later stays put if the
    // rope is slack.
    rope.GetGameObject().QueryComponent<Rigidbody2D>()->SetGravityScale(0.f);
    rope.m_MaxDistanceOnly = true;
    rope.m_Distance = 3.f;
    rope.SetConnectedAnchor(Vector2f(0, 2));
    rope.ReCreate(true);
    b2Body* body = rope.GetGameObject().QueryComponent<Rigidbody2D>()->GetBody();
    // The body starts 2 units from the anchor at (0, 2) and heads away. It has 1 unit of slack, so
    // the rope pulls tight at y -1, where the distance is 3.
    body->SetLinearVelocity(b2Vec2(0, -5));
    Step(50);
    EXPECT_NEAR((body->GetPosition() - b2Vec2(0, 2)).Length(), 3.f, 0.05f);
    body->SetTransform(b2Vec2(0, 1), 0);
    // Stops the body, or what is left of its motion would carry it off and hide whether the rope
    // pushes. A rigid distance joint would drive it out to 3 units.
    body->SetLinearVelocity(b2Vec2(0, 0));
    Step(5);
    EXPECT_NEAR(body->GetPosition().y, 1.f, 1e-3f);  // 1 unit from the anchor: slack
}

TEST_F(Physics2DJointTest, HingeKeepsItsRestAngleAcrossAnAnchorChange)
{
    Rigidbody2D* a = nullptr;
    HingeJoint2D& hinge = MakeJoint<HingeJoint2D>("A", Vector3f(0, 0, 0), &a);
    Rigidbody2D* b = nullptr;
    MakeJoint<HingeJoint2D>("B", Vector3f(1, 0, 0), &b);
    // Turns B before the joint exists. The reference angle is B's angle minus A's when the joint
    // is made, so it comes out as 45 degrees.
    b->GetBody()->SetTransform(b->GetBody()->GetPosition(), 45.f * kDegrees2D);
    hinge.SetConnectedRigidBody(b);
    hinge.ReCreate(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.785398f, 1e-5f);
    // B is turned back to 0, so an angle measured now would differ from the kept one and the next
    // check can tell them apart.
    b->GetBody()->SetTransform(b->GetBody()->GetPosition(), 0.f);
    // Changing the anchor must carry the old rest angle over. The joint is fetched again for each
    // check, as the change may have replaced it.
    hinge.SetAnchor(Vector2f(0.5f, 0));
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.785398f, 1e-5f);
    // An explicit rebuild with true measures afresh, and with both bodies at angle 0 the result is
    // 0.
    hinge.ReCreate(true);
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.f, 1e-5f);
}

TEST_F(Physics2DJointTest, DestroyingAJoinedBodyReleasesTheJointFirst)
{
    Rigidbody2D* a = nullptr;
    HingeJoint2D& hinge = MakeJoint<HingeJoint2D>("A", Vector3f(0, 0, 0), &a);
    Rigidbody2D* b = nullptr;
    MakeJoint<HingeJoint2D>("B", Vector3f(1, 0, 0), &b);
    hinge.SetConnectedRigidBody(b);
    hinge.ReCreate(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // Box2D frees the joints attached to a body along with it, so the hinge on A has to let go of
    // its pointer or it would dangle.
    Vexel::DestroyObjectHighLevel(&b->GetGameObject());
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld()->GetJointCount(), 0);
    Step(3);
    Vexel::DestroyObjectHighLevel(&hinge.GetGameObject());
    // With both objects gone, the ground body is the one left.
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
}

// The anchors' nodes carry the editor's two-column flag in the stored type
// tree, for every anchored joint.
TEST_F(Physics2DJointTest, AnchorNodesCarryTheirMetaFlag)
{
    Object* joints[] = {&MakeJoint<HingeJoint2D>("Hinge", Vector3f(0, 0, 0)),
                        &MakeJoint<DistanceJoint2D>("Distance", Vector3f(2, 0, 0))};
    for (Object* joint : joints)
    {
        TypeTree tree;
        GenerateTypeTree(*joint, &tree);
        int found = 0;
        for (const TypeTree& child : tree.m_Children)
        {
            if (child.m_Name != "m_Anchor" && child.m_Name != "m_ConnectedAnchor")
                continue;
            ++found;
            EXPECT_EQ(child.m_Type, "Vector2f") << child.m_Name;
            // Masked with the bit, as other flags may be set on the same node.
            EXPECT_EQ(child.m_MetaFlag & 0x200000u, 0x200000u) << joint->GetClassName() << " " << child.m_Name;
        }
        // Guards the loop above, which would pass without checking anything if neither anchor were
        // in the tree.
        EXPECT_EQ(found, 2) << joint->GetClassName();
        const auto body = std::find_if(tree.m_Children.begin(), tree.m_Children.end(),
                                       [](const TypeTree& c) { return c.m_Name == "m_ConnectedRigidBody"; });
        ASSERT_NE(body, tree.m_Children.end());
        EXPECT_EQ(body->m_MetaFlag & 0x200000u, 0u) << "the flag is the anchors' own";
    }
}

// The slider and the wheel's suspension are stored at version 2; the other
// joints and records at the default.
TEST_F(Physics2DJointTest, SliderAndSuspensionAreStoredAtVersionTwo)
{
    TypeTree slider;
    GenerateTypeTree(MakeJoint<SliderJoint2D>("Slider", Vector3f(0, 0, 0)), &slider);
    EXPECT_EQ(slider.m_Version, 2);
    TypeTree hinge;
    GenerateTypeTree(MakeJoint<HingeJoint2D>("Hinge", Vector3f(2, 0, 0)), &hinge);
    EXPECT_EQ(hinge.m_Version, 1);
    TypeTree wheel;
    GenerateTypeTree(MakeJoint<WheelJoint2D>("Wheel", Vector3f(4, 0, 0)), &wheel);
    // The tree is taken by reference, so the iterator returned belongs to the caller's tree and
    // may be compared with its end.
    const auto find = [](const TypeTree& tree, const char* name) {
        return std::find_if(tree.m_Children.begin(), tree.m_Children.end(),
                            [&](const TypeTree& child) { return child.m_Name == name; });
    };
    const auto suspension = find(wheel, "m_Suspension");
    ASSERT_NE(suspension, wheel.m_Children.end());
    EXPECT_EQ(suspension->m_Type, "JointSuspension2D");
    // The version belongs to the nested record, not to the wheel around it; the motor beside it
    // stays at 1.
    EXPECT_EQ(suspension->m_Version, 2);
    const auto motor = find(wheel, "m_Motor");
    ASSERT_NE(motor, wheel.m_Children.end());
    EXPECT_EQ(motor->m_Version, 1);
}
