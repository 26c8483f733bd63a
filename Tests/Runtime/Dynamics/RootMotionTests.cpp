// The animator's built-in root motion as the physics components take it: a
// character controller moves by it through its own Move under the fall it
// accumulates, a kinematic body is moved and a dynamic one driven by
// velocity; whoever applies it first marks it so that nobody moves the
// object twice. The message is sent exactly as the animator sends it.
#include <cmath>
#include <limits>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Input/TimeSinceStartup.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"
#include "Tests/Support/LogCapture.h"

namespace RootMotionTests
{
struct RootMotionClock
{
    static inline double now = 0.0;
    static double Read() { return now; }
};

// A quarter turn about y.
const Quaternionf kQuarterTurn(0.0f, 0.70710678f, 0.0f, 0.70710678f);

class RootMotionTest : public DynamicsComponentTest
{
protected:
    void SetUp() override
    {
        DynamicsComponentTest::SetUp();
        RootMotionClock::now = 50.0;
        SetTimeSinceStartupFunction(&RootMotionClock::Read);
        time = NewObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        // The frame after a reset holds; the next advances by 0.02.
        time->ResetTime();
        time->Update();
        time->Update();
        ASSERT_FLOAT_EQ(0.02f, time->GetDeltaTime());
        ASSERT_FLOAT_EQ(-9.81f, manager->GetGravity().y);
        MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(100, 1, 100));
    }

    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        SetTimeSinceStartupFunction(nullptr);
        DynamicsComponentTest::TearDown();
    }

    // As the animator hands it to the game object's components.
    static void SendRootMotion(Vexel::GameObject& go, RootMotionData& motion)
    {
        MessageData data;
        data.SetPointer(&motion, kMessageParamRootMotion);
        go.SendMessageAny(kAnimatorMoveBuiltin, data);
    }

    static RootMotionData Motion(const Vector3f& delta, float gravityWeight)
    {
        RootMotionData motion;
        motion.deltaPosition = delta;
        motion.targetRotation = kQuarterTurn;
        motion.gravityWeight = gravityWeight;
        return motion;
    }

    CharacterController& MakeWalker(const Vector3f& at)
    {
        Vexel::GameObject& go = MakeNode("Walker", at);
        CharacterController& cc = Add<CharacterController>(go);
        cc.m_Radius = 0.5f;
        cc.SetHeight(2.0f);
        cc.Create(nullptr);
        return cc;
    }

    static void ExpectQuarterTurn(const Quaternionf& q)
    {
        // q and -q are the same turn.
        const float dot = q.x * kQuarterTurn.x + q.y * kQuarterTurn.y + q.z * kQuarterTurn.z + q.w * kQuarterTurn.w;
        EXPECT_NEAR(1.0f, std::fabs(dot), 1e-5f);
    }

    TimeManager* time = nullptr;
};

TEST_F(RootMotionTest, TheControllerMovesByTheDeltaWithItsFallBlendedByTheGravityWeight)
{
    // One step of 0.02 s: the fall speed becomes -9.81 * 0.02 = -0.1962 and
    // the vertical move is 0.02 * -0.1962 * w + 0.04 * (1 - w).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float weight;
        float expectedY;
    };
    const Case cases[] = {
        {"animation only", 0.0f, 0.04f},
        {"half and half", 0.5f, 0.5f * 0.02f * -0.1962f + 0.5f * 0.04f},
        {"fall only", 1.0f, 0.02f * -0.1962f},
        {"negative weight is none", -3.0f, 0.04f},
        {"weight above one is one", 4.0f, 0.02f * -0.1962f},
        {"weight not a number is none", nan, 0.04f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CharacterController& cc = MakeWalker(Vector3f(0, 10, 0));
        ASSERT_TRUE(cc.HasKitController());
        RootMotionData motion = Motion(Vector3f(0.1f, 0.04f, -0.05f), c.weight);
        SendRootMotion(cc.GetGameObject(), motion);
        EXPECT_TRUE(motion.didApply);
        const Vector3f at = TransformOf(cc).GetPosition();
        EXPECT_NEAR(0.1f, at.x, 1e-5f);
        EXPECT_NEAR(10.0f + c.expectedY, at.y, 1e-5f);
        EXPECT_NEAR(-0.05f, at.z, 1e-5f);
        EXPECT_NEAR(-0.1962f, cc.GetFallSpeed(), 1e-6f);
        ExpectQuarterTurn(TransformOf(cc).GetRotation());
        // The move went through the kit controller, which stands where the
        // transform says and did not take the write as a teleport.
        EXPECT_NEAR(at.y, cc.GetKitController()->getPosition().y, 1e-5f);
        EXPECT_NEAR(0.1f / 0.02f, cc.GetVelocity().x, 1e-3f);
        Vexel::DestroyObjectHighLevel(&cc.GetGameObject());
    }
}

TEST_F(RootMotionTest, TheFallAccumulatesOverStepsUntilTheControllerLands)
{
    // From 0.22 above its rest on the ground (a skin width of 0.08 over
    // it), under the fall alone: step n falls at -0.1962 n m/s and moves
    // 0.02 of that. After ten steps (0.003924 * 55 down) 0.0042 are left,
    // which the eleventh move covers: it lands there, a skin width above.
    CharacterController& cc = MakeWalker(Vector3f(0, 1.3f, 0));
    float expectedY = 1.3f;
    int landedAt = 0;
    for (int n = 1; n <= 20 && landedAt == 0; ++n)
    {
        RootMotionData motion = Motion(Vector3f::zero, 1.0f);
        SendRootMotion(cc.GetGameObject(), motion);
        if (cc.IsGrounded())
        {
            landedAt = n;
            break;
        }
        expectedY += 0.02f * -0.1962f * static_cast<float>(n);
        EXPECT_NEAR(-0.1962f * static_cast<float>(n), cc.GetFallSpeed(), 1e-5f) << n;
        EXPECT_NEAR(expectedY, TransformOf(cc).GetPosition().y, 1e-4f) << n;
    }
    EXPECT_EQ(11, landedAt);
    // The landing cleared the fall.
    EXPECT_EQ(0.0f, cc.GetFallSpeed());
    EXPECT_NEAR(1.08f, TransformOf(cc).GetPosition().y, 1e-4f);
    // Standing, each step's fall ends on the ground again: the controller
    // neither creeps into its skin nor loses the ground every other step.
    for (int n = 0; n < 3; ++n)
    {
        RootMotionData again = Motion(Vector3f::zero, 1.0f);
        SendRootMotion(cc.GetGameObject(), again);
        EXPECT_TRUE(cc.IsGrounded()) << n;
        EXPECT_EQ(0.0f, cc.GetFallSpeed()) << n;
        EXPECT_NEAR(1.08f, TransformOf(cc).GetPosition().y, 1e-4f) << n;
    }
}

TEST_F(RootMotionTest, ADisabledControllerLeavesTheRootMotionToTheAnimator)
{
    CharacterController& cc = MakeWalker(Vector3f(0, 10, 0));
    cc.SetEnabled(false);
    RootMotionData motion = Motion(Vector3f(1, 0, 0), 0.5f);
    SendRootMotion(cc.GetGameObject(), motion);
    EXPECT_FALSE(motion.didApply);
    EXPECT_EQ(0.0f, cc.GetFallSpeed());
    EXPECT_EQ(0.0f, TransformOf(cc).GetPosition().x);
    EXPECT_NEAR(1.0f, TransformOf(cc).GetRotation().w, 1e-6f);
}

TEST_F(RootMotionTest, AKinematicBodyIsMovedByTheDeltaAndTurned)
{
    Rigidbody& body = MakeBall("Kinematic", Vector3f(1, 5, 2));
    body.SetIsKinematic(true);
    ASSERT_NE(nullptr, body.GetActor());
    RootMotionData motion = Motion(Vector3f(0.5f, -0.25f, 1), 1.0f);
    SendRootMotion(body.GetGameObject(), motion);
    EXPECT_TRUE(motion.didApply);
    const Vector3f at = body.GetPosition();
    EXPECT_NEAR(1.5f, at.x, 1e-5f);
    EXPECT_NEAR(4.75f, at.y, 1e-5f);
    EXPECT_NEAR(3.0f, at.z, 1e-5f);
    ExpectQuarterTurn(body.GetRotation());
    // The step carries the kinematic pose to the transform.
    Step();
    EXPECT_NEAR(1.5f, TransformOf(body).GetPosition().x, 1e-4f);
}

TEST_F(RootMotionTest, ADynamicBodyTakesTheDeltaAsVelocityAndKeepsItsFallByTheWeight)
{
    // Turned a quarter about y and falling at 3 m/s; the delta over 0.02 s
    // is (5, 1, 0) m/s. Turning about y leaves the vertical speed as it is,
    // so the new velocity is (5, -3w + (1 - w), 0).
    for (float w : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(w);
        Rigidbody& body = MakeBall("Dynamic", Vector3f(0, 20, 0));
        TransformOf(body).SetRotation(kQuarterTurn);
        body.SetVelocity(Vector3f(0, -3, 0));
        RootMotionData motion = Motion(Vector3f(0.1f, 0.02f, 0), w);
        SendRootMotion(body.GetGameObject(), motion);
        EXPECT_TRUE(motion.didApply);
        const Vector3f v = body.GetVelocity();
        EXPECT_NEAR(5.0f, v.x, 1e-4f);
        EXPECT_NEAR(-3.0f * w + (1.0f - w), v.y, 1e-4f);
        EXPECT_NEAR(0.0f, v.z, 1e-4f);
        ExpectQuarterTurn(body.GetRotation());
        // Gravity is cancelled by (1 - w): over one step of 0.02 s the
        // vertical speed changes by -9.81 * w * 0.02 (unit mass).
        Step();
        EXPECT_NEAR(-3.0f * w + (1.0f - w) - 9.81f * w * 0.02f, body.GetVelocity().y, 2e-3f);
        Vexel::DestroyObjectHighLevel(&body.GetGameObject());
    }
}

TEST_F(RootMotionTest, RootMotionAlreadyAppliedOrABodyWithoutAnActorIsLeftAlone)
{
    Rigidbody& body = MakeBall("Applied", Vector3f(0, 20, 0));
    body.SetVelocity(Vector3f(0, -3, 0));
    RootMotionData motion = Motion(Vector3f(0.1f, 0, 0), 0.0f);
    motion.didApply = true;
    SendRootMotion(body.GetGameObject(), motion);
    EXPECT_NEAR(0.0f, body.GetVelocity().x, 1e-6f);
    EXPECT_NEAR(-3.0f, body.GetVelocity().y, 1e-6f);

    Rigidbody& idle = MakeBall("Inactive", Vector3f(0, 20, 5));
    idle.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    ASSERT_EQ(nullptr, idle.GetActor());
    RootMotionData none = Motion(Vector3f(0.1f, 0, 0), 0.0f);
    idle.ApplyRootMotionBuiltin(none);
    EXPECT_FALSE(none.didApply);
}

TEST_F(RootMotionTest, DamagedRootMotionIsRefusedAndNothingTurnsNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CharacterController& cc = MakeWalker(Vector3f(0, 10, 0));
    Rigidbody& body = MakeBall("Body", Vector3f(5, 20, 0));
    body.SetVelocity(Vector3f(0, -3, 0));
    ScopedLogCapture log;
    RootMotionData walk = Motion(Vector3f(nan, 0, 0), 0.0f);
    SendRootMotion(cc.GetGameObject(), walk);
    RootMotionData drive = Motion(Vector3f(nan, 0, 0), 0.0f);
    SendRootMotion(body.GetGameObject(), drive);
    EXPECT_GE(log.Count("not finite"), 2);
    const Vector3f at = TransformOf(cc).GetPosition();
    EXPECT_EQ(0.0f, at.x);
    EXPECT_EQ(10.0f, at.y);
    EXPECT_TRUE(std::isfinite(cc.GetFallSpeed()));
    EXPECT_NEAR(-3.0f, body.GetVelocity().y, 1e-6f);
    Step();
    EXPECT_TRUE(std::isfinite(TransformOf(body).GetPosition().y));
}
}  // namespace RootMotionTests
