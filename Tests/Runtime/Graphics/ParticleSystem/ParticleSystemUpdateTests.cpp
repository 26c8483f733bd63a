// The particle buffer, emission counts, start values and the frame driver:
// time steps, start delay, the end of a non-looping cycle, the update list
// and the two job groups on the job scheduler.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Checks the particle pipeline from the bottom up: the arrays that hold particles, the count due
// in a step, the values a new particle gets, and then whole frames through BeginUpdateAll and
// EndUpdateAll. Lower-level tests call one function on local data, while the frame tests play
// systems that join the global gParticleSystemManager list and are stepped together. Expected
// numbers are worked out by hand from rate, time step and speed, so most systems are kept at rest
// with long lives. The last tests run the same frames on a job scheduler, which has to exist
// before the frame begins.
const float kExactFrame = 1.0f / 64.0f;

// Marks one particle with a single number in all of its basic arrays, so that a later check on any
// array tells which particle is there. The optional arrays are not touched. The tag has to stay
// within 0 to 255 to fit the color byte.
void FillParticle(ParticleSystemParticles& p, size_t i, float tag)
{
    // The three vectors carry the tag on different axes, so mixing up two of the arrays would
    // show.
    p.position[i] = Vector3f(tag, 0, 0);
    p.velocity[i] = Vector3f(0, tag, 0);
    p.animatedVelocity[i] = Vector3f(0, 0, tag);
    p.rotation[i] = tag;
    p.size[i] = tag;
    p.color[i] = ColorRGBA32(static_cast<uint8_t>(tag), 0, 0, 255);
    p.randomSeed[i] = static_cast<uint32_t>(tag);
    p.lifetime[i] = tag;
    p.startLifetime[i] = tag;
}

// A system that emits `rate` particles a second with long lives, at rest.
struct QuietSystem
{
    // The defaults make counts easy to predict: at speed 0 nothing moves, and a life of 100 s
    // outlasts the frames run here, so particles leave only in tests that pass a shorter life.
    explicit QuietSystem(float rate = 10.0f, float lifetime = 100.0f)
    {
        system.GetEmissionModule().emissionData.rate.scalar = rate;
        system.GetInitialModule().lifetime.scalar = lifetime;
        system.GetInitialModule().speed.scalar = 0.0f;
    }
    ParticleSystem system;
};

// Every test leaves the update list as it found it.
class ParticleSystemFrame : public ::testing::Test
{
protected:
    // Removes from the back until the list is empty; each removal has to shorten the list or this
    // would not end. The pending-sync flag is global too and is cleared with it.
    void TearDown() override
    {
        while (!gParticleSystemManager.activeEmitters.empty())
            gParticleSystemManager.activeEmitters.back()->RemoveFromManager();
        gParticleSystemManager.needSync = false;
    }
    // One whole frame without an explicit SyncJobs in between. Both halves get the same time step.
    static void Frame(float dt)
    {
        ParticleSystem::BeginUpdateAll(dt);
        ParticleSystem::EndUpdateAll(dt);
    }
};
}  // namespace

TEST(ParticleBuffers, OptionalArraysAndWholeParticleOperations)
{
    ParticleSystemParticles p;
    p.array_resize(10);
    for (size_t i = 0; i < 10; ++i)
        FillParticle(p, i, static_cast<float>(i));
    // Switching an optional array on sizes it at once to the particles already there, here 10.
    p.SetUsesAxisOfRotation();
    ASSERT_EQ(10u, p.axisOfRotation.size());
    // The expression is 0 for the axis (0, 1, 0), the value that existing particles are expected
    // to get.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(0.0f, p.axisOfRotation[i].x + p.axisOfRotation[i].z - (p.axisOfRotation[i].y - 1.0f));
    // Once on, the optional array follows each resize, while one never switched on stays at size
    // 0.
    p.array_resize(12);
    EXPECT_EQ(12u, p.axisOfRotation.size());
    EXPECT_EQ(12u, p.rotationalSpeed.size() + 12u);  // still off: never sized

    // Swapping a particle with itself must leave it whole.
    p.element_swap(3, 3);
    EXPECT_EQ(3.0f, p.lifetime[3]);
    p.element_swap(1, 2);
    EXPECT_EQ(2.0f, p.position[1].x);
    EXPECT_EQ(1.0f, p.startLifetime[2]);
    // The destination comes first: particle 9 is copied over particle 0.
    p.element_assign(0, 9);
    EXPECT_EQ(9.0f, p.rotation[0]);
    EXPECT_EQ(9u, p.randomSeed[0]);

    p.SetUsesEmitAccumulator(1);
    p.emitAccumulator[0][4] = 5.0f;
    // Raising the count from 1 to 2 keeps what the first accumulator holds and starts the second
    // at 0, so particles already emitting don't lose their fraction.
    p.SetUsesEmitAccumulator(2);
    EXPECT_EQ(5.0f, p.emitAccumulator[0][4]);
    EXPECT_EQ(0.0f, p.emitAccumulator[1][4]);
    // The arrays are kept at their old size of 12 while the rest grow to 20, so they must not be
    // indexed by the new particle count.
    p.SetUsesEmitAccumulator(0);
    p.array_resize(20);
    EXPECT_EQ(12u, p.emitAccumulator[0].size()) << "a count of 0 stops resizing the kept arrays";
    // The size per particle counts the optional arrays whether they are on or not: 36 for three
    // vectors, 4 for rotation, 4 for rotational speed, 16 for size, color, seed and lifetime, 4
    // for start lifetime, 12 for the axis and 8 for two accumulators.
    EXPECT_EQ(84u, ParticleSystemParticles::GetParticleSize());
}

TEST(ParticleBuffers, MergeAndExternalViews)
{
    ParticleSystemParticles main, staging;
    main.array_resize(2);
    staging.array_resize(3);
    for (size_t i = 0; i < 2; ++i)
        FillParticle(main, i, static_cast<float>(i));
    for (size_t i = 0; i < 3; ++i)
        FillParticle(staging, i, 10.0f + i);
    // The merge doesn't grow the target, so room for 2 + 3 particles has to be made first.
    main.array_resize(5);
    // Copies the staging particles to index 2 onwards, giving lifetimes 0, 1, 10, 11, 12.
    main.array_merge_preallocated(staging, 2, false, false);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(i < 2 ? float(i) : 10.0f + (i - 2), main.lifetime[i]);

    // Room for 4 particles of 84 bytes, 336 in all. The view points into this block, which
    // therefore has to live longer than the view.
    std::vector<uint8_t> block(ParticleSystemParticles::GetParticleSize() * 4);
    ParticleSystemParticles view;
    // Has to come before the block is assigned, so that rotational speed is given its own part of
    // it.
    view.SetUsesRotationalSpeed();
    view.array_assign_external(block.data(), 4);
    EXPECT_FALSE(view.position.owns_data());
    EXPECT_EQ(reinterpret_cast<uint8_t*>(view.position.data()), block.data());
    // position, velocity, animated velocity (12 n each), rotation (4 n), then rotational speed.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(view.rotationalSpeed.data()), block.data() + 4 * (36 + 4));
    // Between rotational speed and start lifetime lie size, color, random seed and lifetime, 4
    // bytes each, which is the 16. For 4 particles the offset is 4 * 60 = 240 bytes.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(view.startLifetime.data()), block.data() + 4 * (36 + 4 + 4 + 16));
}

TEST(ParticleEmission, CountsOverTimeDistanceAndBursts)
{
    ParticleSystemEmissionData data;
    data.rate.scalar = 10.0f;
    data.burstCount = 2;
    data.burstTime[0] = 0.0f;
    data.burstParticleCount[0] = 7;
    data.burstTime[1] = 5.0f;
    data.burstParticleCount[1] = 3;
    unsigned long n = 0, continuous = 0;

    // A wrapping step of a 5 s cycle from 4.9 to 0.1: 0.2 s of rate 10 and both bursts.
    ParticleSystemEmissionState state;
    // The end time is smaller than the start time, which marks a step that wraps around the cycle.
    // It passes both the burst at 5.0, the end of the old cycle, and the one at 0.0, the start of
    // the new.
    EmissionModule::Emit(state, n, continuous, data, Vector3f::zero, 4.9f, 0.1f, 0.2f, 5.0f);
    // 5 - 4.9 is a little below 0.1 in floats: the missing sliver stays in the accumulator.
    EXPECT_NEAR(2.0f, continuous + state.toEmitAccumulator, 1e-5f);
    // Burst particles are the total less the continuous ones: 7 + 3 = 10.
    EXPECT_EQ(10u, n - continuous);
    // The gap is the share of the step between two continuous particles: with 2 due, 1 / 2.
    EXPECT_NEAR(1.0f / 2.0f, state.emissionGapFraction, 1e-5f);

    ParticleSystemEmissionState tiny;
    // Gives an amount of 0.00005 particles for a step of 0.1 s. Its inverse would be a gap of
    // 20000 steps, so the gap is held at 1, and the amount is still kept in the accumulator.
    data.rate.scalar = 0.00005f / 0.1f;
    data.burstCount = 0;
    EmissionModule::Emit(tiny, n, continuous, data, Vector3f::zero, 1.0f, 1.1f, 0.1f, 5.0f);
    EXPECT_EQ(0u, n);
    EXPECT_EQ(1.0f, tiny.emissionGapFraction);
    EXPECT_NEAR(0.00005f, tiny.toEmitAccumulator, 1e-7f);

    // Over distance: a resting emitter emits nothing whatever the rate.
    data.type = kEmissionTypeDistance;
    data.rate.scalar = 1000.0f;
    ParticleSystemEmissionState distance;
    EmissionModule::Emit(distance, n, continuous, data, Vector3f::zero, 0.0f, 0.1f, 0.1f, 5.0f);
    EXPECT_EQ(0u, n);
    data.rate.scalar = 2.0f;
    // Speed 10 for 0.5 s covers 5 units, and 2 particles a unit make 10. The elapsed time is the
    // separate 0.5 argument, not the difference between the two cycle times, which is 0.1.
    EmissionModule::Emit(distance, n, continuous, data, Vector3f(0, 10, 0), 0.0f, 0.1f, 0.5f, 5.0f);
    EXPECT_EQ(10u, n);
}

TEST(ParticleEmission, DamagedRatesEmitNothingOrABoundedCount)
{
    ParticleSystemEmissionData data;
    // Starts at 1 so that the zeros expected below have to be written by Emit and can't be left
    // over.
    unsigned long n = 1, continuous = 1;
    for (float rate : {std::numeric_limits<float>::quiet_NaN(), -5.0f, -std::numeric_limits<float>::infinity()})
    {
        ParticleSystemEmissionState state;
        data.rate.scalar = rate;
        EmissionModule::Emit(state, n, continuous, data, Vector3f::zero, 0.0f, 1.0f, 1.0f, 5.0f);
        EXPECT_EQ(0u, n) << rate;
        // Also rules out NaN, for which this comparison is false; a NaN kept here would spoil the
        // steps that follow.
        EXPECT_GE(state.toEmitAccumulator, 0.0f);
    }
    ParticleSystemEmissionState state;
    data.rate.scalar = 1e30f;
    EmissionModule::Emit(state, n, continuous, data, Vector3f::zero, 0.0f, 1.0f, 1.0f, 5.0f);
    // The largest 32-bit count: a huge amount saturates and does not wrap around to a small
    // number.
    EXPECT_EQ(4294967295u, n);
}

TEST(ParticleEmission, ContinuousParticlesSpreadOverTheStep)
{
    // Three particles due with an accumulator of 0.5: fractions 1/6, 1/2 and
    // 5/6 of the step; a burst particle of the same step starts at its end.
    QuietSystem q;
    ParticleSystem& system = q.system;
    system.GetInitialModule().speed.scalar = 1.0f;  // along +z at 1 unit/s
    ParticleSystemState& state = system.GetState();
    // With a gap of 1/3 and an accumulator of 0.5, particle i starts at (0.5 + i) / 3 of the step.
    state.emissionState.emissionGapFraction = 1.0f / 3.0f;
    state.emissionState.toEmitAccumulator = 0.5f;
    // Three of the four particles are continuous and the last one is a burst. The step is 0.6 s,
    // so the fractions above become 0.1, 0.3 and 0.5 s of travel and aging.
    ParticleSystem::StartParticles(system, system.GetParticles(), 0.0f, 1.0f, 0.6f, 3, 4, 0.0f);
    const ParticleSystemParticles& p = system.GetParticles();
    ASSERT_EQ(4u, p.array_size());
    const float expected[] = {0.1f, 0.3f, 0.5f, 0.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(expected[i], p.position[i].z, 1e-5f) << i;
        // Life is used up by the same time the particle has already moved, so position and age
        // agree from the start.
        EXPECT_NEAR(100.0f - expected[i], p.lifetime[i], 1e-4f) << i;
    }
}

// Replays the module's random generator next to it, which fixes both the number and the order of
// the draws; an added draw would shift the values of all later particles.
TEST(ParticleInitialModule, StartValuesShareOneRandomFractionAndClampNegatives)
{
    InitialModule initial;
    initial.random.SetSeed(99);
    for (MinMaxCurve* c : {&initial.lifetime, &initial.size, &initial.rotation})
    {
        c->minMaxState = kMMCTwoConstants;
        // With bounds of 0 and 1 the start value is simply the scalar times the random fraction.
        c->editorCurves.min.GetKeys()[0].value = 0.0f;
        c->editorCurves.max.GetKeys()[0].value = 1.0f;
    }
    initial.lifetime.scalar = 4.0f;
    initial.size.scalar = 2.0f;
    // A negative rotation is a valid angle and is kept, unlike the negative lifetime tested
    // further down.
    initial.rotation.scalar = -3.0f;
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    ParticleSystemParticles p;
    p.array_resize(20);
    initial.Start(ro, state, p, Matrix4x4f::identity, 0, 0.0f);
    Rand replay(99);
    for (size_t i = 0; i < 20; ++i)
    {
        // The first of two draws for a particle. Lifetime, size and rotation all use it, so a
        // particle with a long life is also a large one.
        const float r = Rand::GetFloatFromInt(replay.Get());
        EXPECT_NEAR(4.0f * r, p.lifetime[i], 1e-5f);
        EXPECT_NEAR(2.0f * r, p.size[i], 1e-5f);
        EXPECT_NEAR(-3.0f * r, p.rotation[i], 1e-5f);
        // The second draw is stored as the particle's own seed.
        EXPECT_EQ(replay.Get(), p.randomSeed[i]);
        EXPECT_EQ(p.lifetime[i], p.startLifetime[i]);
    }

    // A negative lifetime and a NaN size both become 0 at the start, so later steps never see
    // either value.
    InitialModule negative;
    negative.lifetime.scalar = -1.0f;
    negative.size.scalar = std::numeric_limits<float>::quiet_NaN();
    ParticleSystemParticles q;
    q.array_resize(3);
    negative.Start(ro, state, q, Matrix4x4f::identity, 0, 0.0f);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0.0f, q.lifetime[i]);
        EXPECT_EQ(0.0f, q.startLifetime[i]);
        EXPECT_EQ(0.0f, q.size[i]);
    }
}

TEST(ParticleTimeStep, FramesAreCutIntoEqualStepsOfAtMostThirtyMilliseconds)
{
    // 0.07 / 0.03 is about 2.3, rounded up to 3 steps; 0.2 needs 7. The frame is divided evenly,
    // so there is no short step at the end, and a frame of exactly 0.03 stays whole.
    EXPECT_FLOAT_EQ(0.07f / 3.0f, GetTimeStep(0.07f, false));
    EXPECT_FLOAT_EQ(0.03f, GetTimeStep(0.03f, false));
    EXPECT_FLOAT_EQ(0.01f, GetTimeStep(0.01f, false));
    EXPECT_FLOAT_EQ(0.2f / 7.0f, GetTimeStep(0.2f, false));
}

TEST_F(ParticleSystemFrame, StartDelayIsConsumedBeforeAnyStep)
{
    QuietSystem q;
    q.system.GetReadOnlyState().startDelay = 0.5f;
    q.system.Play();
    Frame(0.2f);
    Frame(0.2f);
    EXPECT_EQ(0.0f, q.system.GetState().t);
    EXPECT_EQ(0u, q.system.GetParticleCount());
    // The delay runs out 0.1 s into this frame. The step length still comes from the whole 0.2 s
    // frame and not from the part that is left.
    Frame(0.2f);
    // 0.1 s left over: three steps of 0.2 / 7 s, about 0.0143 s carried on.
    EXPECT_NEAR(3.0f * 0.2f / 7.0f, q.system.GetState().t, 1e-5f);
    // Time too short for another step is carried over to the next frame and not dropped.
    EXPECT_NEAR(0.1f - 3.0f * 0.2f / 7.0f, q.system.GetState().accumulatedDt, 1e-5f);
}

TEST_F(ParticleSystemFrame, TinyFramesAreSkippedWhole)
{
    QuietSystem q;
    q.system.Play();
    // Just under the smallest frame that is simulated, 0.0001 s. Its time is not saved up either:
    // after the next frame the clock shows 0.0001 and not 0.00019.
    Frame(0.00009f);
    EXPECT_EQ(0.0f, q.system.GetState().t);
    Frame(0.0001f);
    EXPECT_NEAR(0.0001f, q.system.GetState().t, 1e-7f);
}

TEST_F(ParticleSystemFrame, EmitsAtTheRateAndIntegratesPositions)
{
    // Frames of 1/64 s (exact in floats) at 64 particles a second: one each.
    QuietSystem q(64.0f);
    q.system.GetInitialModule().speed.scalar = 2.0f;
    q.system.Play();
    for (int i = 0; i < 10; ++i)
        Frame(kExactFrame);
    const ParticleSystemParticles& p = q.system.GetParticles();
    ASSERT_EQ(10u, p.array_size());
    // Each particle moves at 2 units/s along +z for its age.
    for (size_t i = 0; i < p.array_size(); ++i)
        EXPECT_NEAR(2.0f * (p.startLifetime[i] - p.lifetime[i]), p.position[i].z, 1e-3f) << i;
    // Particles of different ages lie at different heights, so the bounds must have some extent
    // along z.
    EXPECT_LT(q.system.GetState().emitterBounds.m_Min.z, q.system.GetState().emitterBounds.m_Max.z);
}

TEST_F(ParticleSystemFrame, NonLoopingSystemStopsEmittingAndLeavesOnceEmpty)
{
    // Five frames of 0.1 s reach the 0.5 s end of the cycle, and the last particles live 0.25 s
    // beyond their start.
    QuietSystem q(10.0f, 0.25f);
    ParticleSystemReadOnlyState& ro = q.system.GetReadOnlyState();
    ro.looping = false;
    ro.lengthInSec = 0.5f;
    q.system.Play();
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    EXPECT_TRUE(q.system.GetState().stopEmitting);
    // Exact, because the clock is set to the cycle length at the end and does not run past it.
    EXPECT_EQ(0.5f, q.system.GetState().t);
    // Emission has ended but the system stays in the list, since its living particles still need
    // steps.
    EXPECT_GE(q.system.GetEmitterIndex(), 0);
    // The limit of 5 frames keeps a system that never empties from hanging the test.
    for (int i = 0; i < 5 && q.system.GetEmitterIndex() >= 0; ++i)
        Frame(0.1f);
    EXPECT_EQ(-1, q.system.GetEmitterIndex());
    EXPECT_FALSE(q.system.GetState().playing);
    EXPECT_EQ(0u, q.system.GetParticleCount());
}

TEST_F(ParticleSystemFrame, InactiveSystemsLeaveTheListAndTheOthersStillRun)
{
    QuietSystem a, b, c, d;
    for (QuietSystem* s : {&a, &b, &c, &d})
        s->system.Play();
    // Two neighbours in the middle of the list go inactive, so closing the gaps must not make the
    // frame skip d or step a system twice.
    b.system.SetActive(false);
    c.system.SetActive(false);
    // The inactive systems get the same rate, so their count of 0 comes from being inactive and
    // not from having nothing to emit.
    for (QuietSystem* s : {&a, &b, &c, &d})
        s->system.GetEmissionModule().emissionData.rate.scalar = 64.0f;
    Frame(kExactFrame);
    EXPECT_EQ(2u, gParticleSystemManager.activeEmitters.size());
    EXPECT_EQ(-1, b.system.GetEmitterIndex());
    EXPECT_EQ(-1, c.system.GetEmitterIndex());
    EXPECT_EQ(1u, a.system.GetParticleCount());
    EXPECT_EQ(1u, d.system.GetParticleCount());
    EXPECT_EQ(0u, b.system.GetParticleCount());
}

TEST_F(ParticleSystemFrame, DamagedSystemRunsBounded)
{
    QuietSystem nanRate(std::numeric_limits<float>::quiet_NaN());
    QuietSystem huge(1e30f);
    // The system asks for the largest 32-bit count, so the engine's own limit has to hold it.
    huge.system.GetInitialModule().maxNumParticles = 0xFFFFFFFFu;
    QuietSystem negative(100.0f, -5.0f);
    QuietSystem nanSpeed(10.0f);
    // Scales the frame time to NaN. No step may be taken from it, so the clock stays at 0 and no
    // particle starts.
    nanSpeed.system.GetReadOnlyState().speed = std::numeric_limits<float>::quiet_NaN();
    for (QuietSystem* s : {&nanRate, &huge, &negative, &nanSpeed})
        s->system.Play();
    // One step a frame: the capped system still starts a million particles.
    Frame(0.01f);
    Frame(0.01f);
    EXPECT_EQ(0u, nanRate.system.GetParticleCount());
    EXPECT_EQ(ParticleSystem::kMaxParticlesPerSystem, huge.system.GetParticleCount());
    // A start lifetime of 0 lives to its first simulation step: only the
    // particles of the last step remain, all with no life left.
    EXPECT_LE(negative.system.GetParticleCount(), 5u);
    for (size_t i = 0; i < negative.system.GetParticleCount(); ++i)
        EXPECT_EQ(0.0f, negative.system.GetParticles().startLifetime[i]);
    EXPECT_EQ(0u, nanSpeed.system.GetParticleCount());
    EXPECT_EQ(0.0f, nanSpeed.system.GetState().t);
    const MinMaxAABB& box = huge.system.GetState().emitterBounds;
    // A single infinite position among the capped particles would reach the bounds, so this also
    // speaks for the particles.
    EXPECT_TRUE(std::isfinite(box.m_Min.x) && std::isfinite(box.m_Max.z));
}

// A huge simulation speed from the data makes a frame's scaled time huge:
// split into steps of the usual length, the frame would never end (past
// some size, taking one step off leaves the time as it was).
TEST_F(ParticleSystemFrame, AHugeSimulationSpeedStillEndsTheFrame)
{
    struct Case
    {
        float speed;
        float dt;
    };
    // The scaled frame times are 1e28, about 3.4e36 and, for the last case, infinity, since the
    // product itself overflows.
    const Case cases[] = {{1e30f, 0.01f}, {std::numeric_limits<float>::max(), 0.01f},
                          {std::numeric_limits<float>::max(), 10.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        QuietSystem fast(10.0f);
        fast.system.GetReadOnlyState().speed = c.speed;
        // A small cap keeps the test quick and makes the count easy to check when a huge time step
        // asks for far more particles.
        fast.system.GetInitialModule().maxNumParticles = 8;
        fast.system.Play();
        Frame(c.dt);
        Frame(c.dt);
        EXPECT_LE(fast.system.GetParticleCount(), 8u);
        EXPECT_TRUE(std::isfinite(fast.system.GetState().t));
        fast.system.RemoveFromManager();
    }
}

TEST_F(ParticleSystemFrame, ParticleSystemJobsRunEverySystemOnTheScheduler)
{
    CreateJobScheduler(4);
    // Held by pointer so that a system keeps its address when the vector grows; the manager's list
    // refers to systems by address.
    std::vector<std::unique_ptr<QuietSystem>> systems;
    for (int i = 0; i < 12; ++i)
    {
        // System i emits i + 1 particles a frame. A different count for each system would show a
        // job that ran on the wrong one, or ran twice.
        systems.push_back(std::make_unique<QuietSystem>(64.0f * (i + 1)));
        systems.back()->system.Play();
    }
    // Not played yet, so it stays out of the update list while the scheduler is running.
    QuietSystem inlineTwin(64.0f);
    for (int frame = 0; frame < 5; ++frame)
    {
        ParticleSystem::BeginUpdateAll(kExactFrame);
        ParticleSystem::SyncJobs(kExactFrame);
        EXPECT_FALSE(gParticleSystemManager.needSync);
        ParticleSystem::SyncJobs(kExactFrame);  // a second call in the frame does nothing
        ParticleSystem::EndUpdateAll(kExactFrame);
    }
    // From here on frames run without a scheduler, which is what the twin below needs.
    DestroyJobScheduler();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(5u * (i + 1), systems[i]->system.GetParticleCount()) << i;

    // The same frames with no scheduler give the same particles.
    ParticleSystem& twin = inlineTwin.system;
    // The first group leaves the list so that the twin's frames don't advance it past its five.
    for (auto& s : systems)
        s->system.RemoveFromManager();
    twin.Play();
    for (int frame = 0; frame < 5; ++frame)
        Frame(kExactFrame);
    // System 0 has the same rate of 64 as the twin, so the two should match particle by particle,
    // with no tolerance.
    const ParticleSystemParticles& a = systems[0]->system.GetParticles();
    const ParticleSystemParticles& b = twin.GetParticles();
    ASSERT_EQ(a.array_size(), b.array_size());
    for (size_t i = 0; i < a.array_size(); ++i)
        EXPECT_EQ(a.lifetime[i], b.lifetime[i]);
}

TEST_F(ParticleSystemFrame, ParticleSystemJobsWithAnEmptyListStillPairTheGroups)
{
    CreateJobScheduler(2);
    ParticleSystem::BeginUpdateAll(0.02f);
    // The flag is set even with nothing to update, so the matching sync still runs and the frame's
    // begin and end stay paired.
    EXPECT_TRUE(gParticleSystemManager.needSync);
    ParticleSystem::SyncJobs(0.02f);
    EXPECT_FALSE(gParticleSystemManager.needSync);
    // The second group's handle is reset once it has been waited for, so it can't be waited for
    // again in a later frame.
    EXPECT_EQ(JobScheduler::kNoGroup, gParticleSystemManager.secondJobGroup);
    DestroyJobScheduler();
}

TEST_F(ParticleSystemFrame, ParticleSystemJobsSurviveASystemDestroyedMidFrame)
{
    CreateJobScheduler(4);
    // At 640 a second its job has ten particles to start. Being first in the list, it also shifts
    // the place of the kept system when it goes.
    auto doomed = std::make_unique<QuietSystem>(640.0f);
    QuietSystem kept(64.0f);
    doomed->system.Play();
    kept.system.Play();
    ParticleSystem::BeginUpdateAll(kExactFrame);
    // Destroyed while its job may still run: the destructor waits for it.
    doomed.reset();
    ParticleSystem::EndUpdateAll(kExactFrame);
    EXPECT_FALSE(gParticleSystemManager.needSync);
    EXPECT_EQ(1u, gParticleSystemManager.activeEmitters.size());
    // Exactly one particle: the surviving system was stepped once, neither skipped nor repeated
    // when the list changed under the frame.
    EXPECT_EQ(1u, kept.system.GetParticleCount());
    DestroyJobScheduler();
}
