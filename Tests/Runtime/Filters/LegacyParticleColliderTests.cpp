// The world particle collider on a legacy emitter: bounces off a floor
// reached through a stand-in ray-cast interface, energy loss and kills, the
// emitter's local space, the message pair, and receivers that destroy the
// emitter, the collider or another emitter in the middle of the walk.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"

namespace
{
using Vexel::GameObject;

// The ground plane y = 0 as the physics world: a ray that reaches it
// within its distance hits it, named by the floor's component.
class FloorRaycaster : public IRaycast
{
public:
    // Reports no hits, so a bounce in these tests can come only from Raycast.
    int BatchIntersect(const BatchedRaycast*, BatchedRaycastResult*, int, uint32_t, bool) const override
    {
        return 0;
    }
    // Solves origin.y + t * dy = 0 for t. A ray straight down from y = 0.45 hits at t = 0.45,
    // which counts when distance is 0.5 but not when it is 0.4.
    bool Raycast(const Ray& ray, float distance, int layerMask, RaycastHit& hit) override
    {
        ++casts;
        lastMask = layerMask;
        const float dy = ray.GetDirection().y;
        // Written as a negated test so that a direction that is not a number misses too, along
        // with level and rising rays. It also keeps zero out of the division below.
        if (!(dy < 0.0f))
            return false;
        const float t = -ray.GetOrigin().y / dy;
        // A ray that starts below the floor and points down gives a negative t and misses, so a
        // particle already under the floor is caught only by a ray that starts further back.
        if (!(t >= 0.0f && t <= distance))
            return false;
        hit.m_Point = ray.GetPoint(t);
        hit.m_Normal = Vector3f(0, 1, 0);
        hit.m_Distance = t;
        // The collider's component base comes first in it, as in a real
        // collider.
        hit.m_Collider = reinterpret_cast<Collider*>(floor);
        return true;
    }

    // Not owned. SetUp points it at the recorder on the floor object before a test can cast.
    Vexel::Component* floor = nullptr;
    // Counts misses as well as hits, since it goes up before the ray is tested.
    int casts = 0;
    int lastMask = 0;
};

struct FloorScope
{
    explicit FloorScope(IRaycast* raycast) : previous(GetRaycastInterface()) { SetRaycastInterface(raycast); }
    // Restoring in the destructor covers a test that leaves early through a failed ASSERT.
    ~FloorScope() { SetRaycastInterface(previous); }
    // Filled by the initializer list, so it holds the old interface before the constructor body
    // installs the new one.
    IRaycast* previous;
};

// The message handler is a plain function without access to the fixture, so the log is shared
// state; SetUp empties it for each test.
std::vector<std::string>& LegacyCollisionLog()
{
    static std::vector<std::string> log;
    return log;
}

// What a receiver does from inside the message.
void (*gLegacyCollisionAction)(RecordingComponent&) = nullptr;

void OnLegacyParticleCollision(void* receiver, int, MessageData& data)
{
    // The void pointer is taken back to Object first and only then cast down to the recorder;
    // going straight to the derived type would skip any pointer adjustment between the two.
    RecordingComponent& self = *static_cast<RecordingComponent*>(static_cast<Object*>(receiver));
    std::string other = "?";
    // The payload is read as a game object only when its type says so and it is not zero;
    // otherwise the log shows "?".
    if (data.type == GameObject::kClassID && data.data != 0)
        other = reinterpret_cast<GameObject*>(data.data)->GetName();
    // Logged before the action runs, because the action may destroy self. Nothing here reads self
    // afterwards.
    LegacyCollisionLog().push_back(self.tag + "<-" + other);
    if (gLegacyCollisionAction != nullptr)
        gLegacyCollisionAction(self);
}

class LegacyColliderTest : public RendererTest
{
protected:
    void RegisterTestClasses() override
    {
        RendererTest::RegisterTestClasses();
        RegisterWorldParticleColliderClass();
    }
    void RegisterTestHandlers() override
    {
        RendererTest::RegisterTestHandlers();
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kParticleCollisionEvent,
                                           &OnLegacyParticleCollision, kParticleCollisionEvent.parameterClassID);
    }
    void SetUp() override
    {
        RendererTest::SetUp();
        LegacyCollisionLog().clear();
        gLegacyCollisionAction = nullptr;
        GameObject& floorObject = MakeNode("floor");
        // The recorder's tag and the object's name are both "floor", so the floor reads the same
        // in the log as receiver and as the other party.
        floor.floor = &AddRecorder<RecordingComponent>(floorObject, "floor");
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so an action that refers to one test's objects
        // does not stay set.
        gLegacyCollisionAction = nullptr;
        RendererTest::TearDown();
    }

    // An emitter that emits nothing by itself, with a collider and a
    // recorder for the messages.
    GameObject& MakeCollidingEmitter(const char* name, const Vector3f& position = Vector3f::zero)
    {
        GameObject& go = Vexel::CreateGameObject(name, "Transform", "EllipsoidParticleEmitter", "WorldParticleCollider",
                                                 nullptr);
        TransformOf(go).SetPosition(position);
        // With emission off, the array holds just what AddParticle puts in it.
        go.QueryComponent<EllipsoidParticleEmitter>()->m_Emit = false;
        AddRecorder<RecordingComponent>(go, name);
        return go;
    }
    static WorldParticleCollider& ColliderOf(GameObject& go) { return *go.QueryComponent<WorldParticleCollider>(); }
    static ParticleEmitter& EmitterOf(GameObject& go) { return *go.QueryComponent<EllipsoidParticleEmitter>(); }
    // Writes straight into the emitter's array. Energy and start energy are equal, so the particle
    // counts as newborn.
    static void AddParticle(GameObject& go, const Vector3f& position, const Vector3f& velocity, float energy = 2.0f,
                            float size = 0.2f)
    {
        Particle p{};
        p.position = position;
        p.velocity = velocity;
        p.size = size;
        p.energy = p.startEnergy = energy;
        p.color = ColorRGBA32(255, 255, 255, 255);
        EmitterOf(go).GetParticles().push_back(p);
    }

    // A member, so it outlives the FloorScope in a test body that holds a bare pointer to it.
    FloorRaycaster floor;
};

void ExpectLegacyVector(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}
}  // namespace

TEST_F(LegacyColliderTest, BouncesEnergyAndKillsAgainstHandValues)
{
    // One particle before and after a single step. The fields ending in 1 are the expected results
    // and are compared only when alive is true.
    struct Case
    {
        const char* name;
        float bounce, energyLoss, minKillSpeed;
        Vector3f position, velocity;
        bool alive;
        Vector3f position1, velocity1;
        float energy1;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3f z = Vector3f::zero;
    // Steps of 0.1 s; size 0.2, so the ray reaches 0.1 past the step.
    const Case cases[] = {
        {"onto the floor", 0.5f, 0.25f, 0, {0, 0.05f, 0}, {0, -4, 0}, true, {0, 0.102f, 0}, {0, 2, 0}, 1.75f},
        {"oblique", 1, 0, 0, {0.3f, -0.1f, 0}, {2, -2, 0}, true, {0.2f, 0.102f, 0}, {2, 2, 0}, 2},
        {"more loss than energy", 1, 3, 0, {0, 0.05f, 0}, {0, -4, 0}, false, z, z, 0},
        {"too slow after", 0.5f, 0, 1, {0, 0.05f, 0}, {0, -1.8f, 0}, false, z, z, 0},
        {"resting", 1, 0, 0, {0, 0, 0}, {0, 0, 0}, true, {0, 0, 0}, {0, 0, 0}, 2},
        {"too high", 1, 0, 0, {0, 2, 0}, {0, -4, 0}, true, {0, 2, 0}, {0, -4, 0}, 2},
        {"undefined velocity", 1, 0, 0, {0, 0.1f, 0}, {0, nan, 0}, true, {0, 0.1f, 0}, {0, nan, 0}, 2},
    };
    FloorScope scope(&floor);
    for (const Case& c : cases)
    {
        GameObject& go = MakeCollidingEmitter("e");
        WorldParticleCollider& collider = ColliderOf(go);
        collider.m_Bounce = c.bounce;
        collider.m_EnergyLossPerCollision = c.energyLoss;
        collider.m_MinKillSpeed = c.minKillSpeed;
        collider.m_LayerMask = 0x24u;
        AddParticle(go, c.position, c.velocity);
        ParticleEmitter& emitter = EmitterOf(go);
        PrivateParticleInfo& info = emitter.GetPrivateInfo();
        // Starts from an empty box, so a valid one afterwards can only come from the collider.
        info.aabb = MinMaxAABB();
        // The collider is called directly here, without the emitter's update, so the test states
        // the space itself.
        info.useWorldSpace = true;
        // True is expected for the killed particles as well: the result does not tell whether a
        // particle survived.
        EXPECT_TRUE(collider.UpdateParticleCollider(emitter.GetParticles(), info, 0.1f)) << c.name;
        ASSERT_EQ(c.alive ? 1u : 0u, emitter.GetParticles().size()) << c.name;
        if (c.alive)
        {
            const Particle& p = emitter.GetParticles()[0];
            ExpectLegacyVector(c.position1, p.position, c.name);
            // NaN compares unequal to everything, itself included, so this case needs its own
            // check.
            if (std::isnan(c.velocity1.y))
                EXPECT_TRUE(std::isnan(p.velocity.y)) << c.name;
            else
                ExpectLegacyVector(c.velocity1, p.velocity, c.name);
            EXPECT_FLOAT_EQ(c.energy1, p.energy) << c.name;
            // No case starts with an upward velocity, so an upward result means a bounce; NaN > 0
            // is false and counts as none.
            const bool bounced = c.velocity1.y > 0.0f;
            EXPECT_EQ(bounced, info.aabb.IsValid()) << c.name << ": the bounds grow for bounced particles only";
        }
        else
        {
            EXPECT_FALSE(info.aabb.IsValid()) << c.name;
        }
        Vexel::DestroyObjectHighLevel(&go);
    }
    EXPECT_EQ(0x24, floor.lastMask);
}

TEST_F(LegacyColliderTest, TheLastParticleMovesIntoAKilledSlotAndIsTestedThere)
{
    FloorScope scope(&floor);
    GameObject& go = MakeCollidingEmitter("e");
    // The array goes from [1, 2, 3] to [3, 2] when the first dies. Slot 0 is then tested again and
    // particle 3 bounces at speed 4; slot 1 dies at speed 2, leaving [3].
    ColliderOf(go).m_MinKillSpeed = 3.0f;
    AddParticle(go, Vector3f(1, 0.05f, 0), Vector3f(0, -1, 0));  // too slow: dies
    AddParticle(go, Vector3f(2, 0.05f, 0), Vector3f(0, -2, 0));  // too slow: dies
    AddParticle(go, Vector3f(3, 0.05f, 0), Vector3f(0, -4, 0));  // bounces
    ParticleEmitter& emitter = EmitterOf(go);
    ASSERT_TRUE(ColliderOf(go).UpdateParticleCollider(emitter.GetParticles(), emitter.GetPrivateInfo(), 0.1f));
    ASSERT_EQ(1u, emitter.GetParticles().size());
    ExpectLegacyVector(Vector3f(3, 0.102f, 0), emitter.GetParticles()[0].position, "moved and bounced");
    ExpectLegacyVector(Vector3f(0, 4, 0), emitter.GetParticles()[0].velocity, "moved and bounced");
    // One cast per particle: the moved one is neither skipped nor tested twice.
    EXPECT_EQ(3, floor.casts);
}

TEST_F(LegacyColliderTest, LocalSimulationCastsInWorldSpace)
{
    FloorScope scope(&floor);
    GameObject& go = MakeCollidingEmitter("e", Vector3f(0, 3, 0));
    EmitterOf(go).m_UseWorldSpace = false;
    // Local (0, -2.95, 0) is world (0, 0.05, 0).
    AddParticle(go, Vector3f(0, -2.95f, 0), Vector3f(0, -4, 0));
    ParticleEmitter::UpdateAllParticleSystems(0.1f);
    ASSERT_EQ(1u, EmitterOf(go).GetParticles().size());
    // The world height 0.102 less the emitter's 3 is -2.898. The emitter is only moved, not
    // turned, so the velocity is the same in both spaces.
    ExpectLegacyVector(Vector3f(0, 0.102f - 3.0f, 0), EmitterOf(go).GetParticles()[0].position, "back in local space");
    ExpectLegacyVector(Vector3f(0, 4, 0), EmitterOf(go).GetParticles()[0].velocity, "mirror bounce");
}

TEST_F(LegacyColliderTest, MessagesGoToTheEmittersGameObjectFirst)
{
    FloorScope scope(&floor);
    GameObject& go = MakeCollidingEmitter("e");
    AddParticle(go, Vector3f(0, 0.05f, 0), Vector3f(0, -4, 0));
    ParticleEmitter::UpdateAllParticleSystems(0.1f);
    EXPECT_TRUE(LegacyCollisionLog().empty()) << "messages are off by default";
    ColliderOf(go).m_SendMessages = true;
    // The first update left the particle rising, so it is put back on its way down to hit again.
    EmitterOf(go).GetParticles()[0].velocity = Vector3f(0, -4, 0);
    EmitterOf(go).GetParticles()[0].position = Vector3f(0, 0.05f, 0);
    ParticleEmitter::UpdateAllParticleSystems(0.1f);
    // A single hit sends two messages, and each names the other side.
    EXPECT_EQ((std::vector<std::string>{"e<-floor", "floor<-e"}), LegacyCollisionLog());
}

TEST_F(LegacyColliderTest, ReceiversDestroyingEmittersInsideTheMessage)
{
    FloorScope scope(&floor);
    // The emitter's own receiver destroys its game object at the first hit:
    // the rest of its particles and of its update are skipped, and the
    // other emitters still run.
    GameObject& first = MakeCollidingEmitter("first");
    GameObject& second = MakeCollidingEmitter("second");
    for (GameObject* go : {&first, &second})
    {
        ColliderOf(*go).m_SendMessages = true;
        AddParticle(*go, Vector3f(0, 0.05f, 0), Vector3f(0, -4, 0));
        AddParticle(*go, Vector3f(1, 0.05f, 0), Vector3f(0, -4, 0));
    }
    // The action is a plain function pointer, so the lambda cannot capture; it finds its target
    // through self or, further down, through a static.
    gLegacyCollisionAction = [](RecordingComponent& self) {
        if (self.tag == "first")
            Vexel::DestroyObjectHighLevel(&self.GetGameObject());
    };
    ParticleEmitter::UpdateAllParticleSystems(0.1f);
    // "first" gets one entry and the floor none for it, as the hit's second message is dropped
    // once the emitter is gone. "second" then logs a full pair for each of its two particles.
    EXPECT_EQ((std::vector<std::string>{"first<-floor", "second<-floor", "floor<-second", "second<-floor",
                                        "floor<-second"}),
              LegacyCollisionLog());
    EXPECT_EQ(1u, ParticleEmitter::GetEmitterList().size());

    // A receiver that destroys the emitter after it in the list: the walk
    // goes on without it.
    LegacyCollisionLog().clear();
    GameObject& third = MakeCollidingEmitter("third");
    AddParticle(third, Vector3f(0, 5, 0), Vector3f(0, -4, 0));  // no hit
    static GameObject* sThird;
    sThird = &third;
    gLegacyCollisionAction = [](RecordingComponent& self) {
        if (self.tag == "second" && sThird != nullptr)
        {
            GameObject* go = sThird;
            // Cleared before the destroy call, so a later hit cannot destroy the same object
            // again.
            sThird = nullptr;
            Vexel::DestroyObjectHighLevel(go);
        }
    };
    // Drops the two particles that bounced in the step before, so one new particle gives exactly
    // one pair of messages.
    EmitterOf(second).GetParticles().resize_uninitialized(0);
    AddParticle(second, Vector3f(0, 0.05f, 0), Vector3f(0, -4, 0));
    ParticleEmitter::UpdateAllParticleSystems(0.1f);
    EXPECT_EQ((std::vector<std::string>{"second<-floor", "floor<-second"}), LegacyCollisionLog());
    ASSERT_EQ(1u, ParticleEmitter::GetEmitterList().size());
    EXPECT_EQ(&EmitterOf(second), ParticleEmitter::GetEmitterList().front().GetData());

    // The floor's receiver destroys the collider of the emitter it was told
    // about: that emitter's step ends there.
    LegacyCollisionLog().clear();
    // Becomes index 1, behind the particle kept from the last step, which the next two lines send
    // down again to be the first to hit.
    AddParticle(second, Vector3f(2, 0.05f, 0), Vector3f(0, -4, 0));
    EmitterOf(second).GetParticles()[0].position = Vector3f(0, 0.05f, 0);
    EmitterOf(second).GetParticles()[0].velocity = Vector3f(0, -4, 0);
    static GameObject* sSecond;
    sSecond = &second;
    gLegacyCollisionAction = [](RecordingComponent& self) {
        if (self.tag == "floor" && sSecond != nullptr)
        {
            WorldParticleCollider* collider = sSecond->QueryComponent<WorldParticleCollider>();
            sSecond = nullptr;
            // Destroys the component only. The game object and its emitter stay, so the particles
            // can still be read below.
            Vexel::DestroyObjectHighLevel(collider);
        }
    };
    ParticleEmitter::UpdateAllParticleSystems(0.1f);
    EXPECT_EQ((std::vector<std::string>{"second<-floor", "floor<-second"}), LegacyCollisionLog());
    EXPECT_EQ(nullptr, second.QueryComponent<WorldParticleCollider>());
    // Particle 1 was as close to the floor as particle 0; had it been tested, its velocity would
    // now be +4.
    ExpectLegacyVector(Vector3f(0, -4, 0), EmitterOf(second).GetParticles()[1].velocity,
                       "the step ended before the second particle");
}
