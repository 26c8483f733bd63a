// The velocity a playing source gives the kit for Doppler: a rigid body's
// own, asked through the physics interface, when the object has one and
// physics is there; otherwise the move since the last update, per second.
// The listener's attributes the kit is given: its move per second, its
// orientation, and the step (frame or fixed) that updates it.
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

struct ListenerAttributes
{
    Vector3f position, velocity, forward, up;
};

ListenerAttributes KitListener(AudioManager& manager)
{
    AudioKit::Vector p{}, v{}, f{}, u{};
    EXPECT_EQ(AudioKit::kOK, manager.GetSystem()->get3DListenerAttributes(0, &p, &v, &f, &u));
    return {Vector3f(p.x, p.y, p.z), Vector3f(v.x, v.y, v.z), Vector3f(f.x, f.y, f.z), Vector3f(u.x, u.y, u.z)};
}

void ExpectVector(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

// Moved one unit along z in a frame of 0.02 s, facing world +Z with +Y up.
TEST_F(AudioSourceVelocityTest, ListenerHandsItsSpeedAndOrientationToTheKit)
{
    AudioListener& listener = MakeListener(Vector3f(0, 0, 2));
    listener.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 3));
    listener.Update();
    const ListenerAttributes kit = KitListener(*manager);
    ExpectVector(Vector3f(0, 0, 3), kit.position);
    ExpectVector(Vector3f(0, 0, 50), kit.velocity);
    ExpectVector(Vector3f(0, 0, 1), kit.forward);
    ExpectVector(Vector3f(0, 1, 0), kit.up);
    // Standing still is no speed.
    listener.Update();
    ExpectVector(Vector3f(0, 0, 0), KitListener(*manager).velocity);
}

// Without a rigid body on it or above it the listener follows the frame
// only; with one on a parent, only the fixed step. The choice is kept.
TEST_F(AudioSourceVelocityTest, ListenerUpdatesInTheStepItsBodyChooses)
{
    struct Case
    {
        const char* name;
        bool bodyOnParent;
        bool movedByFrame;
        bool movedByFixedStep;
    };
    for (const Case& c : {Case{"no body", false, true, false}, Case{"body on the parent", true, false, true}})
    {
        SCOPED_TRACE(c.name);
        const AudioKit::Vector origin{0, 0, 0};
        manager->GetSystem()->set3DListenerAttributes(0, &origin, nullptr, nullptr, nullptr);
        Vexel::GameObject& parent = MakeNode("Rider", Vector3f(0, 0, 0));
        if (c.bodyOnParent)
            Vexel::AddComponent(parent, AudioVelocityBody::kClassID, nullptr, nullptr);
        AudioListener& listener = MakeListener(Vector3f(0, 0, 0));
        Transform& transform = *listener.GetGameObject().QueryComponent<Transform>();
        transform.SetParent(parent.QueryComponent<Transform>(), Transform::kWorldPositionStays);
        transform.SetPosition(Vector3f(1, 0, 0));
        listener.Update();
        EXPECT_EQ(c.movedByFrame, KitListener(*manager).position.x == 1.0f);
        transform.SetPosition(Vector3f(2, 0, 0));
        listener.FixedUpdate();
        EXPECT_EQ(c.movedByFixedStep, KitListener(*manager).position.x == 2.0f);
        Vexel::DestroyObjectHighLevel(&listener.GetGameObject());
        Vexel::DestroyObjectHighLevel(&parent);
    }
}
}  // namespace AudioSourceVelocityTests
