// TerrainIndexGenerator: slivers, corners and interior quads of a patch,
// and the cache of strips.
#include "Runtime/Terrain/TerrainIndexGenerator.h"

#include <array>
#include <memory>

#include "Runtime/Filters/Mesh/TriStripper.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
// Builds the triangle list of a patch for an edge mask and turns it into a cached 16-bit strip.
// GetIndexBuffer lays slivers along the stitched sides, closes the corners that touch them, then
// fills the rest with plain quads, whose range shrinks by one row or column at a stitched side.
// GetOptimizedIndexStrip passes that list to Stripify and keeps the result in gStripCache under
// mask & 15. Pointers it hands out belong to the cache and end with DestroyCachedStrip.
struct PatchVertex
{
    // Both run from 0 to 16, so the largest index is 17 * 16 + 16 = 288.
    int x, z;
};

// A step in z adds 1 and a step in x adds 17: (1, 3) gives 20.
uint32_t VertexIndex(PatchVertex v) { return static_cast<uint32_t>(17 * v.x + v.z); }

// Twice the signed area in the (x, z) plane; the interior quads' triangles
// are negative, and every triangle of a list is written that way.
int Winding(PatchVertex a, PatchVertex b, PatchVertex c)
{
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

void AddTriangle(std::vector<uint32_t>& out, PatchVertex a, PatchVertex b, PatchVertex c)
{
    // Swapping two vertices flips the sign, so callers may list a triangle's corners in either
    // order.
    if (Winding(a, b, c) > 0)
        std::swap(b, c);
    out.push_back(VertexIndex(a));
    out.push_back(VertexIndex(b));
    out.push_back(VertexIndex(c));
}

void AddSliverTriangles(std::vector<uint32_t>& out, int side)
{
    using TerrainIndexGenerator::kBottom;
    using TerrainIndexGenerator::kLeft;
    using TerrainIndexGenerator::kRight;
    // Covers 2 to 14 along the side; the stretches 0 to 2 and 14 to 16 belong to AddSliverCorner.
    for (int k = 2; k <= 12; k += 2)
    {
        if (side == kLeft)
        {
            AddTriangle(out, {1, k}, {0, k}, {1, k + 1});
            // The wide triangle spans two steps of the outer edge and skips the odd vertex. For k
            // = 2 it joins (0, 2), (0, 4) and (1, 3), and (0, 3) stays unused.
            AddTriangle(out, {0, k}, {0, k + 2}, {1, k + 1});
            AddTriangle(out, {0, k + 2}, {1, k + 2}, {1, k + 1});
        }
        else if (side == kRight)
        {
            AddTriangle(out, {15, k}, {15, k + 1}, {16, k});
            AddTriangle(out, {16, k}, {15, k + 1}, {16, k + 2});
            AddTriangle(out, {16, k + 2}, {15, k + 1}, {15, k + 2});
        }
        else if (side == kBottom)
        {
            AddTriangle(out, {k, 0}, {k, 1}, {k + 1, 1});
            AddTriangle(out, {k + 1, 1}, {k + 2, 0}, {k, 0});
            AddTriangle(out, {k + 2, 0}, {k + 1, 1}, {k + 2, 1});
        }
        else
        {
            AddTriangle(out, {k, 16}, {k + 1, 15}, {k, 15});
            AddTriangle(out, {k + 1, 15}, {k, 16}, {k + 2, 16});
            AddTriangle(out, {k + 2, 16}, {k + 2, 15}, {k + 1, 15});
        }
    }
}

// The corner (cx, cz) whose horizontal (top or bottom) and vertical (left
// or right) sides are stitched as given.
void AddSliverCorner(std::vector<uint32_t>& out, int cx, int cz, bool horizontalStitched, bool verticalStitched)
{
    // The signs point into the patch, so one set of triangles serves all four corners: (16, 0)
    // gives sx = -1, sz = 1 and c = (15, 1).
    const int sx = cx == 0 ? 1 : -1;
    const int sz = cz == 0 ? 1 : -1;
    const PatchVertex c{cx + sx, cz + sz};
    const PatchVertex corner{cx, cz};
    if (horizontalStitched && verticalStitched)
    {
        // Fills the 2 x 2 block at the corner except its inner quad, which the interior loop
        // draws.
        AddTriangle(out, c, {cx, cz + 2 * sz}, {cx + sx, cz + 2 * sz});
        AddTriangle(out, {cx + 2 * sx, cz}, c, {cx + 2 * sx, cz + sz});
        AddTriangle(out, c, corner, {cx, cz + 2 * sz});
        AddTriangle(out, c, {cx + 2 * sx, cz}, corner);
    }
    else if (horizontalStitched)
    {
        // The vertical side is at full resolution here, so its odd vertex (cx, cz + sz) must be
        // used.
        AddTriangle(out, c, corner, {cx, cz + sz});
        AddTriangle(out, {cx + 2 * sx, cz}, c, {cx + 2 * sx, cz + sz});
        AddTriangle(out, c, {cx + 2 * sx, cz}, corner);
    }
    else
    {
        AddTriangle(out, {cx + sx, cz + 2 * sz}, c, {cx, cz + 2 * sz});
        AddTriangle(out, c, corner, {cx, cz + 2 * sz});
        AddTriangle(out, corner, c, {cx + sx, cz});
    }
}

struct CachedStrip
{
    // Zero with non-null indices means a strip that was built and came out empty.
    int count = 0;
    std::unique_ptr<uint16_t[]> indices;
};
typedef std::array<CachedStrip, 16> StripCache;

StripCache* gStripCache = nullptr;

RegisterRuntimeInitializeAndCleanup gStripCacheRegistration(InitializeCachedStrip, DestroyCachedStrip, 0);
}

void InitializeCachedStrip()
{
    // Both the runtime and GetOptimizedIndexStrip call this; a second allocation would lose the
    // strips already built.
    if (gStripCache == nullptr)
        gStripCache = new StripCache();
}

void DestroyCachedStrip()
{
    delete gStripCache;
    // The null lets a later request build a new cache.
    gStripCache = nullptr;
}

namespace TerrainIndexGenerator
{
std::vector<uint32_t> GetIndexBuffer(int mask)
{
    mask &= 15;
    std::vector<uint32_t> out;
    // Room for more than the longest list, which is mask 15 with 16 * 16 quads of 6 indices, 1536
    // in all.
    out.reserve(1734);
    for (int side : {kLeft, kRight, kTop, kBottom})
        if ((mask & side) == 0)
            AddSliverTriangles(out, side);
    auto corner = [&](int cx, int cz, int horizontal, int vertical) {
        const bool h = (mask & horizontal) == 0;
        const bool v = (mask & vertical) == 0;
        // Between two full sides the interior quads reach the corner themselves.
        if (h || v)
            AddSliverCorner(out, cx, cz, h, v);
    };
    corner(0, 16, kTop, kLeft);
    corner(16, 16, kTop, kRight);
    corner(0, 0, kBottom, kLeft);
    corner(16, 0, kBottom, kRight);
    const int x0 = (mask & kLeft) == 0 ? 1 : 0;
    // The upper bounds are exclusive: 15 makes the last quad span 14 to 15 and leaves the outer
    // column to the slivers.
    const int x1 = (mask & kRight) == 0 ? 15 : 16;
    const int z0 = (mask & kBottom) == 0 ? 1 : 0;
    const int z1 = (mask & kTop) == 0 ? 15 : 16;
    for (int z = z0; z < z1; ++z)
        for (int x = x0; x < x1; ++x)
        {
            const uint32_t v = static_cast<uint32_t>(17 * x + z);
            // These skip AddTriangle, so the order must already wind negative: (0, 0), (0, 1), (1,
            // 1) gives -1.
            out.insert(out.end(), {v, v + 1, v + 18, v, v + 18, v + 17});
        }
    return out;
}

const uint16_t* GetOptimizedIndexStrip(int mask, int& count)
{
    InitializeCachedStrip();
    CachedStrip& entry = (*gStripCache)[mask & 15];
    if (entry.indices == nullptr)
    {
        const std::vector<uint32_t> list = GetIndexBuffer(mask);
        std::vector<uint32_t> strip;
        // A list the strip builder cannot make one strip of caches an empty
        // strip: patches with that mask then draw nothing.
        Stripify(list.data(), static_cast<int>(list.size()), strip);
        // The spare element is not counted. The non-null pointer marks the mask as done, so an
        // empty strip is not built again on the next call.
        entry.indices = std::make_unique<uint16_t[]>(strip.size() + 1);
        for (size_t i = 0; i < strip.size(); ++i)
            entry.indices[i] = static_cast<uint16_t>(strip[i]);
        entry.count = static_cast<int>(strip.size());
    }
    count = entry.count;
    return entry.indices.get();
}
}
