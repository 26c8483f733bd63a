// ParticleSystemParticles: the live particles of one system as a structure
// of arrays of one common length, so each module walks only the attributes
// it needs. Optional arrays (axis of rotation, rotational speed, emit
// accumulators) exist only once switched on. ParticleSystemParticlesTempData
// holds the colours, sizes and sheet frames computed at render time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Graphics/ParticleSystem/ParticleCollisionEvents.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

struct ParticleSystemParticles
{
    enum { kMaxNumEmitAccumulators = 2 };

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> axisOfRotation;
    dynamic_array<float> rotation;
    dynamic_array<float> rotationalSpeed;
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> lifetime;
    dynamic_array<float> startLifetime;
    dynamic_array<float> emitAccumulator[kMaxNumEmitAccumulators];
    // Not per particle: the collisions recorded while events are on.
    CollisionEvents collisionEvents;
    bool usesAxisOfRotation = false;
    bool usesRotationalSpeed = false;
    bool usesCollisionEvents = false;
    int numEmitAccumulators = 0;

    size_t array_size() const { return position.size(); }
    // Kept elements keep their values; new ones are undefined until the
    // start code writes them.
    void array_resize(size_t n);
    void element_swap(size_t i, size_t j);
    void element_assign(size_t dst, size_t src);
    // Every present array becomes a view of n elements into block, laid out
    // array after array (see GetParticleSize for the bytes per particle).
    void array_assign_external(void* block, int n);
    // Copies all of src to [pos, pos + src size); this buffer is already
    // large enough.
    void array_merge_preallocated(const ParticleSystemParticles& src, int pos, bool copyAxisOfRotation,
                                  bool copyEmitAccumulators);

    void SetUsesAxisOfRotation();
    // Turning events off drops every event recorded so far.
    void SetUsesCollisionEvents(bool uses);
    bool GetUsesCollisionEvents() const { return usesCollisionEvents; }
    void SetUsesRotationalSpeed();
    // Accumulators from the current count up to n - 1 are sized and zeroed;
    // a smaller n only lowers the count and keeps the arrays.
    void SetUsesEmitAccumulator(int n);

    static size_t GetParticleSize() { return 84; }
};

struct ParticleSystemParticlesTempData
{
    ColorRGBA32* color = nullptr;
    float* size = nullptr;
    float* sheetIndex = nullptr;
    size_t particleCount = 0;

    ParticleSystemParticlesTempData() = default;
    // Frees sheetIndex, which the non-incremental update allocates on first
    // use; colours and sizes belong to the caller.
    ~ParticleSystemParticlesTempData();
    ParticleSystemParticlesTempData(const ParticleSystemParticlesTempData&) = delete;
    ParticleSystemParticlesTempData& operator=(const ParticleSystemParticlesTempData&) = delete;

    void element_swap(size_t i, size_t j);
};
