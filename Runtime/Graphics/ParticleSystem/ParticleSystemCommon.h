// The settings and run-time state of one modular particle system, and the
// emission records the emission and initial modules share.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct CachedWindZone;
struct Plane;

// What the update reads and never writes.
struct ParticleSystemReadOnlyState
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    bool looping = true;
    bool useLocalSpace = false;
};

struct ParticleSystemEmissionState
{
    float emissionGapFraction = 1.0f;
    float toEmitAccumulator = 0.0f;
};

enum ParticleSystemEmissionType
{
    kEmissionTypeTime = 0,
    kEmissionTypeDistance = 1,
};

struct ParticleSystemEmissionData
{
    enum { kMaxNumBursts = 4 };
    int type = kEmissionTypeTime;
    MinMaxCurve rate;
    float burstTime[kMaxNumBursts] = {};
    uint16_t burstParticleCount[kMaxNumBursts] = {};
    uint8_t burstCount = 0;
};

class ParticleSystem;

// One sub-emitter of this frame: a copy of its emission settings, its start
// delay and length (the largest float when it loops), and the system.
struct ParticleSystemSubEmitterData
{
    ParticleSystemEmissionData emissionData;
    float startDelay = 0.0f;
    float lengthInSec = 0.0f;
    ParticleSystem* emitter = nullptr;
};

// An emission of a sub-emitter recorded during a job and played back on
// the main thread.
struct SubEmitterEmitCommand
{
    ParticleSystemEmissionState emissionState;
    Vector3f position;
    Vector3f velocity;
    int subEmitterType = 0;
    int subEmitterIndex = 0;
    uint32_t particlesToEmit = 0;
    uint32_t particlesToEmitContinuous = 0;
    float deltaTime = 0.0f;
    float parentT = 0.0f;
    float timeAlive = 0.0f;
};

// One recorded emission of the procedural path: the particles of one step,
// rebuilt every frame from their start state and age.
struct ParticleSystemEmitReplay
{
    float t = 0.0f;
    float aliveTime = 0.0f;
    float emissionOffset = 0.0f;
    float emissionGap = 0.0f;
    uint32_t particlesToEmit = 0;
    uint32_t numContinuous = 0;
    uint32_t padding = 0;
};

struct ParticleSystemState
{
    float accumulatedDt = 0.0f;
    float delayT = 0.0f;
    bool playing = false;
    bool stopEmitting = false;
    int rayBudget = 0;
    // Set by the frame start for a job that finishes before the main thread
    // goes on changing the physics world (the first job group, or any job
    // when none runs beside the main thread): only those may cast rays.
    bool mayCastRays = false;
    bool needsSubEmitterBuffer = false;
    bool supportsProcedural = false;
    bool invalidateProcedural = false;
    // The renderer's stretched-billboard mode and its two stretch factors
    // as they were when the frame's job was prepared on the main thread:
    // the job must not walk the game object's components, which scripts
    // change while it runs. Calls on the main thread read the renderer.
    bool stretchedBillboard = false;
    float stretchVelocityScale = 0.0f;
    float stretchLengthScale = 0.0f;
    int numLoops = 0;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    Vector3f emitterVelocity = Vector3f::zero;
    Vector3f emitterScale = Vector3f::one;
    MinMaxAABB emitterBounds;
    float t = 0.0f;
    // Built in the frame's preparation and freed in its finish.
    std::vector<ParticleSystemSubEmitterData> subEmittersBirth;
    std::vector<ParticleSystemSubEmitterData> subEmittersCollision;
    std::vector<ParticleSystemSubEmitterData> subEmittersDeath;
    // Never grown past its capacity during a frame, so that recording from
    // a job allocates nothing.
    std::vector<SubEmitterEmitCommand> subEmitterCommands;
    size_t subEmitterCommandCapacity = 0;
    dynamic_array<ParticleSystemEmitReplay> emitReplay;
    ParticleSystemEmissionState emissionState;
    float minBoundsMargin = 0.0f;
    // The external forces module's snapshot of the wind zones, from the
    // frame's preparation to its finish.
    CachedWindZone* cachedWindZones = nullptr;
    int numCachedWindZones = 0;
    // The collision module's planes in simulation space, for the same span.
    Plane* collisionPlanes = nullptr;
    int numCollisionPlanes = 0;
    // Where the next budgeted ray casts start: budgets smaller than the
    // particle count rotate through the buffer over the frames.
    size_t nextParticleToRayCast = 0;

    // Advances the cycle time: a looping system wraps once past its length
    // and counts a loop, any other stops at its length.
    void Tick(const ParticleSystemReadOnlyState& roState, float dt);
    void ClearSubEmitterCommandBuffer();
};
