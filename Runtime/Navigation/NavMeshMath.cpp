// The planar geometry of the navigation code and its allocation entry points.
#include "Runtime/Navigation/NavMeshMath.h"

#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Navigation memory comes in whole cache lines: the crowd's helpers write
// their own queries' node pools and their own agents' paths, side by side,
// and a line that held the end of one and the start of another would
// travel between their processors at every write.
const size_t kNavLine = 64;

// 0 for a size no line count can hold (the allocation then fails).
size_t NavLines(size_t size)
{
    // The overflow test comes first because size + 63 could wrap. Adding 63 and clearing the low
    // six bits rounds up: 1 gives 64, 64 stays 64, 65 gives 128. Size 0 also gives 0, so callers
    // test size != 0 to tell it from overflow.
    return size > SIZE_MAX - (kNavLine - 1) ? 0 : (size + kNavLine - 1) & ~(kNavLine - 1);
}
}  // namespace

void* dtAlloc(size_t size)
{
    // A failed allocation is an ordinary result here (the mesh reports
    // out-of-memory through its status), not an engine-wide fault.
    if (size != 0 && NavLines(size) == 0)
        return nullptr;
    return malloc_internal(NavLines(size), kNavLine, kMemNavigation, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                           __LINE__);
}

void* dtRealloc(void* ptr, size_t size)
{
    // On this path the old block is neither freed nor moved; the caller still owns ptr.
    if (size != 0 && NavLines(size) == 0)
        return nullptr;
    return realloc_internal(ptr, NavLines(size), kNavLine, kMemNavigation, kAllocateOptionReturnNullIfOutOfMemory,
                            __FILE__, __LINE__);
}

void dtFree(void* ptr)
{
    if (ptr != nullptr)
        free_alloc_internal(ptr, kMemNavigation);
}

bool dtVequal(const float* p0, const float* p1)
{
    // Points closer than 1/16384 of a unit count as equal. Both sides are squared, which saves a
    // square root.
    static const float thr = dtSqr(1.0f / 16384.0f);
    return dtVdistSqr(p0, p1) < thr;
}

void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    dtVsub(ab, b, a);
    dtVsub(ac, c, a);
    dtVsub(ap, p, a);
    const float d1 = dtVdot(ab, ap);
    const float d2 = dtVdot(ac, ap);
    // The tests go through the triangle's regions in turn: corner a, corner b, edge ab, corner c,
    // edge ac, edge bc, then the inside. d1 to d6 project p, seen from each corner, on ab and ac;
    // here both are at or behind a, so a is nearest.
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        dtVcopy(closest, a);
        return;
    }
    float bp[3];
    dtVsub(bp, p, b);
    const float d3 = dtVdot(ab, bp);
    const float d4 = dtVdot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        dtVcopy(closest, b);
        return;
    }
    // vc is the unnormalized weight of corner c. At zero or below, p lies on or beyond edge ab,
    // and d1 / (d1 - d3) is how far along the edge it falls: d1 = 1 and d3 = -3 give a quarter of
    // the way.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        dtVmad(closest, a, ab, d1 / (d1 - d3));
        return;
    }
    float cp[3];
    dtVsub(cp, p, c);
    const float d5 = dtVdot(ab, cp);
    const float d6 = dtVdot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        dtVcopy(closest, c);
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        dtVmad(closest, a, ac, d2 / (d2 - d6));
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    // The last edge has no dot products of its own: d4 - d3 and d5 - d6 are p's projections on bc,
    // measured from b and from c.
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        float bc[3];
        dtVsub(bc, c, b);
        dtVmad(closest, b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return;
    }
    // The projection lies inside, so the three weights scaled to a sum of 1 give the point; a's
    // weight is implied by starting from a.
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom;
    const float w = vc * denom;
    closest[0] = a[0] + ab[0] * v + ac[0] * w;
    closest[1] = a[1] + ab[1] * v + ac[1] * w;
    closest[2] = a[2] + ab[2] * v + ac[2] * w;
}

bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin,
                              float& tmax, int& segMin, int& segMax)
{
    const float eps = 1e-8f;
    // Clips the segment's range [0, 1] against each edge of a convex polygon. For corners (x, z)
    // (0,0), (0,1), (1,1), (1,0), the segment from (-1,0.5) to (3,0.5) ends with tmin 0.25 on edge
    // 0 and tmax 0.5 on edge 2. An index left at -1 means that the segment starts or ends inside.
    tmin = 0.0f;
    tmax = 1.0f;
    segMin = -1;
    segMax = -1;
    float dir[3];
    dtVsub(dir, p1, p0);
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        float edge[3], diff[3];
        dtVsub(edge, &verts[i * 3], &verts[j * 3]);
        dtVsub(diff, p0, &verts[j * 3]);
        const float n = dtVperp2D(edge, diff);
        const float d = dtVperp2D(dir, edge);
        // A segment parallel to an edge cannot cross it: it is wholly outside when n is negative,
        // otherwise this edge sets no limit. This also avoids dividing by almost zero.
        if (std::fabs(d) < eps)
        {
            if (n < 0.0f)
                return false;
            continue;
        }
        const float t = n / d;
        // Negative d means the segment is entering across this edge, so it can only raise tmin;
        // positive d means leaving and can only lower tmax. Once the two pass each other nothing
        // is left inside.
        if (d < 0.0f)
        {
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else
        {
            if (t < tmax)
            {
                tmax = t;
                segMax = j;
                if (tmax < tmin)
                    return false;
            }
        }
    }
    return true;
}

bool dtPointInPolygon(const float* pt, const float* verts, int nverts)
{
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // The point must be on the inner side of each edge, which holds only for convex polygons
        // wound like (0,0), (0,1), (1,1), (1,0) in x and z. A point exactly on an edge counts as
        // inside.
        if ((vi[2] - vj[2]) * (pt[0] - vj[0]) < (vi[0] - vj[0]) * (pt[2] - vj[2]))
            return false;
    }
    return true;
}

void projectPoly(const float* axis, const float* poly, int npoly, float& rmin, float& rmax)
{
    // Starts from the first vertex, so the polygon must have at least one. The axis need not have
    // unit length; the results scale with it.
    rmin = rmax = dtVdot2D(axis, &poly[0]);
    for (int i = 1; i < npoly; ++i)
    {
        const float d = dtVdot2D(axis, &poly[i * 3]);
        rmin = dtMin(rmin, d);
        rmax = dtMax(rmax, d);
    }
}

namespace
{
bool NavSeparatedOnEdgesOf(const float* edges, int nedges, const float* polya, int npolya, const float* polyb,
                           int npolyb)
{
    const float eps = 1e-4f;
    for (int i = 0, j = nedges - 1; i < nedges; j = i++)
    {
        const float* va = &edges[j * 3];
        const float* vb = &edges[i * 3];
        // The edge turned by a right angle in the xz plane. It is not normalized, so eps weighs
        // less against long edges than against short ones.
        const float n[3] = {vb[2] - va[2], 0.0f, -(vb[0] - va[0])};
        float amin, amax, bmin, bmax;
        projectPoly(n, polya, npolya, amin, amax);
        projectPoly(n, polyb, npolyb, bmin, bmax);
        // Ranges that only touch, or overlap by less than eps, count as separated, so polygons
        // sharing just an edge do not overlap.
        if (bmax < amin + eps || bmin > amax - eps)
            return true;
    }
    return false;
}
} // namespace

bool dtOverlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb)
{
    // For convex polygons, a gap must show along an edge normal of one of the two, so both sets of
    // edges have to be tried before overlap is certain.
    if (NavSeparatedOnEdgesOf(polya, npolya, polya, npolya, polyb, npolyb))
        return false;
    return !NavSeparatedOnEdgesOf(polyb, npolyb, polya, npolya, polyb, npolyb);
}

unsigned char classifyPoint(const float* pt, const float* bmin, const float* bmax)
{
    // One bit per side of the box: 1 for +x, 2 for +z, 4 for -x, 8 for -z. The sides become 0, 2,
    // 4, 6 and the corners the odd numbers between them, so beyond +x and +z the code is 3 and the
    // result 1.
    const int code = (bmax[0] <= pt[0] ? 1 : 0) | (bmax[2] <= pt[2] ? 2 : 0) | (pt[0] < bmin[0] ? 4 : 0) |
                     (pt[2] < bmin[2] ? 8 : 0);
    switch (code)
    {
    case 1: return 0;
    case 2: return 2;
    case 3: return 1;
    case 4: return 4;
    case 6: return 3;
    case 8: return 6;
    case 9: return 7;
    case 12: return 5;
    // Code 0, a point within the box, ends here. A point exactly on the max side already counts as
    // outside, one on the min side does not.
    default: return 0xff;
    }
}
