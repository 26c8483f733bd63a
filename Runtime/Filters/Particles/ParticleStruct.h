// The legacy particle record and the state one emitter shares with the
// animator and renderer on its game object.
#pragma once

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBA32 color;
};

typedef dynamic_array<Particle> ParticleArray;

// The largest magnitude a stored legacy particle setting keeps: the
// products the emitter and the animator form of a few of them (a velocity
// over a lifetime, a force over it, a speed squared) then stay finite. A
// value that is not a number reads as 0.
constexpr float kMaxParticleSetting = 1e5f;

inline float ParticleSettingInRange(float value)
{
    return std::isfinite(value) ? std::clamp(value, -kMaxParticleSetting, kMaxParticleSetting) : 0.0f;
}

inline Vector3f ParticleSettingInRange(const Vector3f& value)
{
    return Vector3f(ParticleSettingInRange(value.x), ParticleSettingInRange(value.y), ParticleSettingInRange(value.z));
}

struct PrivateParticleInfo
{
    MinMaxAABB aabb;
    float maxEmitterParticleSize = 0.0f;
    float maxParticleSize = 0.0f;
    float maxEnergy = 0.0f;
    bool useWorldSpace = false;
    bool hadEverEmitOn = false;
    bool isEmitOn = false;
};
