// The engine's ray cast interface over the main kit scene, for modules that
// do not link physics (lens flares, particle collisions).
#pragma once

#include <atomic>

#include "Runtime/Interfaces/IRaycast.h"

class PhysicsRaycast : public IRaycast
{
public:
    // Static-only flag: the batch looks at static shapes alone. Particle
    // jobs may call this from worker threads while no step runs.
    int BatchIntersect(const BatchedRaycast* raycasts, BatchedRaycastResult* results, int count,
                       uint32_t layerMask, bool staticOnly) const override;
    bool Raycast(const Ray& ray, float distance, int layerMask, RaycastHit& hit) override;

    static constexpr int kMaxBatchShapes = 256;

private:
    // Serialises the kit's per-shape ray tests of the batch path.
    mutable std::atomic_flag m_Lock = ATOMIC_FLAG_INIT;
};
