// Vector helpers and the planar geometry (x and z, y up) shared by the
// navigation mesh, its queries and local steering, plus the navigation
// allocation entry points.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

// 16-byte aligned blocks under the navigation memory label; null on failure.
void* dtAlloc(size_t size);
// Null for a size too large to round up leaves the old block allocated, so keep the old pointer
// until the result is checked.
void* dtRealloc(void* ptr, size_t size);
// Null is accepted and ignored.
void dtFree(void* ptr);

inline float dtSqr(float a) { return a * a; }
// When the two compare equal, or one is NaN, the second argument is returned; dtMax does the same.
template <class T> inline T dtMin(T a, T b) { return a < b ? a : b; }
template <class T> inline T dtMax(T a, T b) { return a > b ? a : b; }
// The lower bound is tested first and therefore wins if lo is above hi. A NaN passes through
// unchanged.
template <class T> inline T dtClamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }
template <class T> inline void dtSwap(T& a, T& b) { T t = a; a = b; b = t; }

inline void dtVcopy(float* d, const float* a) { d[0] = a[0]; d[1] = a[1]; d[2] = a[2]; }
inline void dtVset(float* d, float x, float y, float z) { d[0] = x; d[1] = y; d[2] = z; }
// Each component is read before it is written, so d may be the same array as a or b.
inline void dtVsub(float* d, const float* a, const float* b) { d[0] = a[0] - b[0]; d[1] = a[1] - b[1]; d[2] = a[2] - b[2]; }
inline void dtVadd(float* d, const float* a, const float* b) { d[0] = a[0] + b[0]; d[1] = a[1] + b[1]; d[2] = a[2] + b[2]; }
inline void dtVscale(float* d, const float* a, float s) { d[0] = a[0] * s; d[1] = a[1] * s; d[2] = a[2] * s; }
inline void dtVmad(float* d, const float* a, const float* b, float s)
{
    d[0] = a[0] + b[0] * s; d[1] = a[1] + b[1] * s; d[2] = a[2] + b[2] * s;
}
// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
inline void dtVlerp(float* d, const float* a, const float* b, float t)
{
    d[0] = a[0] + (b[0] - a[0]) * t; d[1] = a[1] + (b[1] - a[1]) * t; d[2] = a[2] + (b[2] - a[2]) * t;
}
// Folds v into the running minimum, so mn must hold a valid point before the first call; dtVmax
// works the same way.
inline void dtVmin(float* mn, const float* v) { mn[0] = dtMin(mn[0], v[0]); mn[1] = dtMin(mn[1], v[1]); mn[2] = dtMin(mn[2], v[2]); }
inline void dtVmax(float* mx, const float* v) { mx[0] = dtMax(mx[0], v[0]); mx[1] = dtMax(mx[1], v[1]); mx[2] = dtMax(mx[2], v[2]); }
inline float dtVdot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The 2D helpers use x and z and ignore the height in y.
inline float dtVdot2D(const float* a, const float* b) { return a[0] * b[0] + a[2] * b[2]; }
// The sign tells on which side of u the vector v lies: u along +z and v along +x give a positive
// result, and swapping them a negative one. It is zero when they are parallel.
inline float dtVperp2D(const float* u, const float* v) { return u[2] * v[0] - u[0] * v[2]; }
inline float dtVlenSqr(const float* v) { return dtVdot(v, v); }
inline float dtVlen(const float* v) { return std::sqrt(dtVlenSqr(v)); }
inline float dtVdistSqr(const float* a, const float* b) { return dtSqr(b[0] - a[0]) + dtSqr(b[1] - a[1]) + dtSqr(b[2] - a[2]); }
inline float dtVdist(const float* a, const float* b) { return std::sqrt(dtVdistSqr(a, b)); }
inline float dtVdist2DSqr(const float* a, const float* b) { return dtSqr(b[0] - a[0]) + dtSqr(b[2] - a[2]); }
inline float dtVdist2D(const float* a, const float* b) { return std::sqrt(dtVdist2DSqr(a, b)); }
inline void dtVnormalize(float* v)
{
    const float len = dtVlen(v);
    // A zero vector is left as it is instead of being divided by zero.
    if (len > 0.0f)
        dtVscale(v, v, 1.0f / len);
}
inline float dtTriArea2D(const float* a, const float* b, const float* c)
{
    // Twice the signed area, the same as dtVperp2D(b - a, c - a). For a (0,0), b (0,1), c (1,0) in
    // x and z it is 1; swapping b and c gives -1.
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}
inline unsigned int dtNextPow2(unsigned int v)
{
    // Stepping down first lets exact powers map to themselves. 5 becomes 4, the shifts fill it to
    // 7, and adding one gives 8. Zero wraps around and returns 0, as does a value above 2^31.
    v--;
    v |= v >> 1; v |= v >> 2; v |= v >> 4; v |= v >> 8; v |= v >> 16;
    return v + 1;
}
inline unsigned int dtIlog2(unsigned int v)
{
    unsigned int r = 0;
    // Counts halvings, so the result is rounded down: 10 goes 5, 2, 1 and gives 3. Both 0 and 1
    // give 0.
    while (v > 1)
    {
        v >>= 1;
        ++r;
    }
    return r;
}

bool dtVequal(const float* p0, const float* p1);
void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);
bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin,
                              float& tmax, int& segMin, int& segMax);
bool dtPointInPolygon(const float* pt, const float* verts, int nverts);
void projectPoly(const float* axis, const float* poly, int npoly, float& rmin, float& rmax);
bool dtOverlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb);
unsigned char classifyPoint(const float* pt, const float* bmin, const float* bmax);

// Inline: a path search runs these for every polygon it first reaches.
inline bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    float v0[3], v1[3], v2[3];
    dtVsub(v0, c, a);
    dtVsub(v1, b, a);
    dtVsub(v2, p, a);
    const float dot00 = dtVdot2D(v0, v0);
    const float dot01 = dtVdot2D(v0, v1);
    const float dot02 = dtVdot2D(v0, v2);
    const float dot11 = dtVdot2D(v1, v1);
    const float dot12 = dtVdot2D(v1, v2);
    // Solves p = a + u * (c - a) + v * (b - a) in the xz plane; the height of p plays no part.
    const float inv = 1.0f / (dot00 * dot11 - dot01 * dot01);
    const float u = (dot11 * dot02 - dot01 * dot12) * inv;
    const float v = (dot00 * dot12 - dot01 * dot02) * inv;
    // Written so that a NaN from a degenerate triangle fails every test.
    const float eps = 1e-4f;
    // The small margin lets a point on an edge shared by two triangles be accepted despite
    // rounding. h is written only on success.
    if (u >= -eps && v >= -eps && (u + v) <= 1.0f + eps)
    {
        h = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

inline float dtDistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0];
    const float pqz = q[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    t = 0.0f;
    // When p and q coincide in the plane, t stays 0 and the distance is measured to p.
    if (d > 0.0f)
    {
        // t is the nearest point's place along the segment, clamped to its ends. For p (0,0), q
        // (4,0) and pt (5,2), 1.25 becomes 1 and the result is 1 + 4 = 5.
        t = (pqx * dx + pqz * dz) / d;
        if (t < 0.0f)
            t = 0.0f;
        if (t > 1.0f)
            t = 1.0f;
    }
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

inline bool dtDistancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et)
{
    bool inside = false;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // Counts the edges crossed by a ray towards +x; an odd number means inside, for concave
        // outlines too. Since the two z tests must differ, the division is never by zero, and a
        // vertex lying on the ray is not counted twice.
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) &&
            (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        // Entry j belongs to the edge from vertex j to the next one, so ed and et need nverts
        // entries each.
        ed[j] = dtDistancePtSegSqr2D(pt, vj, vi, et[j]);
    }
    return inside;
}
