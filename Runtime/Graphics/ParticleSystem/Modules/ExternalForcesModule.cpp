// Wind on particles: directional zones accelerate uniformly along their
// axis, spherical zones pull towards their centre with a falloff that
// reaches zero at their radius.
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Terrain/Wind.h"

namespace
{
const float kExternalForcesPi = 3.1415927f;
}  // namespace

void ExternalForcesModule::AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state)
{
    // Without a time manager the time is 0, where all three cosines are 1 and the pulse stands at
    // its peak for a positive magnitude.
    Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    const double time = manager != nullptr ? static_cast<TimeManager*>(manager)->GetTimeSinceLevelLoad() : 0.0;
    AllocateAndCache(roState, state, static_cast<float>(time));
}

void ExternalForcesModule::AllocateAndCache(const ParticleSystemReadOnlyState&, ParticleSystemState& state, float time)
{
    // Releases the previous array first, so caching twice in a row does not leak it. It also
    // leaves the pointer null for the early return when there are no zones.
    FreeCache(state);
    WindManager::WindZoneList& zones = WindManager::GetInstance().GetList();
    const size_t count = zones.size();
    state.numCachedWindZones = static_cast<int>(count);
    if (count == 0)
        return;
    // The memory comes uninitialised and is filled by assignment in the loop. FreeCache must
    // release it under the same label, kMemTempAlloc.
    state.cachedWindZones =
        static_cast<CachedWindZone*>(VX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(CachedWindZone) * count, 16));
    CachedWindZone* out = state.cachedWindZones;
    for (ListNode<WindZone>& node : zones)
    {
        const WindZone& zone = *node;
        const Matrix4x4f& m = zone.GetLocalToWorld();
        CachedWindZone cached;
        cached.position = zone.GetPosition();
        cached.direction = Vector3f(m.m_Data[8], m.m_Data[9], m.m_Data[10]);
        cached.mode = zone.mode;
        cached.radius = zone.radius;
        const float a = time * kExternalForcesPi * zone.pulseFrequency;
        // The cosines sum to between -3 and 3, and 0.333 brings that back to about -1 to 1, so the
        // strength swings around mainStrength by at most pulseMagnitude of it. With mainStrength
        // 2, pulseMagnitude 0.5 and time 0 it is 2 * (1 + 0.5 * 0.333 * 3), about 3.
        cached.strength = zone.mainStrength *
                          (1.0f + zone.pulseMagnitude * 0.333f * (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)));
        *out++ = cached;
    }
}

void ExternalForcesModule::FreeCache(ParticleSystemState& state)
{
    if (state.cachedWindZones != nullptr)
        VX_FREE(kMemTempAlloc, state.cachedWindZones);
    // Clearing pointer and count together makes a second call harmless and lets Update return
    // early.
    state.cachedWindZones = nullptr;
    state.numCachedWindZones = 0;
}

void ExternalForcesModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                  ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt) const
{
    if (state.numCachedWindZones == 0)
        return;
    // A singular emitter matrix inverts to the zero matrix: directions
    // vanish and every centre lies at the origin.
    Matrix4x4f m = Matrix4x4f::identity;
    // Zones are cached in world space. Particles simulated in local space need them brought
    // through the inverse of the emitter's matrix; otherwise the identity leaves them as they are.
    if (roState.useLocalSpace)
        InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), m.GetPtr());
    const AABB bounds(state.emitterBounds);
    for (int k = 0; k < state.numCachedWindZones; ++k)
    {
        const CachedWindZone& zone = state.cachedWindZones[k];
        // The multiplier belongs to the module instance, while the cache is filled by a static
        // method, so it is applied here.
        const float s = zone.strength * multiplier;
        if (zone.mode == 0)
        {
            ApplyDirectionalForce(particles, fromIndex, toIndex, zone.position, m.MultiplyVector3(zone.direction), 0.0f,
                                  s, dt);
        }
        else if (zone.mode == 1)
        {
            const Vector3f centre = m.MultiplyPoint3(zone.position);
            // The force is zero at the radius and beyond, so a sphere that misses the bounds can
            // skip the whole particle loop.
            if (IntersectAABBSphere(bounds, Sphere(centre, zone.radius)))
                ApplyRadialForce(particles, fromIndex, toIndex, centre, zone.radius, s, dt);
        }
    }
}

void ApplyDirectionalForce(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const Vector3f&,
                           const Vector3f& direction, float, float strength, float dt)
{
    // The same velocity change serves all particles, since neither position nor distance matters.
    // A direction longer than 1 strengthens the push in proportion.
    const Vector3f step = direction * (strength * dt);
    for (size_t i = fromIndex; i < toIndex; ++i)
        particles.velocity[i] += step;
}

void ApplyRadialForce(ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, const Vector3f& centre,
                      float radius, float strength, float dt)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const Vector3f d = centre - particles.position[i];
        const float dist = Magnitude(d);
        // At the centre the direction is undefined; the zero vector avoids dividing by a tiny
        // distance and gives no push.
        const Vector3f n = dist > Vector3f::epsilon ? d / dist : Vector3f::zero;
        // The clamp holds f at 1 outside the radius, where 1 - f * f is 0; without it the force
        // would turn around there. At distance 5 of radius 10, f is 0.5 and the factor 0.75, so
        // strength 4 over 0.02 s adds 0.06 to the speed towards the centre.
        const float f = std::clamp(dist / radius, 0.0f, 1.0f);
        particles.velocity[i] += n * (strength * (1.0f - f * f) * dt);
    }
}
