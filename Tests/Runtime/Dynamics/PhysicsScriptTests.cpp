// VexelEngine.Physics, RaycastHit and Collider as scripts see them: ray
// casts through the registered native functions against hand-computed
// hits, directions of any length, layer masks, the hits of RaycastAll, the
// collider's body and the records of destroyed colliders.
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/Physics.h"
#include "ScriptAPI/VexelEngine/PhysicsBindings.h"
#include "ScriptAPI/VexelEngine/Terrain.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"
#include "Tests/Support/ScriptedComponentScene.h"

namespace PhysicsScriptTests
{
namespace VE = VexelEngine;

// Used as the maximum distance wherever range must not decide the result, so a miss in those casts
// comes from the direction, the mask or the scene.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Lays the scripted scene over the dynamics fixture, so one test can build native bodies and
// compare them with the references a script receives for them.
class PhysicsScriptTest : public ScriptedComponentScene<DynamicsComponentTest>
{
protected:

    // Writes the fields directly, so the direction keeps the length it was given; the callers pass
    // directions 3 and 4 long.
    static VE::Ray ScriptRay(const VE::Vector3& origin, const VE::Vector3& direction)
    {
        VE::Ray ray;
        ray.m_Origin = origin;
        ray.m_Direction = direction;
        return ray;
    }
};

TEST_F(PhysicsScriptTest, ARayHitsTheBoxFaceAtTheHandComputedPointWhateverTheDirectionsLength)
{
    // A unit cube centred at z = 5: the ray along +z enters at z = 4.5.
    BoxCollider& box = MakeBox("box", Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    // Distances must come back in world units whatever the length. Counted in multiples of the
    // direction, the hit at 4.5 would read 4500 for length 0.001 and 0.0045 for length 1000.
    for (float length : {0.001f, 1.0f, 2.0f, 1000.0f})
    {
        SCOPED_TRACE(length);
        VE::RaycastHit hit;
        // An assertion, because the checks below read the record it fills. The origin's x of 0.25
        // lies inside the face, which spans -0.5 to 0.5, and shows that the hit point keeps the
        // ray's offset.
        ASSERT_TRUE(VE::Physics::Raycast(VE::Vector3(0.25f, 0, 0), VE::Vector3(0, 0, length), hit, kInfinity, -1));
        EXPECT_NEAR(4.5f, hit.get_distance(), 1e-4f);
        EXPECT_NEAR(0.25f, hit.get_point().x, 1e-4f);
        EXPECT_NEAR(4.5f, hit.get_point().z, 1e-4f);
        EXPECT_NEAR(-1.0f, hit.get_normal().z, 1e-4f);
        // The hit must carry the same script reference the native collider already has, and the
        // cast after it shows that its concrete type is kept.
        EXPECT_EQ(Script<VE::Collider>(&box), hit.get_collider());
        EXPECT_TRUE(vx::RefCast<VE::BoxCollider>(hit.get_collider()));
    }
    // The Ray overload and a distance short of the face.
    VE::RaycastHit viaRay;
    // The limit of 5 lies just past the face at 4.5. The direction is 3 long, so a distance in
    // multiples of it would read 1.5.
    EXPECT_TRUE(VE::Physics::Raycast(ScriptRay(VE::Vector3(0, 0, 0), VE::Vector3(0, 0, 3)), viaRay, 5.0f, -1));
    EXPECT_NEAR(4.5f, viaRay.m_Distance, 1e-4f);
    VE::RaycastHit tooShort;
    // The limit of 4 ends half a unit before the face, so the fresh record keeps its empty
    // collider.
    EXPECT_FALSE(VE::Physics::Raycast(VE::Vector3(0, 0, 0), VE::Vector3(0, 0, 1), tooShort, 4.0f, -1));
    EXPECT_FALSE(tooShort.m_Collider);
}

TEST_F(PhysicsScriptTest, ADirectionTooShortOrNotANumberHitsNothingAndClearsOnlyTheCollider)
{
    BoxCollider& box = MakeBox("box", Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Covers exact zero, a tiny length that is not zero, one NaN component and three. NaN fails
    // every ordered comparison, so a test written only as "length below the limit" would let it
    // through.
    for (const VE::Vector3& direction :
         {VE::Vector3(0, 0, 0), VE::Vector3(0, 0, 0.000009f), VE::Vector3(0, 0, nan), VE::Vector3(nan, nan, nan)})
    {
        VE::RaycastHit hit;
        // Fills the record beforehand so that a refused cast shows what it touches: the collider
        // has to become null while the distance of 7 stays.
        hit.m_Collider = Script<VE::Collider>(&box);
        hit.m_Distance = 7.0f;
        EXPECT_FALSE(VE::Physics::Raycast(VE::Vector3(0, 0, 0), direction, hit, kInfinity, -1));
        EXPECT_FALSE(hit.m_Collider);
        EXPECT_EQ(7.0f, hit.m_Distance);
        // The result is an empty array rather than null, so a caller can take its length without a
        // check.
        EXPECT_EQ(0, VE::Physics::RaycastAll(VE::Vector3(0, 0, 0), direction, kInfinity, -1)->Length());
    }
}

TEST_F(PhysicsScriptTest, TheLayerMaskSelectsTheCollidersAsGivenLayerTwoIncluded)
{
    // Layer 2 in front, layer 5 behind it.
    BoxCollider& near = MakeBox("near", Vector3f(0, 0, 3), Vector3f(1, 1, 1), 2);
    BoxCollider& far = MakeBox("far", Vector3f(0, 0, 8), Vector3f(1, 1, 1), 5);
    struct Case
    {
        // Bit n admits layer n, so 1 << 5 admits the far box alone.
        int32_t mask;
        Collider* expected;
    };
    // With -1 the nearer box wins, which also shows that layer 2 is not skipped by default. ~(1 <<
    // 2) clears just that bit, so the ray passes through the near box to the far one. No box is on
    // layer 7, and mask 0 admits nothing.
    for (const Case& c : {Case{0, nullptr}, Case{-1, &near}, Case{1 << 2, &near}, Case{1 << 5, &far},
                          Case{~(1 << 2), &far}, Case{1 << 7, nullptr}})
    {
        SCOPED_TRACE(c.mask);
        VE::RaycastHit hit;
        const bool found = VE::Physics::Raycast(VE::Vector3(0, 0, 0), VE::Vector3(0, 0, 1), hit, kInfinity, c.mask);
        EXPECT_EQ(c.expected != nullptr, found);
        // An empty reference stands for the expected miss, so one comparison covers both outcomes.
        EXPECT_EQ(c.expected != nullptr ? Script<VE::Collider>(c.expected) : vx::Ref<VE::Collider>(),
                  hit.m_Collider);
    }
}

TEST_F(PhysicsScriptTest, RaycastAllReturnsEveryHitWithItsColliderAndDistance)
{
    // The box's near face is at 3 - 0.5 = 2.5 and the sphere's nearest point at 10 - 2 = 8; these
    // are the distances checked below.
    BoxCollider& box = MakeBox("box", Vector3f(0, 0, 3), Vector3f(1, 1, 1));
    SphereCollider& sphere = MakeSphere("sphere", Vector3f(0, 0, 10), 2.0f);
    // Spans x from 4.5 to 5.5, clear of the ray along the z axis, so reporting it would raise the
    // count to three.
    MakeBox("aside", Vector3f(5, 0, 3), Vector3f(1, 1, 1));
    vx::Ref<vx::Array<VE::RaycastHit>> hits =
        VE::Physics::RaycastAll(ScriptRay(VE::Vector3(0, 0, 0), VE::Vector3(0, 0, 4)), kInfinity, -1);
    ASSERT_EQ(2, hits->Length());
    // The kit's order is not by distance: find each collider's record.
    int seen = 0;
    for (int i = 0; i < hits->Length(); ++i)
    {
        const VE::RaycastHit& hit = (*hits)[i];
        if (hit.m_Collider == Script<VE::Collider>(&box))
        {
            EXPECT_NEAR(2.5f, hit.m_Distance, 1e-4f);
            // One bit for each collider. Two records of the same box would pass the length check
            // but leave this at 1, and the final comparison with 3 would fail.
            seen |= 1;
        }
        else if (hit.m_Collider == Script<VE::Collider>(&sphere))
        {
            EXPECT_NEAR(8.0f, hit.m_Distance, 1e-4f);
            EXPECT_NEAR(8.0f, hit.m_Point.z, 1e-4f);
            seen |= 2;
        }
    }
    EXPECT_EQ(3, seen);
    // A distance that stops between them, and a mask that takes neither.
    EXPECT_EQ(1, VE::Physics::RaycastAll(VE::Vector3(0, 0, 0), VE::Vector3(0, 0, 1), 5.0f, -1)->Length());
    // Mask 0 admits no layer, so even an unlimited ray returns an empty array.
    EXPECT_EQ(0, VE::Physics::RaycastAll(VE::Vector3(0, 0, 0), VE::Vector3(0, 0, 1), kInfinity, 0)->Length());
}

TEST_F(PhysicsScriptTest, TheNativeTableHoldsTheBodiesUnderTheirNames)
{
    // The key is the full signature with its parameter types, and it must lead to this very
    // function. Casting to a plain pointer lets functions of different signatures be compared in
    // one way.
    EXPECT_EQ(reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast),
              ResolveInternalCallOrRaise("VexelEngine.Physics::INTERNAL_CALL_Internal_Raycast(VexelEngine.Vector3&,"
                                         "VexelEngine.Vector3&,VexelEngine.RaycastHit&,System.Single,System.Int32)"));
    EXPECT_EQ(reinterpret_cast<const void*>(&Physics_CUSTOM_INTERNAL_CALL_RaycastAll),
              ResolveInternalCallOrRaise("VexelEngine.Physics::INTERNAL_CALL_RaycastAll(VexelEngine.Vector3&,"
                                         "VexelEngine.Vector3&,System.Single,System.Int32)"));
    EXPECT_EQ(reinterpret_cast<const void*>(&Collider_Get_Custom_PropAttachedRigidbody),
              ResolveInternalCallOrRaise("VexelEngine.Collider::get_attachedRigidbody()"));
    EXPECT_EQ(reinterpret_cast<const void*>(&TerrainCollider_Set_Custom_PropTerrainData),
              ResolveInternalCallOrRaise("VexelEngine.TerrainCollider::set_terrainData(VexelEngine.TerrainData)"));
}

TEST_F(PhysicsScriptTest, AScriptGivesTheTerrainColliderItsDataAndRaysHitTheTerrain)
{
    // 17 × 17 samples over 16 metres, rising along x to 8 metres.
    ::TerrainData& data = *NewObject<::TerrainData>();
    std::vector<int16_t> heights(17 * 17);
    // The x index selects the run of 17 and y the place in it; swapping them would make the slope
    // rise along the other axis. The product is formed as int and narrowed after the division: at
    // x = 16 it is 524256, and the stored value 32766 still fits int16_t.
    for (int x = 0; x < 17; ++x)
        for (int y = 0; y < 17; ++y)
            heights[size_t(x) * 17 + size_t(y)] = int16_t(x * 32766 / 16);
    // Seventeen samples one metre apart span sixteen intervals, hence 16 metres.
    data.GetHeightmap().SetHeights(17, heights, Vector3f(1.0f, 8.0f, 1.0f));
    ::TerrainCollider& collider = Add<::TerrainCollider>(MakeNode("terrain", Vector3f(0, 0, 0)));
    vx::Ref<VE::TerrainCollider> script = Script<VE::TerrainCollider>(&collider);
    ASSERT_TRUE(script);
    // Sets the data through the script object; the next check reads it back from the native
    // collider.
    script->set_terrainData(Script<VE::TerrainData>(&data));
    EXPECT_EQ(data.GetInstanceID(), collider.GetTerrainData().GetInstanceID());
    VE::RaycastHit hit;
    // Straight down at x = 12, the surface is at 12 / 16 * 8 = 6. The sample there is 24574 after
    // integer division, a difference well inside the tolerance.
    ASSERT_TRUE(VE::Physics::Raycast(VE::Vector3(12, 50, 3), VE::Vector3(0, -1, 0), hit, kInfinity, -1));
    EXPECT_NEAR(6.0f, hit.m_Point.y, 1e-3f);
    EXPECT_EQ(vx::Ref<VE::Collider>(script), hit.get_collider());
    EXPECT_FALSE(hit.get_rigidbody());
    // Null data leaves no shape; a destroyed collider raises.
    script->set_terrainData(nullptr);
    EXPECT_EQ(nullptr, collider.GetShape());
    // The same ray that hit before now finds nothing, so the old shape is gone from the scene as
    // well as from the component.
    EXPECT_FALSE(VE::Physics::Raycast(VE::Vector3(12, 50, 3), VE::Vector3(0, -1, 0), hit, kInfinity, -1));
    Vexel::DestroyObjectHighLevel(&collider);
    // The script reference outlives the native collider, and a call through it has to raise
    // instead of reaching the destroyed object.
    EXPECT_TRUE(RaisesNullReference([&] { script->set_terrainData(nullptr); }));
}

TEST_F(PhysicsScriptTest, TheHitsBodyIsTheCollidersAttachedRigidbodyOrNull)
{
    Rigidbody& body = MakeBall("ball", Vector3f(0, 0, 4), 1.0f);
    SphereCollider& ball = *body.GetGameObject().QueryComponent<SphereCollider>();
    // Built without a body, and high enough on y that the ray along z misses it.
    BoxCollider& wall = MakeBox("wall", Vector3f(0, 5, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(Script<VE::Rigidbody>(&body), Script<VE::Collider>(&ball)->get_attachedRigidbody());
    EXPECT_FALSE(Script<VE::Collider>(&wall)->get_attachedRigidbody());

    VE::RaycastHit hit;
    ASSERT_TRUE(VE::Physics::Raycast(VE::Vector3(0, 0, 0), VE::Vector3(0, 0, 1), hit, kInfinity, -1));
    // The ball's centre is at 4 and its radius is 1, so the surface is met at 3.
    EXPECT_NEAR(3.0f, hit.m_Distance, 1e-4f);
    EXPECT_EQ(Script<VE::Rigidbody>(&body), hit.get_rigidbody());
    // Reuses the record that held the ball. The wall has no body, so a leftover body from the
    // first hit would show here.
    ASSERT_TRUE(VE::Physics::Raycast(VE::Vector3(0, 0, 0), VE::Vector3(0, 1, 0), hit, kInfinity, -1));
    EXPECT_FALSE(hit.get_rigidbody());
    // A default record has no collider, and asking for its body gives null instead of raising.
    EXPECT_FALSE(VE::RaycastHit().get_rigidbody());
}

TEST_F(PhysicsScriptTest, ADestroyedColliderCountsAsNoneInItsRecordAndRaisesAsReceiver)
{
    Rigidbody& body = MakeBall("ball", Vector3f(0, 0, 4), 1.0f);
    VE::RaycastHit hit;
    ASSERT_TRUE(VE::Physics::Raycast(VE::Vector3(0, 0, 0), VE::Vector3(0, 0, 1), hit, kInfinity, -1));
    vx::Ref<VE::Collider> collider = hit.get_collider();
    // Destroys the collider alone; the body and its game object stay, so the null body below comes
    // from the collider being gone.
    Vexel::DestroyObjectHighLevel(body.GetGameObject().QueryComponent<SphereCollider>());
    // The record keeps the reference itself; its body reads as none.
    EXPECT_EQ(collider, hit.get_collider());
    EXPECT_FALSE(hit.get_rigidbody());
    // Asked directly, the destroyed collider raises, while the same question put to the record
    // just above gives null.
    EXPECT_TRUE(RaisesNullReference([&] { collider->get_attachedRigidbody(); }));
    EXPECT_FALSE(VE::Physics::Raycast(VE::Vector3(0, 0, 0), VE::Vector3(0, 0, 1), hit, kInfinity, -1));
}
}

namespace PhysicsScriptTests
{
// What a listening component saw of the ControllerColliderHit value while
// it was delivered.
struct SeenControllerHit
{
    vx::Ref<VE::CharacterController> controller;
    vx::Ref<VE::Collider> collider;
    VE::Vector3 point;
    VE::Vector3 normal;
    VE::Vector3 moveDirection;
    float moveLength = 0.0f;
    int32_t push = -1;
};

// A static list lets the handler, which captures nothing, store what it saw. It outlives a test,
// so the test using it clears it first.
std::vector<SeenControllerHit>& SeenControllerHits()
{
    static std::vector<SeenControllerHit> seen;
    return seen;
}

TEST_F(PhysicsScriptTest, AControllersHitsReachItsGameObjectAsControllerColliderHitValues)
{
    SeenControllerHits().clear();
    MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(100, 1, 100));
    // Its near face is at 10.5 - 0.5 = 10, the x expected of the contact point.
    BoxCollider& wall = MakeBox("Wall", Vector3f(10.5f, 1, 0), Vector3f(1, 2, 100));
    Vexel::GameObject& go = MakeNode("Character", Vector3f(8, 1.08f, 0));
    CharacterController& cc = Add<CharacterController>(go);
    cc.m_Radius = 0.5f;
    cc.SetHeight(2.0f);
    // Stepping is switched off because the test expects exactly two hits, the wall and then the
    // ground.
    cc.m_StepOffset = 0.0f;
    cc.Create(nullptr);
    ContactRecorder3D& recorder = Record(go);
    recorder.onMessage = [](ContactRecorder3D&, int) {
        vx::Ref<VE::ControllerColliderHit> value =
            vx::RefCast<VE::ControllerColliderHit>(Scripting::FromEngineWrapper(ContactRecorder3D::lastScriptParameter));
        // A message whose parameter is of another type casts to null and is skipped.
        if (!value)
            return;
        SeenControllerHits().push_back({value->get_controller(), value->get_collider(), value->get_point(),
                                        value->get_normal(), value->get_moveDirection(), value->get_moveLength(),
                                        value->m_Push});
    };
    // From x = 8 this would end at 13, beyond the wall's face at 10; the small downward part makes
    // the controller meet the ground too.
    const Vector3f move(5, -0.1f, 0);
    cc.Move(move);
    ASSERT_EQ(2u, SeenControllerHits().size());
    const SeenControllerHit& first = SeenControllerHits()[0];
    EXPECT_EQ(Script<VE::CharacterController>(&cc), first.controller);
    EXPECT_TRUE(vx::RefCast<VE::CharacterController>(first.controller));
    EXPECT_EQ(Script<VE::Collider>(&wall), first.collider);
    EXPECT_NEAR(10.0f, first.point.x, 1e-3f);
    EXPECT_NEAR(-1.0f, first.normal.x, 1e-4f);
    // The value reports the move as requested, not the part completed before the wall: the length
    // is about 5.001 and the direction's x about 0.9998.
    EXPECT_NEAR(move.x / Magnitude(move), first.moveDirection.x, 1e-5f);
    EXPECT_NEAR(Magnitude(move), first.moveLength, 1e-5f);
    EXPECT_EQ(0, first.push);
    EXPECT_NEAR(1.0f, SeenControllerHits()[1].normal.y, 1e-4f);
}

TEST_F(PhysicsScriptTest, ACollisionRecordBecomesTheValueItsSideSees)
{
    Rigidbody& body = MakeBall("ball", Vector3f(0, 3, 0));
    SphereCollider& ball = *body.GetGameObject().QueryComponent<SphereCollider>();
    BoxCollider& floor = MakeBox("floor", Vector3f(0, 0, 0), Vector3f(4, 1, 4));
    Collision record;
    // The second body slot is left unset because the floor has none, so the ball's side must see a
    // null body.
    record.rigidbodies[0] = &body;
    record.colliders[0] = &ball;
    record.colliders[1] = &floor;
    record.relativeVelocity = Vector3f(0, -2, 0);
    // The two points differ in x, 0 and 1, so that x can be compared with the array index to show
    // that their order is kept.
    record.contacts.push_back({&ball, &floor, Vector3f(0, 0.5f, 0), Vector3f(0, 1, 0)});
    record.contacts.push_back({&ball, &floor, Vector3f(1, 0.5f, 0), Vector3f(0, 1, 0)});
    struct Case
    {
        uint8_t side;
        Object* otherBody;
        Collider* other;
        Collider* own;
        float velocityY;
        float normalY;
    };
    // Side 0 gets the stored normal and the negated velocity, side 1 the stored velocity and the
    // negated normal. Own and other collider trade places as well.
    for (const Case& c : {Case{0, nullptr, &floor, &ball, 2.0f, 1.0f}, Case{1, &body, &ball, &floor, -2.0f, -1.0f}})
    {
        SCOPED_TRACE(static_cast<int>(c.side));
        record.side = c.side;
        // The side set just above selects whose view is built; the rest of the record is the same
        // for both rounds.
        vx::Ref<VE::Collision> value = vx::RefCast<VE::Collision>(GetIPhysics()->ConvertContactToMono(&record));
        ASSERT_TRUE(value);
        EXPECT_EQ(c.otherBody != nullptr ? Script<VE::Rigidbody>(c.otherBody) : vx::Ref<VE::Rigidbody>(),
                  value->get_rigidbody());
        EXPECT_EQ(Script<VE::Collider>(c.other), value->get_collider());
        EXPECT_EQ(c.velocityY, value->get_relativeVelocity().y);
        ASSERT_EQ(2, value->get_contacts()->Length());
        for (int i = 0; i < 2; ++i)
        {
            VE::ContactPoint& point = (*value->get_contacts())[i];
            EXPECT_EQ(static_cast<float>(i), point.get_point().x);
            EXPECT_EQ(c.normalY, point.get_normal().y);
            EXPECT_EQ(Script<VE::Collider>(c.own), point.get_thisCollider());
            EXPECT_EQ(Script<VE::Collider>(c.other), point.get_otherCollider());
        }
    }
}
}  // namespace PhysicsScriptTests

namespace PhysicsScriptTests
{
// Plain copies of the first contact as one receiver saw it, kept for checking after the simulation
// loop.
struct SeenContact
{
    std::string receiver;
    int count = 0;
    float normalY = 0.0f;
    float pointY = 0.0f;
    vx::Ref<VE::Collider> thisCollider;
    vx::Ref<VE::Collider> otherCollider;
};

std::vector<SeenContact>& SeenContacts()
{
    static std::vector<SeenContact> seen;
    return seen;
}

TEST_F(PhysicsScriptTest, ABallLandingOnTheFloorSendsItsContactPointsAsEachSideSeesThem)
{
    SeenContacts().clear();
    BoxCollider& floor = MakeBox("floor", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10));
    Rigidbody& body = MakeBall("ball", Vector3f(0, 0.6f, 0));
    SphereCollider& ball = *body.GetGameObject().QueryComponent<SphereCollider>();
    auto capture = [](ContactRecorder3D& self, int messageID) {
        // Keeps only the enter message, so later messages of the same contact add no entries to
        // the two expected.
        if (messageID != kEnterContact.messageID)
            return;
        // One static record serves both recorders, so it is converted while its message is being
        // delivered.
        vx::Ref<VE::Collision> value =
            vx::RefCast<VE::Collision>(GetIPhysics()->ConvertContactToMono(&ContactRecorder3D::lastCollision));
        if (!value)
            return;
        SeenContact seen;
        seen.receiver = self.GetGameObject().GetName();
        seen.count = value->get_contacts()->Length();
        // Element 0 exists only if there are contacts. An empty array leaves the count at 0, which
        // the assertion after the loop reports.
        if (seen.count > 0)
        {
            VE::ContactPoint& first = (*value->get_contacts())[0];
            seen.normalY = first.get_normal().y;
            seen.pointY = first.get_point().y;
            seen.thisCollider = first.get_thisCollider();
            seen.otherCollider = first.get_otherCollider();
        }
        SeenContacts().push_back(seen);
    };
    // Both objects share one handler; the stored name tells them apart, so the order of delivery
    // does not matter.
    Record(body.GetGameObject()).onMessage = capture;
    Record(floor.GetGameObject()).onMessage = capture;
    // Stops once both sides have reported, and after 60 steps at the latest, so a contact that
    // does not come fails the test instead of hanging it.
    for (int i = 0; i < 60 && SeenContacts().size() < 2; ++i)
        Step();
    ASSERT_EQ(2u, SeenContacts().size());
    for (const SeenContact& seen : SeenContacts())
    {
        SCOPED_TRACE(seen.receiver);
        const bool isBall = seen.receiver == "ball";
        ASSERT_GT(seen.count, 0);
        // The normal points from the other party towards the receiver.
        EXPECT_NEAR(isBall ? 1.0f : -1.0f, seen.normalY, 1e-3f);
        // The floor's top is at -0.5 + 0.5 = 0; the tolerance allows for the ball not being
        // exactly at the surface when contact is reported.
        EXPECT_NEAR(0.0f, seen.pointY, 0.05f);
        // The cast gives both branches of the conditional the type Collider*; a sphere pointer and
        // a box pointer have no common type of their own.
        EXPECT_EQ(Script<VE::Collider>(isBall ? static_cast<Collider*>(&ball) : &floor), seen.thisCollider);
        EXPECT_EQ(Script<VE::Collider>(isBall ? static_cast<Collider*>(&floor) : &ball), seen.otherCollider);
    }
}
}  // namespace PhysicsScriptTests
