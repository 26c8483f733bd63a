// Two-dimensional gradient noise, mirrored about both axes. It reads a
// constant table only, so any thread may call it.
#pragma once

class PerlinNoise
{
public:
    // About [-1, 1]; 0 at every lattice point.
    static float Noise(float x, float y);
};
