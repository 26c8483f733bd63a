// TerrainIndexGenerator: the index lists of a 17 × 17 vertex patch, one per
// edge mask. A side whose neighbour is drawn one level coarser is stitched
// with slivers that use only its even vertices, so no crack opens between
// levels. Vertex v(x, z) = 17 · x + z.
#pragma once

#include <cstdint>
#include <vector>

namespace TerrainIndexGenerator
{
// Edge-mask bits: a set bit is a full-resolution side, a clear bit a side
// stitched to a coarser neighbour.
enum : int
{
    kLeft = 1,
    kRight = 2,
    kTop = 4,
    kBottom = 8,
};

// A new triangle list for mask & 15.
std::vector<uint32_t> GetIndexBuffer(int mask);
// The cached 16-bit strip for mask & 15, built on first use and kept until
// the runtime's clean-up; count receives its index count.
const uint16_t* GetOptimizedIndexStrip(int mask, int& count);
}

// The strip cache's run-time set-up (16 empty entries) and clean-up (every
// entry freed with its strip). A strip asked for outside the runtime makes
// the cache then.
void InitializeCachedStrip();
void DestroyCachedStrip();
