// The legacy particle components on game objects: the emitter list and its
// frame walk, the emission budget and counts, the ellipsoid birth, the
// animator's life of the particles, the stored forms and the generators'
// reseeding after a level load.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/Filters/RendererTestSupport.h"
#include "Tests/Support/StoredObjectStreams.h"

namespace
{
using Vexel::GameObject;

// The object model with the component tables, as engine start-up has them.
class LegacyParticleTest : public RendererTest
{
protected:
    // The generators are seeded by the afterLevelLoad callback, so invoking it here starts each
    // test from the same seeds whatever ran before. The base fixture comes first, because the
    // callback needs the object model to be up.
    void SetUp() override
    {
        RendererTest::SetUp();
        GlobalCallbacks::Get().afterLevelLoad.Invoke();
    }

    // The class names form an argument list ended by nullptr, and the emitter is in the emitter
    // list as soon as the call returns. A test that counts list members or runs
    // UpdateAllParticleSystems has to reckon with each such object until it is destroyed.
    GameObject& MakeEmitter(bool withAnimator = false)
    {
        return withAnimator ? Vexel::CreateGameObject("e", "Transform", "EllipsoidParticleEmitter", "ParticleAnimator", nullptr)
                            : Vexel::CreateGameObject("e", "Transform", "EllipsoidParticleEmitter", nullptr);
    }
    static EllipsoidParticleEmitter& EmitterOf(GameObject& go) { return *go.QueryComponent<EllipsoidParticleEmitter>(); }
    // The query result is dereferenced unchecked, so this may be called only on objects made with
    // MakeEmitter(true).
    static ParticleAnimator& AnimatorOf(GameObject& go) { return *go.QueryComponent<ParticleAnimator>(); }

    // A still emitter: a zero ellipsoid and no velocities.
    static EllipsoidParticleEmitter& Still(EllipsoidParticleEmitter& e)
    {
        // Only the ellipsoid is written. The velocities stay as a new emitter has them, so call
        // this before setting any velocity, not to clear one. Returning the same emitter lets a
        // call be chained onto it.
        e.m_Ellipsoid = Vector3f::zero;
        return e;
    }
};
}  // namespace

TEST(LegacyParticleRand, SeedingDrawsAndRangedDraws)
{
    Rand zero(0);
    // Seed 0 puts 0 in x, yet the state as a whole is not zero, because y becomes 1.
    EXPECT_EQ(0u, zero.x);
    EXPECT_EQ(1u, zero.y);
    Rand a(5), b(5);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.Get(), b.Get());
    // Only the low 23 bits count. With all of them set the result is exactly 1, and with all of
    // them clear it is exactly 0 although the nine bits above are set. Both ends of the range can
    // therefore occur.
    EXPECT_EQ(1.0f, Rand::GetFloatFromInt(0x007FFFFFu));
    EXPECT_EQ(0.0f, Rand::GetFloatFromInt(0xFF800000u));
    // f = 1 gives the first bound, f = 0 the second.
    Rand r(11);
    // The draw is made on a copy, so r does not advance and RangedRandom below consumes this very
    // number. Drawing from r itself would compare two different draws.
    const uint32_t next = Rand(r).Get();
    const float f = Rand::GetFloatFromInt(next);
    // With f = 0.25, for example, the result is 2 * 0.25 + 5 * 0.75 = 4.25, nearer the second
    // bound.
    EXPECT_FLOAT_EQ(2.0f * f + 5.0f * (1.0f - f), RangedRandom(r, 2.0f, 5.0f));
}

// Scene data creates the legacy emitter, animator and renderer; the modular
// system (198) and its renderer (199) are made only by code, so the
// engine's list of classes leaves them out.
TEST_F(LegacyParticleTest, SceneDataCreatesTheLegacyClassesButNotTheModularSystem)
{
    for (int classID : {EllipsoidParticleEmitter::kClassID, ParticleAnimator::kClassID, 26})
        EXPECT_NE(nullptr, Object::ClassIDToRTTI(classID)) << classID;
    for (int classID : {198, 199})
        EXPECT_EQ(nullptr, Object::ClassIDToRTTI(classID)) << classID;
}

TEST_F(LegacyParticleTest, ActiveEmittersJoinTheListAndLeaveItWhenDeactivated)
{
    GameObject& go = MakeEmitter();
    EllipsoidParticleEmitter& emitter = EmitterOf(go);
    EXPECT_TRUE(emitter.IsInEmitterList());
    go.Deactivate(Vexel::kNormalDeactivate);
    EXPECT_FALSE(emitter.IsInEmitterList());
    EXPECT_FALSE(emitter.GetPrivateInfo().hadEverEmitOn);
    go.Activate();
    EXPECT_TRUE(emitter.IsInEmitterList());
    // A frame too short updates nothing; 1e-4 does.
    Still(emitter);
    // Half of the 1e-4 s threshold, so the walk leaves the emitter untouched even though it is
    // active and emitting.
    ParticleEmitter::UpdateAllParticleSystems(0.00005f);
    EXPECT_EQ(0u, emitter.GetParticles().size());
    ParticleEmitter::UpdateAllParticleSystems(0.1f);
    // Nothing set the emission here: 5 particles in 0.1 s come from the settings a new emitter
    // starts with.
    EXPECT_EQ(5u, emitter.GetParticles().size());
    Vexel::DestroyObjectHighLevel(&go);
    // Destruction has to unlink the emitter just as deactivation does, or the next frame walk
    // would reach a destroyed object.
    EXPECT_TRUE(ParticleEmitter::GetEmitterList().empty());
}

TEST_F(LegacyParticleTest, BudgetsAndCountsOfContinuousAndOneShotEmission)
{
    struct Case
    {
        const char* name;
        float emission;
        float energy;
        bool oneShot;
        std::vector<float> frames;
        // For continuous emission this is the whole part of rate times lifetime, plus one: 50 * 3
        // gives 151, 1.25 * 2 = 2.5 gives 3, and 1 * 2 gives 3. The product is held to 16250
        // first, so 10000 * 3 gives 16251. A one shot needs just its burst, 10 for 10.4. An
        // undefined rate or negative lifetime reserves nothing.
        size_t capacity;
        // At 50 a second a 0.03 s frame is worth 1.5 particles. The running totals 1.5, 3.0 and
        // 4.5 give 1, 3 and 4 live ones; dropping the fraction each frame would give 1, 2 and 3. A
        // 10 s frame at 1 a second asks for 10 but stops at the 3 that the buffer holds.
        std::vector<size_t> counts;  // live particles after each frame
    };
    const Case cases[] = {
        {"50 a second for 3 s", 50.0f, 3.0f, false, {0.1f}, 151, {5}},
        {"fractions carried", 50.0f, 3.0f, false, {0.03f, 0.03f, 0.03f}, 151, {1, 3, 4}},
        {"budget of 2.5", 1.25f, 2.0f, false, {2.0f}, 3, {2}},
        {"budget of 2", 1.0f, 2.0f, false, {10.0f}, 3, {3}},
        {"the live cap", 10000.0f, 3.0f, false, {2.0f, 2.0f}, 16251, {16250, 16250}},
        {"one shot while empty only", 10.4f, 3.0f, true, {0.1f, 0.1f}, 10, {10, 10}},
        {"undefined rate", std::numeric_limits<float>::quiet_NaN(), 3.0f, false, {0.1f}, 0, {0}},
        {"negative lifetime", 50.0f, -1.0f, false, {0.1f}, 0, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& go = MakeEmitter();
        EllipsoidParticleEmitter& e = Still(EmitterOf(go));
        // Equal bounds take the randomness out of the rate and the lifetime, which is what makes
        // exact counts possible.
        e.minEmission = e.maxEmission = c.emission;
        e.minEnergy = e.maxEnergy = c.energy;
        e.m_OneShot = c.oneShot;
        for (size_t i = 0; i < c.frames.size(); ++i)
        {
            // The emitter is stepped directly, not through the list walk, so the frame times act
            // on this emitter alone.
            e.UpdateParticleSystem(c.frames[i]);
            EXPECT_EQ(c.counts[i], e.GetParticles().size()) << "frame " << i;
        }
        EXPECT_EQ(c.capacity, e.GetParticles().capacity());
        // Each case gets a new object, so neither live particles nor a carried fraction reach the
        // next case.
        Vexel::DestroyObjectHighLevel(&go);
    }
}

TEST_F(LegacyParticleTest, TheEllipsoidPlacesAndLaunchesNewParticles)
{
    GameObject& go = MakeEmitter();
    go.QueryComponent<Transform>()->SetPosition(Vector3f(3, 4, 5));
    EllipsoidParticleEmitter& e = EmitterOf(go);
    // 100 a second over the 0.1 s frame gives the 10 particles asserted below.
    e.minEmission = e.maxEmission = 100.0f;

    // A zero ellipsoid at rest: every particle at the emitter, at rest.
    Still(e).UpdateParticleSystem(0.1f);
    ASSERT_EQ(10u, e.GetParticles().size());
    for (const Particle& p : e.GetParticles())
    {
        EXPECT_EQ(Vector3f(3, 4, 5), p.position);
        EXPECT_EQ(Vector3f::zero, p.velocity);
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), p.color);
        // The shape reads the frame's delta time from the time manager,
        // which these tests do not have: only the 0.001 s is added.
        EXPECT_FLOAT_EQ(p.startEnergy + 0.001f, p.energy);
    }
    // On the unit sphere, leaving it radially at speed 1.
    e.ClearParticles();
    e.m_Ellipsoid = Vector3f(1, 1, 1);
    // An inner range of 1 leaves no depth to the shell, so births fall on the surface itself. The
    // distance from the centre is then 1 and can be checked exactly.
    e.m_MinEmitterRange = 1.0f;
    // The z component of the tangent velocity points outwards along the surface normal at each
    // birth point, not along the world's z axis.
    e.tangentVelocity = Vector3f(0, 0, 1);
    e.UpdateParticleSystem(0.1f);
    // Without this, a frame that emitted nothing would pass the loop below unchecked.
    ASSERT_FALSE(e.GetParticles().size() == 0);
    for (const Particle& p : e.GetParticles())
    {
        const Vector3f q = p.position - Vector3f(3, 4, 5);
        EXPECT_NEAR(1.0f, Magnitude(q), 1e-4f);
        EXPECT_NEAR(1.0f, Magnitude(p.velocity), 1e-4f);
        // Both vectors have length 1, so a dot product of 1 means that they point the same way; an
        // inward launch would give -1.
        EXPECT_NEAR(1.0f, Dot(q, p.velocity), 1e-4f) << "along the normal";
    }
    // A stored inner range below 0 counts as 0, never an undefined root.
    e.ClearParticles();
    e.m_MinEmitterRange = -8.0f;
    e.UpdateParticleSystem(0.1f);
    for (const Particle& p : e.GetParticles())
        EXPECT_TRUE(std::isfinite(p.position.x + p.position.y + p.position.z));
}

TEST_F(LegacyParticleTest, TheAnimatorAgesColoursAndRemovesParticles)
{
    GameObject& go = MakeEmitter(true);
    EllipsoidParticleEmitter& e = Still(EmitterOf(go));
    // With emission off, the particles added by hand are the only ones in the array.
    e.m_Emit = false;
    ParticleAnimator& animator = AnimatorOf(go);
    // These refer to the emitter's own array and state, which UpdateAnimator changes in place.
    ParticleArray& particles = e.GetParticles();
    PrivateParticleInfo& info = e.GetPrivateInfo();
    auto add = [&particles](float energy, float x) {
        Particle p{};
        p.position = Vector3f(x, 0, 0);
        p.energy = energy;
        // A starting energy of 1 makes the energy left equal to the fraction of life left, which
        // picks the colour key.
        p.startEnergy = 1.0f;
        p.size = 1.0f;
        particles.push_back(p);
    };
    // Slots 0 and 3 die this frame: slot 0 gets the last one, which dies
    // too, then the one before it; nobody is skipped.
    add(0.1f, 0);
    // The added 0.1 is what the 0.1 s frame takes away, so this particle is coloured at exactly
    // full life and the next one at exactly half.
    add(1.0f + 0.1f, 1);
    add(0.5f + 0.1f, 2);
    add(0.05f, 3);
    animator.UpdateAnimator(particles, info, 0.1f);
    ASSERT_EQ(2u, particles.size());
    // Removal does not keep the order. Slot 0 receives x = 3, which is dead as well, then x = 2,
    // which lives; x = 1 stays in slot 1.
    EXPECT_EQ(2.0f, particles[0].position.x);
    EXPECT_EQ(1.0f, particles[1].position.x);
    // Full life: key 0 (alpha 10); half life: key 2 (alpha 255).
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 10), particles[1].color);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), particles[0].color);
    // The bounds cover the survivors only. Had the dead at x = 0 and x = 3 counted, they would run
    // from 0 to 3.
    EXPECT_EQ(1.0f, info.aabb.m_Min.x);
    EXPECT_EQ(2.0f, info.aabb.m_Max.x);

    // Forces, damping and growth.
    particles.resize_uninitialized(0);
    add(1.0f, 0);
    animator.force = Vector3f(0, -10, 0);
    animator.damping = 0.25f;
    animator.sizeGrow = 1.0f;
    particles[0].velocity = Vector3f(4, 0, 0);
    info.maxEmitterParticleSize = 0.5f;
    info.maxEnergy = 3.0f;
    animator.UpdateAnimator(particles, info, 0.5f);
    // Damping is the share of velocity kept per second, so half a second keeps 0.25^0.5 = 0.5 of
    // it.
    EXPECT_NEAR(4.0f * 0.5f, particles[0].velocity.x, 1e-5f);
    // The force adds -10 * 0.5 = -5 after damping; added before it, only -2.5 would remain.
    EXPECT_NEAR(-5.0f, particles[0].velocity.y, 1e-5f);
    // The move uses the velocity already damped: 2 * 0.5 = 1. The old velocity of 4 would give 2.
    EXPECT_NEAR(1.0f, particles[0].position.x, 1e-5f);
    // Growth compounds over time: (1 + 1)^0.5 for the half second.
    EXPECT_NEAR(std::sqrt(2.0f), particles[0].size, 1e-5f);
    // The largest size is a bound over the longest life, not the size now: 0.5 * (1 + 1)^3 = 4
    // with maxEnergy at 3.
    EXPECT_FLOAT_EQ(0.5f * 8.0f, info.maxParticleSize);

    // Frozen: nothing ages or moves.
    animator.stopSimulation = true;
    // A copy, because the update writes to the array in place and a reference would compare a
    // particle with itself.
    const Particle before = particles[0];
    animator.UpdateAnimator(particles, info, 0.2f);
    EXPECT_EQ(before.energy, particles[0].energy);
    EXPECT_EQ(before.position, particles[0].position);
}

TEST_F(LegacyParticleTest, StoredFormsComeBackAndTheDampingIsClamped)
{
    GameObject& go = MakeEmitter(true);
    EllipsoidParticleEmitter& e = EmitterOf(go);
    e.minSize = 0.3f;
    e.maxEmission = 77.0f;
    e.rndVelocity = Vector3f(1, 2, 3);
    e.m_UseWorldSpace = false;
    e.m_Ellipsoid = Vector3f(4, 5, 6);
    e.m_MinEmitterRange = 0.5f;
    const std::vector<uint8_t> bytes = WriteStoredObject(e);
    // These fields are overwritten after the snapshot, so their checks pass only if the read
    // really restores them.
    e.minSize = e.maxEmission = 0.0f;
    e.m_Ellipsoid = Vector3f::zero;
    e.m_UseWorldSpace = true;
    ReadStoredObject(bytes, e);
    EXPECT_EQ(0.3f, e.minSize);
    EXPECT_EQ(77.0f, e.maxEmission);
    EXPECT_EQ(Vector3f(1, 2, 3), e.rndVelocity);
    EXPECT_FALSE(e.m_UseWorldSpace);
    EXPECT_EQ(Vector3f(4, 5, 6), e.m_Ellipsoid);
    EXPECT_EQ(0.5f, e.m_MinEmitterRange);
    // Writing again must give identical bytes, which also covers the stored fields not compared
    // one by one.
    EXPECT_EQ(bytes, WriteStoredObject(e));

    ParticleAnimator& animator = AnimatorOf(go);
    const struct
    {
        float stored;
        float read;
    } dampings[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    // The fields are assigned directly, so out-of-range values do reach the round trip. Damping
    // comes back within 0 to 1, and an undefined value becomes 0, since it would otherwise slip
    // through ordinary comparisons.
    for (const auto& d : dampings)
    {
        animator.damping = d.stored;
        animator.colorAnimation[2] = ColorRGBA32(1, 2, 3, 4);
        ReadStoredObject(WriteStoredObject(animator), animator);
        EXPECT_EQ(d.read, animator.damping) << d.stored;
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), animator.colorAnimation[2]);
    }
    // Auto-destruction reads back as armed, and an armed state stays.
    animator.m_Autodestruct = ParticleAnimator::kAutodestructSeenParticles;
    // The read goes into the same animator, which already has seen particles. It must keep that
    // state and not fall back to merely armed.
    ReadStoredObject(WriteStoredObject(animator), animator);
    EXPECT_EQ(ParticleAnimator::kAutodestructSeenParticles, animator.m_Autodestruct);
}

TEST_F(LegacyParticleTest, DamagedStoredSettingsAreBroughtIntoRangeAndEveryParticleStaysFinite)
{
    // Each stored number of the emitter and its animator at the largest
    // float, either sign (a velocity of 3.4e38 left 90 of 90 particles not
    // finite after a few frames), read back through the stored form: the
    // settings come back within the largest magnitude a setting keeps, and
    // a moving emitter's particles stay finite.
    struct Field
    {
        const char* name;
        // Puts the given value into one group of settings, bypassing any range check; the later
        // round trip has to bring it back into range.
        std::function<void(EllipsoidParticleEmitter&, ParticleAnimator&, float)> damage;
    };
    const std::vector<Field> fields = {
        {"sizes", [](EllipsoidParticleEmitter& e, ParticleAnimator&, float v) { e.minSize = e.maxSize = v; }},
        {"energies", [](EllipsoidParticleEmitter& e, ParticleAnimator&, float v) { e.minEnergy = e.maxEnergy = v; }},
        {"emitter velocity scale", [](EllipsoidParticleEmitter& e, ParticleAnimator&, float v) { e.emitterVelocityScale = v; }},
        {"world velocity", [](EllipsoidParticleEmitter& e, ParticleAnimator&, float v) { e.worldVelocity = Vector3f(v, v, 0); }},
        {"local velocity", [](EllipsoidParticleEmitter& e, ParticleAnimator&, float v) { e.localVelocity = Vector3f(v, 0, v); }},
        {"tangent velocity", [](EllipsoidParticleEmitter& e, ParticleAnimator&, float v) { e.tangentVelocity = Vector3f(v, v, v); }},
        {"random velocity", [](EllipsoidParticleEmitter& e, ParticleAnimator&, float v) { e.rndVelocity = Vector3f(v, v, v); }},
        {"angular velocity",
         [](EllipsoidParticleEmitter& e, ParticleAnimator&, float v) { e.angularVelocity = e.rndAngularVelocity = v; }},
        {"ellipsoid", [](EllipsoidParticleEmitter& e, ParticleAnimator&, float v) { e.m_Ellipsoid = Vector3f(v, v, v); }},
        {"inner range", [](EllipsoidParticleEmitter& e, ParticleAnimator&, float v) { e.m_MinEmitterRange = v; }},
        {"force", [](EllipsoidParticleEmitter&, ParticleAnimator& a, float v) { a.force = Vector3f(v, v, v); }},
        {"random force", [](EllipsoidParticleEmitter&, ParticleAnimator& a, float v) { a.rndForce = Vector3f(v, v, v); }},
        {"size growth", [](EllipsoidParticleEmitter&, ParticleAnimator& a, float v) { a.sizeGrow = v; }},
        {"rotation axes",
         [](EllipsoidParticleEmitter&, ParticleAnimator& a, float v) {
             a.worldRotationAxis = Vector3f(v, v, v);
             a.localRotationAxis = Vector3f(v, 0, 0);
         }},
    };
    // Both signs are needed, because a limit on the upper end alone would let the negative value
    // through.
    for (const float huge : {3.4e38f, -3.4e38f})
        for (const Field& field : fields)
        {
            GameObject& go = MakeEmitter(true);
            EllipsoidParticleEmitter& e = EmitterOf(go);
            ParticleAnimator& animator = AnimatorOf(go);
            // 900 a second gives 18 particles per 0.02 s frame, 90 over the five frames.
            e.minEmission = e.maxEmission = 900.0f;
            field.damage(e, animator, huge);
            ReadStoredObject(WriteStoredObject(e), e);
            ReadStoredObject(WriteStoredObject(animator), animator);
            // One component stands for each vector setting. An undefined value fails the
            // comparison below too, as it is not less than or equal to anything.
            for (float value : {e.minSize, e.maxEnergy, e.emitterVelocityScale, e.worldVelocity.x, e.localVelocity.z,
                                e.tangentVelocity.y, e.rndVelocity.x, e.angularVelocity, e.m_Ellipsoid.x,
                                e.m_MinEmitterRange, animator.force.x, animator.rndForce.y, animator.sizeGrow,
                                animator.worldRotationAxis.z, animator.localRotationAxis.x})
                EXPECT_LE(std::fabs(value), kMaxParticleSetting) << field.name << " " << huge;
            for (int frame = 0; frame < 5; ++frame)
            {
                e.UpdateParticleSystem(0.02f);
                // Moving after the update means that the next frame sees the step. From the third
                // update on the emitter has jumped 1 unit in 0.02 s, or 50 units a second, so the
                // emitter velocity scale has something to multiply.
                go.QueryComponent<Transform>()->SetPosition(Vector3f(static_cast<float>(frame), 0, 0));
            }
            // (A life below 0 makes none.)
            if (!(huge < 0.0f && std::string(field.name) == "energies"))
            {
                ASSERT_FALSE(e.GetParticles().size() == 0) << field.name;
            }
            // Counting, instead of failing at the first particle, lets the message show how many
            // went bad. One infinite or undefined component makes the sum of three not finite, so
            // a single test covers a vector.
            size_t bad = 0;
            for (const Particle& p : e.GetParticles())
                bad += !std::isfinite(p.position.x + p.position.y + p.position.z) ||
                       !std::isfinite(p.velocity.x + p.velocity.y + p.velocity.z) || !std::isfinite(p.size) ||
                       !std::isfinite(p.energy) || !std::isfinite(p.rotation) || !std::isfinite(p.angularVelocity);
            EXPECT_EQ(0u, bad) << field.name << " " << huge << ": of " << e.GetParticles().size();
            EXPECT_TRUE(std::isfinite(e.GetPrivateInfo().maxParticleSize)) << field.name << " " << huge;
            Vexel::DestroyObjectHighLevel(&go);
        }
}

TEST_F(LegacyParticleTest, TheSameLevelEmitsTheSameParticlesAfterItsLoad)
{
    auto run = [this]() {
        GameObject& go = MakeEmitter(true);
        EllipsoidParticleEmitter& e = EmitterOf(go);
        // The bounds differ, so the number of particles depends on the generators as well as their
        // places.
        e.minEmission = 10.0f;
        e.maxEmission = 90.0f;
        e.minEnergy = 0.5f;
        e.rndVelocity = Vector3f(1, 1, 1);
        AnimatorOf(go).rndForce = Vector3f(2, 2, 2);
        // The list walk steps the emitter and its animator together, so the random force draws are
        // part of the comparison.
        for (int i = 0; i < 4; ++i)
            ParticleEmitter::UpdateAllParticleSystems(0.05f);
        std::vector<Vector3f> positions;
        for (const Particle& p : e.GetParticles())
            positions.push_back(p.position);
        // The object must go before the next run, or that run's walk would update this emitter too
        // and use up extra draws.
        Vexel::DestroyObjectHighLevel(&go);
        return positions;
    };
    const std::vector<Vector3f> first = run();
    // The emitter is new but its particles differ, so the random sequence outlives a single object
    // and only the level load restarts it.
    const std::vector<Vector3f> drifted = run();
    GlobalCallbacks::Get().afterLevelLoad.Invoke();
    const std::vector<Vector3f> again = run();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, again) << "reseeded by the level load";
    EXPECT_NE(first, drifted) << "without a reload the generators run on";
}

TEST_F(LegacyParticleTest, AOneShotWithAutoDestructionFiresOnceThenItsGameObjectGoes)
{
    DelayedCallManager& delayed = *NewObject<DelayedCallManager>();
    // The auto-destruction queues its work with this manager, so it has to be registered before
    // the first particle update.
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, &delayed);
    GameObject& go = MakeEmitter(true);
    // The id is kept because the reference to the object is no longer valid once the queued
    // destruction has run.
    const int id = go.GetInstanceID();
    EllipsoidParticleEmitter& e = Still(EmitterOf(go));
    e.m_OneShot = true;
    e.minEmission = e.maxEmission = 5.0f;
    // A life of 0.05 s outlasts the first frame of 0.01 s and is used up in the second of 0.1 s.
    e.minEnergy = e.maxEnergy = 0.05f;
    AnimatorOf(go).m_Autodestruct = ParticleAnimator::kAutodestructArmed;
    ParticleEmitter::UpdateAllParticleSystems(0.01f);
    EXPECT_EQ(5u, e.GetParticles().size()) << "the burst";
    // Armed alone does not destroy: the animator must first have seen live particles, or an
    // emitter would go before its burst.
    EXPECT_EQ(ParticleAnimator::kAutodestructSeenParticles, AnimatorOf(go).m_Autodestruct);
    ParticleEmitter::UpdateAllParticleSystems(0.1f);
    EXPECT_EQ(0u, e.GetParticles().size()) << "died out";
    ParticleEmitter::UpdateAllParticleSystems(0.1f);
    // The array is empty again, which is the condition for a one shot to fire, so this frame would
    // reveal a repeat.
    EXPECT_EQ(0u, e.GetParticles().size()) << "no second burst";
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(id)) << "destroyed later, not inside the particle update";
    delayed.Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
    EXPECT_TRUE(ParticleEmitter::GetEmitterList().empty());
    // Clears the registration so that later tests do not reach this test's manager through the
    // context.
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
}
