// The raycast collider: a thin capsule from the ray's upper end to its
// lower end, its length from the y scale, thicker as a trigger, a body
// coming to rest on its upper end, and its stored form.
#include <cmath>
#include <functional>

#include "Runtime/Dynamics/RaycastCollider.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace
{
float ShapeWidth(const RaycastCollider& collider)
{
    PhysicsKit::Vec3 min, max;
    collider.GetShape()->getWorldBounds(min, max);
    return max.x - min.x;
}

float ShapeTop(const RaycastCollider& collider)
{
    PhysicsKit::Vec3 min, max;
    collider.GetShape()->getWorldBounds(min, max);
    return max.y;
}
}  // namespace

TEST_F(DynamicsComponentTest, RaycastColliderLengthFromScaleAndWidthFromTheTriggerFlag)
{
    Vexel::GameObject& go = MakeNode("Probe", Vector3f(0, 3, 0));
    RaycastCollider& ray = Add<RaycastCollider>(go);
    ray.SetLength(2.0f);
    ASSERT_NE(ray.GetShape(), nullptr);
    EXPECT_EQ(ray.GetShape()->getType(), PhysicsKit::kShapeCapsule);
    EXPECT_FLOAT_EQ(ray.GetGlobalLength(), 2.0f);
    EXPECT_NEAR(ShapeTop(ray), 4.0f, 1e-3f) << "from y = 4 down to y = 2";
    EXPECT_NEAR(ShapeWidth(ray), 2e-5f, 1e-3f);

    // A y scale of -2 doubles the length.
    TransformOf(ray).SetLocalScale(Vector3f(1, -2, 1));
    EXPECT_FLOAT_EQ(ray.GetGlobalLength(), 4.0f);
    ASSERT_NE(ray.GetShape(), nullptr);
    EXPECT_NEAR(ShapeTop(ray), 5.0f, 1e-3f);

    // Zero length: the smallest the kit takes.
    ray.SetLength(0.0f);
    EXPECT_FLOAT_EQ(ray.GetGlobalLength(), 0.00001f);

    // A trigger is 0.05 thick each side.
    ray.SetLength(1.0f);
    ray.SetIsTrigger(true);
    ASSERT_NE(ray.GetShape(), nullptr);
    EXPECT_NEAR(ShapeWidth(ray), 0.1f, 1e-3f);
    EXPECT_NE(ray.GetShape()->getFlags() & PhysicsKit::kTriggerEnable, 0u);

    // A centre moves the ray with it.
    ray.SetIsTrigger(false);
    ray.SetCenter(Vector3f(0, 1, 0));
    // The y scale of -2 puts the centre at 3 - 2 · 1; the length is 2.
    EXPECT_NEAR(ShapeTop(ray), 1.0f + 1.0f, 1e-3f);
}

TEST_F(DynamicsComponentTest, RaycastColliderHoldsUpABodyAtItsUpperEnd)
{
    Vexel::GameObject& post = MakeNode("Post", Vector3f(0, 1, 0));
    RaycastCollider& ray = Add<RaycastCollider>(post);
    ray.SetLength(2.0f);  // from y = 2 down to y = 0
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 4, 0), 0.5f);
    Step(60);
    EXPECT_NEAR(TransformOf(ball).GetPosition().y, 2.5f, 0.05f);
}

TEST_F(DynamicsComponentTest, RaycastColliderStoredForm)
{
    RaycastCollider& source = *NewObject<RaycastCollider>();
    source.SetCenter(Vector3f(1, 2, 3));
    source.SetLength(7.0f);
    RaycastCollider& target = *NewObject<RaycastCollider>();
    ReadStoredObject(WriteStoredObject(source), target);
    EXPECT_EQ(target.GetCenter(), Vector3f(1, 2, 3));
    EXPECT_EQ(target.GetLength(), 7.0f);
    EXPECT_EQ(Object::ClassIDToString(140), "RaycastCollider");
}

TEST_F(DynamicsComponentTest, RaycastColliderIsPosedAtItsLowerEndAndTurnedDown)
{
    Vexel::GameObject& go = MakeNode("Probe", Vector3f(0, 3, 0));
    RaycastCollider& ray = Add<RaycastCollider>(go);
    ray.SetCenter(Vector3f(0.5f, 1, 0));
    ray.SetLength(2.0f);
    ASSERT_NE(ray.GetShape(), nullptr);
    EXPECT_NE(ray.GetShape()->getActor().getShape(0), nullptr);
    const PhysicsKit::Pose pose = ray.GetShape()->getGlobalPose();
    EXPECT_NEAR(pose.position.x, 0.5f, 1e-5f);
    EXPECT_NEAR(pose.position.y, 3.0f, 1e-5f) << "the lower end: 3 + 1 - 2 / 2";
    EXPECT_NEAR(pose.position.z, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(pose.rotation.x), 1.0f, 1e-5f) << "a half turn about x";
    EXPECT_NEAR(pose.rotation.w, 0.0f, 1e-5f);
    PhysicsKit::Vec3 min, max;
    ray.GetShape()->getWorldBounds(min, max);
    EXPECT_NEAR(min.y, 3.0f, 1e-3f);
    EXPECT_NEAR(max.y, 5.0f, 1e-3f);
}

TEST_F(DynamicsComponentTest, RaycastColliderIsResizedInPlaceNotRemade)
{
    // A trigger ray through a floating ball: a remade shape would meet the
    // ball anew and enter again.
    Vexel::GameObject& go = MakeNode("Probe", Vector3f(0, 0, 0));
    RaycastCollider& ray = Add<RaycastCollider>(go);
    ray.SetIsTrigger(true);
    Record(go);
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 0, 0), 0.3f);
    ball.SetUseGravity(false);
    Step(2);
    ASSERT_EQ(LogOf("Probe:OnTriggerEnter").size(), 1u);
    const PhysicsKit::Actor* actor = &ray.GetShape()->getActor();

    struct Change
    {
        const char* what;
        std::function<void()> apply;
        float top;  // with the trigger's radius of 0.05
    };
    const Change changes[] = {
        {"length", [&] { ray.SetLength(3.0f); }, 1.55f},
        {"scale", [&] { TransformOf(ray).SetLocalScale(Vector3f(1, 2, 1)); }, 3.05f},
        {"centre", [&] { ray.SetCenter(Vector3f(0, 0.5f, 0)); }, 4.05f},
    };
    for (const Change& c : changes)
    {
        c.apply();
        ASSERT_NE(ray.GetShape(), nullptr) << c.what;
        EXPECT_EQ(&ray.GetShape()->getActor(), actor) << c.what;
        EXPECT_NEAR(ShapeTop(ray), c.top, 1e-3f) << c.what;
        Step(2);
        EXPECT_EQ(LogOf("Probe:OnTriggerEnter").size(), 1u) << c.what;
        EXPECT_EQ(LogOf("Probe:OnTriggerExit").size(), 0u) << c.what;
    }
}
