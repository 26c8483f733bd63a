// What the library's tests measure with: the distance between two 4-vectors
// (positions or rotations), the same for rotations of either sign, and an
// allocator that counts what goes through it.
#pragma once

#include <cmath>

#include "Runtime/Kinetra/generic/memory.h"
#include "Runtime/Kinetra/generic/xform.h"

namespace KinetraTest
{
inline float Gap(const ::math::float4& a, const ::math::float4& b)
{
    const ::math::float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w);
}

// Rotations q and -q are the same turn.
inline float TurnGap(const ::math::float4& a, const ::math::float4& b) { return std::fmin(Gap(a, b), Gap(a, -b)); }

// Memory from a chained allocator, freed with it; every allocation and
// release of a non-null block counted.
class CountingAllocator : public Kinetra::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        ++allocations;
        return chain.Allocate(size, alignment);
    }
    void Deallocate(void* p) override
    {
        if (p != nullptr)
            ++deallocations;
    }
    Kinetra::memory::ChainedAllocator chain;
    int allocations = 0;
    int deallocations = 0;
};
}  // namespace KinetraTest
