// The animator's built-in root motion on a Rigidbody2D, sent as the animator
// sends it: a kinematic body is moved and turned; a dynamic one is given the
// velocity that moves it by the delta in the frame, with the fall blended
// by the gravity weight, and turned to the target in one fixed step by the
// angular move, which the step ends. The record is applied once.
#include <cmath>
#include <limits>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Input/TimeSinceStartup.h"
#include "Tests/Runtime/Physics2D/Physics2DSceneFixture.h"

namespace Physics2DRootMotionTests
{
struct RootMotionClock2D
{
    static inline double now = 0.0;
    static double Read() { return now; }
};

// A quarter turn about z.
const Quaternionf kQuarterTurnZ(0.0f, 0.0f, 0.70710678f, 0.70710678f);
constexpr float kHalfPi = 1.57079633f;

class RootMotion2DTest : public Physics2DSceneTest
{
protected:
    void SetUp() override
    {
        Physics2DSceneTest::SetUp();
        RootMotionClock2D::now = 50.0;
        SetTimeSinceStartupFunction(&RootMotionClock2D::Read);
        time = NewObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        // The frame after a reset holds; the next advances by the fixed
        // step, 0.02.
        time->ResetTime();
        time->Update();
        time->Update();
        ASSERT_FLOAT_EQ(0.02f, time->GetDeltaTime());
        ASSERT_FLOAT_EQ(0.02f, FixedTimestep2D());
    }

    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        SetTimeSinceStartupFunction(nullptr);
        Physics2DSceneTest::TearDown();
    }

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
        motion.targetRotation = kQuarterTurnZ;
        motion.gravityWeight = gravityWeight;
        return motion;
    }

    Rigidbody2D& MakeBody(const Vector3f& at, bool kinematic = false)
    {
        BoxCollider2D& box = MakeBox("Body", at, Vector2f(1, 1), true, kinematic);
        return *box.GetGameObject().QueryComponent<Rigidbody2D>();
    }

    TimeManager* time = nullptr;
};

TEST_F(RootMotion2DTest, AKinematicBodyMovesByTheDeltaAndTakesTheTargetAngle)
{
    Rigidbody2D& body = MakeBody(Vector3f(1, 2, 5), true);
    RootMotionData motion = Motion(Vector3f(0.3f, -0.2f, 7.0f), 1.0f);
    SendRootMotion(body.GetGameObject(), motion);
    EXPECT_TRUE(motion.didApply);
    EXPECT_NEAR(1.3f, body.GetBody()->GetPosition().x, 1e-6f);
    EXPECT_NEAR(1.8f, body.GetBody()->GetPosition().y, 1e-6f);
    EXPECT_NEAR(kHalfPi, body.GetBody()->GetAngle(), 1e-5f);
    // Applied once: a record already applied moves nothing.
    SendRootMotion(body.GetGameObject(), motion);
    EXPECT_NEAR(1.3f, body.GetBody()->GetPosition().x, 1e-6f);
}

TEST_F(RootMotion2DTest, ADynamicBodyMovesByTheDeltaInOneStepWithItsFallBlendedByTheGravityWeight)
{
    // Falling at 1 m/s, given a delta of (0.1, 0.04) for the frame of
    // 0.02 s: x moves 0.1 in the step; y keeps w of the fall (and its
    // gravity) and takes 1 − w of the animation's 2 m/s, the counter-force
    // taking that share of gravity away.
    for (const float w : {0.0f, 0.5f, 1.0f})
    {
        TearDown();
        SetUp();
        Rigidbody2D& body = MakeBody(Vector3f(0, 10, 0));
        body.GetBody()->SetLinearVelocity(b2Vec2(0, -1.0f));
        RootMotionData motion = Motion(Vector3f(0.1f, 0.04f, 0), w);
        SendRootMotion(body.GetGameObject(), motion);
        ASSERT_TRUE(motion.didApply) << w;
        EXPECT_NEAR(5.0f, body.GetVelocity().x, 1e-5f) << w;
        EXPECT_NEAR(w * -1.0f + (1.0f - w) * 2.0f, body.GetVelocity().y, 1e-5f) << w;
        Step();
        // Box2D's step: v += g·w·dt, then x += v·dt.
        const float vy = w * -1.0f + (1.0f - w) * 2.0f + w * -9.81f * 0.02f;
        EXPECT_NEAR(0.1f, body.GetBody()->GetPosition().x, 1e-4f) << w;
        EXPECT_NEAR(10.0f + vy * 0.02f, body.GetBody()->GetPosition().y, 1e-4f) << w;
    }
}

TEST_F(RootMotion2DTest, TheAngularMoveTurnsTheBodyToTheTargetInOneStepAndTheStepEndsIt)
{
    Rigidbody2D& body = MakeBody(Vector3f(0, 10, 0));
    body.SetGravityScale(0.0f);
    body.GetBody()->SetAngularVelocity(0.5f);
    const float drag = body.GetBody()->GetAngularDamping();
    RootMotionData motion = Motion(Vector3f(0, 0, 0), 1.0f);
    SendRootMotion(body.GetGameObject(), motion);
    RigidbodyMovementState2D& state = body.GetMovementState();
    ASSERT_TRUE(state.angularMovePending);
    EXPECT_FLOAT_EQ(0.5f, state.savedAngularVelocity);
    EXPECT_NEAR(kHalfPi / 0.02f, body.GetBody()->GetAngularVelocity(), 1e-3f);
    EXPECT_EQ(0.0f, body.GetBody()->GetAngularDamping());
    // The turning reported is the body's own, not the move's.
    EXPECT_NEAR(0.5f * 57.29578f, body.GetAngularVelocity(), 1e-3f);
    Step();
    EXPECT_NEAR(kHalfPi, body.GetBody()->GetAngle(), 1e-4f);
    EXPECT_FALSE(state.angularMovePending);
    EXPECT_FLOAT_EQ(0.5f, body.GetBody()->GetAngularVelocity());
    EXPECT_FLOAT_EQ(drag, body.GetBody()->GetAngularDamping());
    // The target the shorter way round: from π/2, a target of −π/2 + 0.1
    // is a turn of −π + 0.1, not π + 0.1.
    RootMotionData back = Motion(Vector3f(0, 0, 0), 1.0f);
    back.targetRotation = Quaternionf(0, 0, std::sin(0.5f * (0.1f - kHalfPi)), std::cos(0.5f * (0.1f - kHalfPi)));
    SendRootMotion(body.GetGameObject(), back);
    EXPECT_NEAR((0.1f - 2.0f * kHalfPi) / 0.02f, body.GetBody()->GetAngularVelocity(), 1e-2f);
}

TEST_F(RootMotion2DTest, ARotationFromOutsideOrTurningKinematicEndsOrEmptiesThePendingMove)
{
    Rigidbody2D& body = MakeBody(Vector3f(0, 10, 0));
    body.SetGravityScale(0.0f);
    body.GetBody()->SetAngularVelocity(0.5f);
    RootMotionData motion = Motion(Vector3f(0, 0, 0), 1.0f);
    SendRootMotion(body.GetGameObject(), motion);
    ASSERT_TRUE(body.GetMovementState().angularMovePending);
    // A script turns the transform: the move ends, the body's own turning
    // is back.
    body.GetGameObject().QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0, 0, 1));
    EXPECT_FALSE(body.GetMovementState().angularMovePending);
    EXPECT_FLOAT_EQ(0.5f, body.GetBody()->GetAngularVelocity());

    // Made kinematic during a move: the turning it had is dropped, the move
    // still turns it in the step.
    RootMotionData again = Motion(Vector3f(0, 0, 0), 1.0f);
    SendRootMotion(body.GetGameObject(), again);
    body.SetIsKinematic(true);
    EXPECT_TRUE(body.GetMovementState().angularMovePending);
    EXPECT_EQ(0.0f, body.GetMovementState().savedAngularVelocity);
    Step();
    EXPECT_NEAR(kHalfPi, body.GetBody()->GetAngle(), 1e-4f);
    EXPECT_EQ(0.0f, body.GetBody()->GetAngularVelocity());
}

TEST_F(RootMotion2DTest, DamagedRootMotionLeavesTheBodyWhereItWas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (bool kinematic : {true, false})
    {
        Rigidbody2D& body = MakeBody(Vector3f(0, 10, 0), kinematic);
        body.SetGravityScale(0.0f);
        RootMotionData motion = Motion(Vector3f(nan, 1e38f, 0), 1.0f);
        motion.targetRotation = Quaternionf(nan, 0, nan, nan);
        SendRootMotion(body.GetGameObject(), motion);
        Step();
        // Not thrown out of the finite (which the step would have mended
        // by putting the body at the origin).
        EXPECT_EQ(0.0f, body.GetBody()->GetPosition().x) << kinematic;
        EXPECT_EQ(10.0f, body.GetBody()->GetPosition().y) << kinematic;
        EXPECT_EQ(0.0f, body.GetBody()->GetAngle()) << kinematic;
        Vexel::DestroyObjectHighLevel(&body.GetGameObject());
    }
}
}  // namespace Physics2DRootMotionTests
