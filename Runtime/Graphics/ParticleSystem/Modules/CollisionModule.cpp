// The collision module: candidate planes from the plane transforms or from
// batched ray casts and the plane cache, then one pass of responses.
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"

namespace
{
// Finds for each particle a plane it may have hit, then bounces, slows, ages or kills the
// particle. In plane mode AllocateAndCache must have put the planes into the state before Update,
// and FreeCache releases them; in world mode the planes come from ray casts or from planeCache.
// Update collects one ColliderInfo per particle, and PerformPlaneCollisions consumes them, with
// this constant in plane.distance meaning no candidate. That array runs parallel to the particle
// buffer and must be kept in step with it. The ray budget and the next particle to cast for
// persist in the state between updates.
const float kNoCollider = std::numeric_limits<float>::max();
// World hits are lifted this far along the normal, so the particle does not end up exactly on the
// surface. Plane mode uses the particle radius instead.
const float kWorldCollisionOffset = 1e-5f;

// Resets an entry to no candidate. The exact flag tells the response to skip the crossing test,
// and an id of 0 later suppresses collision events. The plane's normal is left unset, so distance
// must be checked before it is read.
void ClearCandidate(ColliderInfo& info, bool exact, int id)
{
    info.plane.distance = kNoCollider;
    info.exact = exact;
    info.colliderInstanceID = id;
    info.otherInstanceID = id;
}

// The particle's displacement over dt. Positions are already at the end of the step, so callers
// subtract this to get where it began.
Vector3f CollisionStep(const ParticleSystemParticles& particles, size_t q, float dt)
{
    return (particles.velocity[q] + particles.animatedVelocity[q]) * dt;
}
}  // namespace

void CollisionModule::AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state) const
{
    // Drops planes left from an earlier call, so repeated calls do not leak the buffer.
    FreeCache(state);
    // Planes are kept in the space in which the particles are simulated, so PlaneCollision can
    // compare them with positions directly.
    const Matrix4x4f m = roState.useLocalSpace ? state.worldToLocal : Matrix4x4f::identity;
    Transform* transforms[kMaxNumPrimitives];
    int count = 0;
    // Empty slots are skipped and the rest packed together, so an index in collisionPlanes need
    // not match the slot number.
    for (const PPtr<Transform>& slot : planes)
        if (Transform* t = slot)
            transforms[count++] = t;
    if (count == 0)
        return;
    state.collisionPlanes = static_cast<Plane*>(VX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(Plane) * count, 16));
    for (int i = 0; i < count; ++i)
    {
        const Vector3f n = m.MultiplyVector3(transforms[i]->TransformDirection(Vector3f::yAxis));
        const Vector3f p = m.MultiplyPoint3(transforms[i]->GetPosition());
        float inverseLength = 0.0f;
        const Vector3f unit = NormalizeRobust(n, inverseLength);
        // The distance is scaled by the same inverse length as the normal, which keeps the plane
        // in place. For n = (0, 2, 0) and p = (0, 3, 0) the inverse length is 0.5 and the distance
        // -3, so a point at y = 3 measures 0. Placement new is needed because the buffer is raw
        // memory.
        new (&state.collisionPlanes[i]) Plane(unit, -Dot(n, p) * inverseLength);
    }
    state.numCollisionPlanes = count;
}

// Clears pointer and count together, so a second call frees nothing and PlaneCollision finds no
// planes. The label must match the one used for the allocation.
void CollisionModule::FreeCache(ParticleSystemState& state)
{
    if (state.collisionPlanes != nullptr)
        VX_FREE(kMemTempAlloc, state.collisionPlanes);
    state.collisionPlanes = nullptr;
    state.numCollisionPlanes = 0;
}

void CollisionModule::Update(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                             ParticleSystemParticles& particles, size_t fromIndex, float dt)
{
    const size_t count = particles.array_size();
    if (fromIndex >= count)
        return;
    particles.SetUsesCollisionEvents(sendCollisionMessage);

    ParticleSystemCollisionParameters params;
    params.oneMinusBounce = 1.0f - bounce;
    params.energyLossOnCollision = energyLossOnCollision;
    params.minKillSpeedSqr = minKillSpeed * minKillSpeed;
    params.particleRadius = particleRadius;
    params.oneMinusDampen = 1.0f - dampen;
    // The presence of the cache selects the mode for the whole update: with it, budgeted
    // look-ahead rays and cached planes; without it, one exact ray per particle if rays may be
    // cast.
    params.planeCache = quality > 0 ? &planeCache : nullptr;
    params.raycaster = GetRaycastInterface();
    // A negative budget becomes 0 before the cast to size_t, which would otherwise turn it into a
    // huge number.
    const size_t budget = state.rayBudget > 0 ? static_cast<size_t>(state.rayBudget) : 0;
    params.rayBudget = budget;
    const size_t next = state.nextParticleToRayCast;
    // Restarts at fromIndex when the saved position has run past the end or lies before the range,
    // for instance after particles have died.
    params.nextParticleToRayCast = next < count && next >= fromIndex ? next : fromIndex;
    params.voxelSize = voxelSize;

    CollisionInfo info;
    info.colliders.set_memory_label(kMemTempAlloc);
    // Left uninitialised, so the entries from fromIndex on must be cleared by the candidate search
    // before they are read.
    info.colliders.resize_uninitialized(count);
    UpdateCollisionPlanes(info, type != 0, collidesWith, roState, state, params, particles, fromIndex, dt);

    // Lets successive updates take turns through the buffer. With 100 particles and a budget of 30
    // the rays start at 0, 30, 60 and 90; the saved 120 then makes the next update start over.
    state.nextParticleToRayCast = params.nextParticleToRayCast + budget;
    // Exact mode does not limit its rays by the budget, so the casts can exceed it; the remainder
    // is then held at 0 instead of wrapping round.
    state.rayBudget = budget > info.numRayCasts ? static_cast<int>(budget - info.numRayCasts) : 0;

    // The counters stay 0 when world mode has no ray caster, and in that case the candidates were
    // not written. This test keeps them from being read.
    if (info.numRayCasts + info.numCacheReads + info.numPlaneHits != 0)
    {
        // May shrink the particle buffer, so count is out of date afterwards. Events are sorted
        // once the pass has added them all.
        PerformPlaneCollisions(type != 0, roState, state, particles, params, info, fromIndex, dt);
        if (particles.usesCollisionEvents)
            particles.collisionEvents.SortCollisionEventThreadArray();
    }
}

void CollisionModule::UpdateCollisionPlanes(CollisionInfo& info, bool world, uint32_t collidesWith,
                                            const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                                            const ParticleSystemCollisionParameters& params,
                                            ParticleSystemParticles& particles, size_t fromIndex, float dt)
{
    if (world)
    {
        if (params.raycaster != nullptr)
            WorldCollision(info, roState, state, particles, params, fromIndex, collidesWith, dt);
    }
    else
    {
        PlaneCollision(info, roState, state, particles, params, fromIndex, dt);
    }
}

// Picks the first plane, in packed order, that the particle touches or is behind. This is just a
// candidate; the response still checks the velocity.
void CollisionModule::PlaneCollision(CollisionInfo& info, const ParticleSystemReadOnlyState&,
                                     const ParticleSystemState& state, const ParticleSystemParticles& particles,
                                     const ParticleSystemCollisionParameters& params, size_t fromIndex, float)
{
    const size_t count = particles.array_size();
    for (size_t q = fromIndex; q < count; ++q)
    {
        ColliderInfo& candidate = info.colliders[q];
        ClearCandidate(candidate, false, 0);
        for (int k = 0; k < state.numCollisionPlanes; ++k)
        {
            const Plane& plane = state.collisionPlanes[k];
            // The signed distance is negative behind the plane, so particles that have passed
            // right through are caught too.
            if (plane.GetDistanceToPoint(particles.position[q]) <= params.particleRadius)
            {
                candidate.plane = plane;
                // Counts particles with a candidate, not planes, because the search stops at the
                // first one.
                ++info.numPlaneHits;
                break;
            }
        }
    }
}

// Splits the particles into a window that gets rays and a remainder that reads the cache. Each
// particle from fromIndex on belongs to one of the two, so each candidate is written.
void CollisionModule::WorldCollision(CollisionInfo& info, const ParticleSystemReadOnlyState& roState,
                                     const ParticleSystemState& state, const ParticleSystemParticles& particles,
                                     const ParticleSystemCollisionParameters& params, size_t fromIndex,
                                     uint32_t collidesWith, float dt)
{
    const size_t count = particles.array_size();
    const bool cached = params.planeCache != nullptr;
    size_t first = fromIndex, last = count;
    if (cached)
    {
        first = params.nextParticleToRayCast;
        // Compares by subtraction so that a large budget cannot overflow first + rayBudget. With
        // 100 particles, first 60 and budget 30, rays go to 60 through 89 and the other 70 read
        // the cache.
        last = count - first > params.rayBudget ? first + params.rayBudget : count;
    }
    else if (!state.mayCastRays)
    {
        // A system outside the first job group runs beside the main
        // thread, which may be moving colliders: it casts nothing.
        last = first;
    }
    info.numRayCasts = last - first;
    info.numCacheReads = (count - last) + (first - fromIndex);

    if (info.numRayCasts > 0)
    {
        dynamic_array<BatchedRaycast> rays(kMemTempAlloc);
        dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
        rays.resize_uninitialized(info.numRayCasts);
        results.resize_initialized(info.numRayCasts);
        // In cached mode the ray has this fixed length instead of the step's, so for a positive
        // voxel size it reaches four voxels along the motion and can find a surface ahead of time.
        const float length = std::max(params.voxelSize, 4.0f * params.voxelSize);
        for (size_t q = first; q < last; ++q)
        {
            const Vector3f step = CollisionStep(particles, q, dt);
            const Vector3f to = particles.position[q];
            const Vector3f from = to - step;
            BatchedRaycast& ray = rays[q - first];
            // Carries the particle's index through the batch, because ray numbers start at 0 while
            // the window starts at first.
            ray.userData = static_cast<int>(q);
            ray.from = from;
            if (cached)
            {
                const float stepLength = Magnitude(step);
                // A particle at rest keeps a zero direction, which avoids dividing by 0 and gives
                // a ray of no length.
                const Vector3f unit = stepLength > 0.0f ? step / stepLength : step;
                ray.to = from + unit * length;
            }
            else
            {
                // The ray covers exactly this step, so a hit means that the surface was crossed
                // during it.
                ray.to = to;
            }
            // Rays are cast in world space; hits are brought back below, since the response works
            // in simulation space.
            if (roState.useLocalSpace)
            {
                ray.from = state.localToWorld.MultiplyPoint3(ray.from);
                ray.to = state.localToWorld.MultiplyPoint3(ray.to);
            }
            // Candidates are exact when no cache is used. A hit from a look-ahead ray may lie
            // beyond this step and has to pass the crossing test.
            ClearCandidate(info.colliders[q], !cached, -1);
        }
        const int hits = params.raycaster->BatchIntersect(rays.data(), results.data(),
                                                          static_cast<int>(rays.size()), collidesWith, cached);
        for (int i = 0; i < hits; ++i)
        {
            BatchedRaycastResult& result = results[i];
            // An interface that answers with an index outside the batch
            // names no particle.
            if (result.index >= rays.size())
                continue;
            Vector3f point = result.hit.m_Point, normal = result.hit.m_Normal;
            if (roState.useLocalSpace)
            {
                point = state.worldToLocal.MultiplyPoint3(point);
                normal = state.worldToLocal.MultiplyVector3(normal);
            }
            const BatchedRaycast& ray = rays[result.index];
            ColliderInfo& candidate = info.colliders[static_cast<size_t>(ray.userData)];
            // Builds the plane through the hit point: the distance is chosen so that the point
            // itself measures 0.
            candidate.plane = Plane(normal, -Dot(point, normal));
            candidate.colliderInstanceID = result.colliderInstanceID;
            candidate.otherInstanceID = result.otherInstanceID;
            if (cached)
            {
                const float plane[4] = {candidate.plane.normal.x, candidate.plane.normal.y, candidate.plane.normal.z,
                                        candidate.plane.distance};
                // The lookup ray is in world space but the stored plane is in simulation space.
                // ReadCache follows the same split and uses the plane without converting it.
                params.planeCache->Replace(ray.from, ray.to - ray.from, plane, candidate.colliderInstanceID,
                                           candidate.otherInstanceID, params.voxelSize);
            }
        }
    }
    // The window may start in the middle of the range, so the particles before it and after it are
    // handled by separate calls.
    if (first != fromIndex)
        ReadCache(roState, state, particles, params, info, fromIndex, first, dt);
    if (last != count)
        ReadCache(roState, state, particles, params, info, last, count, dt);
}

void CollisionModule::ReadCache(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                const ParticleSystemParticles& particles,
                                const ParticleSystemCollisionParameters& params, CollisionInfo& info, size_t first,
                                size_t last, float dt)
{
    for (size_t q = first; q < last; ++q)
    {
        ColliderInfo& candidate = info.colliders[q];
        // Clearing comes before the lookup, so a miss leaves a valid no-candidate entry.
        ClearCandidate(candidate, false, -1);
        // Reached without a cache when exact mode was not allowed to cast; the call then serves
        // just to clear the entries.
        if (params.planeCache == nullptr)
            continue;
        Vector3f to = particles.position[q];
        Vector3f from = to - CollisionStep(particles, q, dt);
        if (roState.useLocalSpace)
        {
            from = state.localToWorld.MultiplyPoint3(from);
            to = state.localToWorld.MultiplyPoint3(to);
        }
        float plane[4];
        int colliderID = -1, otherID = -1;
        if (params.planeCache->Find(from, to - from, plane, colliderID, otherID, params.voxelSize))
        {
            candidate.plane = Plane(Vector3f(plane[0], plane[1], plane[2]), plane[3]);
            candidate.colliderInstanceID = colliderID;
            candidate.otherInstanceID = otherID;
        }
    }
}

// Resolves the candidates and removes dead particles in the same pass, which is why the loop has
// no increment of its own and count can fall.
void CollisionModule::PerformPlaneCollisions(bool world, const ParticleSystemReadOnlyState& roState,
                                             ParticleSystemState& state, ParticleSystemParticles& particles,
                                             const ParticleSystemCollisionParameters& params, CollisionInfo& info,
                                             size_t fromIndex, float dt)
{
    const float offset = world ? kWorldCollisionOffset : params.particleRadius;
    size_t count = particles.array_size();
    for (size_t q = fromIndex; q < count;)
    {
        const ColliderInfo& candidate = info.colliders[q];
        if (candidate.plane.distance == kNoCollider)
        {
            ++q;
            continue;
        }
        const Vector3f v = particles.velocity[q] + particles.animatedVelocity[q];
        const Vector3f p = particles.position[q];
        const Vector3f& n = candidate.plane.normal;
        const float d = candidate.plane.distance;
        bool collides = false;
        Vector3f hitPoint;
        if (world)
        {
            const Vector3f step = v * dt;
            const float nv = Dot(n, step);
            const Vector3f prev = p - step;
            // Fraction of the step at which the plane is met. For the plane y = 0, a start at y =
            // 3 and a step of -4 it is -3 / -4 = 0.75. A candidate that is not exact must also be
            // moving against the normal with t between 0 and 1, or a surface still ahead would
            // stop the particle early.
            const float t = -(Dot(n, prev) + d) / nv;
            // A step parallel to the plane (or a damaged one) has no finite
            // crossing: resolving it would move the particle to infinity.
            if (std::isfinite(t))
                collides = candidate.exact || (nv < 0.0f && t >= 0.0f && t <= 1.0f);
            hitPoint = prev + step * t + n * offset;
        }
        else
        {
            const float dist = Dot(n, p) + d;
            const float nDotV = Dot(n, v);
            // A velocity of 0 along the normal is ruled out because the next step divides by it.
            if (dist <= offset && nDotV != 0.0f)
            {
                collides = true;
                // Moves along the velocity to where the centre is one radius from the plane. With
                // radius 0.5, distance 0.2 and normal speed -2 the factor is -0.15, which goes
                // back 0.15 time units and raises the distance by 0.3 to 0.5.
                hitPoint = p + v * (-(dist - offset) / nDotV);
            }
        }
        if (!collides)
        {
            ++q;
            continue;
        }
        // The old position and velocity are passed as the copies p and v, because the call
        // overwrites both in the buffer.
        CalculateCollisionResponse(roState, state, particles, q, params, p, v, candidate, hitPoint);
        const Vector3f after = particles.velocity[q] + particles.animatedVelocity[q];
        // Written so that an undefined lifetime dies too, as in the
        // simulation step.
        if (!(particles.lifetime[q] >= 0.0f) || SqrMagnitude(after) < params.minKillSpeedSqr)
        {
            // The last particle takes the place of the dead one, so its candidate has to move
            // along with it, before KillParticle lowers count. q stays put so that the moved
            // particle is handled next.
            info.colliders[q] = info.colliders[count - 1];
            KillParticle(roState, state, particles, q, count);
            continue;
        }
        ++q;
    }
    // The buffer keeps its full size during the loop and is cut to the survivors once at the end.
    particles.array_resize(count);
}

// Applies one hit to one particle: mirrored motion, sub-emitters, lifetime loss and the event. It
// does not remove the particle; the caller does that from the lifetime and speed left here. The
// formulas rely on a plane normal of unit length.
void CollisionModule::CalculateCollisionResponse(const ParticleSystemReadOnlyState& roState,
                                                 ParticleSystemState& state, ParticleSystemParticles& particles,
                                                 size_t index, const ParticleSystemCollisionParameters& params,
                                                 const Vector3f& position, const Vector3f& velocity,
                                                 const ColliderInfo& hit, const Vector3f& hitPoint)
{
    const float s = params.oneMinusDampen;
    const float k = params.oneMinusBounce;
    const Vector3f& n = hit.plane.normal;

    // The part of the step beyond the hit is mirrored in the plane, scaled by s, and loses the
    // share k of its normal part. With normal (0, 1, 0), e = (1, -1, 0), s = 1 and k = 0.5, re is
    // (1, 1, 0) and the particle ends at the hit point plus (1, 0.5, 0).
    const Vector3f e = position - hitPoint;
    const Vector3f re = (e - n * (2.0f * Dot(e, n))) * s;
    particles.position[index] = hitPoint + re - n * (k * Dot(n, re));

    // The velocity gets the same treatment as the overshoot: (2, -4, 0) with s = 0.5 and k = 0.5
    // becomes (1, 2, 0) and then (1, 1, 0). With a bounce of 0, k is 1 and the particle slides
    // along the plane.
    const Vector3f rv = (velocity - n * (2.0f * Dot(velocity, n))) * s;
    const Vector3f w = rv - n * (k * Dot(n, rv));
    // The result w is the total velocity, so the animated part is taken off here; the sum of the
    // two then equals w again.
    particles.velocity[index] = w - particles.animatedVelocity[index];

    for (size_t j = 0; j < state.subEmittersCollision.size(); ++j)
    {
        // A new emission state for each hit and sub-emitter, so no fraction of a particle carries
        // over from one collision to the next. By now the buffer holds the bounced position and
        // velocity, but not yet the lifetime loss.
        ParticleSystemEmissionState fresh;
        fresh.emissionGapFraction = 0.0f;
        fresh.toEmitAccumulator = 0.0f;
        RecordEmit(fresh, state.subEmittersCollision[j], roState, state, particles, kParticleSystemSubTypeCollision,
                   static_cast<int>(j), index, 0.0f, 0.0001f, 1.0f);
    }

    // The loss is a share of the start lifetime, not of what remains. A loss of 0.25 with a start
    // lifetime of 4 takes 1; a particle with 0.5 left drops to -0.5 and is removed by the caller.
    particles.lifetime[index] -= params.energyLossOnCollision * particles.startLifetime[index];

    // Hits on the module's own planes carry the id 0 and so raise no event.
    if (particles.usesCollisionEvents && hit.colliderInstanceID != 0)
    {
        // The event reports the velocity before the bounce, and its values are converted to world
        // space when the simulation is local.
        Vector3f point = hitPoint, normal = n, before = velocity;
        if (roState.useLocalSpace)
        {
            point = state.localToWorld.MultiplyPoint3(point);
            normal = state.localToWorld.MultiplyVector3(normal);
            before = state.localToWorld.MultiplyVector3(before);
        }
        particles.collisionEvents.AddEvent(
            ParticleCollisionEvent(point, normal, before, hit.colliderInstanceID, hit.otherInstanceID));
    }
}
