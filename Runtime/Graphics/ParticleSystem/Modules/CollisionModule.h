// CollisionModule: particles bounce off, slow down on, lose life on and die
// on up to six planes given by transforms, or on the colliders of the
// physics world reached through the engine's ray-cast interface (so this
// library never links physics). Each step first finds at most one
// candidate plane per particle, then resolves all candidates in one pass.
// At the lower qualities only a budget of particles casts rays each frame
// and the rest read planes cached by cell and direction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Utilities/SpatialHash.h"

class IRaycast;
class Transform;
struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

// The module's settings turned into what the per-particle loops use.
struct ParticleSystemCollisionParameters
{
    float oneMinusBounce = 0.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeedSqr = 0.0f;
    float particleRadius = 0.0f;
    float oneMinusDampen = 1.0f;
    PlaneColliderCache_dense_hashmap* planeCache = nullptr;
    const IRaycast* raycaster = nullptr;
    size_t rayBudget = 0;
    size_t nextParticleToRayCast = 0;
    float voxelSize = 0.0f;
};

// One particle's candidate surface; a distance of the largest float marks
// a particle without one.
struct ColliderInfo
{
    Plane plane;
    // Hit by this step's own path (no cache): resolved whatever the
    // direction of motion.
    bool exact = false;
    int colliderInstanceID = 0;
    int otherInstanceID = 0;
};

struct CollisionInfo
{
    size_t numRayCasts = 0;
    size_t numCacheReads = 0;
    size_t numPlaneHits = 0;
    dynamic_array<ColliderInfo> colliders;
};

struct CollisionModule
{
    enum { kMaxNumPrimitives = 6 };

    bool enabled = false;
    PlaneColliderCache_dense_hashmap planeCache;
    // 0: the planes; anything else: the physics world.
    int type = 0;
    float dampen = 0.0f;
    float bounce = 1.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeed = 0.0f;
    float particleRadius = 0.01f;
    uint32_t collidesWith = 0xFFFFFFFFu;
    // 0 high (every particle, every collider), 1 medium and 2 low (a ray
    // budget against static colliders, with the cache).
    int quality = 0;
    float voxelSize = 0.5f;
    bool sendCollisionMessage = false;
    PPtr<Transform> planes[kMaxNumPrimitives];

    // Main thread, before and after the system's job.
    void AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state) const;
    static void FreeCache(ParticleSystemState& state);

    // The system's job: the particles from fromIndex on, for a step of dt.
    void Update(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                ParticleSystemParticles& particles, size_t fromIndex, float dt);

    static void UpdateCollisionPlanes(CollisionInfo& info, bool world, uint32_t collidesWith,
                                      const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                                      const ParticleSystemCollisionParameters& params,
                                      ParticleSystemParticles& particles, size_t fromIndex, float dt);
    static void PlaneCollision(CollisionInfo& info, const ParticleSystemReadOnlyState& roState,
                               const ParticleSystemState& state, const ParticleSystemParticles& particles,
                               const ParticleSystemCollisionParameters& params, size_t fromIndex, float dt);
    static void WorldCollision(CollisionInfo& info, const ParticleSystemReadOnlyState& roState,
                               const ParticleSystemState& state, const ParticleSystemParticles& particles,
                               const ParticleSystemCollisionParameters& params, size_t fromIndex,
                               uint32_t collidesWith, float dt);
    static void ReadCache(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                          const ParticleSystemParticles& particles, const ParticleSystemCollisionParameters& params,
                          CollisionInfo& info, size_t first, size_t last, float dt);
    static void PerformPlaneCollisions(bool world, const ParticleSystemReadOnlyState& roState,
                                       ParticleSystemState& state, ParticleSystemParticles& particles,
                                       const ParticleSystemCollisionParameters& params, CollisionInfo& info,
                                       size_t fromIndex, float dt);
    static void CalculateCollisionResponse(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                                           ParticleSystemParticles& particles, size_t index,
                                           const ParticleSystemCollisionParameters& params, const Vector3f& position,
                                           const Vector3f& velocity, const ColliderInfo& hit, const Vector3f& hitPoint);
};
