// Values from data that the kit must never see (NaN, infinite, zero,
// negative, huge) and objects destroyed or disabled from inside the step's
// messages. These run in the address pass.
#include <cmath>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"

TEST_F(DynamicsComponentTest, DamagedSizesAreRefusedOrClamped)
{
    // NaN and infinite sizes: no shape, nothing in the scene.
    const int actorsBefore = GetDynamicsScene()->getNbActors();
    SphereCollider& nanSphere = MakeSphere("NaN", Vector3f(0, 0, 0), NAN);
    EXPECT_EQ(nanSphere.GetShape(), nullptr);
    BoxCollider& infBox = MakeBox("Inf", Vector3f(0, 0, 0), Vector3f(1, INFINITY, 1));
    EXPECT_EQ(infBox.GetShape(), nullptr);
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), actorsBefore);

    // Negative sizes count by their magnitude, zero ones by the smallest size.
    SphereCollider& negative = MakeSphere("Negative", Vector3f(5, 0, 0), -1.0f);
    EXPECT_FLOAT_EQ(negative.GetScaledRadius(), 1.0f);
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 10.0f, hit, -1));
    EXPECT_NEAR(hit.m_Distance, 4.0f, 1e-3f);
    SphereCollider& zero = MakeSphere("Zero", Vector3f(0, 20, 0), 0.0f);
    EXPECT_FLOAT_EQ(zero.GetScaledRadius(), 0.00001f);
    EXPECT_NE(zero.GetShape(), nullptr);
    CapsuleCollider& capsule = Add<CapsuleCollider>(MakeNode("Capsule", Vector3f(0, 40, 0)));
    capsule.SetRadius(-0.5f);
    EXPECT_GT(capsule.GetGlobalExtents().x, 0.0f);
    EXPECT_GT(capsule.GetGlobalExtents().y, 0.0f);

    // A NaN fixed later gives the shape back at the next creation.
    nanSphere.SetRadius(0.5f);
    EXPECT_EQ(nanSphere.GetShape(), nullptr);
    nanSphere.SetEnabled(false);
    nanSphere.SetEnabled(true);
    EXPECT_NE(nanSphere.GetShape(), nullptr);
}

TEST_F(DynamicsComponentTest, DamagedPosesAndGravityNeverSpreadNaN)
{
    BoxCollider& box = MakeBox("Box", Vector3f(5, 0, 0), Vector3f(1, 1, 1));
    // A non-finite pose leaves the shape where it was.
    TransformOf(box).SetPosition(Vector3f(NAN, 0, 0));
    RaycastHit hit;
    EXPECT_TRUE(manager->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 10.0f, hit, -1));

    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 10, 0));
    manager->SetGravity(Vector3f(0, NAN, 0));
    EXPECT_EQ(manager->GetGravity(), Vector3f(0, -9.81f, 0));
    ball.SetVelocity(Vector3f(INFINITY, 0, 0));
    ball.AddForce(Vector3f(NAN, 0, 0), 0);
    TransformOf(ball).SetPosition(Vector3f(0, NAN, 0));
    Step(5);
    const Vector3f p = ball.GetPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(std::isfinite(ball.GetVelocity().x));
    EXPECT_LT(p.y, 10.0f);

    // Made where the transform is not finite: no shape, no actor, nothing
    // in the scene that could spread it.
    const int actors = GetDynamicsScene()->getNbActors();
    BoxCollider& lost = MakeBox("Lost", Vector3f(INFINITY, 0, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(lost.GetShape(), nullptr);
    Rigidbody& lostBody = MakeBall("LostBody", Vector3f(0, NAN, 0));
    EXPECT_EQ(lostBody.GetActor(), nullptr);
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), actors);
    Step(2);
}

TEST_F(DynamicsComponentTest, DamagedMassesAreClampedWithAMessage)
{
    Rigidbody& body = MakeBall("Body", Vector3f(0, 0, 0));
    struct Case
    {
        float stored;
        float expected;
    } const cases[] = {{0.0f, 1e-7f}, {-3.0f, 1e-7f}, {NAN, 1e-7f}, {5.0f, 5.0f}};
    for (const Case& c : cases)
    {
        body.m_Mass = c.stored;
        body.CheckConsistency();
        EXPECT_FLOAT_EQ(body.m_Mass, c.expected) << c.stored;
    }
    body.SetMass(1e30f);
    EXPECT_FLOAT_EQ(body.GetMass(), PhysicsKit::kMaxMass);
    body.SetMass(-1.0f);
    EXPECT_GT(body.GetMass(), 0.0f);
    body.SetConstraints(-1);
    EXPECT_EQ(body.GetConstraints(), 0x7e);
}

namespace
{
// What a receiver does that must destroy at once (the way a broken joint's
// component goes): immediate destruction briefly allowed.
void DestroyNow(Object* object)
{
    SetDisableImmediateDestruction(false);
    Vexel::DestroyObjectHighLevel(object);
    SetDisableImmediateDestruction(true);
}
}  // namespace

TEST_F(DynamicsComponentTest, DestroyingTheOtherPartyInsideATriggerMessageIsSafe)
{
    BoxCollider& trigger = MakeBox("Trigger", Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    trigger.SetIsTrigger(true);
    ContactRecorder3D& recorder = Record(trigger.GetGameObject());
    // Two balls in the trigger at once: the first message destroys both
    // balls' game objects, so the later records name destroyed objects.
    Rigidbody& a = MakeBall("A", Vector3f(0, 0, 0));
    Rigidbody& b = MakeBall("B", Vector3f(1, 0, 0));
    Record(a.GetGameObject());
    Record(b.GetGameObject());
    static Vexel::GameObject* victims[2];
    victims[0] = &a.GetGameObject();
    victims[1] = &b.GetGameObject();
    recorder.onMessage = [](ContactRecorder3D&, int) {
        for (Vexel::GameObject*& victim : victims)
            if (victim != nullptr)
            {
                DestroyNow(victim);
                victim = nullptr;
            }
    };
    Step(3);
    // The second ball's record named an object that was gone by its turn:
    // nobody was told about it.
    EXPECT_EQ(LogOf("Trigger:").size(), 1u);
    Step(3);
    EXPECT_EQ(LogOf("Trigger:").size(), 1u) << "no stay or exit for objects that are gone";
}

TEST_F(DynamicsComponentTest, DisablingAndDestroyingCollidersInsideCollisionMessagesIsSafe)
{
    BoxCollider& ground = MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10));
    ContactRecorder3D& recorder = Record(ground.GetGameObject());
    Rigidbody& first = MakeBall("First", Vector3f(0, 0.49f, 0));
    Rigidbody& second = MakeBall("Second", Vector3f(3, 0.49f, 0));
    static Collider* disable;
    static Rigidbody* destroy;
    disable = &ground;
    destroy = &second;
    recorder.onMessage = [](ContactRecorder3D&, int) {
        if (disable != nullptr)
        {
            disable->SetEnabled(false);  // releases the actor the report names
            disable = nullptr;
            DestroyNow(destroy);
            destroy = nullptr;
        }
    };
    Step(5);
    EXPECT_FALSE(LogOf("Ground:").empty());
    EXPECT_EQ(ground.GetShape(), nullptr);
    // The ground is gone: the first ball now falls freely.
    Step(20);
    EXPECT_LT(TransformOf(first).GetPosition().y, 0.0f);
}

TEST_F(DynamicsComponentTest, DestroyingAColliderOfABodyInsideItsOwnMessageIsSafe)
{
    BoxCollider& trigger = MakeBox("Trigger", Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    trigger.SetIsTrigger(true);
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 0, 0));
    ContactRecorder3D& recorder = Record(ball.GetGameObject());
    static Collider* victim;
    victim = ball.GetGameObject().QueryComponent<SphereCollider>();
    recorder.onMessage = [](ContactRecorder3D&, int) {
        if (victim != nullptr)
        {
            // Refused while messages are delivered: the collider stays.
            Vexel::DestroyObjectHighLevel(victim);
            EXPECT_NE(victim->GetGameObjectPtr(), nullptr);
            DestroyNow(victim);
            victim = nullptr;
        }
    };
    Step(2);
    EXPECT_EQ(ball.GetGameObject().QueryComponent<SphereCollider>(), nullptr);
    EXPECT_EQ(ball.GetActor(), nullptr);
    EXPECT_TRUE(ball.GetColliders().empty());
    Step(2);
}

TEST_F(DynamicsComponentTest, DamagedColliderOnABodyIsLeftOutAndTheBodyKeepsNoPointerToIt)
{
    Rigidbody& body = MakeBall("Body", Vector3f(0, 5, 0));
    Vexel::GameObject& child = MakeNode("Child", Vector3f(0, 5, 2), &TransformOf(body));
    SphereCollider& damaged = Add<SphereCollider>(child);
    damaged.SetRadius(NAN);
    damaged.SetEnabled(false);
    damaged.SetEnabled(true);
    EXPECT_EQ(damaged.GetShape(), nullptr);
    EXPECT_EQ(body.GetColliders().size(), 1u) << "only the good collider";
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_EQ(body.GetActor()->getNbShapes(), 1);
    // Destroying the damaged collider, then making the body again, touches
    // nothing that is gone.
    Vexel::DestroyObjectHighLevel(&damaged);
    body.RebuildActor();
    Step(2);
    EXPECT_EQ(body.GetActor()->getNbShapes(), 1);
}
