// The carving mesh. Sections: grid and welding; splitting by planes;
// subtracting a shape's part as triangles; merging triangles back into
// convex polygons; clipping; adjacency.
#include "Runtime/Navigation/DynamicMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Carves convex shapes, given as lists of planes, out of a mesh of convex polygons, then links
// polygons that share an edge. Vertices are rounded to a grid and hashed, so equal points are
// found by exact comparison. For each polygon a shape reaches, ClipPolys clips a copy to the
// shape, covers the rest with triangles, merges those and appends them with the old data value.
// m_Polygons and m_Data run in parallel and must change together. FindNeighbors comes last: it
// renumbers vertices without rebuilding the hash, and its links are polygon positions, which
// carving shifts.
const int kDynBuckets = 4096;
const int kDynMaxVertices = 65535;
// Ends hash and edge chains and marks an edge side without a polygon. Vertex indices stop at
// 65534, so it never names a vertex.
const unsigned short kDynNone = 0xffff;

// Twice the signed area in the xz plane; y is ignored. The (x, z) points (0,0), (0,1), (1,0) give
// +1, the sign merging takes for a convex corner.
inline float DynTurn(const Vector3f& p, const Vector3f& q, const Vector3f& r)
{
    return (q.z - p.z) * (r.x - p.x) - (q.x - p.x) * (r.z - p.z);
}

inline bool DynSame(const Vector3f& a, const Vector3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline bool DynDegenerate(const Vector3f& t0, const Vector3f& t1, const Vector3f& t2)
{
    const Vector3f c = Cross(t1 - t0, t2 - t0);
    return Dot(c, c) == 0.0f;
}

// i may be negative: -1 with n = 5 gives 4, where % alone gives -1.
inline int DynWrap(int i, int n) { return ((i % n) + n) % n; }
} // namespace

DynamicMesh::DynamicMesh(float quantize)
    : m_Polygons(kMemDynamicArray), m_Vertices(kMemDynamicArray), m_Data(kMemDynamicArray),
      m_HashBuckets(kMemTempAlloc), m_HashNext(kMemTempAlloc)
{
    // Fits a whole number of steps into one unit: 0.3 gives 3.33, cut to 3, so the step becomes
    // 1/3.
    float steps = std::trunc(1.0f / quantize);
    // A step of a whole unit or more (or a nonsense argument) would leave no
    // grid at all; weld on the unit grid then.
    if (!(steps >= 1.0f) || !std::isfinite(steps))
        steps = 1.0f;
    m_Quantize = 1.0f / steps;
    m_HashBuckets.resize_initialized(kDynBuckets, kDynNone);
    m_HashNext.resize_initialized(65536, kDynNone);
}

void DynamicMesh::Reserve(int vertexCount, int polygonCount)
{
    m_Vertices.reserve(static_cast<size_t>(vertexCount));
    m_Polygons.reserve(static_cast<size_t>(polygonCount));
    m_Data.reserve(static_cast<size_t>(polygonCount));
}

Vector3f DynamicMesh::Snap(const Vector3f& v) const
{
    // A coordinate too far out to count in steps stays as it is.
    auto snap = [this](float value) {
        const float steps = value / m_Quantize;
        // Rounds to the nearest step, halves upward: with a step of 0.5, 0.8 is 1.6 steps and
        // becomes 1.0.
        return std::isfinite(steps) ? m_Quantize * std::floor(steps + 0.5f) : value;
    };
    return Vector3f(snap(v.x), snap(v.y), snap(v.z));
}

int DynamicMesh::Bucket(const Vector3f& snapped) const
{
    // The grid step of a coordinate, held to what an int holds: a vertex
    // far out only shares its bucket with others far out.
    auto step = [this](float value) {
        const float cell = std::floor(value / m_Quantize + 0.5f);
        return static_cast<unsigned int>(std::isnan(cell) ? 0 : static_cast<int>(std::clamp(cell, -2147483520.0f, 2147483520.0f)));
    };
    const unsigned int gx = step(snapped.x);
    const unsigned int gy = step(snapped.y);
    const unsigned int gz = step(snapped.z);
    // The products wrap as unsigned values. The mask keeps 12 bits to match the 4096 buckets, so
    // the two must change together.
    return static_cast<int>((0x8DA6B343u * gx + 0xD8163841u * gy + 0xCB1AB31Fu * gz) & 0xFFFu);
}

// Does not look for an equal vertex, so indices follow the order of adding, duplicates included. A
// full mesh drops the vertex silently.
void DynamicMesh::AddVertex(const Vector3f& v)
{
    if (static_cast<int>(m_Vertices.size()) >= kDynMaxVertices)
        return;
    const Vector3f s = Snap(v);
    const unsigned short idx = static_cast<unsigned short>(m_Vertices.size());
    m_Vertices.push_back(s);
    const int b = Bucket(s);
    m_HashNext[idx] = m_HashBuckets[b];
    m_HashBuckets[b] = idx;
}

// Returns the index of the vertex equal to v after snapping, adding one only if none is found, or
// -1 when the mesh is full.
int DynamicMesh::AddVertexChecked(const Vector3f& v)
{
    const Vector3f s = Snap(v);
    const int b = Bucket(s);
    for (unsigned short i = m_HashBuckets[b]; i != kDynNone; i = m_HashNext[i])
        if (DynSame(m_Vertices[i], s))
            return i;
    // 16-bit indices with 0xffff as the chain end: a full mesh takes no more.
    if (static_cast<int>(m_Vertices.size()) >= kDynMaxVertices)
        return -1;
    const unsigned short idx = static_cast<unsigned short>(m_Vertices.size());
    m_Vertices.push_back(s);
    m_HashNext[idx] = m_HashBuckets[b];
    m_HashBuckets[b] = idx;
    return idx;
}

// Takes the indices unchecked and cuts off those past kMaxPolyVerts. Zeroed neighbours mean none;
// status 0 differs from the 1 given to carved pieces.
void DynamicMesh::AddPolygon(const unsigned short* vertexIDs, const int& data, unsigned long count)
{
    Poly p;
    std::memset(&p, 0, sizeof(p));
    const unsigned long n = count < static_cast<unsigned long>(kMaxPolyVerts) ? count : kMaxPolyVerts;
    for (unsigned long i = 0; i < n; ++i)
        p.m_VertexIDs[i] = vertexIDs[i];
    p.m_VertexCount = static_cast<unsigned char>(n);
    p.m_Status = 0;
    m_Polygons.push_back(p);
    m_Data.push_back(data);
}

DynamicMesh::Poly DynamicMesh::CreatePolygon(const VertexList& points, unsigned int status)
{
    Poly p;
    std::memset(&p, 0, sizeof(p));
    const int n = points.size() < kMaxPolyVerts ? points.size() : kMaxPolyVerts;
    int kept = 0;
    for (int i = 0; i < n; ++i)
    {
        const int id = AddVertexChecked(points[i]);
        if (id >= 0)
            p.m_VertexIDs[kept++] = static_cast<unsigned short>(id);
    }
    p.m_VertexCount = static_cast<unsigned char>(kept);
    p.m_Status = static_cast<unsigned char>(status);
    return p;
}

void DynamicMesh::AddPolygon(const VertexList& points, const int& data, unsigned int status)
{
    const Poly p = CreatePolygon(points, status);
    if (p.m_VertexCount < 3)
        return; // a full mesh lost a vertex of it
    m_Polygons.push_back(p);
    m_Data.push_back(data);
}

void DynamicMesh::FromPoly(VertexList& out, const Poly& poly) const
{
    out.clear();
    for (int i = 0; i < poly.m_VertexCount; ++i)
        out.push_back(m_Vertices[poly.m_VertexIDs[i]]);
}

// Keeps the part behind the plane. Returns 1 if all of it lies in front, -1 if no cut is needed
// (out is then not written), and 0 when out and labels hold the result. A polygon touching the
// plane from the front shrinks to the touching point or edge.
int DynamicMesh::SplitPoly(VertexList& out, const VertexList& in, const Plane& plane, unsigned char* labels,
                           int planeIndex) const
{
    float dist[kMaxClipVerts];
    float dmax = -INFINITY, dmin = INFINITY;
    for (int i = 0; i < in.size(); ++i)
    {
        float d = plane.GetDistanceToPoint(in[i]);
        // Anything nearer than one grid step counts as on the plane, so no crossing is made that
        // the grid could not tell from the vertex.
        if (std::fabs(d) < m_Quantize)
            d = 0.0f;
        dist[i] = d;
        dmax = d > dmax ? d : dmax;
        dmin = d < dmin ? d : dmin;
    }
    if (dmax < 0.0f)
        return -1;
    if (dmin > 0.0f)
        return 1;
    if (in.size() == 1)
        return -1;
    SplitPolyInternal(in.size(), dist, out, in, labels, planeIndex);
    return 0;
}

// A label tells what the edge arriving at a vertex lies on: k is the original edge ending at
// vertex k, 0x80 | p is plane p, so p must fit in seven bits. Cut a square 0 to 3 with 2 and 3 in
// front of plane 0: out holds the crossing on edge 3-0, vertex 0, vertex 1 and the crossing on
// edge 1-2, labelled 0x80, 0, 1, 2.
void DynamicMesh::SplitPolyInternal(int count, const float* distances, VertexList& out, const VertexList& in,
                                    unsigned char* labels, int planeIndex) const
{
    unsigned char newLabels[kMaxClipVerts];
    int n = 0;
    out.clear();
    const unsigned char onPlane = static_cast<unsigned char>(0x80 | planeIndex);
    auto append = [&](const Vector3f& p, unsigned char label) {
        if (n >= kMaxClipVerts)
            return;
        out.push_back(p);
        newLabels[n++] = label;
    };
    for (int cur = 0, prev = count - 1; cur < count; prev = cur++)
    {
        const float c = distances[prev];
        const float e = distances[cur];
        if (e < 0.0f && c > 0.0f)
        {
            // Distances c = 3 and e = -1 give m = 1/4, a quarter of the front point. Both branches
            // weigh the front point by m, so an edge gives the same crossing whichever way it is
            // walked.
            const float m = -e / (c - e);
            append(in[prev] * m + in[cur] * (1.0f - m), onPlane);
        }
        else if (e > 0.0f && c < 0.0f)
        {
            const float m = -c / (e - c);
            append(in[cur] * m + in[prev] * (1.0f - m), labels[cur]);
        }
        if (e <= 0.0f)
            append(in[cur], (c > 0.0f && e == 0.0f) ? onPlane : labels[cur]);
    }
    // Copied only now, because the loop still reads the old labels.
    std::memcpy(labels, newLabels, static_cast<size_t>(n));
}

// Cuts poly in place to the part behind all planes, or empties it once one plane has it wholly in
// front. Labels start as vertex indices and pass through each cut, so they still refer to the
// original ring at the end.
void DynamicMesh::Intersection(VertexList& poly, const Hull& planes, VertexList& scratch,
                               unsigned char* labels) const
{
    for (int k = 0; k < poly.size(); ++k)
        labels[k] = static_cast<unsigned char>(k);
    for (size_t p = 0; p < planes.size(); ++p)
    {
        const int r = SplitPoly(scratch, poly, planes[p], labels, static_cast<int>(p));
        if (r == 1)
        {
            poly.clear();
            return;
        }
        if (r == 0)
            poly = scratch;
    }
}

// Tests the area twice, since snapping can flatten a triangle. t2 is not snapped: Subtract passes
// an outer vertex there, already on the grid when it comes from the mesh.
bool DynamicMesh::AppendTriangle(dynamic_array<VertexList>& result, VertexList& triangle, const Vector3f& t0,
                                 const Vector3f& t1, const Vector3f& t2, bool snapT1) const
{
    if (DynDegenerate(t0, t1, t2))
        return false;
    const Vector3f s0 = Snap(t0);
    const Vector3f s1 = snapT1 ? Snap(t1) : t1;
    if (DynDegenerate(s0, s1, t2))
        return false;
    triangle.clear();
    triangle.push_back(s0);
    triangle.push_back(s1);
    triangle.push_back(t2);
    result.push_back(triangle);
    return true;
}

// Puts one triangle on each inner edge that lies on a plane, then fans from inner corners over the
// outer edges left. For the square cut in SplitPolyInternal, with crossings X on 3-0 and Y on 1-2,
// that gives X, Y, 2 and X, 2, 3. If inner is all of outer, the result is empty.
void DynamicMesh::Subtract(dynamic_array<VertexList>& result, const VertexList& outer, const VertexList& inner,
                           VertexList& triangle, const unsigned char* labels, const Hull& planes) const
{
    result.clear();
    const int no = outer.size(), ni = inner.size();
    if (no == 0 || ni == 0)
        return;
    // used[k] means the outer edge ending at k is already taken, by inner or by a fan triangle.
    bool used[kMaxClipVerts] = {};
    for (int i = 0; i < ni; ++i)
        if (!(labels[i] & 0x80) && labels[i] < no)
            used[labels[i]] = true;
    // Inner is a single touching point: a fan from it covers the whole outer polygon again, less
    // any flat triangles.
    if (ni == 1)
    {
        for (int k = 0; k < no; ++k)
            AppendTriangle(result, triangle, inner[0], outer[k], outer[DynWrap(k + 1, no)], false);
        return;
    }
    // Outer vertices joined to the plane edge arriving at inner corner i (first) and to the one
    // leaving it (last); the fans fill the gap between them.
    int first[kMaxClipVerts], last[kMaxClipVerts];
    for (int i = 0; i < ni; ++i)
        first[i] = last[i] = -1;
    for (int i = 0; i < ni; ++i)
    {
        const int prev = i == 0 ? ni - 1 : i - 1;
        if (!(labels[i] & 0x80))
            continue;
        const int planeIndex = labels[i] & 0x7f;
        if (planeIndex >= static_cast<int>(planes.size()))
            continue;
        const Plane& P = planes[planeIndex];
        int best = -1;
        float bestDist = 0.0f;
        for (int k = 0; k < no; ++k)
        {
            const float d = P.GetDistanceToPoint(outer[k]);
            // Starting at 0 with a strict test admits only vertices in front of the plane; among
            // equals the lowest index wins.
            if (d > bestDist)
            {
                bestDist = d;
                best = k;
            }
        }
        if (best < 0)
            continue;
        first[i] = best;
        last[prev] = best;
        AppendTriangle(result, triangle, inner[i], inner[prev], outer[best], true);
    }
    for (int i = 0; i < ni; ++i)
    {
        // Each fan walks the outer ring at most once round.
        if (first[i] != -1 && first[i] != last[i])
        {
            int j = first[i];
            for (int steps = 0; steps < no; ++steps)
            {
                const int k = DynWrap(j + 1, no);
                if (used[k])
                    break;
                if (!AppendTriangle(result, triangle, inner[i], outer[j], outer[k], false))
                    break;
                used[k] = true;
                j = k;
                if (k == last[i])
                    break;
            }
        }
        // Walks backwards from last[i], for corners without a first and for what the forward fan
        // left. If that fan reached last[i], its used mark stops this one at once.
        if (last[i] != -1 && last[i] != first[i])
        {
            int k = last[i];
            for (int steps = 0; steps < no; ++steps)
            {
                if (used[k])
                    break;
                const int j = DynWrap(k - 1, no);
                if (!AppendTriangle(result, triangle, inner[i], outer[j], outer[k], false))
                    break;
                used[k] = true;
                k = j;
                if (j == first[i])
                    break;
            }
        }
    }
}

// Joins a and b over a shared edge if the result stays convex and within kMaxPolyVerts; otherwise
// returns 0 with out empty.
int DynamicMesh::MergePolygons(VertexList& out, const VertexList& a, const VertexList& b)
{
    out.clear();
    const int na = a.size(), nb = b.size();
    if (na < 3 || nb < 3 || na + nb - 2 > kMaxPolyVerts)
        return 0;
    // Polygons of equal winding run a shared edge in opposite directions, so a[i], a[i+1] must
    // equal b[j], b[j-1].
    int ia = -1, jb = -1;
    for (int i = 0; i < na && ia < 0; ++i)
        for (int j = 1; j <= nb; ++j)
            if (DynSame(a[i], b[j % nb]) && DynSame(a[DynWrap(i + 1, na)], b[j - 1]))
            {
                ia = i;
                jb = j % nb;
                break;
            }
    if (ia < 0)
        return 0;
    // Tests the two corners where the outlines join before anything is built.
    if (!(DynTurn(a[DynWrap(ia - 1, na)], a[ia], b[DynWrap(jb + 1, nb)]) > 0.0f) ||
        !(DynTurn(b[DynWrap(jb - 2, nb)], a[DynWrap(ia + 1, na)], a[DynWrap(ia + 2, na)]) > 0.0f))
        return 0;
    // a from the edge's far end round to just before ia, then b from jb without its last vertex,
    // so each shared point appears once: 4 and 3 corners make 5.
    for (int k = 1; k < na; ++k)
        out.push_back(a[DynWrap(ia + k, na)]);
    for (int k = 0; k < nb - 1; ++k)
        out.push_back(b[DynWrap(jb + k, nb)]);
    const int n = out.size();
    // Tests every corner against a stricter bound, so a nearly straight one also refuses the
    // merge.
    for (int k = 0; k < n; ++k)
        if (!(DynTurn(out[DynWrap(k - 2, n)], out[DynWrap(k - 1, n)], out[k]) > 0.01f))
        {
            out.clear();
            return 0;
        }
    return 1;
}

void DynamicMesh::MergePolygons(dynamic_array<VertexList>& list)
{
    VertexList merged;
    for (size_t i = 0; i < list.size(); ++i)
    {
        VertexList current = list[i];
        // Going from the back, an erase moves only entries already tried. A piece refused once is
        // not tried again after current has grown.
        for (size_t j = list.size() - 1; j > i; --j)
            if (MergePolygons(merged, current, list[j]))
            {
                current = merged;
                list.erase(list.begin() + j);
            }
        list[i] = current;
    }
}

// Returns true if any polygon was replaced or removed, even one that a shape only touched. A
// polygon wholly inside a shape yields no pieces and simply disappears.
bool DynamicMesh::ClipPolys(const dynamic_array<Hull>& shapes)
{
    dynamic_array<VertexList> result(kMemTempAlloc);
    result.reserve(12);
    VertexList triangle, inner, outer, scratch;
    unsigned char labels[kMaxClipVerts];
    bool changed = false;
    for (size_t s = 0; s < shapes.size(); ++s)
    {
        const Hull& shape = shapes[s];
        // Fixed before pieces are appended, so they are not cut again by this shape, only by later
        // ones.
        const int n = static_cast<int>(m_Polygons.size());
        int j = 0;
        for (int k = 0; k < n; ++k)
        {
            FromPoly(inner, m_Polygons[k]);
            Intersection(inner, shape, scratch, labels);
            if (inner.size() == 0)
                continue;
            // A copy, because the slot may be overwritten below and AddPolygon grows m_Data.
            const int d = m_Data[k];
            FromPoly(outer, m_Polygons[k]);
            Subtract(result, outer, inner, triangle, labels, shape);
            MergePolygons(result);
            // Slots below j are to be dropped, so the untouched polygon at j moves into hole k.
            // With four polygons and hits at 1 and 3, polygon 0 moves to slot 1, then to slot 3;
            // erasing two slots leaves 2 and 0.
            if (k != j)
            {
                m_Polygons[k] = m_Polygons[j];
                m_Data[k] = m_Data[j];
            }
            j += 1;
            for (size_t r = 0; r < result.size(); ++r)
                AddPolygon(result[r], d, 1);
            changed = true;
        }
        m_Polygons.erase(m_Polygons.begin(), m_Polygons.begin() + j);
        m_Data.erase(m_Data.begin(), m_Data.begin() + j);
    }
    return changed;
}

// The first pass records edges running from lower to higher vertex, chained by the lower one; the
// second looks up those running the other way and fills in side 1. This relies on neighbours
// having the same winding. A border edge keeps kDynNone or, if it runs downward, gets no record.
void DynamicMesh::BuildEdgeConnections(dynamic_array<Edge>& edges) const
{
    const size_t np = m_Polygons.size();
    edges.clear();
    edges.reserve(np * kMaxPolyVerts);
    dynamic_array<unsigned short> firstEdge(kMemTempAlloc), nextEdge(kMemTempAlloc);
    firstEdge.resize_initialized(m_Vertices.size(), kDynNone);
    nextEdge.resize_initialized(np * kMaxPolyVerts, kDynNone);
    for (size_t p = 0; p < np; ++p)
    {
        const Poly& poly = m_Polygons[p];
        const int n = poly.m_VertexCount;
        for (int e = 0; e < n; ++e)
        {
            const int edge = e == 0 ? n - 1 : e - 1; // the closing edge first
            const unsigned short a = poly.m_VertexIDs[edge], b = poly.m_VertexIDs[(edge + 1) % n];
            if (a >= b)
                continue;
            Edge ed = {{a, b}, {static_cast<unsigned short>(p), kDynNone}, {static_cast<unsigned short>(edge), kDynNone}};
            const unsigned short idx = static_cast<unsigned short>(edges.size());
            edges.push_back(ed);
            nextEdge[idx] = firstEdge[a];
            firstEdge[a] = idx;
        }
    }
    for (size_t p = 0; p < np; ++p)
    {
        const Poly& poly = m_Polygons[p];
        const int n = poly.m_VertexCount;
        for (int e = 0; e < n; ++e)
        {
            const int edge = e == 0 ? n - 1 : e - 1;
            const unsigned short a = poly.m_VertexIDs[edge], b = poly.m_VertexIDs[(edge + 1) % n];
            if (a <= b)
                continue;
            for (unsigned short i = firstEdge[b]; i != kDynNone; i = nextEdge[i])
                if (edges[i].m_Vertex[0] == b && edges[i].m_Vertex[1] == a)
                {
                    edges[i].m_Poly[1] = static_cast<unsigned short>(p);
                    edges[i].m_PolyEdge[1] = static_cast<unsigned short>(edge);
                    break;
                }
        }
    }
}

void DynamicMesh::ConnectPolygons()
{
    dynamic_array<Edge> edges(kMemTempAlloc);
    BuildEdgeConnections(edges);
    for (size_t i = 0; i < edges.size(); ++i)
    {
        const Edge& e = edges[i];
        if (e.m_Poly[1] == kDynNone)
            continue;
        // Stored plus one, as 0 means no neighbour: polygons 0 and 5 get 6 and 1.
        m_Polygons[e.m_Poly[0]].m_Neighbours[e.m_PolyEdge[0]] = static_cast<unsigned short>(e.m_Poly[1] + 1);
        m_Polygons[e.m_Poly[1]].m_Neighbours[e.m_PolyEdge[1]] = static_cast<unsigned short>(e.m_Poly[0] + 1);
    }
}

// Renumbers vertices in order of first use: if the first polygon holds 2, 4, 3, they become 0, 1,
// 2. The hash chains keep the old indices, so no vertex should be added through them afterwards.
void DynamicMesh::RemoveUnusedVertices()
{
    dynamic_array<unsigned short> remap(kMemTempAlloc);
    remap.resize_initialized(m_Vertices.size(), kDynNone);
    dynamic_array<Vector3f> used(kMemDynamicArray);
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        Poly& poly = m_Polygons[p];
        for (int i = 0; i < poly.m_VertexCount; ++i)
        {
            unsigned short& id = poly.m_VertexIDs[i];
            if (remap[id] == kDynNone)
            {
                remap[id] = static_cast<unsigned short>(used.size());
                used.push_back(m_Vertices[id]);
            }
            id = remap[id];
        }
    }
    m_Vertices = used;
}

// Run after the last ClipPolys. Links are only written, not cleared, so an edge that finds no
// partner keeps its former value.
void DynamicMesh::FindNeighbors()
{
    RemoveUnusedVertices();
    ConnectPolygons();
}
