// The character controller component over the main kit scene: moves against
// hand positions written back to the transform, collision flags and
// grounding, the fall speed, teleports, extents from the scale, refused
// values, ray casts finding it, bounds and its stored form.
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/KitConversions.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace
{
// Radius 0.5, height 2: the capsule's bottom is 1 below its centre; it
// stands a skin width of 0.08 above the ground's top at y = 0.
constexpr float kCcRest = 1.08f;
}  // namespace

// Base for the movement tests. The ground box is 1 high and centred at y = -0.5, which puts its
// top at y = 0; the expected heights are worked out from that.
class CharacterControllerTest : public DynamicsComponentTest
{
protected:
    void SetUp() override
    {
        DynamicsComponentTest::SetUp();
        MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(100, 1, 100));
    }

    // Most values are written straight to the fields, so Create comes last, to build the kit
    // controller from the final set. Tests that change a field later call Create again for the
    // same reason.
    CharacterController& MakeCharacter(const Vector3f& at)
    {
        Vexel::GameObject& go = MakeNode("Character", at);
        CharacterController& cc = Add<CharacterController>(go);
        cc.m_Radius = 0.5f;
        cc.SetHeight(2.0f);
        cc.m_SkinWidth = 0.08f;
        cc.m_StepOffset = 0.3f;
        cc.Create(nullptr);
        return cc;
    }
};

TEST_F(CharacterControllerTest, MovesAgainstHandPositions)
{
    MakeBox("Wall", Vector3f(10.5f, 1, 0), Vector3f(1, 2, 100));
    MakeBox("Step", Vector3f(-6, 0.1f, 0), Vector3f(10, 0.2f, 100));
    struct Case
    {
        const char* name;
        Vector3f from;
        Vector3f move;
        Vector3f expected;
        // Bits of the collision flags: 4 is a touch below, which is also what IsGrounded reports,
        // and 1 a touch at the side. The wall case expects both, 1 + 4 = 5.
        uint32_t flags;
    };
    // The wall is 1 wide around x = 10.5, so its near face is at 10 and the capsule stops at 10 -
    // 0.5 - 0.08 = 9.42 instead of 13. The step ends at x = -1 with its top at 0.2, below the step
    // offset of 0.3, so the last case ends 0.2 higher. The plain walk has no downward part and
    // stays a skin width clear of the ground, hence no flags.
    const Case cases[] = {
        {"walk", {0, kCcRest, 0}, {1, 0, 0}, {1, kCcRest, 0}, 0},
        {"walk with gravity", {0, kCcRest, 0}, {1, -0.2f, 1}, {1, kCcRest, 1}, 4},
        {"fall to the ground", {3, 3, 0}, {0, -5, 0}, {3, kCcRest, 0}, 4},
        {"into the wall", {8, kCcRest, 0}, {5, -0.1f, 0}, {10.0f - 0.5f - 0.08f, kCcRest, 0}, 5},
        {"up the step", {0, kCcRest, 0}, {-2, -0.3f, 0}, {-2, kCcRest + 0.2f, 0}, 4},
    };
    for (const Case& c : cases)
    {
        CharacterController& cc = MakeCharacter(c.from);
        ASSERT_TRUE(cc.HasKitController()) << c.name;
        const uint32_t flags = cc.Move(c.move);
        const Vector3f at = TransformOf(cc).GetPosition();
        EXPECT_NEAR(at.x, c.expected.x, 0.01f) << c.name;
        EXPECT_NEAR(at.y, c.expected.y, 0.01f) << c.name;
        EXPECT_NEAR(at.z, c.expected.z, 0.01f) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
        EXPECT_EQ(cc.GetCollisionFlags(), c.flags);
        EXPECT_EQ(cc.IsGrounded(), (c.flags & 4) != 0) << c.name;
        // The kit controller did not hear of its own write as a teleport.
        EXPECT_NEAR(cc.GetKitController()->getPosition().y, at.y, 1e-5f);
        // Disabling removes the kit controller, so this character does not stand in the way of the
        // next case, which may start at the same place.
        cc.SetEnabled(false);
    }
}

TEST_F(CharacterControllerTest, CentreOffsetStaysBetweenTransformAndCapsule)
{
    Vexel::GameObject& go = MakeNode("Offset", Vector3f(0, 0.08f, 0));
    CharacterController& cc = Add<CharacterController>(go);
    cc.m_Radius = 0.5f;
    cc.m_Height = 2.0f;
    cc.m_Center = Vector3f(0, 1, 0);
    cc.Create(nullptr);
    ASSERT_TRUE(cc.HasKitController());
    // The transform is at 0.08 and the centre is 1 above it, so the capsule sits at 1.08. After
    // the move the offset must be taken off again: the transform returns to 0.08 and does not
    // receive the capsule's own height.
    EXPECT_NEAR(cc.GetKitController()->getPosition().y, kCcRest, 1e-5f);
    EXPECT_EQ(cc.Move(Vector3f(2, -1, 0)), 4u);
    EXPECT_NEAR(TransformOf(cc).GetPosition().x, 2.0f, 0.01f);
    EXPECT_NEAR(TransformOf(cc).GetPosition().y, 0.08f, 0.01f);
}

TEST_F(CharacterControllerTest, FallSpeedClearsOnLandingAndTeleport)
{
    MakeBox("Wall", Vector3f(3.5f, 1, 0), Vector3f(1, 2, 100));
    CharacterController& cc = MakeCharacter(Vector3f(0, kCcRest, 0));
    cc.SetFallSpeed(-4.0f);
    cc.Move(Vector3f(5, 0, 0));  // sideways into the wall
    // A touch at the side leaves the fall speed alone; the touch below in the next move is what
    // sets it to 0.
    EXPECT_EQ(cc.GetFallSpeed(), -4.0f);
    cc.Move(Vector3f(0, -1, 0));  // down onto the ground
    EXPECT_EQ(cc.GetFallSpeed(), 0.0f);

    // A position set on the transform teleports the controller.
    cc.SetFallSpeed(-2.0f);
    TransformOf(cc).SetPosition(Vector3f(-5, 4, 0));
    EXPECT_EQ(cc.GetFallSpeed(), 0.0f);
    EXPECT_NEAR(cc.GetKitController()->getPosition().x, -5.0f, 1e-5f);
    EXPECT_NEAR(cc.GetKitController()->getPosition().y, 4.0f, 1e-5f);
    // A rotation alone changes nothing.
    cc.SetFallSpeed(-2.0f);
    // A quarter turn about y, with the position left as it is.
    TransformOf(cc).SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
    EXPECT_EQ(cc.GetFallSpeed(), -2.0f);
}

TEST_F(CharacterControllerTest, ExtentsFollowTheScale)
{
    Vexel::GameObject& go = MakeNode("Scaled", Vector3f(0, 5, 0));
    TransformOf(*go.QueryComponent<Transform>()).SetLocalScale(Vector3f(2, 1, 2));
    CharacterController& cc = Add<CharacterController>(go);
    cc.SetRadius(0.3f);
    cc.SetHeight(2.0f);
    ASSERT_TRUE(cc.HasKitController());
    float radius = 0.0f, height = 0.0f;
    cc.GetGlobalExtents(radius, height);
    // The radius takes the horizontal scale: 0.3 * 2 = 0.6. The full height is 2 * 1 = 2, and the
    // two round ends take 2 * 0.6 = 1.2 of it. The remaining 0.8 is the straight part, which is
    // what the kit calls height.
    EXPECT_FLOAT_EQ(radius, 0.6f);
    EXPECT_FLOAT_EQ(height, 0.8f);
    EXPECT_FLOAT_EQ(cc.GetKitController()->getRadius(), 0.6f);
    EXPECT_FLOAT_EQ(cc.GetKitController()->getHeight(), 0.8f);
    // The capsule is upright whatever the rotation: 0.6 + 0.4 around the centre.
    const AABB bounds = cc.GetBounds();
    EXPECT_NEAR(bounds.m_Extent.y, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.x, 0.6f, 1e-5f);
    // A new radius reaches the kit controller.
    cc.SetRadius(0.1f);
    EXPECT_FLOAT_EQ(cc.GetKitController()->getRadius(), 0.2f);
    EXPECT_EQ(cc.GetShape(), cc.GetKitController()->getActor()->getShape(0));
}

TEST_F(CharacterControllerTest, RaysFindTheControllerAsItsCollider)
{
    CharacterController& cc = MakeCharacter(Vector3f(0, kCcRest, 0));
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(0, 10, 0), Vector3f(0, -1, 0)), 20.0f, hit, -1));
    EXPECT_EQ(hit.m_Collider, &cc);
    // The ray comes from above and meets the top of the capsule, half the full height above its
    // centre: 1.08 + 1 = 2.08.
    EXPECT_NEAR(hit.m_Point.y, kCcRest + 1.0f, 1e-3f);
    cc.Move(Vector3f(4, 0, 0));
    // The test runs no simulation step in between, so a move must be visible to ray casts at once.
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(4, 10, 0), Vector3f(0, -1, 0)), 20.0f, hit, -1));
    EXPECT_EQ(hit.m_Collider, &cc);
}

TEST_F(CharacterControllerTest, DamagedValuesAndTriggersAreRefused)
{
    CharacterController& cc = MakeCharacter(Vector3f(0, kCcRest, 0));
    {
        ScopedLogCapture log;
        cc.SetIsTrigger(true);
        EXPECT_FALSE(cc.GetIsTrigger());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("A Character Controller cannot be a trigger."), std::string::npos);
    }
    // MakeCharacter has already built a valid kit controller. Each negative value must make Create
    // refuse and also leave no earlier controller or shape behind. The old value is put back at
    // the end of the round so that the next field is tested alone.
    for (float* field : {&cc.m_SkinWidth, &cc.m_StepOffset})
    {
        const float kept = *field;
        *field = -0.1f;
        ScopedLogCapture log;
        cc.Create(nullptr);
        EXPECT_FALSE(cc.HasKitController());
        EXPECT_EQ(cc.GetShape(), nullptr);
        EXPECT_FALSE(log.Lines().empty());
        EXPECT_EQ(cc.Move(Vector3f(1, 0, 0)), 0u) << "no kit controller: no collision";
        *field = kept;
    }
    // NaN compares false with every number, so a check such as "less than zero" would let it
    // through; it has to be refused as not finite.
    cc.m_Center = Vector3f(NAN, 0, 0);
    {
        ScopedLogCapture log;
        cc.Create(nullptr);
        EXPECT_FALSE(cc.HasKitController());
    }
    cc.m_Center = Vector3f::zero;
    // An earlier refusal must not be final: with valid values the same component gets its kit
    // controller back.
    cc.Create(nullptr);
    ASSERT_TRUE(cc.HasKitController());
    {
        ScopedLogCapture log;
        // An infinite move must be turned away before it reaches the transform, which has to stay
        // finite.
        EXPECT_EQ(cc.Move(Vector3f(INFINITY, 0, 0)), 0u);
    }
    EXPECT_TRUE(std::isfinite(TransformOf(cc).GetPosition().x));
}

TEST_F(CharacterControllerTest, DisabledOrInactiveHasNoKitControllerAndActivationMakesOne)
{
    CharacterController& cc = MakeCharacter(Vector3f(0, kCcRest, 0));
    // This baseline includes the character's own actor. Disabling must remove exactly one, and
    // after both off-and-on cycles the number must be the same again, so no actor is left over or
    // added twice.
    const int actors = GetDynamicsScene()->getNbActors();
    cc.SetEnabled(false);
    EXPECT_FALSE(cc.HasKitController());
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), actors - 1);
    cc.SetEnabled(true);
    EXPECT_TRUE(cc.HasKitController());
    cc.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    EXPECT_FALSE(cc.HasKitController());
    cc.GetGameObject().Activate();
    EXPECT_TRUE(cc.HasKitController());
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), actors);
}

TEST_F(CharacterControllerTest, StoredFormRoundTrip)
{
    CharacterController& source = *NewObject<CharacterController>();
    // The values all differ, so two fields swapped between writing and reading would show. They
    // are compared exactly because storing must not change a float.
    source.m_Height = 3.0f;
    source.m_Radius = 0.7f;
    source.m_SlopeLimit = 60.0f;
    source.m_StepOffset = 0.4f;
    source.m_SkinWidth = 0.02f;
    source.m_MinMoveDistance = 0.001f;
    source.m_Center = Vector3f(1, 2, 3);
    CharacterController& target = *NewObject<CharacterController>();
    ReadStoredObject(WriteStoredObject(source), target);
    EXPECT_EQ(target.m_Height, 3.0f);
    EXPECT_EQ(target.m_Radius, 0.7f);
    EXPECT_EQ(target.m_SlopeLimit, 60.0f);
    EXPECT_EQ(target.m_StepOffset, 0.4f);
    EXPECT_EQ(target.m_SkinWidth, 0.02f);
    EXPECT_EQ(target.m_MinMoveDistance, 0.001f);
    EXPECT_EQ(target.m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(Object::ClassIDToString(143), "CharacterController");
    EXPECT_TRUE(Object::IsDerivedFromClassID(143, Collider::kClassID));
}

TEST_F(CharacterControllerTest, SlopeLimitDecidesWhichRampIsWalked)
{
    // A 60° ramp rising along +x from x = 1.
    const float a = 60.0f / 180.0f * 3.1415927f;
    // Places the box so that the lower end of its upper face lies at (1, 0). From there the centre
    // is half the length, 10, up the slope and half the thickness, 0.5, into the box. For 60° that
    // is about x = 1 + 5 + 0.43 = 6.43 and y = 8.66 - 0.25 = 8.41.
    BoxCollider& ramp = MakeBox("Ramp", Vector3f(1.0f + 10.0f * std::cos(a) + 0.5f * std::sin(a),
                                                 10.0f * std::sin(a) - 0.5f * std::cos(a), 0),
                                Vector3f(20, 1, 10));
    // A quaternion holds the half angle, so a turn of 60° about z is stored as sin 30° and cos
    // 30°.
    TransformOf(ramp).SetRotation(Quaternionf(0, 0, std::sin(a / 2), std::cos(a / 2)));
    struct Case
    {
        float limit;  // degrees
        bool climbs;
    };
    // 45°: too steep. 100°: between 90 and 270 the cosine is clamped to 0,
    // and every slope is walked.
    for (const Case c : {Case{45.0f, false}, Case{100.0f, true}})
    {
        CharacterController& cc = MakeCharacter(Vector3f(0, kCcRest, 0));
        cc.m_SlopeLimit = c.limit;
        // Without a step offset the character cannot gain height by stepping, so only the slope
        // limit decides.
        cc.m_StepOffset = 0.0f;
        cc.Create(nullptr);
        ASSERT_TRUE(cc.HasKitController());
        // Twenty small moves ask for 4 units along x in total, enough to reach the ramp foot at x
        // = 1 and push on against it, with a downward part each time as under gravity.
        for (int i = 0; i < 20; ++i)
            cc.Move(Vector3f(0.2f, -0.1f, 0));
        if (c.climbs)
        {
            EXPECT_GT(TransformOf(cc).GetPosition().y, kCcRest + 0.5f) << c.limit;
        }
        else
        {
            // The limits of 0.1 and 0.5 leave a gap between them, so a small lift at the foot of
            // the ramp does not count as climbing.
            EXPECT_LT(TransformOf(cc).GetPosition().y, kCcRest + 0.1f) << c.limit;
        }
        cc.SetEnabled(false);
    }
}

// Hits a move touched, handed to the game object: in the kit's order, one
// message each, only to game objects that listen, and receivers that
// disable the controller, destroy what was hit or move the controller
// again.
namespace ControllerHitTests
{
// Keeps the collider's name and not a pointer, so the record can be read whatever a receiver does
// to the object that was hit.
struct DeliveredHit
{
    std::string collider;
    Vector3f point;
    Vector3f normal;
    Vector3f direction;
    float length;
};

// The delivery is a plain function with no place for test data, so it and the tests share this
// list. SetUp empties it.
std::vector<DeliveredHit>& Delivered()
{
    static std::vector<DeliveredHit> hits;
    return hits;
}

// What a test wants to happen during a delivery; null means nothing more than logging. As a plain
// function pointer it accepts only lambdas without captures.
void (*gHitAction)(CharacterController& controller, const RecordedControllerColliderHit& hit) = nullptr;

// Stands in for the script side: logs the hit and sends the message.
void DeliverForTest(CharacterController& controller, const RecordedControllerColliderHit& hit)
{
    Collider* collider = hit.collider;
    Delivered().push_back({collider != nullptr && collider->GetGameObjectPtr() != nullptr
                               ? collider->GetGameObject().GetName()
                               : "-",
                           hit.point, hit.normal, hit.moveDirection, hit.moveLength});
    // The hit is logged before the message goes out and before the action runs, so it is on record
    // even when the action disables or moves the controller.
    MessageData data;
    data.SetScriptObject(nullptr);
    controller.SendMessageAny(kControllerColliderHit, data);
    if (gHitAction != nullptr)
        gHitAction(controller, hit);
}

class ControllerHitTest : public DynamicsComponentTest
{
protected:
    void SetUp() override
    {
        DynamicsComponentTest::SetUp();
        // The delivery is static, shared by all character controllers. The one found here is kept
        // and put back in TearDown, or later tests would go on calling DeliverForTest.
        previous = CharacterController::GetColliderHitDelivery();
        CharacterController::SetColliderHitDelivery(&DeliverForTest);
        Delivered().clear();
        gHitAction = nullptr;
        MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(100, 1, 100));
        MakeBox("Wall", Vector3f(10.5f, 1, 0), Vector3f(1, 2, 100));
    }

    void TearDown() override
    {
        CharacterController::SetColliderHitDelivery(previous);
        gHitAction = nullptr;
        DynamicsComponentTest::TearDown();
    }

    // Radius 0.5, height 2, no step offset (so no step try hides a hit).
    CharacterController& MakeListener(const Vector3f& at, bool listens = true)
    {
        Vexel::GameObject& go = MakeNode("Character", at);
        CharacterController& cc = Add<CharacterController>(go);
        cc.m_Radius = 0.5f;
        cc.SetHeight(2.0f);
        cc.m_SkinWidth = 0.08f;
        cc.m_StepOffset = 0.0f;
        cc.Create(nullptr);
        // Makes the game object receive and log messages. Without this call it has no listener,
        // and a move then delivers no hits.
        if (listens)
            Record(go);
        return cc;
    }

    CharacterController::ColliderHitDelivery previous = nullptr;
};

TEST_F(ControllerHitTest, TwoHitsOfOneMoveArriveInTheKitsOrderEachAsItsOwnMessage)
{
    CharacterController& cc = MakeListener(Vector3f(8, kCcRest, 0));
    const Vector3f move(5, -0.1f, 0);
    EXPECT_EQ(5u, cc.Move(move));
    // The sideways pass meets the wall before the downward pass the ground.
    ASSERT_EQ(2u, Delivered().size());
    EXPECT_EQ("Wall", Delivered()[0].collider);
    EXPECT_EQ("Ground", Delivered()[1].collider);
    EXPECT_NEAR(-1.0f, Delivered()[0].normal.x, 1e-4f);
    EXPECT_NEAR(10.0f, Delivered()[0].point.x, 1e-3f);
    EXPECT_NEAR(1.0f, Delivered()[1].normal.y, 1e-4f);
    EXPECT_NEAR(0.0f, Delivered()[1].point.y, 1e-3f);
    for (const DeliveredHit& hit : Delivered())
    {
        // The length is that of the requested move, about 5.001, not of the way covered: the
        // capsule only gets from 8 to 9.42. The direction is likewise the request's, scaled to
        // length 1, and is the same for both hits.
        EXPECT_NEAR(Magnitude(move), hit.length, 1e-5f);
        EXPECT_NEAR(1.0f, Magnitude(hit.direction), 1e-5f);
        EXPECT_NEAR(move.x / Magnitude(move), hit.direction.x, 1e-5f);
    }
    EXPECT_EQ((std::vector<std::string>{"Character:OnControllerColliderHit:?", "Character:OnControllerColliderHit:?"}),
              LogOf("Character:"));
}

TEST_F(ControllerHitTest, NothingIsRecordedWithoutAListenerOrADeliveryAndNothingCarriesOver)
{
    CharacterController& deaf = MakeListener(Vector3f(8, kCcRest, 0), false);
    // The flags are the same as with a listener; only the delivery of hits depends on somebody
    // listening.
    EXPECT_EQ(5u, deaf.Move(Vector3f(5, -0.1f, 0)));
    EXPECT_TRUE(Delivered().empty());

    CharacterController& cc = MakeListener(Vector3f(0, 3, 0));
    CharacterController::SetColliderHitDelivery(nullptr);
    // This fall touches the ground while no delivery is set. If that hit were kept, the next move
    // would report two hits instead of one.
    EXPECT_EQ(4u, cc.Move(Vector3f(0, -5, 0)));
    CharacterController::SetColliderHitDelivery(&DeliverForTest);
    EXPECT_TRUE(Delivered().empty());
    // The next move reports its own hit only.
    EXPECT_EQ(4u, cc.Move(Vector3f(0, -1, 0)));
    ASSERT_EQ(1u, Delivered().size());
    EXPECT_EQ("Ground", Delivered()[0].collider);
}

TEST_F(ControllerHitTest, AReceiverThatDisablesTheControllerEndsTheMoveWithoutUpdatingIt)
{
    CharacterController& cc = MakeListener(Vector3f(8, kCcRest, 0));
    // Runs at the first hit, the wall, and removes the kit controller in the middle of the move.
    // The ground hit must then not be delivered, which is why the count stays at 1.
    gHitAction = [](CharacterController& controller, const RecordedControllerColliderHit&) {
        controller.SetEnabled(false);
    };
    const Vector3f start = TransformOf(cc).GetPosition();
    // Move still returns what the kit reported, 5, while the stored flags and velocity remain zero
    // and the transform is not written.
    EXPECT_EQ(5u, cc.Move(Vector3f(5, -0.1f, 0)));
    EXPECT_EQ(1u, Delivered().size());
    EXPECT_FALSE(cc.HasKitController());
    EXPECT_EQ(0u, cc.GetCollisionFlags());
    EXPECT_EQ(Vector3f::zero, cc.GetVelocity());
    EXPECT_EQ(start, TransformOf(cc).GetPosition());
    // Without a kit controller a move does nothing and reports nothing.
    EXPECT_EQ(0u, cc.Move(Vector3f(1, 0, 0)));
    EXPECT_EQ(1u, Delivered().size());
}

TEST_F(ControllerHitTest, AReceiverThatDestroysTheHitColliderOrTheControllerIsRefusedAndTheMoveCompletes)
{
    struct Case
    {
        const char* name;
        void (*action)(CharacterController&, const RecordedControllerColliderHit&);
    };
    // Both receivers try to destroy an object that the running move still needs: the thing that
    // was hit, or the controller itself.
    const Case cases[] = {
        {"hit collider",
         [](CharacterController&, const RecordedControllerColliderHit& hit) {
             if (Collider* collider = hit.collider)
                 Vexel::DestroyObjectHighLevel(&collider->GetGameObject());
         }},
        {"controller",
         [](CharacterController& controller, const RecordedControllerColliderHit&) {
             Vexel::DestroyObjectHighLevel(&controller.GetGameObject());
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Delivered().clear();
        ScopedLogCapture log;
        CharacterController& cc = MakeListener(Vector3f(8, kCcRest, 0));
        gHitAction = c.action;
        EXPECT_EQ(5u, cc.Move(Vector3f(5, -0.1f, 0)));
        gHitAction = nullptr;
        // Destruction waits while hits are handed out; both hits came, the
        // move's bookkeeping was done and both parties are whole.
        EXPECT_EQ(2u, Delivered().size());
        // The action runs once for each of the two hits, and each attempt is refused with one
        // message.
        EXPECT_EQ(2, log.Count("immediately is not permitted"));
        EXPECT_EQ(5u, cc.GetCollisionFlags());
        EXPECT_NEAR(10.0f - 0.5f - 0.08f, TransformOf(cc).GetPosition().x, 0.01f);
        // The block on destruction must be lifted when the move ends, or the destruction at the
        // end of this test would be refused too.
        EXPECT_FALSE(GetDisableImmediateDestruction());
        // An enabled character at x = 9.42 would be in the way of the next case, and would catch
        // the ray below before it reaches the wall.
        cc.SetEnabled(false);
    }
    RaycastHit hit;
    EXPECT_TRUE(manager->Raycast(Ray(Vector3f(0, 1, 0), Vector3f(1, 0, 0)), 100.0f, hit, -1));
    // Outside a move the same call is allowed, so the wall can now be destroyed.
    Vexel::DestroyObjectHighLevel(&hit.m_Collider->GetGameObject());
}

TEST_F(ControllerHitTest, AReceiverThatMovesTheControllerAgainGetsThatMovesHitsAndNoneTwice)
{
    CharacterController& cc = MakeListener(Vector3f(8, kCcRest, 0));
    // Acts on the wall only. The inner move goes straight down and hits the ground; reacting to
    // that hit as well would start one move inside another without end.
    gHitAction = [](CharacterController& controller, const RecordedControllerColliderHit& hit) {
        Collider* collider = hit.collider;
        if (collider != nullptr && collider->GetGameObject().GetName() == std::string("Wall"))
            controller.Move(Vector3f(0, -1, 0));
    };
    // The inner move records its hits while the outer move has handed out only its first. The two
    // sets must be kept apart, or the outer ground hit would be lost or a hit delivered twice.
    cc.Move(Vector3f(5, -0.1f, 0));
    std::vector<std::string> names;
    for (const DeliveredHit& hit : Delivered())
        names.push_back(hit.collider);
    // The wall, the inner move's ground, then the outer move's ground.
    EXPECT_EQ((std::vector<std::string>{"Wall", "Ground", "Ground"}), names);
}
}  // namespace ControllerHitTests
