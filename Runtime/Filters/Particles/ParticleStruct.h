// The legacy particle record and the state one emitter shares with the
// animator and renderer on its game object.
#pragma once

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
