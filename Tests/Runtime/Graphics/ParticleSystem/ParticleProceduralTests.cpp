// The procedural path (particles rebuilt from recorded emissions in
// closed form) against the step-by-step simulation, and the bounds from
// curve ranges against the particles of a simulated run.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

namespace
{
// A power of two is exact in binary, so adding up steps brings in no rounding of its own.
const float kProceduralFrame = 1.0f / 64.0f;

// Runs both halves of one fixed step in order. The procedural flag reaches only Update1, so two
// systems stepped with different flags share the same Update0 path.
void Step(ParticleSystem& system, bool procedural)
{
    ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), kProceduralFrame, false);
    ParticleSystem::Update1(system, system.GetParticles(), kProceduralFrame, false, procedural, 0);
}

void SetUpMovingSystem(ParticleSystem& system)
{
    system.GetEmissionModule().emissionData.rate.scalar = 64.0f;
    system.GetInitialModule().lifetime.scalar = 0.5f;
    system.GetInitialModule().speed.scalar = 3.0f;
    system.Play();
    system.RemoveFromManager();  // stepped by hand
}
}  // namespace

TEST(ParticleProcedural, RebuiltParticlesMatchTheSimulation)
{
    ParticleSystem incremental, procedural;
    SetUpMovingSystem(incremental);
    SetUpMovingSystem(procedural);
    // 20 steps are 20/64 = 0.3125 s, still short of the 0.5 s lifetime, so no particle has died
    // and index i means the same emission in both systems.
    for (int i = 0; i < 20; ++i)
    {
        Step(incremental, false);
        Step(procedural, true);
    }
    const ParticleSystemParticles& a = incremental.GetParticles();
    const ParticleSystemParticles& b = procedural.GetParticles();
    // The loop below indexes both arrays with the size of a, so a mismatch has to stop the test
    // here. The second assertion keeps the loop from passing on too few particles.
    ASSERT_EQ(a.array_size(), b.array_size());
    ASSERT_GT(a.array_size(), 10u);
    // Both keep emission order while nothing has died. (The seeds differ:
    // each rebuild draws them afresh from the module's generator.)
    for (size_t i = 0; i < a.array_size(); ++i)
    {
        EXPECT_NEAR(a.position[i].z, b.position[i].z, 1e-4f) << i;
        EXPECT_NEAR(a.lifetime[i], b.lifetime[i], 1e-5f) << i;
    }
    // Past the lifetime the records of dead particles are dropped.
    for (int i = 0; i < 64; ++i)
        Step(procedural, true);
    // 84 steps have run by now, but only emissions from the last 0.5 * 64 = 32 steps can still
    // have living particles. The limit leaves room for one more at the boundary.
    EXPECT_LE(procedural.GetState().emitReplay.size(), 33u);
    EXPECT_NEAR(32.0f, float(procedural.GetParticleCount()), 1.0f);
}

TEST(ParticleProcedural, GenerateProceduralSkipsTheDeadButStillDraws)
{
    InitialModule initial;
    initial.lifetime.scalar = 1.0f;
    initial.random.SetSeed(4);
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    ParticleSystemParticles p;
    ParticleSystemEmitReplay record;
    record.particlesToEmit = 3;
    // An age of 2 s against a lifetime of 1 s makes all three particles of the record dead on
    // arrival.
    record.aliveTime = 2.0f;
    initial.GenerateProcedural(ro, state, p, record);
    EXPECT_EQ(0u, p.array_size());
    // A second generator with the same seed is advanced by three draws. Its fourth value matches
    // the module's next one only if generation used up exactly three, which keeps the random
    // stream in step for records that follow.
    Rand replay(4);
    for (int i = 0; i < 3; ++i)
        replay.Get();
    EXPECT_EQ(replay.Get(), initial.random.Get()) << "one draw per dead particle, no seed draw";
}

TEST(ParticleProcedural, ForceAndVelocityInClosedForm)
{
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    ParticleSystemParticles p;
    p.array_resize(2);
    for (size_t i = 0; i < 2; ++i)
    {
        p.position[i] = p.velocity[i] = p.animatedVelocity[i] = Vector3f::zero;
        p.startLifetime[i] = 2.0f;
        p.randomSeed[i] = 1;
        p.rotation[i] = 0.0f;
    }
    // Age is startLifetime minus lifetime, so these two particles are 0 s and 1 s old.
    p.lifetime[0] = 2.0f;  // age 0
    p.lifetime[1] = 1.0f;  // half its life
    ForceModule force;
    force.x.scalar = 4.0f;
    force.inWorldSpace = true;
    force.UpdateProcedural(ro, state, p);
    EXPECT_EQ(0.0f, p.velocity[0].x);
    // Force times age: 4 * (2 * 0.5) = 4.
    EXPECT_NEAR(4.0f * 2.0f * 0.5f, p.velocity[1].x, 1e-5f);
    // Half of force times age squared, with the age written as lifetime times fraction: 4 * 2² *
    // 0.5² / 2 = 2.
    EXPECT_NEAR(4.0f * 4.0f * 0.25f / 2.0f, p.position[1].x, 1e-5f);

    VelocityModule velocity;
    velocity.y.scalar = 3.0f;
    velocity.inWorldSpace = true;
    velocity.UpdateProcedural(ro, state, p);
    // The force acted along x only, so y was still zero and shows the velocity module alone: 3
    // units per second for 1 s.
    EXPECT_NEAR(3.0f * 2.0f * 0.5f, p.position[1].y, 1e-5f);
    EXPECT_NEAR(3.0f, p.animatedVelocity[1].y, 1e-6f);

    RotationModule rotation;
    rotation.curve.scalar = 2.0f;
    rotation.UpdateProcedural(state, p);
    // 2 per second over an age of 1 s, from a rotation of zero.
    EXPECT_NEAR(2.0f, p.rotation[1], 1e-5f);

    MinMaxAABB box;
    force.CalculateProceduralBounds(box, Matrix4x4f::identity, 3.0f);
    // A constant force of 4 over 3 s reaches 4 * 3² / 2 = 18. The minimum stays at 0 because the
    // range includes a particle of age zero.
    EXPECT_NEAR(4.0f * 9.0f / 2.0f, box.m_Max.x, 1e-4f);
    EXPECT_NEAR(0.0f, box.m_Min.x, 1e-5f);
}

TEST(ParticleProcedural, CurveBoundsHoldEverySimulatedParticle)
{
    ParticleSystem system;
    SetUpMovingSystem(system);
    InitialModule& initial = system.GetInitialModule();
    initial.speed.minMaxState = kMMCTwoConstants;
    initial.speed.editorCurves.min.GetKeys()[0].value = 1.0f;
    initial.speed.editorCurves.max.GetKeys()[0].value = 4.0f;
    initial.speed.scalar = 1.0f;
    initial.size.scalar = 0.5f;
    system.GetShapeModule().enabled = true;
    system.GetShapeModule().type = kShapeCone;
    system.GetVelocityModule().enabled = true;
    system.GetVelocityModule().x.scalar = 2.0f;
    system.GetForceModule().enabled = true;
    system.GetForceModule().y.scalar = -5.0f;
    // Set by hand while the particles are still stepped incrementally, so the box and the
    // positions it must hold are worked out independently.
    system.GetState().supportsProcedural = true;
    // 60 frames are about 0.94 s, long enough to pass the 0.5 s lifetime and check the box while
    // particles are both born and dying.
    for (int frame = 0; frame < 60; ++frame)
    {
        Step(system, false);
        const MinMaxAABB& box = system.GetState().emitterBounds;
        const ParticleSystemParticles& p = system.GetParticles();
        for (size_t i = 0; i < p.array_size(); ++i)
            for (int k = 0; k < 3; ++k)
            {
                ASSERT_GE(p.position[i][k], box.m_Min[k]) << "frame " << frame << " particle " << i << " axis " << k;
                ASSERT_LE(p.position[i][k], box.m_Max[k]) << "frame " << frame << " particle " << i << " axis " << k;
            }
    }
    // Without this the loops above would also pass for a system that emitted nothing.
    EXPECT_GT(system.GetParticleCount(), 20u);
}

TEST(ParticleProcedural, ParticleBoundsMargins)
{
    ParticleSystem system;
    ParticleSystemState& state = system.GetState();
    // With no particles the box has to collapse to zero rather than stay inverted from a search
    // that met no points.
    ParticleSystem::UpdateBounds(system, system.GetParticles(), state);
    EXPECT_EQ(0.0f, state.emitterBounds.m_Min.x);
    EXPECT_EQ(0.0f, state.emitterBounds.m_Max.x);

    ParticleSystemParticles& p = system.GetParticles();
    p.array_resize(1);
    p.position[0] = Vector3f(1, 2, 3);
    MinMaxCurve& size = system.GetInitialModule().size;
    size.minMaxState = kMMCTwoConstants;
    size.editorCurves.min.GetKeys()[0].value = 1.0f;
    size.editorCurves.max.GetKeys()[0].value = 3.0f;
    ParticleSystem::UpdateBounds(system, p, state);
    // One particle at (1, 2, 3) gets the same margin on both sides, here 1 - 2.13 = -1.13 and 3 +
    // 2.13 = 5.13. The margin has to cover the larger of the two sizes, since either may be drawn.
    EXPECT_NEAR(1.0f - 2.13f, state.emitterBounds.m_Min.x, 1e-5f);
    EXPECT_NEAR(3.0f + 2.13f, state.emitterBounds.m_Max.z, 1e-5f);

    Matrix4x4f m, inverse;
    EXPECT_FALSE(GetTransformationMatrices(m, inverse, true, true, Matrix4x4f::identity));
    EXPECT_TRUE(m.IsIdentity(0.0f + 1e-7f));
}
