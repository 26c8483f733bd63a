// The particle buffer's whole-particle operations over every present array.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Applies op to every present array of the buffer, in layout order.
template <class Op>
void ForEachParticleArray(ParticleSystemParticles& p, Op op)
{
    // This order is the memory layout array_assign_external carves out of its block, so moving a
    // line moves the data. With every optional array on, the elements add up to the 84 bytes of
    // GetParticleSize.
    op(p.position);
    op(p.velocity);
    op(p.animatedVelocity);
    op(p.rotation);
    // Optional arrays are skipped while off, since they need not have the common length and
    // indexing them could run past their end.
    if (p.usesRotationalSpeed)
        op(p.rotationalSpeed);
    op(p.size);
    op(p.color);
    op(p.randomSeed);
    op(p.lifetime);
    op(p.startLifetime);
    if (p.usesAxisOfRotation)
        op(p.axisOfRotation);
    for (int i = 0; i < p.numEmitAccumulators; ++i)
        op(p.emitAccumulator[i]);
}

template <class T>
void CopyParticleRange(dynamic_array<T>& dst, const dynamic_array<T>& src, int pos)
{
    // An optional array the source never switched on is empty and copies nothing, leaving the
    // destination range as it was.
    if (!src.empty())
        std::memcpy(static_cast<void*>(dst.data() + pos), src.data(), src.size() * sizeof(T));
}
}  // namespace

void ParticleSystemParticles::array_resize(size_t n)
{
    ForEachParticleArray(*this, [n](auto& a) { a.resize_uninitialized(n); });
}

void ParticleSystemParticles::element_swap(size_t i, size_t j)
{
    // Swapping in every present array keeps one index meaning one particle.
    ForEachParticleArray(*this, [i, j](auto& a) { std::swap(a[i], a[j]); });
}

void ParticleSystemParticles::element_assign(size_t dst, size_t src)
{
    ForEachParticleArray(*this, [dst, src](auto& a) { a[dst] = a[src]; });
}

// The caller keeps ownership of block and must free it after the last use of the views. The uses
// flags and the accumulator count must be set beforehand, as they decide which arrays get a slice.
void ParticleSystemParticles::array_assign_external(void* block, int n)
{
    uint8_t* cursor = static_cast<uint8_t*>(block);
    ForEachParticleArray(*this, [&cursor, n](auto& a) {
        using T = std::remove_reference_t<decltype(a[0])>;
        T* first = reinterpret_cast<T*>(cursor);
        a.assign_external(first, first + n);
        // With n = 100, position takes bytes 0 to 1199 and velocity starts at 1200.
        cursor += sizeof(T) * static_cast<size_t>(n);
    });
}

void ParticleSystemParticles::array_merge_preallocated(const ParticleSystemParticles& src, int pos,
                                                       bool copyAxisOfRotation, bool copyEmitAccumulators)
{
    if (src.array_size() == 0)
        return;
    CopyParticleRange(position, src.position, pos);
    CopyParticleRange(velocity, src.velocity, pos);
    CopyParticleRange(animatedVelocity, src.animatedVelocity, pos);
    CopyParticleRange(rotation, src.rotation, pos);
    // The flag asked is this buffer's, so nothing is written to an array it doesn't have.
    if (usesRotationalSpeed)
        CopyParticleRange(rotationalSpeed, src.rotationalSpeed, pos);
    CopyParticleRange(size, src.size, pos);
    CopyParticleRange(color, src.color, pos);
    CopyParticleRange(randomSeed, src.randomSeed, pos);
    CopyParticleRange(lifetime, src.lifetime, pos);
    CopyParticleRange(startLifetime, src.startLifetime, pos);
    // Here the caller decides, and may pass true only if this buffer's own axis array is present
    // and sized.
    if (copyAxisOfRotation)
        CopyParticleRange(axisOfRotation, src.axisOfRotation, pos);
    if (copyEmitAccumulators)
        for (int i = 0; i < numEmitAccumulators; ++i)
            CopyParticleRange(emitAccumulator[i], src.emitAccumulator[i], pos);
}

void ParticleSystemParticles::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = true;
    // Emptying first makes every element count as new, so all get the up axis; a repeated call
    // therefore resets every axis.
    axisOfRotation.resize_uninitialized(0);
    axisOfRotation.resize_initialized(array_size(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleSystemParticles::SetUsesRotationalSpeed()
{
    usesRotationalSpeed = true;
    rotationalSpeed.resize_uninitialized(0);
    rotationalSpeed.resize_initialized(array_size(), 0.0f);
}

void ParticleSystemParticles::SetUsesEmitAccumulator(int n)
{
    n = std::clamp(n, 0, static_cast<int>(kMaxNumEmitAccumulators));
    // Accumulators already in use keep their values: going from 1 to 2 touches only
    // emitAccumulator[1].
    for (int i = numEmitAccumulators; i < n; ++i)
    {
        // The array may still hold values from before the count was lowered; they must not come
        // back.
        emitAccumulator[i].resize_uninitialized(0);
        emitAccumulator[i].resize_initialized(array_size(), 0.0f);
    }
    numEmitAccumulators = n;
}

void ParticleSystemParticlesTempData::element_swap(size_t i, size_t j)
{
    std::swap(color[i], color[j]);
    std::swap(size[i], size[j]);
    // Sheet frames are optional, while color and size must be set before any swap.
    if (sheetIndex)
        std::swap(sheetIndex[i], sheetIndex[j]);
}

ParticleSystemParticlesTempData::~ParticleSystemParticlesTempData()
{
    if (sheetIndex != nullptr)
        VX_FREE(kMemTempAlloc, sheetIndex);
}

void ParticleSystemParticles::SetUsesCollisionEvents(bool uses)
{
    // Setting the same value again keeps the recorded events.
    if (usesCollisionEvents == uses)
        return;
    usesCollisionEvents = uses;
    if (!uses)
        collisionEvents.Clear();
}
