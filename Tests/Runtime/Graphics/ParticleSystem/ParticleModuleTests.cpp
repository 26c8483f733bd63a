// Each module as a table of particle inputs and the particle states (or
// render-time values) it leaves after its update.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/Modules/AppearanceModules.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModules.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

namespace
{
const float kHalfPi = 1.57079632679f;

struct ModuleParticle
{
    Vector3f velocity;
    Vector3f animatedVelocity;
    float age;  // normalised
    uint32_t seed;
};

// The particles sit at the origin with size 2 and one fixed colour, so a row needs to state just
// what its module reads: velocities, age and seed.
ParticleSystemParticles MakeParticles(const std::vector<ModuleParticle>& list)
{
    ParticleSystemParticles p;
    p.array_resize(list.size());
    // Without this the particles carry no rotational speeds and the rotation modules would have
    // nothing to write to.
    p.SetUsesRotationalSpeed();
    for (size_t i = 0; i < list.size(); ++i)
    {
        p.position[i] = Vector3f::zero;
        p.velocity[i] = list[i].velocity;
        p.animatedVelocity[i] = list[i].animatedVelocity;
        p.rotation[i] = 0.0f;
        p.size[i] = 2.0f;
        p.color[i] = ColorRGBA32(200, 100, 50, 255);
        p.randomSeed[i] = list[i].seed;
        p.startLifetime[i] = 4.0f;
        // Particles store the time left and not the age: a normalised age of 0.25 with a start
        // lifetime of 4 gives 3.
        p.lifetime[i] = 4.0f * (1.0f - list[i].age);
    }
    return p;
}

// Both tangents equal the slope between the keys, so the value at t is from + (to - from) * t.
// Keys at 0 and 1 keep the curve valid for the optimized form, and equal arguments make a
// constant.
AnimationCurveTpl<float> Linear(float from, float to)
{
    AnimationCurveTpl<float> curve;
    KeyframeTpl<float> a(0.0f, from), b(1.0f, to);
    a.outSlope = b.inSlope = to - from;
    curve.GetKeys() = {a, b};
    curve.InvalidateCache();
    return curve;
}

// The flag chooses between the baked polynomial and the keyframes, so a table can run the same
// shape through both paths. The min curve keeps its default, as a single-curve state has no use
// for it.
MinMaxCurve CurveOf(float from, float to, bool optimized)
{
    MinMaxCurve c;
    c.minMaxState = kMMCCurve;
    c.editorCurves.max = Linear(from, to);
    if (optimized)
        c.BuildOptimized();
    return c;
}

MinMaxCurve Scalar(float v)
{
    MinMaxCurve c;
    c.scalar = v;
    return c;
}

void ExpectVector(const Vector3f& expected, const Vector3f& actual, const char* what, size_t row)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what << " row " << row;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what << " row " << row;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what << " row " << row;
}

// A world-space system whose emitter is turned +90 degrees about z.
ParticleSystemState RotatedEmitterState()
{
    ParticleSystemState state;
    // The turn sends local +x to world +y and local +y to world -x. The offset of 5 should leave
    // every result alone, because velocities and forces are directions; a module that transformed
    // them as points would show it.
    state.localToWorld.SetTR(Vector3f(5, 0, 0), Quaternionf(0.0f, 0.0f, std::sin(kHalfPi / 2), std::cos(kHalfPi / 2)));
    return state;
}
}  // namespace

TEST(ParticleModules, VelocityOverLifetime)
{
    struct Row
    {
        MinMaxCurve x, y, z;
        bool inWorldSpace;
        bool rotatedEmitter;
        ModuleParticle particle;
        // In the first row the local (1, 0, 0) turns to (0, 1, 0) and adds to the (0, 0, 1)
        // already there. The second row is in world space and is not turned. In the last two the
        // curve 0 to 2 gives 0.5 at age 0.25 and 1.5 at age 0.75.
        Vector3f expectedAnimated;
    } rows[] = {
        {Scalar(1), Scalar(0), Scalar(0), false, true, {{}, {0, 0, 1}, 0.5f, 1}, {0, 1, 1}},
        {Scalar(1), Scalar(0), Scalar(0), true, true, {{}, {}, 0.5f, 1}, {1, 0, 0}},
        {CurveOf(0, 2, true), Scalar(3), Scalar(0), true, false, {{}, {}, 0.25f, 1}, {0.5f, 3, 0}},
        {CurveOf(0, 2, false), Scalar(3), Scalar(-1), true, false, {{}, {}, 0.75f, 1}, {1.5f, 3, -1}},
    };
    ParticleSystemReadOnlyState ro;
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        Row& row = rows[r];
        // An optimized scalar axis is read through its polynomial curve.
        row.y.BuildOptimized();
        row.z.BuildOptimized();
        VelocityModule module;
        module.x = row.x;
        module.y = row.y;
        module.z = row.z;
        module.inWorldSpace = row.inWorldSpace;
        ParticleSystemState state = row.rotatedEmitter ? RotatedEmitterState() : ParticleSystemState();
        ParticleSystemParticles p = MakeParticles({row.particle});
        // The last two arguments are a half-open range of particle indices, here just particle 0.
        module.Update(ro, state, p, 0, 1);
        ExpectVector(row.expectedAnimated, p.animatedVelocity[0], "animated velocity", r);
        // The module adds to animatedVelocity and must leave the stored velocity as it was;
        // otherwise the curve would build up from frame to frame.
        ExpectVector(row.particle.velocity, p.velocity[0], "velocity", r);
    }
}

TEST(ParticleModules, VelocityRandomPairIsFixedPerSeedAndDiffersPerAxis)
{
    VelocityModule module;
    for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
    {
        c->minMaxState = kMMCTwoConstants;
        c->scalar = 1.0f;
        // With constants 0 and 1 and a scalar of 1, each axis equals its own random fraction, so
        // the draws can be read off the result.
        c->editorCurves.min = Linear(0, 0);
        c->editorCurves.max = Linear(1, 1);
        c->BuildOptimized();
    }
    module.inWorldSpace = true;
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    ParticleSystemParticles p = MakeParticles({{{}, {}, 0.3f, 77}, {{}, {}, 0.3f, 77}, {{}, {}, 0.3f, 78}});
    module.Update(ro, state, p, 0, 3);
    float f[3];
    // Repeats the module's own steps: a generator seeded with the particle's seed plus a fixed
    // offset, then one draw per axis in the order x, y, z. Changing the offset or the order would
    // change every existing random effect.
    Rand rand(77u + 0xE0FBD834u);
    for (float& v : f)
        v = rand.GetFloat();
    // Particle 1 has the same seed and must match particle 0, whatever its index; the neighbouring
    // seed 78 must give another value.
    ExpectVector(Vector3f(f[0], f[1], f[2]), p.animatedVelocity[0], "seed 77", 0);
    ExpectVector(p.animatedVelocity[0], p.animatedVelocity[1], "same seed", 1);
    EXPECT_NE(p.animatedVelocity[0].x, p.animatedVelocity[2].x);
}

TEST(ParticleModules, ForceOverLifetime)
{
    ParticleSystemReadOnlyState ro;
    {
        ForceModule module;
        module.y = Scalar(-10.0f);
        module.inWorldSpace = true;
        ParticleSystemState state = RotatedEmitterState();
        ParticleSystemParticles p = MakeParticles({{{1, 2, 3}, {}, 0.1f, 1}});
        // Ten steps of 0.1 add -10 * 0.1 = -1 each, taking y from 2 to -8. Unlike the velocity
        // module, a force changes the stored velocity and so accumulates.
        for (int step = 0; step < 10; ++step)
            module.Update(ro, state, p, 0, 1, 0.1f);
        ExpectVector(Vector3f(1, -8, 3), p.velocity[0], "world force", 0);
    }
    {
        ForceModule module;
        module.x = Scalar(1.0f);
        ParticleSystemState state = RotatedEmitterState();
        ParticleSystemParticles p = MakeParticles({{{}, {}, 0.1f, 1}});
        module.Update(ro, state, p, 0, 1, 0.5f);
        // The local x force of 1 over 0.5 seconds gives 0.5, turned by the emitter to world +y.
        ExpectVector(Vector3f(0, 0.5f, 0), p.velocity[0], "local force", 1);
    }
    {
        // Per-frame randomness draws three fractions per particle and step
        // from the module's generator; without it both particles agree.
        ForceModule module;
        for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
        {
            c->scalar = 1.0f;
            c->minMaxState = kMMCTwoConstants;
            // Bounds of 0 and 1 with a time step of 1 make the velocity gained equal to the drawn
            // fractions.
            c->editorCurves.min = Linear(0, 0);
            c->editorCurves.max = Linear(1, 1);
        }
        module.inWorldSpace = true;
        ParticleSystemState state;
        ParticleSystemParticles kept = MakeParticles({{{}, {}, 0.5f, 9}, {{}, {}, 0.5f, 9}});
        module.Update(ro, state, kept, 0, 2, 1.0f);
        ExpectVector(kept.velocity[0], kept.velocity[1], "kept fractions", 2);
        // Two zero vectors would also agree, so this makes sure that a force was applied at all.
        EXPECT_GT(SqrMagnitude(kept.velocity[0]), 0.0f);

        module.randomizePerFrame = true;
        // Seeded right before the update, so the replay below starts from the same state.
        module.random.SetSeed(5);
        ParticleSystemParticles fresh = MakeParticles({{{}, {}, 0.5f, 9}, {{}, {}, 0.5f, 9}});
        module.Update(ro, state, fresh, 0, 2, 1.0f);
        Rand replay(5);
        for (size_t i = 0; i < 2; ++i)
        {
            // Separate declarations fix the order of the draws; calls written as arguments of one
            // function could run in any order.
            const float a = replay.GetFloat(), b = replay.GetFloat(), c = replay.GetFloat();
            ExpectVector(Vector3f(a, b, c), fresh.velocity[i], "per-frame fractions", 3 + i);
        }
        // If the next draw agrees, the module took exactly six values, three for each of the two
        // particles, and no more.
        EXPECT_EQ(replay.Get(), module.random.Get());
    }
}

TEST(ParticleModules, VelocityLimit)
{
    struct Row
    {
        // Chooses between one limit on the total speed and a limit on each component, where signs
        // are kept: (-3, 0.5, 2) with limit 1 becomes (-1, 0.5, 1).
        bool separateAxes;
        float limit;
        // The share of the excess removed in one update. Speed 10 with limit 5 drops to 5 at 1.0,
        // giving (3, 4, 0), and to 7.5 at 0.5, giving (4.5, 6, 0).
        float dampen;
        // Limits then apply along the emitter's axes: world (0, 3, 0) is local (3, 0, 0), is cut
        // to (1, 0, 0) and turns back to (0, 1, 0).
        bool localLimitsOnRotatedEmitter;
        ModuleParticle particle;
        // The limit applies to stored plus animated velocity, but just the stored part is changed.
        // With an animated (0, 2, 0) and limit 1 the total must be (0, 1, 0), so the stored part
        // becomes (0, -1, 0).
        Vector3f expectedVelocity;
    } rows[] = {
        {false, 5.0f, 1.0f, false, {{6, 8, 0}, {}, 0.5f, 1}, {3, 4, 0}},
        {false, 5.0f, 0.5f, false, {{6, 8, 0}, {}, 0.5f, 1}, {4.5f, 6, 0}},
        {false, 1.0f, 1.0f, false, {{0, 0, 0}, {0, 2, 0}, 0.5f, 1}, {0, -1, 0}},
        {false, 100.0f, 1.0f, false, {{1, 2, 3}, {1, 0, 0}, 0.5f, 1}, {1, 2, 3}},
        {false, 1.0f, 1.0f, false, {{0, 0, 0.000001f}, {}, 0.5f, 1}, {0, 0, 0}},
        {true, 1.0f, 1.0f, false, {{-3, 0.5f, 2}, {}, 0.5f, 1}, {-1, 0.5f, 1}},
        {true, 1.0f, 1.0f, true, {{0, 3, 0}, {}, 0.5f, 1}, {0, 1, 0}},
        {true, 10.0f, 1.0f, true, {{0, 3, 1}, {1, 1, 0}, 0.5f, 1}, {0, 3, 1}},
        // Every amount exceeds a negative limit; cut to it, the speed and
        // each component alike turn round.
        {false, -1.0f, 1.0f, false, {{3, 0, 0}, {}, 0.5f, 1}, {-1, 0, 0}},
        {true, -1.0f, 1.0f, false, {{3, -2, 0}, {}, 0.5f, 1}, {-1, 1, -1}},
    };
    ParticleSystemReadOnlyState ro;
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        const Row& row = rows[r];
        ClampVelocityModule module;
        module.separateAxes = row.separateAxes;
        module.dampen = row.dampen;
        module.magnitude = Scalar(row.limit);
        // Both kinds of limit are filled in for every row; separateAxes decides which of them
        // counts.
        module.x = module.y = module.z = Scalar(row.limit);
        module.inWorldSpace = !row.localLimitsOnRotatedEmitter;
        ParticleSystemState state = row.localLimitsOnRotatedEmitter ? RotatedEmitterState() : ParticleSystemState();
        ParticleSystemParticles p = MakeParticles({row.particle});
        module.Update(ro, state, p, 0, 1);
        ExpectVector(row.expectedVelocity, p.velocity[0], "velocity", r);
    }
}

TEST(ParticleModules, RotationOverLifetimeAndBySpeed)
{
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    {
        RotationModule module;
        module.curve = Scalar(2.0f);
        ParticleSystemParticles p = MakeParticles({{{}, {}, 0.2f, 1}, {{}, {}, 0.9f, 2}});
        module.Update(ro, state, p, 0, 2);
        // The module sets a speed and does not turn the particle itself; the frame update
        // integrates it, as the next test shows.
        EXPECT_EQ(2.0f, p.rotationalSpeed[0]);
        EXPECT_EQ(2.0f, p.rotationalSpeed[1]);

        ParticleSystemParticles without = MakeParticles({{{}, {}, 0.2f, 1}});
        // Puts the particles in the state of a system without rotation, where the array is empty
        // and writing element 0 would go out of bounds.
        without.usesRotationalSpeed = false;
        without.rotationalSpeed.clear();
        module.Update(ro, state, without, 0, 1);  // nothing to write into
        EXPECT_TRUE(without.rotationalSpeed.empty());
    }
    {
        RotationBySpeedModule module;
        module.curve = CurveOf(0, 1, true);
        // Speeds are mapped from this range to 0 to 1 and clamped: 1 lies below it and gives 0, 6
        // gives (6 - 2) / 8 = 0.5, and 18 + 2 = 20 gives 1. The animated velocity counts towards
        // the speed.
        module.range = Vector2f(2, 10);
        ParticleSystemParticles p =
            MakeParticles({{{1, 0, 0}, {}, 0.5f, 1}, {{0, 6, 0}, {}, 0.5f, 1}, {{0, 0, 18}, {0, 0, 2}, 0.5f, 1}});
        module.Update(ro, state, p, 0, 3);
        EXPECT_NEAR(0.0f, p.rotationalSpeed[0], 1e-5f);
        EXPECT_NEAR(0.5f, p.rotationalSpeed[1], 1e-5f);
        EXPECT_NEAR(1.0f, p.rotationalSpeed[2], 1e-5f);
    }
}

TEST(ParticleModules, RotationIntegratesThroughTheFrame)
{
    ParticleSystem system;
    // With emission off, the particle started by hand is the only one, which the count below
    // confirms.
    system.GetEmissionModule().enabled = false;
    system.GetRotationModule().enabled = true;
    system.GetRotationModule().curve = Scalar(2.0f);
    system.GetInitialModule().maxNumParticles = 10;
    system.Play();
    ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), 0.1f, false);
    // One particle started by hand, then one second of frames.
    ParticleSystemParticles& p = system.GetParticles();
    ParticleSystem::StartParticles(system, p, 0.0f, 0.0f, 0.0f, 0, 1, 0.0f);
    ASSERT_EQ(1u, p.array_size());
    // Ten frames of 0.1 at a speed of 2 turn the particle by 2 in total. Each BeginUpdateAll is
    // closed by its EndUpdateAll before the angle is read.
    for (int frame = 0; frame < 10; ++frame)
    {
        ParticleSystem::BeginUpdateAll(0.1f);
        ParticleSystem::EndUpdateAll(0.1f);
    }
    EXPECT_NEAR(2.0f, p.rotation[0], 1e-4f);
    // The system is a local object and must leave the manager before it goes out of scope, or
    // later updates could reach a destroyed object.
    system.RemoveFromManager();
}

TEST(ParticleModules, SizeOverLifetimeAndBySpeed)
{
    struct Row
    {
        MinMaxCurve sizeCurve;
        bool bySpeed;
        ModuleParticle particle;
        // Negative and NaN curve values must give a size of 0, not a flipped or undefined one: 1 -
        // 2 * 0.9 = -0.8 becomes 0. By speed, 15 is clamped to the end of the range at 10, and (3,
        // 2, 0) gives sqrt(13) / 10, about 0.36.
        float expectedFactor;
    } rows[] = {
        {CurveOf(1, 0, true), false, {{}, {}, 0.5f, 1}, 0.5f},
        {CurveOf(1, 0, false), false, {{}, {}, 0.25f, 1}, 0.75f},
        {Scalar(-2.0f), false, {{}, {}, 0.25f, 1}, 0.0f},
        {Scalar(std::numeric_limits<float>::quiet_NaN()), false, {{}, {}, 0.25f, 1}, 0.0f},
        {CurveOf(1, -1, true), false, {{}, {}, 0.9f, 1}, 0.0f},
        {CurveOf(0, 1, true), true, {{}, {}, 0.5f, 1}, 0.0f},
        {CurveOf(0, 1, true), true, {{15, 0, 0}, {}, 0.5f, 1}, 1.0f},
        {CurveOf(0, 1, true), true, {{3, 0, 0}, {0, 2, 0}, 0.5f, 1}, std::sqrt(13.0f) / 10.0f},
    };
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        const Row& row = rows[r];
        ParticleSystemParticles p = MakeParticles({row.particle});
        // The module multiplies the values in this separate array, so it has to hold the starting
        // size before the call.
        float size[1] = {2.0f};
        if (row.bySpeed)
        {
            SizeBySpeedModule module;
            module.curve = row.sizeCurve;
            module.range = Vector2f(0, 10);
            module.Update(p, size, 0, 1);
        }
        else
        {
            SizeModule module;
            module.curve = row.sizeCurve;
            module.Update(p, size, 0, 1);
        }
        EXPECT_NEAR(2.0f * row.expectedFactor, size[0], 1e-5f) << "row " << r;
        EXPECT_EQ(2.0f, p.size[0]) << "the stored size never changes";
    }
}

TEST(ParticleModules, RenderTimePassCombinesColourSizeAndSheet)
{
    ParticleSystem system;
    system.GetSizeModule().enabled = true;
    system.GetSizeModule().curve = Scalar(0.5f);
    system.GetSizeBySpeedModule().enabled = true;
    system.GetSizeBySpeedModule().curve = Scalar(0.5f);
    ColorModule& color = system.GetColorModule();
    color.enabled = true;
    color.gradient.minMaxState = kMMGColor;
    color.gradient.maxColor = ColorRGBA32(128, 255, 0, 255);
    ParticleSystemParticles p = MakeParticles({{{}, {}, 0.5f, 1}, {{}, {}, 0.25f, 2}});
    // Neither array is initialised here, because the pass first fills both from the particles'
    // stored values and then lets the modules change them.
    ColorRGBA32 colors[2];
    float sizes[2];
    ParticleSystemParticlesTempData temp;
    temp.color = colors;
    temp.size = sizes;
    temp.particleCount = 2;
    ParticleSystem::UpdateModulesNonIncremental(system, p, temp, 0, 2);
    // Both size modules multiply: 2 * 0.5 * 0.5 = 0.5.
    EXPECT_EQ(0.5f, sizes[0]);
    EXPECT_EQ(ColorRGBA32(100, 100, 0, 255), colors[1]);
    // No sheet buffer appears while the texture sheet module is off, and a null pointer tells the
    // geometry code that there are no frames.
    EXPECT_EQ(nullptr, temp.sheetIndex);

    system.GetUVModule().enabled = true;
    system.GetUVModule().frameOverTime = CurveOf(0, 1, true);
    // Updating just particle 1 creates the buffer for both; the entry outside the range must read
    // 0 and not be left undefined. Particle 1 has age 0.25, so its frame value is 0.25.
    ParticleSystem::UpdateModulesNonIncremental(system, p, temp, 1, 2);
    ASSERT_NE(nullptr, temp.sheetIndex);
    EXPECT_EQ(0.0f, temp.sheetIndex[0]);
    EXPECT_NEAR(0.25f, temp.sheetIndex[1], 1e-5f);
    system.GetUVModule().enabled = false;
    ParticleSystem::UpdateModulesNonIncremental(system, p, temp, 0, 2);
    // Once created, the buffer outlives the module being switched off, so the pass has to reset it
    // to 0; otherwise the old 0.25 would keep showing a later frame.
    EXPECT_EQ(0.0f, temp.sheetIndex[1]);
    // Render-time colour is worked out afresh on each pass, so the stored colour must not pick up
    // the tint.
    EXPECT_EQ(ColorRGBA32(200, 100, 50, 255), p.color[0]);
}

TEST(ParticleModules, ColourOverLifetimeAndBySpeed)
{
    GradientNEW redToBlue;
    redToBlue.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
    redToBlue.m_Keys[1] = ColorRGBA32(0, 0, 255, 255);
    struct Row
    {
        bool bySpeed;
        ModuleParticle particle;
        ColorRGBA32 start;
        // The gradient colour multiplies the start colour, so red keeps just the red channel of
        // (200, 100, 50) and blue just the 50. By speed, the range 2 to 4 puts speed 1 at the red
        // end, 3 in the middle and 10 at the blue end.
        ColorRGBA32 expected;
    } rows[] = {
        {false, {{}, {}, 0.0f, 1}, {200, 100, 50, 255}, {200, 0, 0, 255}},
        {false, {{}, {}, 1.0f, 1}, {200, 100, 50, 255}, {0, 0, 50, 255}},
        {false, {{}, {}, 0.5f, 1}, {255, 255, 255, 255}, {128, 0, 127, 255}},
        {true, {{1, 0, 0}, {}, 0.5f, 1}, {255, 255, 255, 255}, {255, 0, 0, 255}},
        {true, {{3, 0, 0}, {}, 0.5f, 1}, {255, 255, 255, 255}, {128, 0, 127, 255}},
        {true, {{10, 0, 0}, {}, 0.5f, 1}, {255, 255, 255, 255}, {0, 0, 255, 255}},
    };
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        const Row& row = rows[r];
        ParticleSystemParticles p = MakeParticles({row.particle});
        ColorRGBA32 colors[1] = {row.start};
        if (row.bySpeed)
        {
            ColorBySpeedModule module;
            module.gradient.minMaxState = kMMGGradient;
            module.gradient.maxGradient = redToBlue;
            module.range = Vector2f(2, 4);
            module.Update(p, colors, 0, 1);
        }
        else
        {
            ColorModule module;
            module.gradient.minMaxState = kMMGGradient;
            module.gradient.maxGradient = redToBlue;
            module.Update(p, colors, 0, 1);
        }
        // The middle of the gradient falls between two byte values, so one step either way is
        // accepted. Alpha is 255 throughout and must match exactly.
        EXPECT_NEAR(row.expected.r, colors[0].r, 1) << "row " << r;
        EXPECT_NEAR(row.expected.g, colors[0].g, 1) << "row " << r;
        EXPECT_NEAR(row.expected.b, colors[0].b, 1) << "row " << r;
        EXPECT_EQ(row.expected.a, colors[0].a) << "row " << r;
    }

    // Random between two colours: the same seed gives the same tint every time.
    ColorModule random;
    random.gradient.minMaxState = kMMGRandomBetweenTwoColors;
    random.gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    random.gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    // The ages differ while the seeds agree, so a tint that depended on age would fail the
    // comparison.
    ParticleSystemParticles p = MakeParticles({{{}, {}, 0.1f, 42}, {{}, {}, 0.8f, 42}});
    ColorRGBA32 colors[2] = {{255, 255, 255, 255}, {255, 255, 255, 255}};
    random.Update(p, colors, 0, 2);
    EXPECT_EQ(colors[0], colors[1]);
    // Repeats the module's draw: particle seed plus this module's own offset, which differs from
    // the velocity module's, so tint and velocity do not follow the same sequence.
    Rand rand(42u + 1494990940u);
    // The weight is a byte counted in 256ths, so even the largest draw of 255 stops just short of
    // maxColor: 255 * 255 / 256 gives 254.
    const uint8_t b = Rand::GetByteFromInt(rand.Get());
    EXPECT_EQ(ColorTint(ColorRGBA32(255, 255, 255, 255), ColorLerpBytes(random.gradient.minColor, random.gradient.maxColor, b)),
              colors[0]);
}

TEST(ParticleModules, TextureSheetAnimation)
{
    struct Row
    {
        MinMaxCurve frame;
        int animationType;
        float cycles;
        float age;
        // Type 0 runs over the whole sheet and wraps, so age 1 returns to 0, and two cycles at age
        // 0.75 give 1.5, which becomes 0.5. Type 1 stays within one row: row 2 of 4 starts at 0.5
        // and is 0.25 wide, so age 0.5 gives 0.5 + 0.125 = 0.625.
        float expected;
    } rows[] = {
        {CurveOf(0, 1, true), 0, 1.0f, 0.5f, 0.5f},
        {CurveOf(0, 1, true), 0, 1.0f, 1.0f, 0.0f},
        {CurveOf(0, 1, false), 0, 2.0f, 0.75f, 0.5f},
        {Scalar(0.25f), 0, 1.0f, 0.9f, 0.25f},
        {CurveOf(0, 1, true), 1, 1.0f, 0.0f, 0.5f},
        {CurveOf(0, 1, true), 1, 1.0f, 0.5f, 0.625f},
        {CurveOf(0, 1, true), 1, 1.0f, 0.999f, 0.74975f},
        {CurveOf(0, 1, true), 7, 1.0f, 0.5f, -1.0f},
    };
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        UVModule module;
        module.frameOverTime = rows[r].frame;
        module.tilesX = module.tilesY = 4;
        module.rowIndex = 2;
        module.animationType = rows[r].animationType;
        module.cycles = rows[r].cycles;
        ParticleSystemParticles p = MakeParticles({{{}, {}, rows[r].age, 3}});
        // The marker -1 lies outside the valid values, so the row with type 7 shows that an
        // unknown type writes nothing.
        float sheet[1] = {-1.0f};
        module.Update(p, sheet, 0, 1);
        EXPECT_NEAR(rows[r].expected, sheet[0], 1e-4f) << "row " << r;
    }

    UVModule randomRow;
    randomRow.frameOverTime = CurveOf(0, 1, true);
    randomRow.tilesX = randomRow.tilesY = 4;
    randomRow.animationType = 1;
    randomRow.randomRow = true;
    // One seed at two ages: the row must come from the seed alone, or a particle would jump
    // between rows during its life.
    ParticleSystemParticles p = MakeParticles({{{}, {}, 0.0f, 11}, {{}, {}, 0.6f, 11}});
    float sheet[2];
    randomRow.Update(p, sheet, 0, 2);
    // Four rows split the range 0 to 1 into quarters, so the whole part of the value times 4 is
    // the row.
    const float row = std::floor(sheet[0] * 4.0f);
    EXPECT_EQ(row, std::floor(sheet[1] * 4.0f)) << "a particle keeps its row";
    // At age 0 the particle shows the first frame of its row, so its value is exactly the row's
    // start; quarters have no rounding error in a float.
    EXPECT_EQ(sheet[0], row / 4.0f);
}
