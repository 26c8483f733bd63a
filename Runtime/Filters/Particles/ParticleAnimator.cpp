// The animator's frame (see ParticleAnimator.h): dead particles are
// replaced by the last one, which is processed in the same pass, so the
// array stays packed and no survivor is skipped.
#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
// The starting seed equals the one ResetRandSeed sets, so draws made before a level load follow
// the same sequence as draws made after one.
Rand gParticleAnimatorRand(2);

float AnimatorRange(Rand& rand, float a, float b)
{
    // A draw of 0 returns b and a draw of 1 returns a.
    const float f = rand.GetFloat();
    return a * f + b * (1.0f - f);
}

// The byte lerp of c0 towards c1 with weight w (0..255), two channels at a
// time on the little-endian words.
uint32_t LerpColorWords(uint32_t c0, uint32_t c1, uint32_t w)
{
    // Unsigned wraparound carries a negative difference through, and the mask drops what spills
    // out of each channel. A channel going from 10 to 180 at w = 128 gains 170 * 128 >> 8 = 85 and
    // becomes 95.
    const uint32_t low = ((c0 & 0x00FF00FFu) + ((((c1 & 0x00FF00FFu) - (c0 & 0x00FF00FFu)) * w) >> 8)) & 0x00FF00FFu;
    // The differences are taken eight bits down, so multiplying by w puts them back at channel
    // height with no shift; the mask then removes the fraction.
    const uint32_t high =
        ((c0 & 0xFF00FF00u) + ((((c1 >> 8) & 0x00FF00FFu) - ((c0 & 0xFF00FF00u) >> 8)) * w)) & 0xFF00FF00u;
    return low | high;
}
}  // namespace

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}

void ParticleAnimator::InitializeClass()
{
    // Initialised again by a restarted engine: one slot, not two.
    GlobalCallbacks::Get().afterLevelLoad.Unregister(&ResetRandSeed);
    GlobalCallbacks::Get().afterLevelLoad.Register(&ResetRandSeed);
}

void ParticleAnimator::CleanupClass()
{
    GlobalCallbacks::Get().afterLevelLoad.Unregister(&ResetRandSeed);
}

void ParticleAnimator::ResetRandSeed()
{
    gParticleAnimatorRand.SetSeed(2);
}

Rand& ParticleAnimator::GetAnimatorRand()
{
    return gParticleAnimatorRand;
}

bool ParticleAnimator::WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const
{
    if (m_Autodestruct == kAutodestructOff || !IsWorldPlaying())
        return false;
    // Once particles have been seen, an empty array is enough. While merely armed, the emitter
    // must have emitted and since been switched off, so an object is not destroyed before its
    // first particle.
    if (m_Autodestruct == kAutodestructSeenParticles)
        return true;
    return info.hadEverEmitOn && !info.isEmitOn;
}

void ParticleAnimator::UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
    if (particles.size() != 0)
    {
        // This must precede the stopSimulation return, so that frozen particles also count as
        // seen.
        if (m_Autodestruct == kAutodestructArmed)
            m_Autodestruct = kAutodestructSeenParticles;
        if (stopSimulation)
            return;
        // Emptied first, so the box covers just the particles that survive this step.
        info.aabb = MinMaxAABB();
        UpdateParticles(particles, info, deltaTime);
        // With growth, the largest size is reached at the end of the longest life: size 0.1,
        // sizeGrow 1 and energy 3 give 0.1 * 2^3 = 0.8. When shrinking, the size at birth is the
        // largest.
        info.maxParticleSize = sizeGrow >= 0.0f
                                   ? info.maxEmitterParticleSize * std::pow(1.0f + sizeGrow, info.maxEnergy)
                                   : info.maxEmitterParticleSize;
        // A growth kept up over a long life outgrows any float.
        info.maxParticleSize = ParticleSettingInRange(info.maxParticleSize);
    }
    if (particles.size() == 0 && WillAutoDestructIfNoParticles(info) && GetGameObjectPtr() != nullptr)
        DestroyObjectDelayed(&GetGameObject(), -100.0f);
}

void ParticleAnimator::UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float dt) const
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
    // The axis is built in the space the particles are simulated in, so whichever of the two axes
    // belongs to the other space is turned first.
    Vector3f axis;
    if (info.useWorldSpace)
        axis = worldRotationAxis + (transform != nullptr ? transform->TransformDirection(localRotationAxis) : localRotationAxis);
    else
        axis = (transform != nullptr ? transform->InverseTransformDirection(worldRotationAxis) : worldRotationAxis) +
               localRotationAxis;
    const Vector3f a = axis * dt;
    const Vector3f f = force * dt;
    const Vector3f r = rndForce * dt;
    // A power of dt makes damping independent of the frame rate: 0.5 over two half-second steps
    // keeps 0.707 * 0.707 = 0.5, as one full step does. Growth below works the same way.
    const float d = std::pow(damping, dt);
    const float g = std::pow(1.0f + sizeGrow, dt);

    size_t i = 0;
    while (i < particles.size())
    {
        Particle& p = particles[i];
        p.energy -= dt;
        // Not greater than 0 dies, and so does a life that is not a number.
        if (!(p.energy > 0.0f))
        {
            particles[i] = particles[particles.size() - 1];
            particles.resize_uninitialized(particles.size() - 1);
            continue;
        }
        if (m_DoesAnimateColor)
        {
            // Life runs from key 0 down to key 4. Energy 1.125 of 3 gives u = 1.5, so k = 1 and w
            // = 0.5: halfway from key 3 to key 2.
            float u = 4.0f * p.energy / p.startEnergy;
            // A newborn's energy exceeds its startEnergy, so u can pass 4; without the cap k would
            // be 4 and the index 3 - k negative.
            u = std::min(u, 4.0f - 1e-5f);
            const unsigned k = u > 0.0f ? static_cast<unsigned>(u) : 0u;
            const float w = u - static_cast<float>(k);
            const float w8f = w * 255.0f + 0.5f;
            const uint32_t w8 = w8f > 0.0f ? static_cast<uint32_t>(w8f) : 0u;
            p.color = ColorRGBA32(LerpColorWords(colorAnimation[4 - k].GetUInt32(), colorAnimation[3 - k].GetUInt32(), w8));
        }
        Rand& rand = gParticleAnimatorRand;
        // Three draws are made per particle even when rndForce is zero, so the number of live
        // particles decides how far the shared generator advances.
        const float rx = AnimatorRange(rand, -r.x, r.x);
        const float ry = AnimatorRange(rand, -r.y, r.y);
        const float rz = AnimatorRange(rand, -r.z, r.z);
        const Vector3f v1(f.x + d * p.velocity.x + rx, f.y + d * p.velocity.y + ry, f.z + d * p.velocity.z + rz);
        // A first-order turn about the axis: the cross product is added to the velocity, not
        // applied as an exact rotation. The position then moves by the new velocity.
        const Vector3f v2 = v1 + Cross(a, v1);
        p.velocity = v2;
        p.position += v2 * dt;
        p.size = ParticleSettingInRange(p.size * g);
        // Just the centre goes into the box; the renderer widens it by maxParticleSize.
        info.aabb.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
}
