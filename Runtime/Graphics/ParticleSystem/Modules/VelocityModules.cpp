// Velocity over lifetime, force over lifetime and the velocity limit.
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModules.h"

#include <cmath>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

namespace
{
// Applies velocity curves, force curves and speed limits to particles, either step by step or
// straight from a particle's age. The velocity module adds to animatedVelocity, the force module
// changes velocity itself, and the limit module reads the sum of both, so it has to run after them
// in a step. The procedural versions add the whole effect up to the current age, so they must run
// once per rebuilt particle. Each module has its own seed offset, shared by its stepped and
// procedural paths so that both use the same stream.
const uint32_t kVelocityModuleRandomOffset = 0xE0FBD834u;
const uint32_t kForceModuleRandomOffset = 306581307u;
const uint32_t kClampVelocityModuleRandomOffset = 322376503u;

void ZeroCurves(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z)
{
    x.scalar = y.scalar = z.scalar = 0.0f;
}

float DampedLimit(float amount, float limit, float dampen)
{
    if (amount > limit)
        return (1.0f - dampen) * amount + dampen * limit;
    return amount;
}
}  // namespace

VelocityModule::VelocityModule()
{
    ZeroCurves(x, y, z);
}

void VelocityModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                            ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const
{
    Matrix4x4f m;
    // The curves are rotated only when their space differs from the one the particles are
    // simulated in; m is used only if this returns true.
    const bool transform = GetTransformationMatrix(m, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
    ForEachThreeCurveValue(x, y, z, particles, fromIndex, toIndex, kVelocityModuleRandomOffset,
                           [&](size_t i, Vector3f v) {
                               if (transform)
                                   v = m.MultiplyVector3(v);
                               // Added rather than assigned, so that contributions from other
                               // modules in the same step survive.
                               particles.animatedVelocity[i] += v;
                           });
}

void VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                      ParticleSystemParticles& particles) const
{
    Matrix4x4f m;
    const bool transform = GetTransformationMatrix(m, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
    // These curves are integrated once over normalized age, which turns velocity into distance.
    const IntegratedCurvePair ix(x, false), iy(y, false), iz(z, false);
    for (size_t i = 0; i < particles.array_size(); ++i)
    {
        const float t = NormalizedAge(particles, i);
        float f[3];
        ThreeRandomFractions(f, particles.randomSeed[i] + kVelocityModuleRandomOffset);
        const float life = particles.startLifetime[i];
        Vector3f displacement(ix.Evaluate(t, f[0]), iy.Evaluate(t, f[1]), iz.Evaluate(t, f[2]));
        // Normalized age runs from 0 to 1, so the integral needs the lifetime to become a
        // distance. A constant velocity of 2 with lifetime 5 at t = 0.5 gives 2 * 0.5 * 5 = 5
        // units.
        displacement *= life;
        // Uses the same fractions as the displacement, so a curve with a random range gives a
        // velocity that matches the path travelled.
        Vector3f velocity(EvaluateStartValue(x, t, f[0]), EvaluateStartValue(y, t, f[1]), EvaluateStartValue(z, t, f[2]));
        if (transform)
        {
            displacement = m.MultiplyVector3(displacement);
            velocity = m.MultiplyVector3(velocity);
        }
        particles.position[i] += displacement;
        particles.animatedVelocity[i] += velocity;
    }
}

// Passing false asks for a single integration, as in UpdateProcedural.
void VelocityModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld,
                                               float maxLifetime) const
{
    CalculateIntegratedBounds(bounds, x, y, z, false, inWorldSpace, localToWorld, maxLifetime);
}

ForceModule::ForceModule()
{
    ZeroCurves(x, y, z);
}

void ForceModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                         ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt)
{
    Matrix4x4f m;
    const bool transform = GetTransformationMatrix(m, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
    // Shared by both branches below. The force acts as an acceleration, with no mass involved, and
    // lasts in velocity from one step to the next.
    const auto apply = [&](size_t i, Vector3f f) {
        if (transform)
            f = m.MultiplyVector3(f);
        particles.velocity[i] += f * dt;
    };
    // Seeded fractions give a particle the same place between its curves for its whole life. The
    // other branch draws new ones from the module's generator at every step, which is why this
    // Update is not const.
    if (!randomizePerFrame)
    {
        ForEachThreeCurveValue(x, y, z, particles, fromIndex, toIndex, kForceModuleRandomOffset, apply);
        return;
    }
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = NormalizedAge(particles, i);
        // Named locals keep the draws in x, y, z order.
        const float f1 = random.GetFloat();
        const float f2 = random.GetFloat();
        const float f3 = random.GetFloat();
        apply(i, Vector3f(EvaluateStartValue(x, t, f1), EvaluateStartValue(y, t, f2), EvaluateStartValue(z, t, f3)));
    }
}

void ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                   ParticleSystemParticles& particles) const
{
    Matrix4x4f m;
    const bool transform = GetTransformationMatrix(m, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
    const IntegratedCurvePair vx(x, false), vy(y, false), vz(z, false);
    // Passing true integrates twice, from force to distance.
    const IntegratedCurvePair dx(x, true), dy(y, true), dz(z, true);
    for (size_t i = 0; i < particles.array_size(); ++i)
    {
        const float t = NormalizedAge(particles, i);
        float f[3];
        ThreeRandomFractions(f, particles.randomSeed[i] + kForceModuleRandomOffset);
        const float life = particles.startLifetime[i];
        Vector3f gained = Vector3f(vx.Evaluate(t, f[0]), vy.Evaluate(t, f[1]), vz.Evaluate(t, f[2])) * life;
        // Two integrations over normalized age need the lifetime squared. A constant force of 2
        // with lifetime 5 at t = 0.5 gains 2 * 0.5 * 5 = 5 in velocity and moves 2 * 0.125 * 25 =
        // 6.25, the usual half a t squared for 2.5 seconds.
        Vector3f displacement = Vector3f(dx.Evaluate(t, f[0]), dy.Evaluate(t, f[1]), dz.Evaluate(t, f[2])) * (life * life);
        if (transform)
        {
            gained = m.MultiplyVector3(gained);
            displacement = m.MultiplyVector3(displacement);
        }
        particles.position[i] += displacement;
        particles.velocity[i] += gained;
    }
}

void ForceModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const
{
    // Passing true matches the double integration of the displacement above.
    CalculateIntegratedBounds(bounds, x, y, z, true, inWorldSpace, localToWorld, maxLifetime);
}

void ClampVelocityModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                 ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex) const
{
    if (!separateAxes)
    {
        ForEachCurveValue(magnitude, particles, fromIndex, toIndex, kClampVelocityModuleRandomOffset,
                          AgeParameter{particles},
                          [&](size_t i, float limit) {
                              const Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
                              float s = Magnitude(v);
                              // A total too small to have a direction gives zero, which avoids
                              // dividing by it.
                              const Vector3f n = s > Vector3f::epsilon ? v / s : Vector3f::zero;
                              s = DampedLimit(s, limit, dampen);
                              // Only velocity may change, so the animated part is subtracted again
                              // and the sum meets the limit. With velocity 8, animated 2 along the
                              // same axis, limit 4 and dampen 1, velocity becomes 2.
                              particles.velocity[i] = n * s - particles.animatedVelocity[i];
                          });
        return;
    }
    Matrix4x4f toSimulation, toLimits;
    // The two matrices go opposite ways: the velocity enters the space of the limits, is limited
    // per axis, and must return before it is stored.
    const bool transform =
        GetTransformationMatrices(toSimulation, toLimits, !roState.useLocalSpace, inWorldSpace, state.localToWorld);
    const MinMaxCurve* limits[3] = {&x, &y, &z};
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
        if (transform)
            v = toLimits.MultiplyVector3(v);
        const float t = NormalizedAge(particles, i);
        float f[3];
        ThreeRandomFractions(f, particles.randomSeed[i] + kClampVelocityModuleRandomOffset);
        // Pointers into v let the loop change each axis in place, paired by index with its limit
        // curve and random fraction.
        float* components[3] = {&v.x, &v.y, &v.z};
        for (int k = 0; k < 3; ++k)
        {
            const float limit = EvaluateStartValue(*limits[k], t, f[k]);
            const float a = std::fabs(*components[k]);
            // The damped amount takes the component's sign, so a negative
            // limit turns the component round as it turns the speed round.
            if (a > limit)
                *components[k] = (std::signbit(*components[k]) ? -1.0f : 1.0f) * DampedLimit(a, limit, dampen);
        }
        if (transform)
            v = toSimulation.MultiplyVector3(v);
        particles.velocity[i] = v - particles.animatedVelocity[i];
    }
}
