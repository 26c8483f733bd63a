// The velocity a playing source gives the kit for Doppler: a rigid body's
// own, asked through the physics interface, when the object has one and
// physics is there; otherwise the move since the last update, per second.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Input/TimeSinceStartup.h"
#include "Tests/Runtime/Audio/AudioSceneFixture.h"
#include "Tests/Support/NullPhysics.h"

namespace AudioSourceVelocityTests
{
// Stands in for the rigid body: the audio knows it only by its class id.
class AudioVelocityBody : public Vexel::Component
{
    VX_DECLARE_OBJECT(AudioVelocityBody, Vexel::Component, 54, false)
public:
    AudioVelocityBody(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}
};

// Answers a fixed velocity for the body it is asked about, and remembers
// which one that was.
class VelocityPhysics final : public NullPhysics
{
public:
    Vector3f GetRigidBodyVelocity(Rigidbody& rigidbody) override
    {
        asked = &rigidbody;
        ++calls;
        return velocity;
    }

    Vector3f velocity = Vector3f(3, 0, -4);
    const void* asked = nullptr;
    int calls = 0;
};

struct VelocityClock
{
    static inline double now = 0.0;
    static double Read() { return now; }
};

class AudioSourceVelocityTest : public AudioSceneTest
{
protected:
    void RegisterTestClasses() override { VX_REGISTER_ENGINE_CLASS(AudioVelocityBody, nullptr, nullptr, nullptr); }

    void SetUp() override
    {
        AudioSceneTest::SetUp();
        VelocityClock::now = 10.0;
        SetTimeSinceStartupFunction(&VelocityClock::Read);
        // The frame after a reset holds; the next advances by 0.02.
        TimeManager& time = GetTimeManager();
        time.ResetTime();
        time.Update();
        time.Update();
        ASSERT_FLOAT_EQ(50.0f, time.GetInvDeltaTime());
    }

    void TearDown() override
    {
        SetIPhysics(nullptr);
        SetTimeSinceStartupFunction(nullptr);
        AudioSceneTest::TearDown();
    }

    // A playing 3D source at the origin whose last update stored that
    // place, moved by 0.1 along x since: (5, 0, 0) per second by its move.
    AudioSource& MovedSource()
    {
        AudioSource& source = MakeSource(Vector3f(0, 0, 0));
        source.SetAudioClip(&MakeClip(AudioRamp(3000), 1, true));
        source.Play();
        EXPECT_TRUE(source.GetChannel());
        source.UpdateParameters(source.GetChannel(), nullptr);
        source.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0.1f, 0, 0));
        return source;
    }

    static Vector3f KitVelocity(const AudioSource& source)
    {
        AudioKit::Vector position{}, velocity{};
        EXPECT_EQ(AudioKit::kOK, source.GetChannel().get3DAttributes(&position, &velocity));
        return Vector3f(velocity.x, velocity.y, velocity.z);
    }

    VelocityPhysics physics;
};

TEST_F(AudioSourceVelocityTest, ABodyOnTheObjectGivesItsOwnVelocityThroughThePhysicsInterface)
{
    SetIPhysics(&physics);
    AudioSource& source = MovedSource();
    Vexel::Component* body =
        Vexel::AddComponent(source.GetGameObject(), AudioVelocityBody::kClassID, nullptr, nullptr);
    ASSERT_NE(nullptr, body);
    const int before = physics.calls;
    ASSERT_TRUE(source.UpdateParameters(source.GetChannel(), nullptr));
    EXPECT_EQ(before + 1, physics.calls);
    EXPECT_EQ(static_cast<const void*>(body), physics.asked);
    const Vector3f v = KitVelocity(source);
    EXPECT_FLOAT_EQ(3.0f, v.x);
    EXPECT_FLOAT_EQ(0.0f, v.y);
    EXPECT_FLOAT_EQ(-4.0f, v.z);
}

TEST_F(AudioSourceVelocityTest, WithoutABodyOrWithoutPhysicsTheMoveSinceTheLastUpdateCounts)
{
    struct Case
    {
        const char* name;
        bool physicsInstalled;
        bool withBody;
    };
    for (const Case& c : {Case{"physics, no body", true, false}, Case{"body, no physics", false, true}})
    {
        SCOPED_TRACE(c.name);
        SetIPhysics(c.physicsInstalled ? &physics : nullptr);
        physics.calls = 0;
        AudioSource& source = MovedSource();
        if (c.withBody)
            Vexel::AddComponent(source.GetGameObject(), AudioVelocityBody::kClassID, nullptr, nullptr);
        ASSERT_TRUE(source.UpdateParameters(source.GetChannel(), nullptr));
        EXPECT_EQ(0, physics.calls);
        const Vector3f v = KitVelocity(source);
        EXPECT_NEAR(5.0f, v.x, 1e-4f);
        EXPECT_FLOAT_EQ(0.0f, v.y);
        EXPECT_FLOAT_EQ(0.0f, v.z);
        source.Stop(true);
    }
}
}  // namespace AudioSourceVelocityTests
