// VexelEngine.Physics2D, RaycastHit2D, Collider2D and Collision2D as
// scripts see them: ray casts and the camera ray through the registered
// native functions against hand-computed hits, layer masks, zero and
// not-a-number directions, the caller's array of the non-allocating call,
// the collider's body, destroyed colliders, and the collision value of
// either side of a pair.
#include <cmath>
#include <limits>

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Physics2D.h"
#include "ScriptAPI/VexelEngine/Physics2DBindings.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "Tests/Runtime/Physics2D/Physics2DSceneFixture.h"
#include "Tests/Support/ScriptedComponentScene.h"

namespace Physics2DScriptTests
{
namespace VE = VexelEngine;

// Serves as the longest reach and, as the pair −kInfinity to kInfinity, as depth bounds that leave
// no collider out.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Scene helpers such as MakeBox make native colliders and bodies; Script<T>(pointer) gives the
// script reference for one of them, and the tests compare it with what the script calls return.
class Physics2DScriptTest : public ScriptedComponentScene<Physics2DSceneTest>
{
protected:

    // The direction goes through as given, not made unit length first. With the default reach of
    // 10, a hit 2 units away has a fraction of 0.2; a mask of −1 has every layer bit set.
    static VE::RaycastHit2D Cast(VE::Vector2 origin, VE::Vector2 direction, float distance = 10.0f,
                                 int32_t layerMask = -1)
    {
        return VE::Physics2D::Raycast(origin, direction, distance, layerMask);
    }

    // The result is used without a null check, so a cast that meets nothing must still give an
    // array, of length 0. The tests that expect a count of 0 rest on this.
    static int AllCount(VE::Vector2 origin, VE::Vector2 direction, float distance = 10.0f, int32_t layerMask = -1)
    {
        return VE::Physics2D::RaycastAll(origin, direction, distance, layerMask)->Length();
    }

    // The fields are set one by one, so that a direction of zero length or with a not-a-number
    // part reaches the cast unchanged.
    static VE::Ray CameraRay(const VE::Vector3& origin, const VE::Vector3& direction)
    {
        VE::Ray ray;
        ray.m_Origin = origin;
        ray.m_Direction = direction;
        return ray;
    }
};

TEST_F(Physics2DScriptTest, AScriptRayHitsTheNearerBoxAtTheHandComputedPoint)
{
    BoxCollider2D& near = MakeBox("Near", Vector3f(3, 0, 0), Vector2f(2, 2));  // x from 2 to 4
    BoxCollider2D& far = MakeBox("Far", Vector3f(8, 0, 0), Vector2f(2, 2));    // x from 7 to 9
    // The direction has length 2 on purpose. The reach is still 10 units: the hit at x = 2 has
    // distance 2 and fraction 2/10 = 0.2. Were the reach scaled by the direction's length, it
    // would be 20 and the fraction 0.1.
    const VE::RaycastHit2D hit = Cast(VE::Vector2(0, 0), VE::Vector2(2, 0));
    EXPECT_EQ(Script<VE::Collider2D>(&near), hit.m_Collider);
    EXPECT_NEAR(2.0f, hit.m_Point.x, 1e-4f);
    EXPECT_NEAR(0.0f, hit.m_Point.y, 1e-4f);
    // A ray has no width, so the centroid falls on the hit point itself.
    EXPECT_NEAR(2.0f, hit.m_Centroid.x, 1e-4f);
    // The ray travels towards +x and meets the left face, whose outward normal points back at the
    // origin.
    EXPECT_NEAR(-1.0f, hit.m_Normal.x, 1e-5f);
    EXPECT_NEAR(2.0f, hit.m_Distance, 1e-4f);
    EXPECT_NEAR(0.2f, hit.m_Fraction, 1e-5f);

    const vx::Ref<vx::Array<VE::RaycastHit2D>> all =
        VE::Physics2D::RaycastAll(VE::Vector2(0, 0), VE::Vector2(1, 0), kInfinity, -1);
    ASSERT_EQ(2, all->Length());
    // The results come in order along the ray, so index 0 must be the same collider as the single
    // cast found.
    EXPECT_EQ(Script<VE::Collider2D>(&near), (*all)[0].get_collider());
    EXPECT_EQ(Script<VE::Collider2D>(&far), (*all)[1].get_collider());
    // An infinite reach counts fractions in units along the ray.
    EXPECT_NEAR(7.0f, (*all)[1].get_fraction(), 1e-2f);
    // The far box's left face is at 8 − 1 = 7. The point is held to 1e-4 here, a closer match than
    // is asked of the fraction for an infinite reach.
    EXPECT_NEAR(7.0f, (*all)[1].get_point().x, 1e-4f);
    // A reach that stops between them.
    EXPECT_EQ(1, AllCount(VE::Vector2(0, 0), VE::Vector2(1, 0), 5.0f));
}

TEST_F(Physics2DScriptTest, LayerMasksAndDepthsChooseTheCollidersAScriptRayMeets)
{
    BoxCollider2D& near = MakeBox("Near", Vector3f(3, 0, 0), Vector2f(2, 2));
    // The z of 4 does not move the box in the plane of the ray; it gives the depth bounds
    // something to tell the two boxes apart by.
    BoxCollider2D& far = MakeBox("Far", Vector3f(8, 0, 4), Vector2f(2, 2));
    // The layers are set after the colliders exist, so the masks below must follow a layer changed
    // later, not the one a collider was made with.
    near.GetGameObject().SetLayer(8);
    far.GetGameObject().SetLayer(9);
    // One cast and its outcome: the collider met first, null for a miss, and how many colliders
    // the same mask and bounds let through.
    struct Case
    {
        int32_t mask;
        float minDepth, maxDepth;
        Collider2D* first;
        int count;
    };
    // A mask has one bit for each layer: 1 << 9 lets through layer 9 alone, ~(1 << 8) everything
    // but layer 8. For depths, 3 to 5 holds Far's z of 4 and leaves out Near's 0, while 1 to 2
    // lies between the two and meets neither.
    const Case cases[] = {
        {-1, -kInfinity, kInfinity, &near, 2},
        {1 << 9, -kInfinity, kInfinity, &far, 1},
        {~(1 << 8), -kInfinity, kInfinity, &far, 1},
        {1 << 8, -kInfinity, kInfinity, &near, 1},
        {0, -kInfinity, kInfinity, nullptr, 0},
        // Depth by the transform's z; the two bounds given either way round.
        {-1, 3.0f, 5.0f, &far, 1},
        {-1, 5.0f, 3.0f, &far, 1},
        {-1, 1.0f, 2.0f, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " depths " << c.minDepth << " to " << c.maxDepth);
        const VE::RaycastHit2D hit =
            VE::Physics2D::Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0), 10.0f, c.mask, c.minDepth, c.maxDepth);
        // A null case is compared with an empty reference, the collider of a record that no hit
        // has filled.
        EXPECT_EQ(c.first != nullptr ? Script<VE::Collider2D>(c.first) : vx::Ref<VE::Collider2D>(),
                  hit.m_Collider);
        // The native call takes its vectors by reference, so they need to be named variables, not
        // temporaries. It is called directly because AllCount has no depth bounds to pass on.
        VE::Vector2 origin(0, 0), direction(1, 0);
        EXPECT_EQ(c.count,
                  VE::Physics2D::INTERNAL_CALL_RaycastAll(origin, direction, 10.0f, c.mask, c.minDepth, c.maxDepth)
                      ->Length());
    }
}

TEST_F(Physics2DScriptTest, ZeroAndNotANumberDirectionsHitNothingOutsideAndOnlyTheStartInside)
{
    MakeBox("Box", Vector3f(3, 0, 0), Vector2f(2, 2));
    // The box covers x from 2 to 4, so this start is 2 units short of it.
    const VE::Vector2 outside(0, 0);
    // The infinite direction belongs here because it has no unit vector: infinity divided by an
    // infinite length is not a number.
    for (const VE::Vector2& direction : {VE::Vector2(0, 0), VE::Vector2(kNaN, 0), VE::Vector2(kNaN, kNaN),
                                         VE::Vector2(kInfinity, 0)})
    {
        SCOPED_TRACE(testing::Message() << "direction " << direction.x << ", " << direction.y);
        EXPECT_FALSE(Cast(outside, direction).m_Collider);
        EXPECT_EQ(0, AllCount(outside, direction));
        // An infinite reach is tried as well as the finite one, since 0 times infinity is not a
        // number and could spoil the ray's end point in a way that 0 times 10 does not.
        EXPECT_EQ(0, AllCount(outside, direction, kInfinity));
    }
    // A not-a-number origin hits nothing; a reach that is not a number is
    // the longest reach, not none.
    EXPECT_EQ(0, AllCount(VE::Vector2(kNaN, 0), VE::Vector2(1, 0)));
    EXPECT_EQ(1, AllCount(outside, VE::Vector2(1, 0), kNaN));
    // The same reach pointed away from the box finds nothing, which shows that the hit before it
    // came from the ray's path and not from a query that takes in everything.
    EXPECT_EQ(0, AllCount(outside, VE::Vector2(-1, 0), kNaN));

    // From inside, a zero direction still finds the box it starts in: at
    // the origin, with no normal.
    const VE::RaycastHit2D inside = Cast(VE::Vector2(3, 0.5f), VE::Vector2(0, 0));
    // The start (3, 0.5) is within the box, which covers x from 2 to 4 and y from −1 to 1. The
    // comparisons that follow are exact because the point is the start itself, with no distance
    // added.
    ASSERT_TRUE(inside.m_Collider);
    EXPECT_EQ(0.0f, inside.m_Distance);
    EXPECT_EQ(0.0f, inside.m_Fraction);
    EXPECT_EQ(3.0f, inside.m_Point.x);
    EXPECT_EQ(0.5f, inside.m_Point.y);
    EXPECT_EQ(0.0f, inside.m_Normal.x);
    EXPECT_EQ(0.0f, inside.m_Normal.y);
}

// The by-reference call writes its record on a hit and leaves it alone on a miss. A caller that
// uses one record for several casts must therefore clear it in between, or an old hit reads as a
// new one.
TEST_F(Physics2DScriptTest, AMissLeavesTheCallersRecordAsItWas)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(3, 0, 0), Vector2f(2, 2));
    VE::RaycastHit2D hit;
    VE::Physics2D::Internal_Raycast(VE::Vector2(0, 0), VE::Vector2(1, 0), 10.0f, -1, -kInfinity, kInfinity, hit);
    ASSERT_EQ(Script<VE::Collider2D>(&box), hit.m_Collider);
    // The ray now points away from the box, with the record still full from the first cast.
    VE::Physics2D::Internal_Raycast(VE::Vector2(0, 0), VE::Vector2(-1, 0), 10.0f, -1, -kInfinity, kInfinity, hit);
    EXPECT_EQ(Script<VE::Collider2D>(&box), hit.m_Collider);
    EXPECT_NEAR(2.0f, hit.m_Distance, 1e-4f);
}

// The ray runs along z through boxes that lie flat at their transform's z, so a hit's distance is
// the box's z less the ray's start of −10: 10 for Front and 15 for Back. Its x of 0.5 is within
// the boxes' −1 to 1.
TEST_F(Physics2DScriptTest, TheCameraRayFillsTheCallersArrayNearestDepthFirstUpToItsLength)
{
    BoxCollider2D& front = MakeBox("Front", Vector3f(0, 0, 0), Vector2f(2, 2));
    BoxCollider2D& back = MakeBox("Back", Vector3f(0, 0, 5), Vector2f(2, 2));
    // At z = −20 this box is behind the start, so the counts of 2 below also show that the ray
    // does not reach backwards.
    MakeBox("Behind", Vector3f(0, 0, -20), Vector2f(2, 2));
    const VE::Ray ray = CameraRay(VE::Vector3(0.5f, 0, -10), VE::Vector3(0, 0, 1));

    vx::Ref<vx::Array<VE::RaycastHit2D>> one = vx::New<vx::Array<VE::RaycastHit2D>>(1);
    // Two boxes lie on the ray but the array holds one, so the return value is the number written,
    // not the number met, and the nearer hit is the one kept.
    ASSERT_EQ(1, VE::Physics2D::GetRayIntersectionNonAlloc(ray, one, kInfinity, -1));
    EXPECT_EQ(Script<VE::Collider2D>(&front), (*one)[0].m_Collider);
    EXPECT_NEAR(10.0f, (*one)[0].m_Distance, 1e-4f);
    EXPECT_NEAR(0.5f, (*one)[0].m_Point.x, 1e-5f);

    // A longer array keeps what the call did not write.
    vx::Ref<vx::Array<VE::RaycastHit2D>> three = vx::New<vx::Array<VE::RaycastHit2D>>(3);
    (*three)[2].m_Distance = -7.0f;
    ASSERT_EQ(2, VE::Physics2D::GetRayIntersectionNonAlloc(ray, three, kInfinity, -1));
    EXPECT_EQ(Script<VE::Collider2D>(&front), (*three)[0].m_Collider);
    EXPECT_EQ(Script<VE::Collider2D>(&back), (*three)[1].m_Collider);
    EXPECT_NEAR(15.0f, (*three)[1].m_Distance, 1e-4f);
    EXPECT_FALSE((*three)[2].m_Collider);
    EXPECT_EQ(-7.0f, (*three)[2].m_Distance);
    // A finite reach gives fractions of it.
    ASSERT_EQ(1, VE::Physics2D::GetRayIntersectionNonAlloc(ray, three, 12.0f, -1));
    // A reach of 12 from z = −10 ends at z = 2, short of Back at 5, so one hit is left; its
    // fraction is 10/12, about 0.833.
    EXPECT_NEAR(10.0f / 12.0f, (*three)[0].m_Fraction, 1e-5f);

    // The mask, a ray along the plane, directions of no length or not a
    // number, and arrays that hold nothing.
    back.GetGameObject().SetLayer(3);
    EXPECT_EQ(1, VE::Physics2D::GetRayIntersectionNonAlloc(ray, three, kInfinity, 1 << 3));
    // Hits are packed from index 0: Back moves to the front of the array once the mask leaves
    // Front out.
    EXPECT_EQ(Script<VE::Collider2D>(&back), (*three)[0].m_Collider);
    // The direction (1, 0, 0) stays at z = −10 and so does not get to the depth of any box.
    for (const VE::Vector3& direction : {VE::Vector3(1, 0, 0), VE::Vector3(0, 0, 0), VE::Vector3(0, 0, kNaN)})
        EXPECT_EQ(0, VE::Physics2D::GetRayIntersectionNonAlloc(CameraRay(VE::Vector3(0.5f, 0, -10), direction),
                                                               three, kInfinity, -1));
    // An array of length 0 and a null array both give a count of 0; neither raises an exception.
    EXPECT_EQ(0, VE::Physics2D::GetRayIntersectionNonAlloc(ray, vx::New<vx::Array<VE::RaycastHit2D>>(0), kInfinity,
                                                           -1));
    EXPECT_EQ(0, VE::Physics2D::GetRayIntersectionNonAlloc(ray, nullptr, kInfinity, -1));
}

TEST_F(Physics2DScriptTest, TheAttachedRigidbodyIsTheBodyOrNullOnTheGround)
{
    BoxCollider2D& moving = MakeBox("Moving", Vector3f(3, 0, 0), Vector2f(2, 2), true);
    BoxCollider2D& ground = MakeBox("Ground", Vector3f(0, -5, 0), Vector2f(2, 2));
    // The expected body is looked up through the game object, so it does not depend on the getter
    // being tested.
    Rigidbody2D* body = moving.GetGameObject().QueryComponent<Rigidbody2D>();
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(Script<VE::Rigidbody2D>(body), Script<VE::Collider2D>(&moving)->get_attachedRigidbody());
    EXPECT_FALSE(Script<VE::Collider2D>(&ground)->get_attachedRigidbody());
    // Through a hit's collider too.
    const VE::RaycastHit2D hit = Cast(VE::Vector2(0, 0), VE::Vector2(1, 0));
    ASSERT_TRUE(hit.m_Collider);
    EXPECT_EQ(Script<VE::Rigidbody2D>(body), hit.m_Collider->get_attachedRigidbody());
}

// A hit's body and transform: the body's when it has one, the collider's
// on the ground, none for an empty record or a destroyed collider.
TEST_F(Physics2DScriptTest, AHitGivesItsBodyAndTransformOrNoneWithoutACollider)
{
    BoxCollider2D& moving = MakeBox("Moving", Vector3f(3, 0, 0), Vector2f(2, 2), true);
    BoxCollider2D& ground = MakeBox("Ground", Vector3f(0, -5, 0), Vector2f(2, 2));
    Rigidbody2D* body = moving.GetGameObject().QueryComponent<Rigidbody2D>();
    ASSERT_NE(nullptr, body);
    VE::RaycastHit2D hit = Cast(VE::Vector2(0, 0), VE::Vector2(1, 0));
    ASSERT_TRUE(hit.m_Collider);
    EXPECT_EQ(Script<VE::Rigidbody2D>(body), hit.get_rigidbody());
    // MakeBox puts the body and the collider on one game object, so they share this transform.
    EXPECT_EQ(Script<VE::Rigidbody2D>(body)->get_transform(), hit.get_transform());
    // This ray starts below the moving box and goes down 2 units to the ground's top face at −5 +
    // 1 = −4.
    VE::RaycastHit2D onGround = Cast(VE::Vector2(0, -2), VE::Vector2(0, -1));
    ASSERT_EQ(Script<VE::Collider2D>(&ground), onGround.m_Collider);
    EXPECT_FALSE(onGround.get_rigidbody());
    EXPECT_EQ(Script<VE::Collider2D>(&ground)->get_transform(), onGround.get_transform());

    VE::RaycastHit2D none;
    EXPECT_FALSE(none.get_rigidbody());
    EXPECT_FALSE(none.get_transform());
    // The whole game object goes, body and collider together. The hit is not cast again: its
    // getters must notice at the time of the call that the collider it refers to is gone.
    Vexel::DestroyObjectHighLevel(&moving.GetGameObject());
    EXPECT_FALSE(hit.get_rigidbody());
    EXPECT_FALSE(hit.get_transform());
}

TEST_F(Physics2DScriptTest, ADestroyedColliderRaisesAsReceiverAndIsNoLongerHit)
{
    BoxCollider2D& box = MakeBox("Box", Vector3f(3, 0, 0), Vector2f(2, 2), true);
    VE::RaycastHit2D hit = Cast(VE::Vector2(0, 0), VE::Vector2(1, 0));
    vx::Ref<VE::Collider2D> collider = hit.get_collider();
    ASSERT_TRUE(collider);
    // Just the collider is destroyed here; its game object and body stay in the scene.
    Vexel::DestroyObjectHighLevel(&box);
    // The record keeps its reference; the object behind it is gone.
    EXPECT_EQ(collider, hit.get_collider());
    EXPECT_TRUE(RaisesNullReference([&] { collider->get_attachedRigidbody(); }));
    // A null receiver raises the same exception as a reference whose native object has been
    // destroyed.
    EXPECT_TRUE(RaisesNullReference([] { vx::Ref<VE::Collider2D>()->get_attachedRigidbody(); }));
    // Destroying the collider also takes its shape out of the world, so later casts pass through
    // where it was.
    EXPECT_FALSE(Cast(VE::Vector2(0, 0), VE::Vector2(1, 0)).m_Collider);
    EXPECT_EQ(0, AllCount(VE::Vector2(0, 0), VE::Vector2(1, 0)));
}

TEST_F(Physics2DScriptTest, TheNativeTableHoldsTheBodiesUnderTheirNames)
{
    // Entries are found by the full managed signature, with & for a parameter passed by reference,
    // so a changed parameter list needs a changed name here. Comparing addresses also catches a
    // name bound to the wrong function.
    EXPECT_EQ(reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast),
              ResolveInternalCallOrRaise("VexelEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(VexelEngine.Vector2&,"
                                         "VexelEngine.Vector2&,System.Single,System.Int32,System.Single,"
                                         "System.Single,VexelEngine.RaycastHit2D&)"));
    EXPECT_EQ(reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll),
              ResolveInternalCallOrRaise("VexelEngine.Physics2D::INTERNAL_CALL_RaycastAll(VexelEngine.Vector2&,"
                                         "VexelEngine.Vector2&,System.Single,System.Int32,System.Single,"
                                         "System.Single)"));
    EXPECT_EQ(reinterpret_cast<const void*>(&Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc),
              ResolveInternalCallOrRaise("VexelEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc("
                                         "VexelEngine.Ray&,VexelEngine.RaycastHit2D[],System.Single,System.Int32)"));
    EXPECT_EQ(reinterpret_cast<const void*>(&Collider2D_Get_Custom_PropAttachedRigidbody),
              ResolveInternalCallOrRaise("VexelEngine.Collider2D::get_attachedRigidbody()"));
}

TEST_F(Physics2DScriptTest, TheCollisionValueShowsTheOtherPartyAndTurnsRoundForSideA)
{
    // The floor has no rigid body, so whichever side of the pair it is on has a null body. Its top
    // is at 0.5 and the box's underside starts at 0.7, which leaves a fall of 0.2.
    BoxCollider2D& floor = MakeBox("Floor", Vector3f(0, 0, 0), Vector2f(10, 1));
    // Dropped from a little above, the box meets the floor moving.
    BoxCollider2D& box = MakeBox("Box", Vector3f(0, 1.2f, 0), Vector2f(1, 1), true);
    const Collision2D* found = nullptr;
    for (int step = 0; step < 100 && found == nullptr; ++step)
    {
        // The listener is asked after each step, so the loop stops at the first one with a record,
        // while the speed of the impact is still in it. The limit of 100 steps ends the loop if
        // the two do not meet.
        GetPhysics2DWorld()->Step(0.02f, 8, 3);
        found = GetCollisionListener2D().FindCollision(&floor, &box);
    }
    ASSERT_NE(nullptr, found);
    // Working on a copy lets the test change the side, the point count and the pointers without
    // touching the record the listener holds.
    Collision2D record = *found;
    // A flat box on a floor touches at two points.
    ASSERT_EQ(2, record.pointCount);
    // With a velocity of zero the sign checks below would pass whether or not the value was turned
    // round, since 0 equals −0.
    ASSERT_NE(0.0f, record.relativeVelocity.y);

    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "to side A" : "to side B");
        record.swapped = swapped;
        const float sign = swapped ? -1.0f : 1.0f;
        // Which of the two colliders became side A is not assumed: own and other are read from the
        // record, with swapped meaning that the receiver is side A.
        Collider2D* other = swapped ? record.colliderB : record.colliderA;
        Collider2D* own = swapped ? record.colliderA : record.colliderB;
        Rigidbody2D* otherBody = swapped ? record.rigidbodyB : record.rigidbodyA;
        vx::Ref<VE::Collision2D> value = vx::RefCast<VE::Collision2D>(ConvertCollision2DToScripting(record));
        ASSERT_TRUE(value);
        EXPECT_EQ(Script<VE::Collider2D>(other), value->get_collider());
        EXPECT_EQ(otherBody != nullptr ? Script<VE::Rigidbody2D>(otherBody) : vx::Ref<VE::Rigidbody2D>(),
                  value->get_rigidbody());
        // Exact comparison works because changing the sign of a float loses no precision.
        EXPECT_EQ(sign * record.relativeVelocity.x, value->get_relativeVelocity().x);
        EXPECT_EQ(sign * record.relativeVelocity.y, value->get_relativeVelocity().y);
        ASSERT_EQ(2, value->get_contacts()->Length());
        for (int i = 0; i < 2; ++i)
        {
            VE::ContactPoint2D& point = (*value->get_contacts())[i];
            // The points are places in the world and are the same for both receivers; the velocity
            // and the normal are what change sign.
            EXPECT_EQ(record.worldManifold.points[i].x, point.get_point().x);
            EXPECT_EQ(record.worldManifold.points[i].y, point.get_point().y);
            EXPECT_EQ(sign * record.worldManifold.normal.x, point.get_normal().x);
            EXPECT_EQ(sign * record.worldManifold.normal.y, point.get_normal().y);
            EXPECT_EQ(Script<VE::Collider2D>(other), point.get_collider());
            // In a contact point, get_collider is the other party and get_otherCollider is the
            // receiver's own.
            EXPECT_EQ(Script<VE::Collider2D>(own), point.get_otherCollider());
        }
        // The normal points from the other party towards the receiver: up
        // for the box, down for the floor.
        const float towardsReceiver = own == &box ? 1.0f : -1.0f;
        // The sign checks in the loop compare the value with the record; this one ties the normal
        // to the scene itself, so a record and a conversion that were both reversed would still
        // fail.
        EXPECT_NEAR(towardsReceiver, (*value->get_contacts())[0].get_normal().y, 1e-5f);
    }

    // A damaged point count gives no more points than the manifold holds;
    // colliders and bodies that are gone are null references.
    record.pointCount = 7;
    // A Box2D world manifold has room for two points, so a count of 7 must be cut to 2 or the
    // conversion would read past the end of the array.
    EXPECT_EQ(2, vx::RefCast<VE::Collision2D>(ConvertCollision2DToScripting(record))->get_contacts()->Length());
    record.pointCount = -3;
    record.colliderA = record.colliderB = nullptr;
    record.rigidbodyA = record.rigidbodyB = nullptr;
    vx::Ref<VE::Collision2D> empty = vx::RefCast<VE::Collision2D>(ConvertCollision2DToScripting(record));
    // A count of −3 is taken as 0, and the contacts are then an empty array, not a null one.
    EXPECT_EQ(0, empty->get_contacts()->Length());
    EXPECT_FALSE(empty->get_collider());
    EXPECT_FALSE(empty->get_rigidbody());
}
}
