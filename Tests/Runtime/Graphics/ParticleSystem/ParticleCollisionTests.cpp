// The collision module against planes and against a box through the
// ray-cast interface (a stand-in that casts against one box), the ray
// budgets of the frame driver, and the collision events with their
// messages, including receivers that destroy what is being walked.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRegistration.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Tests/Support/ComponentSceneTest.h"

namespace
{
// NaN makes every ordered comparison false, so a check written as x <= 0 and one written as !(x >
// 0) part ways on it. The tests put it in a position, a velocity and a lifetime.
const float kCollisionNaN = std::numeric_limits<float>::quiet_NaN();

// Appends one particle and returns its slot. The position is where the particle stands at the end
// of the step, since the tests call the module without a move before it; the module works back
// along the velocity to find where the step began. With the default times a particle is 0.5 s into
// a life of 2 s.
size_t AddCollisionParticle(ParticleSystemParticles& p, const Vector3f& position, const Vector3f& velocity,
                            float lifetime = 1.5f, float startLifetime = 2.0f,
                            const Vector3f& animated = Vector3f::zero)
{
    const size_t i = p.array_size();
    p.array_resize(i + 1);
    p.position[i] = position;
    p.velocity[i] = velocity;
    p.animatedVelocity[i] = animated;
    p.rotation[i] = 0.0f;
    p.size[i] = 1.0f;
    p.color[i] = ColorRGBA32(255, 255, 255, 255);
    // Seeds follow the slot number, so particles differ from one another and a rerun gives the
    // same ones.
    p.randomSeed[i] = static_cast<uint32_t>(i);
    p.lifetime[i] = lifetime;
    p.startLifetime[i] = startLifetime;
    return i;
}

// Compares by component and does not stop the test, so one wrong vector can report up to three
// failures under the same label. A NaN in the actual vector fails too, because its difference lies
// within no tolerance.
void ExpectCollisionVector(const Vector3f& expected, const Vector3f& actual, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// The ray-cast interface over one axis-aligned solid box: the nearest
// entry of each segment, with the entry face's normal. It records what it
// was asked.
class BoxRaycaster : public IRaycast
{
public:
    BoxRaycaster(const Vector3f& lo, const Vector3f& hi, int colliderID, int otherID)
        : m_Lo(lo), m_Hi(hi), m_ColliderID(colliderID), m_OtherID(otherID)
    {
    }

    // Answers are packed at the front of results and are not parallel to the rays; index tells
    // which ray an answer belongs to. If rays 0 and 2 hit and ray 1 misses, results[0].index is 0,
    // results[1].index is 2 and the return value is 2.
    int BatchIntersect(const BatchedRaycast* raycasts, BatchedRaycastResult* results, int count, uint32_t layerMask,
                       bool staticOnly) const override
    {
        ++calls;
        lastMask = layerMask;
        lastStaticOnly = staticOnly;
        // Copied, so that a test can look at the rays after the caller's array is gone. A further
        // call replaces the list, while the call counter keeps adding up.
        rays.assign(raycasts, raycasts + count);
        int written = 0;
        for (int r = 0; r < count; ++r)
        {
            Vector3f point, normal;
            if (!Entry(raycasts[r].from, raycasts[r].to, point, normal))
                continue;
            results[written].index = static_cast<unsigned int>(r);
            results[written].hit.m_Point = point;
            results[written].hit.m_Normal = normal;
            results[written].colliderInstanceID = m_ColliderID;
            results[written].otherInstanceID = m_OtherID;
            ++written;
        }
        // Adds one answer that belongs to no ray, as a damaged interface might. The test on
        // written keeps it inside the caller's array. With 3 rays and one hit, the second answer
        // claims ray 10, so a caller that took index as a particle number unchecked would leave
        // its arrays.
        if (answerOutOfRange && written < count)
        {
            results[written] = results[0];
            results[written].index = static_cast<unsigned int>(count + 7);
            ++written;
        }
        return written;
    }
    // The single ray reports no hit, so a collision seen with this class has come through the
    // batch call.
    bool Raycast(const Ray&, float, int, RaycastHit&) override { return false; }

    // The interface function is const, hence the mutable records. The tests read them straight
    // from the object they installed.
    mutable int calls = 0;
    mutable uint32_t lastMask = 0;
    mutable bool lastStaticOnly = false;
    mutable std::vector<BatchedRaycast> rays;
    bool answerOutOfRange = false;

private:
    // Slab test of the segment; the face of the latest entry gives the
    // normal.
    bool Entry(const Vector3f& from, const Vector3f& to, Vector3f& point, Vector3f& normal) const
    {
        const Vector3f d = to - from;
        // The interval starts as the whole segment, 0 at from and 1 at to. An entry behind the
        // start or past the end therefore cannot count, which a test of an endless line would let
        // through.
        float enter = 0.0f, leave = 1.0f;
        int axis = -1;
        for (int a = 0; a < 3; ++a)
        {
            // A segment that does not move along this axis has no crossing times, and dividing by
            // zero would give infinities, or NaN for a start exactly on a face. It either lies
            // between the two faces for its whole length or misses the box.
            if (d[a] == 0.0f)
            {
                // Written as a negated "inside" so that a NaN coordinate counts as a miss.
                if (!(from[a] >= m_Lo[a] && from[a] <= m_Hi[a]))
                    return false;
                continue;
            }
            // For a segment from y = 2 to y = 0.5 and faces at -1 and 1, d is -1.5, t0 is 2 and t1
            // is 0.667. The swap puts the nearer face first whatever the direction: enter becomes
            // 0.667, and leave stays at 1.
            float t0 = (m_Lo[a] - from[a]) / d[a], t1 = (m_Hi[a] - from[a]) / d[a];
            if (t0 > t1)
                std::swap(t0, t1);
            // The comparison is strict, so a start lying exactly on a face gives no entry through
            // it, and when two axes are entered at the same time the lower one keeps the normal.
            if (t0 > enter)
            {
                enter = t0;
                axis = a;
            }
            leave = std::min(leave, t1);
            if (!(enter <= leave))
                return false;
        }
        if (axis < 0)
            return false;  // starts inside: no entry
        point = from + d * enter;
        normal = Vector3f::zero;
        // The normal points against the movement: a segment going down through the top face has
        // d.y below zero and gets +1, one going towards +x through the -x face gets -1.
        normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
        return true;
    }

    Vector3f m_Lo, m_Hi;
    int m_ColliderID, m_OtherID;
};

// Installs a ray-cast interface for one test and puts the old one back.
struct RaycasterScope
{
    // The old interface is read in the initialiser list, before the body replaces it. Declare the
    // scope after the ray caster it installs: it is then destroyed first, and the global pointer
    // is put back while the ray caster still exists. This also holds when an ASSERT leaves the
    // test early.
    explicit RaycasterScope(IRaycast* raycast) : previous(GetRaycastInterface()) { SetRaycastInterface(raycast); }
    ~RaycasterScope() { SetRaycastInterface(previous); }
    // Not owned, and may be null; it is handed back as it was found.
    IRaycast* previous;
};

// A module and the system parts it works on, without a frame around them.
struct CollisionBench
{
    // The two switches a frame would have set. Without mayCastRays the world collision tests would
    // cast nothing.
    CollisionBench()
    {
        module.enabled = true;
        state.mayCastRays = true;
    }
    // The vector owns the planes and the state only points into it. Assigning may move the
    // storage, so pointer and count are set again together.
    void SetPlanes(std::initializer_list<Plane> list)
    {
        planes.assign(list.begin(), list.end());
        state.collisionPlanes = planes.data();
        state.numCollisionPlanes = static_cast<int>(planes.size());
    }
    // The body runs before the members are destroyed, so the state has let go of the pointer by
    // the time the vector frees its storage.
    ~CollisionBench()
    {
        // Not allocated by the module: nothing for it to free.
        state.collisionPlanes = nullptr;
        state.numCollisionPlanes = 0;
    }
    // With the default step of 1 a velocity is also the distance moved, so a particle at y = 0.5
    // with velocity -1.5 began its step at y = 2. The particle is not advanced here; the module is
    // run alone.
    void Step(float dt = 1.0f, size_t fromIndex = 0) { module.Update(roState, state, particles, fromIndex, dt); }

    CollisionModule module;
    ParticleSystemReadOnlyState roState;
    ParticleSystemState state;
    ParticleSystemParticles particles;
    std::vector<Plane> planes;
};

// The plane's signed distance at a point is dot(normal, point) + distance. This is why a wall at x
// = 0.1 facing -x is written with distance +0.1, and why an upward plane at y = 1 has distance -1.
const Plane kGround(Vector3f(0, 1, 0), 0.0f);  // y = 0, facing up
}  // namespace

TEST(ParticleCollision, PlaneResponsesAgainstHandValues)
{
    struct Case
    {
        const char* name;
        // Bounce scales the part of the movement along the normal, dampen takes its share from the
        // whole. Energy loss is a fraction of the start lifetime, not of what is left: 1.5 - 0.25
        // * 2 = 1.0. The kill speed is compared with the speed after the response.
        float bounce, dampen, energyLoss, minKillSpeed;
        Vector3f position, velocity, animated;
        bool alive;
        // These values are read for survivors only; rows that expect a death fill them with zeros.
        Vector3f position1, velocity1;
        float lifetime1;
    };
    const Vector3f z = Vector3f::zero;
    // The response applies to the path beyond the hit as well as to the velocity. In the sliding
    // row the path meets the ground at (-0.1, 0, 0) and (0.1, -0.1, 0) is left; without its normal
    // part that ends at (0, 0, 0). With half dampen the leftover 0.2 comes back as 0.1. In the
    // animated row the total of -1 turns into +1, so the stored part must be 1 - (-0.5) = 1.5.
    const Case cases[] = {
        {"mirror bounce head-on", 1, 0, 0, 0, {0, -0.1f, 0}, {0, -1, 0}, z, true, {0, 0.1f, 0}, {0, 1, 0}, 1.5f},
        {"no bounce slides", 0, 0, 0, 0, {0, -0.1f, 0}, {1, -1, 0}, z, true, {0, 0, 0}, {1, 0, 0}, 1.5f},
        {"half dampen", 1, 0.5f, 0, 0, {0, -0.2f, 0}, {0, -2, 0}, z, true, {0, 0.1f, 0}, {0, 1, 0}, 1.5f},
        {"half bounce", 0.5f, 0, 0, 0, {0, -0.1f, 0}, {0, -1, 0}, z, true, {0, 0.05f, 0}, {0, 0.5f, 0}, 1.5f},
        {"quarter life lost", 1, 0, 0.25f, 0, {0, -0.1f, 0}, {0, -1, 0}, z, true, {0, 0.1f, 0}, {0, 1, 0}, 1.0f},
        {"whole life lost", 1, 0, 1, 0, {0, -0.1f, 0}, {0, -1, 0}, z, false, z, z, 0},
        {"too slow after", 1, 0, 0, 2, {0, -0.1f, 0}, {0, -1, 0}, z, false, z, z, 0},
        {"fast enough after", 1, 0, 0, 0.9f, {0, -0.1f, 0}, {0, -1, 0}, z, true, {0, 0.1f, 0}, {0, 1, 0}, 1.5f},
        // The total velocity is reflected; the stored part makes up for the
        // animated part.
        {"animated velocity", 1, 0, 0, 0, {0, -0.1f, 0}, {0, -0.5f, 0}, {0, -0.5f, 0}, true, {0, 0.1f, 0},
         {0, 1.5f, 0}, 1.5f},
        {"above the plane", 1, 0, 0, 0, {0, 0.5f, 0}, {0, -1, 0}, z, true, {0, 0.5f, 0}, {0, -1, 0}, 1.5f},
        {"parallel to the plane", 1, 0, 0, 0, {0, -0.1f, 0}, {1, 0, 0}, z, true, {0, -0.1f, 0}, {1, 0, 0}, 1.5f},
        // Not tested for direction: a particle leaving through the plane is
        // put back on its far side.
        {"moving away", 1, 0, 0, 0, {0, -0.1f, 0}, {0, 1, 0}, z, true, {0, 0.1f, 0}, {0, -1, 0}, 1.5f},
    };
    for (const Case& c : cases)
    {
        // A new bench for each row, so that a surviving particle or a setting does not carry over
        // into the next.
        CollisionBench bench;
        bench.module.bounce = c.bounce;
        bench.module.dampen = c.dampen;
        bench.module.energyLossOnCollision = c.energyLoss;
        bench.module.minKillSpeed = c.minKillSpeed;
        bench.module.particleRadius = 0.0f;
        bench.SetPlanes({kGround});
        AddCollisionParticle(bench.particles, c.position, c.velocity, 1.5f, 2.0f, c.animated);
        // At this step length a particle at y = -0.1 with speed 1 began at y = -0.08, already
        // below the ground, and the table still expects a bounce about y = 0. Being behind the
        // plane is what counts, not having crossed it during this step.
        bench.Step(0.02f);
        // Fatal on purpose: with a wrong count, slot 0 might not exist for the checks below.
        ASSERT_EQ(c.alive ? 1u : 0u, bench.particles.array_size()) << c.name;
        if (!c.alive)
            continue;
        ExpectCollisionVector(c.position1, bench.particles.position[0], c.name);
        ExpectCollisionVector(c.velocity1, bench.particles.velocity[0], c.name);
        EXPECT_FLOAT_EQ(c.lifetime1, bench.particles.lifetime[0]) << c.name;
    }
}

// The expected values tell the two planes apart. The path (0, -1, 0) runs parallel to the wall, so
// choosing the wall would leave the velocity at -1. They also rely on the module's default bounce
// and dampen giving a full mirror bounce.
TEST(ParticleCollision, ParticleRadiusAndTheFirstPlaneInSlotOrder)
{
    CollisionBench bench;
    // The radius moves the surface along its normal to y = 0.5. The particle at 0.3 is 0.2 behind
    // that surface and is mirrored to 0.2 in front of it, at 0.7.
    bench.module.particleRadius = 0.5f;
    // The wall at x = 0.1 facing -x is nearer than the ground, but the
    // ground comes first.
    bench.SetPlanes({kGround, Plane(Vector3f(-1, 0, 0), 0.1f)});
    AddCollisionParticle(bench.particles, Vector3f(0, 0.3f, 0), Vector3f(0, -1, 0));
    bench.Step();
    // dist 0.3 within 0.5: the hit lies on the offset surface at y = 0.5.
    ExpectCollisionVector(Vector3f(0, 0.7f, 0), bench.particles.position[0], "reflected about y = 0.5");
    ExpectCollisionVector(Vector3f(0, 1, 0), bench.particles.velocity[0], "reflected off the ground");
}

// A killed slot is filled with the last particle, so the loop must look at the same slot again
// before it goes on. Here the particle from x = 2 lands in slot 0; had the loop moved on, it would
// still be at y = -0.1 and falling.
TEST(ParticleCollision, ParticleMovedIntoAKilledSlotIsExaminedInTheSamePass)
{
    CollisionBench bench;
    bench.module.minKillSpeed = 2.0f;
    bench.module.particleRadius = 0.0f;
    bench.SetPlanes({kGround});
    AddCollisionParticle(bench.particles, Vector3f(1, -0.1f, 0), Vector3f(0, -1, 0));  // too slow: dies
    AddCollisionParticle(bench.particles, Vector3f(3, 1, 0), Vector3f(0, -1, 0));      // above: untouched
    // Its speed after the bounce is 3, above the limit of 2, while the first particle comes out
    // with 1 and is removed.
    AddCollisionParticle(bench.particles, Vector3f(2, -0.1f, 0), Vector3f(0, -3, 0));  // fast: bounces
    bench.Step();
    ASSERT_EQ(2u, bench.particles.array_size());
    // The last particle moved into slot 0 and was resolved there.
    ExpectCollisionVector(Vector3f(2, 0.1f, 0), bench.particles.position[0], "moved and bounced");
    ExpectCollisionVector(Vector3f(0, 3, 0), bench.particles.velocity[0], "moved and bounced");
    ExpectCollisionVector(Vector3f(3, 1, 0), bench.particles.position[1], "untouched");
    // A rerun of the same step on the result changes nothing more: the
    // bounced particle now lies above the plane.
    bench.Step();
    ExpectCollisionVector(Vector3f(0, 3, 0), bench.particles.velocity[0], "nothing applied twice");
}

// Five particles go in, four of them damaged in different ways. Apart from the one with the
// undefined lifetime, the damaged ones need only be kept; the test asks nothing about their
// values, but the good particle behind them must come out exact.
TEST(ParticleCollision, DamagedParticlesLeaveTheOthersResolved)
{
    CollisionBench bench;
    bench.module.particleRadius = 0.0f;
    bench.SetPlanes({kGround});
    AddCollisionParticle(bench.particles, Vector3f(kCollisionNaN, kCollisionNaN, kCollisionNaN), Vector3f(0, -1, 0));
    AddCollisionParticle(bench.particles, Vector3f(0, -0.1f, 0), Vector3f(0, kCollisionNaN, 0));
    // Squaring 1e30 overflows a float to infinity, so a length taken from this velocity is not
    // finite.
    AddCollisionParticle(bench.particles, Vector3f(0, -1e30f, 0), Vector3f(0, -1e30f, 0));
    // Taking the collision's loss from NaN leaves NaN, and a death check of the form lifetime <= 0
    // would keep such a particle. The count of 4 below requires its removal.
    AddCollisionParticle(bench.particles, Vector3f(0, -0.1f, 0), Vector3f(0, -1, 0), kCollisionNaN);
    AddCollisionParticle(bench.particles, Vector3f(5, -0.1f, 0), Vector3f(0, -1, 0));
    bench.Step();
    // The undefined lifetime dies at its collision, as in the simulation step.
    ASSERT_EQ(4u, bench.particles.array_size());
    bool sawGood = false;
    // Found by its x, since removing the particle in front of it moves it to another slot. A NaN
    // position compares unequal to 5 and is passed over.
    for (size_t i = 0; i < bench.particles.array_size(); ++i)
        if (bench.particles.position[i].x == 5.0f)
        {
            sawGood = true;
            ExpectCollisionVector(Vector3f(5, 0.1f, 0), bench.particles.position[i], "the good particle");
            ExpectCollisionVector(Vector3f(0, 1, 0), bench.particles.velocity[i], "the good particle");
        }
    EXPECT_TRUE(sawGood);
}

TEST(ParticleCollision, PlaneCollisionsRecordNoEvents)
{
    CollisionBench bench;
    bench.module.sendCollisionMessage = true;
    bench.SetPlanes({kGround});
    AddCollisionParticle(bench.particles, Vector3f(0, -0.1f, 0), Vector3f(0, -1, 0));
    bench.Step();
    // The bench never switches events on itself: the step does so from the module's
    // sendCollisionMessage. The upward velocity checked next shows that a collision did take
    // place, so the empty list is not the result of a miss.
    EXPECT_TRUE(bench.particles.usesCollisionEvents);
    EXPECT_GT(bench.particles.velocity[0].y, 0.0f);
    EXPECT_TRUE(bench.particles.collisionEvents.GetCurrent().empty());
}

// Three particles, two hits: the middle ray misses, so the answers come back as rays 0 and 2, and
// the module has to go by their index. A response that paired answers with particles by position
// would turn the particle at x = 5 around.
TEST(ParticleCollision, WorldCollisionWithABoxAtHighQuality)
{
    BoxRaycaster box(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 101, 202);
    RaycasterScope scope(&box);
    CollisionBench bench;
    bench.module.type = 1;
    // Quality 0 gives a particle its own ray along its step. The budget tests use 1 for rays from
    // a shared budget and 2 for rays in some frames only.
    bench.module.quality = 0;
    bench.module.collidesWith = 0x10u;
    bench.module.sendCollisionMessage = true;
    // A ray that misses is charged like one that hits, so this batch uses the budget up.
    bench.state.rayBudget = 3;
    // Moved this step from (0, 2, 0) to (0, 0.5, 0): through the top face.
    AddCollisionParticle(bench.particles, Vector3f(0, 0.5f, 0), Vector3f(0, -1.5f, 0));
    // Moved from (5, 2, 0) to (5, 0.5, 0): beside the box.
    AddCollisionParticle(bench.particles, Vector3f(5, 0.5f, 0), Vector3f(0, -1.5f, 0));
    // Moved from (-3, 0, 0) to (-0.5, 0, 0): through the -x face.
    AddCollisionParticle(bench.particles, Vector3f(-0.5f, 0, 0), Vector3f(2.5f, 0, 0));
    bench.Step(1.0f);

    EXPECT_EQ(1, box.calls);
    EXPECT_EQ(0x10u, box.lastMask);
    EXPECT_FALSE(box.lastStaticOnly) << "high quality casts against every collider";
    ASSERT_EQ(3u, box.rays.size());
    ExpectCollisionVector(Vector3f(0, 2, 0), box.rays[0].from, "the ray runs along the step");
    ExpectCollisionVector(Vector3f(0, 0.5f, 0), box.rays[0].to, "the ray runs along the step");
    EXPECT_EQ(0, bench.state.rayBudget) << "3 rays of a budget of 3";

    ASSERT_EQ(3u, bench.particles.array_size());
    // The hit is lifted by this much along the normal before the mirroring, which doubles it: 2 *
    // (1 + o) - 0.5 = 1.5 + 2 * o. At a tolerance of 1e-5, a result of plain 1.5 would be 2e-5 off
    // and fail.
    const float o = 1e-5f;
    ExpectCollisionVector(Vector3f(0, 1.5f + 2 * o, 0), bench.particles.position[0], "top face");
    ExpectCollisionVector(Vector3f(0, 1.5f, 0), bench.particles.velocity[0], "top face");
    ExpectCollisionVector(Vector3f(5, 0.5f, 0), bench.particles.position[1], "missed");
    // The ray from x = -3 to -0.5 enters at x = -1, and the 0.5 left beyond the face is turned
    // back to -1.5.
    ExpectCollisionVector(Vector3f(-1.5f - 2 * o, 0, 0), bench.particles.position[2], "side face");
    ExpectCollisionVector(Vector3f(-2.5f, 0, 0), bench.particles.velocity[2], "side face");

    const dynamic_array<ParticleCollisionEvent>& events = bench.particles.collisionEvents.GetCurrent();
    ASSERT_EQ(2u, events.size());
    ExpectCollisionVector(Vector3f(0, 1 + o, 0), events[0].intersection, "event point");
    ExpectCollisionVector(Vector3f(0, 1, 0), events[0].normal, "event normal");
    ExpectCollisionVector(Vector3f(0, -1.5f, 0), events[0].velocity, "velocity before the response");
    EXPECT_EQ(101, events[0].colliderInstanceID);
    EXPECT_EQ(202, events[0].otherInstanceID);
}

// Recording is separate from the response: in the first block, with messages left off, the
// particle still bounces but no event is kept. In the second the module must cope with a null
// interface and leave the particle as it is.
TEST(ParticleCollision, WorldCollisionWithoutEventsOrWithoutAnInterface)
{
    BoxRaycaster box(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 101, 202);
    {
        RaycasterScope scope(&box);
        CollisionBench bench;
        bench.module.type = 1;
        AddCollisionParticle(bench.particles, Vector3f(0, 0.5f, 0), Vector3f(0, -1.5f, 0));
        bench.Step();
        EXPECT_GT(bench.particles.velocity[0].y, 0.0f);
        EXPECT_FALSE(bench.particles.usesCollisionEvents);
        EXPECT_TRUE(bench.particles.collisionEvents.GetCurrent().empty());
    }
    {
        RaycasterScope scope(nullptr);
        CollisionBench bench;
        bench.module.type = 1;
        AddCollisionParticle(bench.particles, Vector3f(0, 0.5f, 0), Vector3f(0, -1.5f, 0));
        bench.Step();
        ExpectCollisionVector(Vector3f(0, -1.5f, 0), bench.particles.velocity[0], "no interface: no collision");
    }
}

TEST(ParticleCollision, WorldCollisionExactHitsAndDamagedAnswers)
{
    BoxRaycaster box(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 101, 202);
    RaycasterScope scope(&box);
    // The particle starting inside gives a ray from y = 0.1 to y = 0, whose entry time along y is
    // -9, so no axis is chosen. The last particle supplies the one real hit, and the extra answer
    // is a copy of it with an index no ray has.
    box.answerOutOfRange = true;
    CollisionBench bench;
    bench.module.type = 1;
    // Both step ends inside the box: no entry, no hit, whatever the answer
    // with the index past the batch says.
    AddCollisionParticle(bench.particles, Vector3f(0, 0, 0), Vector3f(0, -0.1f, 0));
    // A NaN particle among good ones.
    AddCollisionParticle(bench.particles, Vector3f(kCollisionNaN, 0, 0), Vector3f(0, -1, 0));
    AddCollisionParticle(bench.particles, Vector3f(0, 0.5f, 0), Vector3f(0, -1.5f, 0));
    bench.Step();
    ASSERT_EQ(3u, bench.particles.array_size());
    ExpectCollisionVector(Vector3f(0, -0.1f, 0), bench.particles.velocity[0], "inside: untouched");
    ExpectCollisionVector(Vector3f(0, 1.5f, 0), bench.particles.velocity[2], "the good particle");
}

// A stand-in whose hits all have a normal across the step: an exact
// candidate parallel to its own path has no crossing.
class ParallelRaycaster : public IRaycast
{
public:
    // The step runs along -y and the normal is +x, so their dot product is 0. Finding the crossing
    // of the path with the hit's plane divides by that product, so the module has to drop the
    // candidate before it does.
    int BatchIntersect(const BatchedRaycast*, BatchedRaycastResult* results, int count, uint32_t,
                       bool) const override
    {
        for (int r = 0; r < count; ++r)
        {
            results[r].index = static_cast<unsigned int>(r);
            results[r].hit.m_Point = Vector3f(0, 0, 0);
            results[r].hit.m_Normal = Vector3f(1, 0, 0);
            results[r].colliderInstanceID = 1;
            results[r].otherInstanceID = 1;
        }
        return count;
    }
    bool Raycast(const Ray&, float, int, RaycastHit&) override { return false; }
};

TEST(ParticleCollision, ExactCandidateParallelToTheStepIsDiscarded)
{
    ParallelRaycaster parallel;
    RaycasterScope scope(&parallel);
    CollisionBench bench;
    bench.module.type = 1;
    AddCollisionParticle(bench.particles, Vector3f(0, 0.5f, 0), Vector3f(0, -1.5f, 0));
    bench.Step();
    ExpectCollisionVector(Vector3f(0, 0.5f, 0), bench.particles.position[0], "left where it was");
    ExpectCollisionVector(Vector3f(0, -1.5f, 0), bench.particles.velocity[0], "left as it was");
}

TEST(ParticleCollision, BudgetedRaysRotateAndTheRestReadTheCache)
{
    BoxRaycaster box(Vector3f(-10, -1, -10), Vector3f(10, 1, 10), 101, 202);
    RaycasterScope scope(&box);
    CollisionBench bench;
    bench.module.type = 1;
    bench.module.quality = 1;
    // The cell size also sets the reach of a budgeted ray: from the step's start at 0.9 + 0.5 =
    // 1.4, four cells of 1 lead down to -2.6.
    bench.module.voxelSize = 1.0f;
    // Three particles falling into the top face at the same place: one
    // cell, one direction class.
    for (int i = 0; i < 3; ++i)
        AddCollisionParticle(bench.particles, Vector3f(0.25f, 0.9f, 0.25f), Vector3f(0, -0.5f, 0));
    bench.state.rayBudget = 1;
    // Starting at the middle particle tells "the cursor decides" apart from "the first particle
    // casts". After the one ray the cursor stands at 2, so the next particle would be served first
    // in a later step.
    bench.state.nextParticleToRayCast = 1;
    bench.Step(1.0f);
    EXPECT_TRUE(box.lastStaticOnly) << "budgeted rays see static colliders only";
    ASSERT_EQ(1u, box.rays.size());
    EXPECT_EQ(1, box.rays[0].userData) << "the cursor's particle casts";
    // The budgeted ray is four cells long from the step's start.
    ExpectCollisionVector(Vector3f(0.25f, 1.4f, 0.25f), box.rays[0].from, "ray start");
    ExpectCollisionVector(Vector3f(0.25f, -2.6f, 0.25f), box.rays[0].to, "ray end");
    EXPECT_EQ(0, bench.state.rayBudget);
    EXPECT_EQ(2u, bench.state.nextParticleToRayCast);
    // Particle 1 hit by its ray; the others read the cache, which the ray
    // filled before the reads.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(bench.particles.velocity[i].y, 0.0f) << "particle " << i;

    // Next frame: a budget of 0 reads the cache only; the cursor past the
    // end starts again at the first particle.
    for (size_t i = 0; i < 3; ++i)
    {
        // The bounce has changed the particles, so they are put back on the same path. The bench
        // is kept, and with it the cache filled by the first step.
        bench.particles.position[i] = Vector3f(0.25f, 0.9f, 0.25f);
        bench.particles.velocity[i] = Vector3f(0, -0.5f, 0);
    }
    box.calls = 0;
    bench.state.rayBudget = 0;
    bench.state.nextParticleToRayCast = 7;
    bench.Step(1.0f);
    // An empty budget means no batch call at all, not a call with zero rays.
    EXPECT_EQ(0, box.calls);
    EXPECT_EQ(0u, bench.state.nextParticleToRayCast);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(bench.particles.velocity[i].y, 0.0f) << "from the cache, particle " << i;
}

TEST(ParticleCollision, AJobOutsideTheFirstGroupCastsNothing)
{
    BoxRaycaster box(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 101, 202);
    RaycasterScope scope(&box);
    CollisionBench bench;
    bench.module.type = 1;
    // The same path hits the box in the other tests, so an unchanged velocity here comes from this
    // switch alone. The module must fail quietly: no cast and no response.
    bench.state.mayCastRays = false;
    AddCollisionParticle(bench.particles, Vector3f(0, 0.5f, 0), Vector3f(0, -1.5f, 0));
    bench.Step();
    EXPECT_EQ(0, box.calls);
    ExpectCollisionVector(Vector3f(0, -1.5f, 0), bench.particles.velocity[0], "untouched");
}

TEST(ParticleCollision, LocalSpaceCastsInWorldSpaceAndReportsWorldEvents)
{
    // The box sits round world x = 10; the system is placed there, turned
    // a quarter about z (local +x points along world +y).
    BoxRaycaster box(Vector3f(9, -1, -1), Vector3f(11, 1, 1), 101, 202);
    RaycasterScope scope(&box);
    CollisionBench bench;
    bench.module.type = 1;
    bench.module.sendCollisionMessage = true;
    bench.roState.useLocalSpace = true;
    // The sine and cosine of 45 degrees, half the angle of the quarter turn, as a quaternion needs
    // them.
    const float h = std::sqrt(0.5f);
    bench.state.localToWorld.SetTR(Vector3f(10, 0, 0), Quaternionf(0, 0, h, h));
    // The module needs both directions, out to world space for the ray and back for the response.
    // No frame driver fills the inverse here, so it is computed from the matrix just set.
    ASSERT_TRUE(InvertMatrix4x4_General3D(bench.state.localToWorld.GetPtr(), bench.state.worldToLocal.GetPtr()));
    // Local (0.5, 0, 0) is world (10, 0.5, 0); it came from local (2, 0, 0),
    // world (10, 2, 0): through the top face.
    AddCollisionParticle(bench.particles, Vector3f(0.5f, 0, 0), Vector3f(-1.5f, 0, 0));
    bench.Step(1.0f);
    ASSERT_EQ(1u, box.rays.size());
    ExpectCollisionVector(Vector3f(10, 2, 0), box.rays[0].from, "world ray start", 1e-4f);
    ExpectCollisionVector(Vector3f(10, 0.5f, 0), box.rays[0].to, "world ray end", 1e-4f);
    // World velocity (0, -1.5, 0) is mirrored to (0, 1.5, 0), which is (1.5, 0, 0) in the turned
    // system. Particles stay in local space while the event below is in world space.
    ExpectCollisionVector(Vector3f(1.5f, 0, 0), bench.particles.velocity[0], "local response", 1e-4f);
    ASSERT_EQ(1u, bench.particles.collisionEvents.GetCurrent().size());
    const ParticleCollisionEvent& event = bench.particles.collisionEvents.GetCurrent()[0];
    ExpectCollisionVector(Vector3f(10, 1, 0), event.intersection, "world point", 1e-4f);
    ExpectCollisionVector(Vector3f(0, 1, 0), event.normal, "world normal", 1e-4f);
    ExpectCollisionVector(Vector3f(0, -1.5f, 0), event.velocity, "world velocity", 1e-4f);
}

TEST(ParticleCollisionEvents, SortSwapAndClear)
{
    ParticleSystemParticles p;
    p.SetUsesCollisionEvents(true);
    CollisionEvents& events = p.collisionEvents;
    for (int id : {5, 3, 5, 3})
        events.AddEvent(ParticleCollisionEvent(Vector3f::zero, Vector3f::yAxis, Vector3f::zero, id, id));
    // Sorting brings equal ids together, which lets the sending side treat a run of them as one
    // hit object.
    events.SortCollisionEventThreadArray();
    std::vector<int> order;
    for (const ParticleCollisionEvent& e : events.GetCurrent())
        order.push_back(e.otherInstanceID);
    EXPECT_EQ((std::vector<int>{3, 3, 5, 5}), order);

    events.SwapCollisionEventArrays();
    EXPECT_TRUE(events.GetCurrent().empty());
    EXPECT_EQ(4u, events.GetToSend().size());
    // Swapping back would make the four old events current again if the array were not emptied,
    // and they would be delivered twice.
    events.SwapCollisionEventArrays();
    EXPECT_TRUE(events.GetCurrent().empty()) << "the swap empties the array it makes current";

    events.AddEvent(ParticleCollisionEvent());
    // The switch may be repeated while events are waiting; only turning it off throws them away.
    p.SetUsesCollisionEvents(true);
    EXPECT_EQ(1u, events.GetCurrent().size()) << "switching on again keeps events";
    p.SetUsesCollisionEvents(false);
    EXPECT_TRUE(events.GetCurrent().empty());
    EXPECT_TRUE(events.GetToSend().empty());
}

namespace
{
// Records every "OnParticleCollision" it receives as "receiver<-argument",
// and may run an action from inside the message.
class ParticleCollisionReceiver : public Vexel::Component
{
    VX_DECLARE_OBJECT(ParticleCollisionReceiver, Vexel::Component, 220, false)
public:
    ParticleCollisionReceiver(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

    // One log shared by all receivers. It outlives them, so what a destroyed receiver heard can
    // still be read, and it also outlives a test, so the fixture clears it.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    static void OnMessage(void* receiver, int, MessageData& data)
    {
        // The void pointer is taken back to Object first and then to the receiver. Going straight
        // to the derived type would be right only if both started at the same address.
        ParticleCollisionReceiver& self = *static_cast<ParticleCollisionReceiver*>(static_cast<Object*>(receiver));
        std::string other = "?";
        // The argument travels as an integer. Its type is checked before it is turned back into a
        // pointer; an argument of another type or a null one is logged as "?".
        if (data.type == Vexel::GameObject::kClassID && data.data != 0)
            other = reinterpret_cast<Vexel::GameObject*>(data.data)->GetName();
        // The entry is written before the action runs, because the action may destroy this
        // receiver's game object and its name could then no longer be read.
        Log().push_back(self.GetGameObject().GetName() + std::string("<-") + other);
        if (self.action)
            self.action();
    }

    std::function<void()> action;
};

class ParticleCollisionMessages : public ComponentSceneTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterParticleSystemClasses();
        VX_REGISTER_ENGINE_CLASS(ParticleCollisionReceiver, nullptr, nullptr, nullptr);
    }
    void RegisterMessageHandlers() override
    {
        Vexel::GameObject::RegisterMessageHandler(ParticleCollisionReceiver::kClassID, kParticleCollisionEvent,
                                                  &ParticleCollisionReceiver::OnMessage,
                                                  kParticleCollisionEvent.parameterClassID);
        // The log is static and would otherwise still hold the messages of the test before.
        ParticleCollisionReceiver::Log().clear();
    }
    void TearDown() override
    {
        // The list of active systems is global. RemoveFromManager shortens it, which ends the
        // loop, and this has to be done before the base class takes the scene down. The sync flag
        // is reset for the same reason: the next test starts with no update pending.
        while (!gParticleSystemManager.activeEmitters.empty())
            gParticleSystemManager.activeEmitters.back()->RemoveFromManager();
        gParticleSystemManager.needSync = false;
        ComponentSceneTest::TearDown();
    }

    // A game object with a receiver; its receiver stands for a collider.
    ParticleCollisionReceiver& Target(const char* name, const Vector3f& position = Vector3f::zero)
    {
        return Add<ParticleCollisionReceiver>(MakeNode(name, position));
    }
    ParticleSystem& System(const char* name = "ps")
    {
        Vexel::GameObject& go = MakeNode(name, Vector3f::zero);
        // The system's game object gets a receiver too, so that its own half of each pair shows up
        // in the log.
        Add<ParticleCollisionReceiver>(go);
        return Add<ParticleSystem>(go);
    }
    static void Hit(ParticleSystem& system, const Object& other)
    {
        // Puts a hit into the record without a collision. The second id is the one that matters
        // here: the events are sorted by it and the object to notify is looked up with it.
        system.GetParticles().collisionEvents.AddEvent(
            ParticleCollisionEvent(Vector3f::zero, Vector3f::yAxis, Vector3f::zero, 1, other.GetInstanceID()));
    }
    // The frame end's delivery: what was recorded goes out.
    static void Deliver(ParticleSystem& system)
    {
        CollisionEvents& events = system.GetParticles().collisionEvents;
        // The order matters: sorting works on the array being filled, the swap makes that array
        // the one to send, and sending reads it. Sorting after the swap would work on the emptied
        // array.
        events.SortCollisionEventThreadArray();
        events.SwapCollisionEventArrays();
        events.SendCollisionEvents(system);
    }
    static std::vector<std::string> Log() { return ParticleCollisionReceiver::Log(); }
};
}  // namespace

TEST_F(ParticleCollisionMessages, OnePairOfMessagesPerHitObjectInIdOrder)
{
    ParticleSystem& system = System();
    ParticleCollisionReceiver& a = Target("a");
    ParticleCollisionReceiver& b = Target("b");
    for (int i = 0; i < 10; ++i)
        Hit(system, a);
    Hit(system, b);
    // A second run of hits on a, after the hit on b. Without the sort a would be announced twice;
    // with it, twelve events make two pairs, four messages.
    Hit(system, a);
    Deliver(system);
    // Nothing here fixes which target has the lower instance id, so the expected order is worked
    // out from the ids.
    const bool aFirst = a.GetInstanceID() < b.GetInstanceID();
    const std::vector<std::string> pairA = {"ps<-a", "a<-ps"}, pairB = {"ps<-b", "b<-ps"};
    std::vector<std::string> expected = aFirst ? pairA : pairB;
    const std::vector<std::string>& second = aFirst ? pairB : pairA;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(expected, Log());

    // Delivered once: the next frame without hits sends nothing.
    ParticleCollisionReceiver::Log().clear();
    Deliver(system);
    EXPECT_TRUE(Log().empty());
}

TEST_F(ParticleCollisionMessages, MissingObjectsAreSkippedAndLookedUpAgain)
{
    // Two of the three recorded ids lead to no component. As the order follows the ids, the good
    // hit may come before, between or after them, and the log must be the same each time. A pair
    // sent for the bare object would show up as "ps<-bare".
    ParticleSystem& system = System();
    ParticleCollisionReceiver& a = Target("a");
    Vexel::GameObject& bare = *NewObject<Vexel::GameObject>();  // an object, not a component
    bare.SetName("bare");
    Hit(system, bare);
    system.GetParticles().collisionEvents.AddEvent(
        ParticleCollisionEvent(Vector3f::zero, Vector3f::yAxis, Vector3f::zero, 1, 987654));
    Hit(system, a);
    Deliver(system);
    EXPECT_EQ((std::vector<std::string>{"ps<-a", "a<-ps"}), Log());
}

TEST_F(ParticleCollisionMessages, ReceiverDestroyingTheSystemOrTheColliderInsideTheMessage)
{
    {
        ParticleSystem& system = System("ps");
        ParticleCollisionReceiver& a = Target("a");
        ParticleCollisionReceiver& b = Target("b");
        Hit(system, a);
        Hit(system, b);
        // The system's own receiver destroys the system's game object at
        // the first message: nothing more is sent from it.
        ParticleCollisionReceiver& own = *system.GetGameObject().QueryComponent<ParticleCollisionReceiver>();
        // Taken before the delivery, since the system reference cannot be used once the game
        // object has been destroyed.
        Vexel::GameObject* go = &system.GetGameObject();
        own.action = [go] { Vexel::DestroyObjectHighLevel(go); };
        Deliver(system);
        // One entry means that neither the hit object's half of the first pair nor anything of the
        // second pair was sent.
        ASSERT_EQ(1u, Log().size());
        EXPECT_EQ(0u, Log()[0].rfind("ps<-", 0));
    }
    ParticleCollisionReceiver::Log().clear();
    {
        ParticleSystem& system = System("ps2");
        ParticleCollisionReceiver& a = Target("a2");
        ParticleCollisionReceiver& b = Target("b2");
        Hit(system, a);
        Hit(system, b);
        // The system's receiver destroys the hit object before it hears of
        // the hit: only the other pair arrives whole.
        ParticleCollisionReceiver& own = *system.GetGameObject().QueryComponent<ParticleCollisionReceiver>();
        // The object with the lower id is announced first, so this is the one destroyed at the
        // first message.
        Vexel::GameObject* first = a.GetInstanceID() < b.GetInstanceID() ? &a.GetGameObject() : &b.GetGameObject();
        // The name is settled now, while both objects still exist.
        const std::string survivor = first == &a.GetGameObject() ? "b2" : "a2";
        own.action = [&own, first] {
            Vexel::DestroyObjectHighLevel(first);
            own.action = nullptr;
        };
        Deliver(system);
        // The first entry is the system hearing of the object that it then destroys; that object's
        // own half is missing, and the survivor's two messages follow.
        ASSERT_EQ(3u, Log().size());
        EXPECT_EQ("ps2<-" + survivor, Log()[1]);
        EXPECT_EQ(survivor + "<-ps2", Log()[2]);
    }
}

TEST_F(ParticleCollisionMessages, FrameEndDeliversWorldHitsAndSurvivesADestroyedSystem)
{
    ParticleCollisionReceiver& wall = Target("wall");
    // The box reports the wall's instance id, so the messages go to the wall although its game
    // object has no shape of its own.
    BoxRaycaster box(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), wall.GetInstanceID(), wall.GetInstanceID());
    RaycasterScope scope(&box);
    ParticleSystem& first = System("first");
    ParticleSystem& second = System("second");
    for (ParticleSystem* system : {&first, &second})
    {
        system->GetEmissionModule().enabled = false;
        system->GetInitialModule().lifetime.scalar = 10.0f;
        CollisionModule& collision = system->GetCollisionModule();
        collision.enabled = true;
        collision.type = 1;
        collision.sendCollisionMessage = true;
        system->Play();
        // In a frame of 0.02 s the particle falls from 1.01 to 0.99 and so crosses the top face at
        // y = 1. Emission is off, which leaves it the system's only particle.
        AddCollisionParticle(system->GetParticles(), Vector3f(0, 1.01f, 0), Vector3f(0, -1, 0), 5.0f, 5.0f);
    }
    // Whichever system delivers first destroys the other one's game object.
    ParticleCollisionReceiver& firstOwn = *first.GetGameObject().QueryComponent<ParticleCollisionReceiver>();
    ParticleCollisionReceiver& secondOwn = *second.GetGameObject().QueryComponent<ParticleCollisionReceiver>();
    Vexel::GameObject* firstGo = &first.GetGameObject();
    Vexel::GameObject* secondGo = &second.GetGameObject();
    firstOwn.action = [&firstOwn, secondGo] {
        firstOwn.action = nullptr;
        Vexel::DestroyObjectHighLevel(secondGo);
    };
    secondOwn.action = [&secondOwn, firstGo] {
        secondOwn.action = nullptr;
        Vexel::DestroyObjectHighLevel(firstGo);
    };
    ParticleSystem::BeginUpdateAll(0.02f);
    ParticleSystem::EndUpdateAll(0.02f);
    // One system delivered its pair; the other was gone before its turn.
    ASSERT_EQ(2u, Log().size());
    EXPECT_EQ("wall", Log()[1].substr(0, 4));
    EXPECT_EQ(1u, gParticleSystemManager.activeEmitters.size());
}

TEST_F(ParticleCollisionMessages, PlanesFromTransformsInSimulationSpace)
{
    ParticleSystem& system = System();
    Vexel::GameObject& floor = MakeNode("floor", Vector3f(0, 2, 0));
    Vexel::GameObject& gone = MakeNode("gone", Vector3f(0, 9, 0));
    CollisionModule& collision = system.GetCollisionModule();
    // Slots 0 and 2 stay empty and slot 3 names an object that is destroyed before the planes are
    // read. The cache is packed: the floor from slot 1 becomes entry 0.
    collision.planes[1] = floor.QueryComponent<Transform>();
    collision.planes[3] = gone.QueryComponent<Transform>();
    Vexel::DestroyObjectHighLevel(&gone);
    ParticleSystemState& state = system.GetState();
    system.GetReadOnlyState().useLocalSpace = true;
    state.worldToLocal.SetTranslate(Vector3f(0, -1, 0));  // the system stands at y = 1
    collision.AllocateAndCache(system.GetReadOnlyState(), state);
    ASSERT_EQ(1, state.numCollisionPlanes) << "empty and destroyed slots are skipped";
    ExpectCollisionVector(Vector3f(0, 1, 0), state.collisionPlanes[0].normal, "up");
    // The floor at world y = 2 moves to y = 1 under worldToLocal, and a plane facing up through
    // that height has distance -1.
    EXPECT_NEAR(-1.0f, state.collisionPlanes[0].distance, 1e-6f) << "y = 1 in the system's space";
    // The cache belongs to the state and is freed through it; pointer and count are cleared
    // together, so a later reader finds no planes.
    CollisionModule::FreeCache(state);
    EXPECT_EQ(nullptr, state.collisionPlanes);
    EXPECT_EQ(0, state.numCollisionPlanes);
}

namespace
{
// Budgets need the quality level's ray budget: the object model brings the
// quality settings.
class ParticleRayBudgets : public ParticleCollisionMessages
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the settings object is created in the object system
        // it sets up. TearDown goes the other way round and clears the manager pointer before the
        // base class runs.
        ParticleCollisionMessages::SetUp();
        settings = NewObject<QualitySettings>();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, settings);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        ParticleCollisionMessages::TearDown();
    }
    void SetBudget(int budget)
    {
        // Set on every level, so the tests do not depend on which one is current.
        for (QualitySettings::QualitySetting& level : settings->GetQualitySettings())
            level.particleRaycastBudget = budget;
    }
    ParticleSystem& Prepare(const char* name, int quality, size_t particles)
    {
        ParticleSystem& system = System(name);
        CollisionModule& collision = system.GetCollisionModule();
        collision.enabled = true;
        collision.type = 1;
        collision.quality = quality;
        system.GetEmissionModule().enabled = false;
        system.Play();
        // At rest and far above the origin: the budget tests need the number of particles, not
        // their movement.
        for (size_t i = 0; i < particles; ++i)
            AddCollisionParticle(system.GetParticles(), Vector3f(0, 100, 0), Vector3f::zero);
        return system;
    }
    QualitySettings* settings = nullptr;
};
}  // namespace

TEST_F(ParticleRayBudgets, SharedBudgetAndLeftOverInListOrder)
{
    // Two systems share the 200 rays, 100 for each. The small one can use 50, and its other 50 go
    // to the big one, which has 300 particles: 150 + 50 = 200.
    SetBudget(200);
    ParticleSystem& big = Prepare("big", 1, 300);
    ParticleSystem& small = Prepare("small", 1, 50);
    ParticleSystem& high = Prepare("high", 0, 30);
    ParticleSystem& planes = Prepare("planes", 0, 5);
    planes.GetCollisionModule().type = 0;
    ParticleSystem::AssignRayBudgets();
    EXPECT_EQ(150, big.GetRayBudget()) << "its share of 100 and the 50 the small one left";
    EXPECT_EQ(50, small.GetRayBudget());
    EXPECT_EQ(30, high.GetRayBudget()) << "high quality: every particle, outside the shared budget";
    EXPECT_EQ(0, planes.GetRayBudget()) << "plane collision casts nothing";

    SetBudget(-5);
    ParticleSystem::AssignRayBudgets();
    EXPECT_EQ(0, big.GetRayBudget()) << "a negative budget shares nothing";
    EXPECT_EQ(0, small.GetRayBudget());
}

TEST_F(ParticleRayBudgets, LowQualityCastsEveryFifthFrame)
{
    SetBudget(64);
    ParticleSystem& low = Prepare("low", 2, 10);
    std::vector<int> budgets;
    // Four frames without rays and then one with them, twice over. In the fifth the system gets
    // 10, one for each particle, although the budget would allow 64.
    for (int frame = 0; frame < 10; ++frame)
    {
        ParticleSystem::AssignRayBudgets();
        budgets.push_back(low.GetRayBudget());
    }
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 10, 0, 0, 0, 0, 10}), budgets);
}

TEST_F(ParticleRayBudgets, RayCastingSystemsFinishBeforeTheFrameGoesOn)
{
    BoxRaycaster box(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 1, 1);
    RaycasterScope scope(&box);
    SetBudget(64);
    ParticleSystem& world = Prepare("world", 0, 1);
    // Replaces the resting particle made by Prepare with one that crosses the top face in this
    // frame, falling from 1.01 to 0.99.
    world.GetParticles().position[0] = Vector3f(0, 1.01f, 0);
    world.GetParticles().velocity[0] = Vector3f(0, -1, 0);
    world.GetParticles().lifetime[0] = world.GetParticles().startLifetime[0] = 5.0f;
    ParticleSystem::BeginUpdateAll(0.02f);
    // Inline without a scheduler, or the first group waited for: the
    // bounce is done when the frame's start returns.
    EXPECT_GT(world.GetParticles().velocity[0].y, 0.0f);
    EXPECT_GE(box.calls, 1);
    ParticleSystem::EndUpdateAll(0.02f);
}

namespace
{
// Sub-emitters are named by persistent pointer: the systems live in the
// object table.
class ParticleCollisionSubEmitters : public ComponentSceneTest
{
protected:
    void RegisterTestClasses() override { RegisterParticleSystemClasses(); }
};
}  // namespace

TEST_F(ParticleCollisionSubEmitters, CollisionSubEmittersBurstWhereParticlesHit)
{
    BoxRaycaster box(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 101, 202);
    RaycasterScope scope(&box);
    ParticleSystem& parent = *NewObject<ParticleSystem>();
    ParticleSystem& child = *NewObject<ParticleSystem>();
    ParticleSystem& unused = *NewObject<ParticleSystem>();
    ParticleSystemEmissionData& e = child.GetEmissionModule().emissionData;
    e.rate.scalar = 0.0f;
    // One burst of two particles at time 0 and no steady rate, so the number of children tells how
    // often the sub-emitter was fired. A life of 10 s and speed 0 keep them countable and in
    // place.
    e.burstCount = 1;
    e.burstTime[0] = 0.0f;
    e.burstParticleCount[0] = 2;
    child.GetInitialModule().lifetime.scalar = 10.0f;
    child.GetInitialModule().speed.scalar = 0.0f;
    parent.GetEmissionModule().enabled = false;
    parent.GetSubModule().enabled = true;
    // Slot 0 stays empty, so the lookup must not stop at the first gap. Collision messages are
    // left off, as the burst does not depend on them.
    parent.GetSubModule().collisionSubEmitters[1] = &child;
    parent.GetSubModule().deathSubEmitters[0] = &unused;
    CollisionModule& collision = parent.GetCollisionModule();
    collision.enabled = true;
    collision.type = 1;
    parent.Play();
    // One particle about to cross the top face, one far away.
    AddCollisionParticle(parent.GetParticles(), Vector3f(0, 1.05f, 0), Vector3f(0, -5, 0), 5.0f, 5.0f);
    // Misses the box, so a burst for each particle instead of each hit would give four children.
    AddCollisionParticle(parent.GetParticles(), Vector3f(9, 9, 9), Vector3f(0, -5, 0), 5.0f, 5.0f);
    ParticleSystem::BeginUpdateAll(0.02f);
    ParticleSystem::EndUpdateAll(0.02f);
    ASSERT_EQ(2u, child.GetParticleCount()) << "one burst for the one hit";
    // The parent falls 5 * 0.02 = 0.1 in the frame, from 1.05 to 0.95, and meets the face at 1.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(1.0f, child.GetParticles().position[i].y, 0.06f) << "born at the hit";
    EXPECT_EQ(0u, unused.GetParticleCount()) << "the hit is no death";
    // This fixture does not empty the global list in its TearDown, so the test takes its systems
    // out itself.
    while (!gParticleSystemManager.activeEmitters.empty())
        gParticleSystemManager.activeEmitters.back()->RemoveFromManager();
    gParticleSystemManager.needSync = false;
}
