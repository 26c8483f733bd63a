// The initial module's start values, gravity and per-step reset.
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"

#include <algorithm>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Interfaces/IPhysics.h"

// The start values one draw of the module's generator gives a particle.
struct InitialStartValues
{
    ColorRGBA32 color;
    float size;
    // The full life as drawn; a replayed particle may have less than this left.
    float lifetime;
    float rotation;
};

namespace
{
ColorRGBA32 InitialStartColor(const MinMaxGradient& gradient, float tn, uint8_t b)
{
    // Only the gradient modes depend on tn. The plain colour falls to the default case, which
    // reads maxColor.
    switch (gradient.minMaxState)
    {
        case kMMGGradient: return EvaluateGradient(gradient.maxGradient, NormalizedToWord(tn));
        case kMMGRandomBetweenTwoColors: return ColorLerpBytes(gradient.minColor, gradient.maxColor, b);
        case kMMGRandomBetweenTwoGradients: return EvaluateRandomGradient(gradient, tn, b);
        default: return gradient.maxColor;
    }
}

// Written so that NaN also yields 0: a damaged curve never starts a
// particle with a negative or undefined life or size.
float PositiveOrZero(float v)
{
    return v > 0.0f ? v : 0.0f;
}


// Writes a started particle; its seed is the generator's next draw.
void StoreStartedParticle(ParticleSystemParticles& particles, size_t i, const InitialStartValues& v,
                          const Vector3f& position, const Vector3f& direction, float lifetime, Rand& random)
{
    particles.color[i] = v.color;
    particles.size[i] = v.size;
    particles.rotation[i] = v.rotation;
    particles.position[i] = position;
    particles.velocity[i] = direction;
    particles.animatedVelocity[i] = Vector3f::zero;
    // What is left of the life goes here and the full life into startLifetime. Start passes the
    // same value for both, while GenerateProcedural passes the shorter remainder.
    particles.lifetime[i] = lifetime;
    particles.startLifetime[i] = v.lifetime;
    if (particles.usesRotationalSpeed)
        particles.rotationalSpeed[i] = 0.0f;
    particles.randomSeed[i] = random.Get();
    if (particles.usesAxisOfRotation)
        particles.axisOfRotation[i] = Vector3f::zAxis;
    // Clears the fractions held in this slot, so a new particle does not begin with emission
    // carried over from an earlier one.
    for (int a = 0; a < particles.numEmitAccumulators; ++a)
        particles.emitAccumulator[a][i] = 0.0f;
}
}  // namespace

InitialStartValues InitialModule::DrawStartValues(float tn)
{
    // One draw feeds colour, size, lifetime and rotation, so their random choices are correlated
    // within a particle. Adding a draw here would shift the generator's sequence and change every
    // later particle.
    const uint32_t draw = random.Get();
    const float r = Rand::GetFloatFromInt(draw);
    const uint8_t b = Rand::GetByteFromInt(draw);
    InitialStartValues v;
    v.color = InitialStartColor(color, tn, b);
    v.size = PositiveOrZero(EvaluateStartValue(size, tn, r));
    v.lifetime = PositiveOrZero(EvaluateStartValue(lifetime, tn, r));
    // Rotation skips PositiveOrZero because a negative angle is valid.
    v.rotation = EvaluateStartValue(rotation, tn, r);
    return v;
}

InitialModule::InitialModule()
{
    lifetime.scalar = 5.0f;
    speed.scalar = 5.0f;
    rotation.scalar = 0.0f;
}

void InitialModule::Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState&,
                          ParticleSystemParticles& particles, const Matrix4x4f& matrix, size_t fromIndex, float t)
{
    // The caller has already grown the arrays: this fills the slots from fromIndex to the end, and
    // with no new slots it takes no draws.
    const size_t count = particles.array_size();
    if (fromIndex >= count)
        return;
    // The start curves are read at the emitter's place in its cycle, so t = 2.5 in a 5 second
    // cycle gives 0.5.
    const float tn = t / roState.lengthInSec;
    const Vector3f direction = matrix.MultiplyVector3(Vector3f::zAxis);
    const Vector3f position = matrix.GetPosition();
    for (size_t i = fromIndex; i < count; ++i)
    {
        const InitialStartValues v = DrawStartValues(tn);
        StoreStartedParticle(particles, i, v, position, direction, v.lifetime, random);
    }
}

void InitialModule::GenerateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                       ParticleSystemParticles& particles, const ParticleSystemEmitReplay& record)
{
    // Local-space particles start at the origin along z; the others take the emitter's current
    // placement.
    const Matrix4x4f& m = roState.useLocalSpace ? Matrix4x4f::identity : state.localToWorld;
    const float tn = record.t / roState.lengthInSec;
    const Vector3f direction = m.MultiplyVector3(Vector3f::zAxis);
    const Vector3f position = m.GetPosition();
    for (uint32_t k = 0; k < record.particlesToEmit; ++k)
    {
        const InitialStartValues v = DrawStartValues(tn);
        // Continuous particles are spread over the step, while those from index numContinuous on,
        // the bursts, share one moment. With offset 0.5 and gap 0.1, particle 3 gets a delay of
        // 0.35; a life of 5 and an aliveTime of 2 then leave 2.65.
        const float delay =
            k < record.numContinuous ? (static_cast<float>(k) + record.emissionOffset) * record.emissionGap : 0.0f;
        const float remaining = v.lifetime - record.aliveTime - delay;
        // A particle that would already have died is dropped before the arrays grow, so no dead
        // slot is left behind. Exactly 0 remaining is still stored.
        if (remaining < 0.0f)
            continue;
        const size_t i = particles.array_size();
        particles.array_resize(i + 1);
        StoreStartedParticle(particles, i, v, position, direction, remaining, random);
    }
}

void InitialModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                           ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt) const
{
    const Vector3f g = GetGravity(roState, state) * dt;
    // Skips the loop when the velocity change is shorter than 0.0001, as with a gravityModifier of
    // 0.
    if (SqrMagnitude(g) >= 1e-8f && fromIndex < toIndex)
        for (size_t i = fromIndex; i < toIndex; ++i)
            particles.velocity[i] += g;
    // animatedVelocity holds one step's contribution only. This reset has to come before anything
    // adds to it in the step, or that addition is lost.
    std::fill(particles.animatedVelocity.begin() + fromIndex, particles.animatedVelocity.begin() + toIndex,
              Vector3f::zero);
    if (particles.usesRotationalSpeed)
        std::fill(particles.rotationalSpeed.begin() + fromIndex, particles.rotationalSpeed.begin() + toIndex, 0.0f);
}

Vector3f InitialModule::GetGravity(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state) const
{
    IPhysics* physics = GetIPhysics();
    // With no physics interface there is no gravity to read, and particles simply do not fall.
    if (physics == nullptr)
        return Vector3f::zero;
    const Vector3f g = physics->GetGravity() * gravityModifier;
    if (!roState.useLocalSpace)
        return g;
    Matrix4x4f inverse;
    if (!InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), inverse.GetPtr()))
        return Vector3f::zero;
    // World gravity is turned into the emitter's space, scale included: under a uniform scale of
    // 2, a pull of 9.81 becomes 4.905 local units, which is 9.81 again in the world. A matrix that
    // cannot be inverted gives no gravity.
    return inverse.MultiplyVector3(g);
}
