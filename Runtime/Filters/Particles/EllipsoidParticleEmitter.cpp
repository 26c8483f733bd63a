// The ellipsoid emitter's birth of one particle: twelve draws (eleven
// without a random rotation) in a fixed order, so a level emits alike on
// every run.
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"

#include <cmath>

#include "Runtime/Core/Callbacks.h"

namespace
{
// One generator shared by all ellipsoid emitters; its seed matches the one in
// ResetEllipsoidEmitterRand, so the first level starts the same sequence as later ones.
Rand gEllipsoidEmitterRand(3);

const float kEllipsoidTwoPi = 6.2831855f;
const float kEllipsoidPi = 3.1415927f;

// A stored inner range below 0 (or not a number) would make the root
// undefined; such a share counts as 0.
float CubeRoot(float x)
{
    return x > 0.0f ? std::pow(x, 0.33333334f) : 0.0f;
}

Vector3f SafeNormalize(const Vector3f& v)
{
    // A vector too short to have a usable direction becomes zero, which avoids a division by zero
    // and simply drops the velocity part built on it.
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f::zero;
}
}  // namespace

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : ParticleEmitter(label, mode)
{
}

void EllipsoidParticleEmitter::InitializeClass()
{
    // Initialised again by a restarted engine: one slot, not two.
    GlobalCallbacks::Get().afterLevelLoad.Unregister(&ResetEllipsoidEmitterRand);
    GlobalCallbacks::Get().afterLevelLoad.Register(&ResetEllipsoidEmitterRand);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().afterLevelLoad.Unregister(&ResetEllipsoidEmitterRand);
}

void EllipsoidParticleEmitter::ResetEllipsoidEmitterRand()
{
    gEllipsoidEmitterRand.SetSeed(3);
}

Rand& EllipsoidParticleEmitter::GetEllipsoidEmitterRand()
{
    return gEllipsoidEmitterRand;
}

void EllipsoidParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset,
                                              const Matrix3x3f& localRotation, int firstIndex)
{
    const float deltaTime = GetFrameDeltaTime();
    // Particles below firstIndex are already alive and keep their state; only the new tail is set
    // up.
    for (size_t i = static_cast<size_t>(firstIndex); i < particles.size(); ++i)
    {
        SetupParticle(particles[i], velocityOffset, localRotation, deltaTime);
        m_PrivateInfo.aabb.Encapsulate(particles[i].position);
    }
}

void EllipsoidParticleEmitter::SetupParticle(Particle& p, const Vector3f& velocityOffset, const Matrix3x3f& r,
                                             float deltaTime)
{
    Rand& rand = gEllipsoidEmitterRand;
    InitParticleEnergy(rand, p, deltaTime);

    p.position = m_PreviousEmitterPos;
    // Moves the particle by a random part of one frame's travel, so that particles born in the
    // same frame don't start level with each other.
    const float t = RangedRandom(rand, 0.0f, deltaTime);
    p.position += velocityOffset * t;
    // Picks a point on the emitter's path this frame: with a move from 0 to 2 and s = 0.25 the
    // particle starts at 0.5.
    const float s = rand.GetFloat();
    p.position += (m_EmitterPos - m_PreviousEmitterPos) * s;
    // An even z and an even angle give points spread evenly over the unit sphere; ring is the
    // circle's radius at that height, 0.8 for z = 0.6.
    const float z = RangedRandom(rand, -1.0f, 1.0f);
    const float theta = RangedRandom(rand, 0.0f, kEllipsoidTwoPi);
    const float ring = std::sqrt(1.0f - z * z);
    // The cube root spreads points evenly through the volume instead of crowding the centre. The
    // range is thus a share of volume: 0.125 gives k from 0.5 to 1, and 1 leaves only the surface.
    const float k = CubeRoot(RangedRandom(rand, m_MinEmitterRange, 1.0f));
    // Kept unrotated, because the tangents and the normal below are built from it and rotated
    // afterwards.
    const Vector3f q = Vector3f(m_Ellipsoid.x * ring * std::cos(theta), m_Ellipsoid.y * ring * std::sin(theta),
                                m_Ellipsoid.z * z) *
                       k;
    p.position += r.MultiplyVector3(q);

    p.velocity = velocityOffset;
    const float zv = RangedRandom(rand, -1.0f, 1.0f);
    const float thetaV = RangedRandom(rand, 0.0f, kEllipsoidTwoPi);
    const float ringV = std::sqrt(1.0f - zv * zv);
    // Drawn from 0, so the random velocity fills its whole ellipsoid, with no hollow core.
    const float kv = CubeRoot(rand.GetFloat());
    p.velocity += r.MultiplyVector3(Vector3f(rndVelocity.x * ringV * std::cos(thetaV),
                                             rndVelocity.y * ringV * std::sin(thetaV), rndVelocity.z * zv) *
                                    kv);

    // Without random rotation no draw is made, which shifts every later draw in the sequence.
    p.rotation = rndRotation ? RangedRandom(rand, 0.0f, kEllipsoidTwoPi) : 0.0f;
    const float a = angularVelocity + RangedRandom(rand, -rndAngularVelocity, rndAngularVelocity);
    // Degrees to radians: 90 becomes 0.25 * 2 * pi, about 1.57.
    p.angularVelocity = (a / 360.0f * 2.0f) * kEllipsoidPi;

    const Vector3f t1 = SafeNormalize(Vector3f(q.z, 0.0f, -q.x));
    const Vector3f t2 = SafeNormalize(Vector3f(q.x, 0.0f, -q.y));
    // Points from the centre through the particle, so a positive tangentVelocity.z drives it
    // outwards.
    const Vector3f n = SafeNormalize(q);
    p.velocity += r.MultiplyVector3(t1 * tangentVelocity.x);
    p.velocity += r.MultiplyVector3(t2 * tangentVelocity.y);
    p.velocity += r.MultiplyVector3(n * tangentVelocity.z);

    p.color = ColorRGBA32(255, 255, 255, 255);
    p.size = RangedRandom(rand, minSize, maxSize);
}
