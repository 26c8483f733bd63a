// PerlinNoise: two-dimensional gradient noise, mirrored about both axes,
// for the terrain's tree and detail rendering. Stateless: it reads only a
// constant permutation table, so any thread may call it.
#pragma once

#include <cstdint>

class PerlinNoise
{
public:
    // About [-1, 1]; 0 at every lattice point; Noise(-x, y) == Noise(x, y).
    static float Noise(float x, float y);

    // The reference permutation of 0..255, stored twice so that hashing
    // one past an index never wraps.
    static const int32_t p[512];
};
