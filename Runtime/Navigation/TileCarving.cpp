// Tile carving and the conversion between tile data and the carving mesh.
#include "Runtime/Navigation/TileCarving.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// How far a plane with unit outward normal m moves out to keep an agent's
// whole body (±r sideways, h up from its feet) clear of the obstacle.
float CarveExtent(const Vector3f& m, float r, float h)
{
    // With r = 0.5 and h = 2, a side normal (1,0,0) gives 0.5, the underside (0,-1,0) gives 2
    // because a head reaches that far above the feet, and the top (0,1,0) gives 0. Summing |x| and
    // |z| treats the agent as a square: a diagonal normal (0.707,0,0.707) gives about 0.707, more
    // than r.
    return r * (std::fabs(m.x) + std::fabs(m.z)) + h * dtMax(0.0f, -m.y);
}

inline bool CarveNear(float a, float b, float bound)
{
    // Both ends must lie within 0.01 of the bound, so an edge that merely touches the border with
    // one end does not count.
    return dtMax(std::fabs(a - bound), std::fabs(b - bound)) < 0.01f;
}

// Typed pointers into a single block of tile data; they own nothing and last as long as the block.
struct CarveTileLayout
{
    dtMeshHeader* header;
    float* verts;
    dtPoly* polys;
    dtPolyDetail* details;
    float* detailVerts;
    unsigned short* detailTris;
    dtOffMeshConnection* offMeshCons;
};

// Whether polygon i's detail mesh lies inside the tile's detail arrays.
// The detail data of a tile with a height mesh is not checked when the
// tile is added, and carving copies it into the rebuilt tile.
bool CarveDetailInsideTile(const dtMeshTile& tile, int i)
{
    const dtMeshHeader& h = *tile.header;
    if (i < 0 || i >= h.detailMeshCount)
        return false;
    const dtPolyDetail& d = tile.detailMeshes[i];
    // The sums are made in 64 bits: a large base plus a count could wrap around in 32 bits and
    // pass the test.
    return static_cast<long long>(d.vertBase) + d.vertCount <= h.detailVertCount &&
           static_cast<long long>(d.triBase) + d.triCount <= h.detailTriCount;
}

// Walks the sections in the order tile data stores them, each rounded up to 4 bytes (13 becomes
// 16, 12 stays 12). The counts in h must be the ones the block was sized with, or the later
// sections land in the wrong place. Links and tree nodes are stepped over without a pointer.
CarveTileLayout CarveLayoutOf(unsigned char* data, const dtMeshHeader& h)
{
    auto al = [](size_t x) { return (x + 3) & ~static_cast<size_t>(3); };
    CarveTileLayout l;
    unsigned char* d = data;
    l.header = reinterpret_cast<dtMeshHeader*>(d);
    d += al(sizeof(dtMeshHeader));
    l.verts = reinterpret_cast<float*>(d);
    d += al(12 * static_cast<size_t>(h.vertCount));
    l.polys = reinterpret_cast<dtPoly*>(d);
    d += al(36 * static_cast<size_t>(h.polyCount));
    d += al(12 * static_cast<size_t>(h.maxLinkCount));
    l.details = reinterpret_cast<dtPolyDetail*>(d);
    d += al(12 * static_cast<size_t>(h.detailMeshCount));
    l.detailVerts = reinterpret_cast<float*>(d);
    d += al(12 * static_cast<size_t>(h.detailVertCount));
    l.detailTris = reinterpret_cast<unsigned short*>(d);
    d += al(8 * static_cast<size_t>(h.detailTriCount));
    d += al(16 * static_cast<size_t>(h.bvNodeCount));
    l.offMeshCons = reinterpret_cast<dtOffMeshConnection*>(d);
    return l;
}
} // namespace

// Vertices are stored relative to the tile's centre, as floats are finer near zero; the carve
// shapes must use the same centre.
bool TileToDynamicMesh(const dtMeshTile* tile, DynamicMesh& mesh, const Vector3f& centre)
{
    if (tile == nullptr || tile->header == nullptr)
        return false;
    const dtMeshHeader& h = *tile->header;
    mesh.Reserve(h.vertCount, h.polyCount);
    for (int i = 0; i < h.vertCount; ++i)
    {
        const float* v = &tile->verts[i * 3];
        mesh.AddVertex(Vector3f(v[0], v[1], v[2]) - centre);
    }
    for (int i = 0; i < h.polyCount; ++i)
    {
        const dtPoly& p = tile->polys[i];
        // Values from 0x40 up have type bits set, which marks off-mesh connections. They are not
        // clipped, and DynamicMeshToTile copies them from the source tile.
        if (p.areaAndType >= 0x40)
            continue;
        // The index i travels along as the polygon's data, so each piece left after clipping can
        // find its source polygon's area and detail mesh.
        mesh.AddPolygon(p.verts, i, p.vertCount);
    }
    return true;
}

// Counts first, then allocates one zeroed block and fills it. The caller owns the returned block;
// null means failure, with the source tile untouched.
unsigned char* DynamicMeshToTile(int* outDataSize, const DynamicMesh& mesh, const dtMeshTile* tile,
                                 const Vector3f& centre)
{
    const dtMeshHeader& src = *tile->header;
    const int n = static_cast<int>(mesh.GetPolygons().size());
    const int nv = static_cast<int>(mesh.GetVertices().size());
    const int oc = src.offMeshConCount;
    if (n > kMaxCarvedTilePolys)
    {
        ErrorString("NavMesh carving failed. Too many polygons created (" + std::to_string(n) +
                    " where maximum is " + std::to_string(kMaxCarvedTilePolys) + ")");
        return nullptr;
    }
    const bool heightMesh = (src.flags & DT_MESH_HEADER_USE_HEIGHT_MESH) != 0;
    int S = 0, detailVerts = 0, detailTris = 0;
    // This pass sizes what the detail loop further down writes, so both must sort polygons the
    // same way. An untouched polygon, or any in a height mesh tile, brings its source detail; a
    // cut one with 5 corners needs 3 triangles and no extra vertices.
    for (int i = 0; i < n; ++i)
    {
        const DynamicMesh::Poly& p = mesh.GetPolygons()[i];
        const int si = mesh.GetData()[i];
        S += p.m_VertexCount;
        if (heightMesh || p.m_Status == 0)
        {
            if (!CarveDetailInsideTile(*tile, si))
            {
                ErrorString("NavMesh carving failed. The detail mesh of polygon " + std::to_string(si) +
                            " lies outside the tile's data");
                return nullptr;
            }
            const dtPolyDetail& sd = tile->detailMeshes[si];
            detailVerts += sd.vertCount;
            detailTris += sd.triCount;
        }
        else
            detailTris += p.m_VertexCount - 2;
    }
    // Bounds, agent sizes and flags carry over from the source header; the counts are replaced.
    // Links allow one per polygon edge and four per off-mesh connection, and the rebuilt tile has
    // no bounding volume tree.
    dtMeshHeader h = src;
    h.polyCount = n + oc;
    h.vertCount = nv + 2 * oc;
    h.maxLinkCount = S + 4 * oc;
    h.detailMeshCount = n;
    h.detailVertCount = detailVerts;
    h.detailTriCount = detailTris;
    h.bvNodeCount = 0;
    h.offMeshConCount = oc;
    // Off-mesh polygons follow directly after the n ground polygons.
    h.offMeshBase = n;
    const long long size = dtTileDataSizeFor(h);
    unsigned char* data = size > 0 ? static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size))) : nullptr;
    if (data == nullptr)
    {
        *outDataSize = 0;
        return nullptr;
    }
    *outDataSize = static_cast<int>(size);
    // Zeroing covers what is not written below, such as unused corner and neighbour entries and
    // the link section.
    std::memset(data, 0, static_cast<size_t>(size));
    std::memcpy(data, &h, sizeof(h));
    const CarveTileLayout out = CarveLayoutOf(data, h);

    for (int i = 0; i < nv; ++i)
    {
        // Adding the centre returns to world space, which the border tests below rely on when they
        // compare with the header's bounds.
        const Vector3f v = mesh.GetVertices()[i] + centre;
        dtVset(&out.verts[i * 3], v.x, v.y, v.z);
    }
    for (int i = 0; i < n; ++i)
    {
        const DynamicMesh::Poly& mp = mesh.GetPolygons()[i];
        dtPoly& p = out.polys[i];
        const dtPoly& sp = tile->polys[mesh.GetData()[i]];
        p.vertCount = mp.m_VertexCount;
        for (int k = 0; k < mp.m_VertexCount; ++k)
        {
            p.verts[k] = mp.m_VertexIDs[k];
            p.neis[k] = mp.m_Neighbours[k];
        }
        const unsigned char area = sp.getArea();
        p.areaAndType = area;
        p.setType(DT_POLYTYPE_GROUND);
        // The flag is the bit numbered by the area: area 3 gives 8. Areas from 32 up get no flag,
        // since shifting a 32-bit value that far is undefined.
        p.flags = area < 32 ? 1u << area : 0u;
        for (int k = 0; k < p.vertCount; ++k)
        {
            // Edges with a neighbour inside the tile keep it; the rest are tested against the
            // tile's border.
            if (p.neis[k] != 0)
                continue;
            const float* a = &out.verts[p.verts[k] * 3];
            const float* b = &out.verts[p.verts[(k + 1) % p.vertCount] * 3];
            const float dx = b[0] - a[0], dz = b[2] - a[2];
            // The edge's direction has to match the side as well as its position, so that it faces
            // out of the tile. An edge on the maximum x running from z = 5 to z = 3 has dz = -2
            // and becomes a link on side 0. Sides 2, 4 and 6 are maximum z, minimum x and minimum
            // z. Other open edges stay 0 and act as walls.
            if (dz < 0 && CarveNear(a[0], b[0], src.bmax[0]))
                p.neis[k] = DT_EXT_LINK | 0;
            else if (dx > 0 && CarveNear(a[2], b[2], src.bmax[2]))
                p.neis[k] = DT_EXT_LINK | 2;
            else if (dz > 0 && CarveNear(a[0], b[0], src.bmin[0]))
                p.neis[k] = DT_EXT_LINK | 4;
            else if (dx < 0 && CarveNear(a[2], b[2], src.bmin[2]))
                p.neis[k] = DT_EXT_LINK | 6;
        }
    }
    // The next free detail vertex and triangle in the new tile.
    unsigned int V = 0, T = 0;
    for (int i = 0; i < n; ++i)
    {
        const DynamicMesh::Poly& mp = mesh.GetPolygons()[i];
        const int si = mesh.GetData()[i];
        const dtPolyDetail& sd = tile->detailMeshes[si];
        dtPolyDetail& dd = out.details[i];
        if (!heightMesh && mp.m_Status == 1)
        {
            dd = {0, T, 0, static_cast<unsigned short>(mp.m_VertexCount - 2)};
            // A fan from corner 0: five corners give (0,1,2), (0,2,3) and (0,3,4). The fourth
            // value marks the triangle edges that lie on the polygon's outline, two bits per edge.
            // The middle edge lies on it in each triangle, the first edge just in the first and
            // the last edge just in the last, which gives 0x05, 0x04 and 0x14.
            for (int j = 0; j + 2 < mp.m_VertexCount; ++j)
            {
                unsigned short* t = &out.detailTris[(T + static_cast<unsigned int>(j)) * 4];
                t[0] = 0;
                t[1] = static_cast<unsigned short>(j + 1);
                t[2] = static_cast<unsigned short>(j + 2);
                t[3] = static_cast<unsigned short>(0x04 | (j == 0 ? 0x01 : 0) | (j == mp.m_VertexCount - 3 ? 0x10 : 0));
            }
            T += static_cast<unsigned int>(mp.m_VertexCount - 2);
            continue;
        }
        // The source detail is copied whole, but its bases are replaced by the positions in the
        // new arrays.
        dd = {V, T, sd.vertCount, sd.triCount};
        std::memcpy(&out.detailVerts[V * 3], &tile->detailVerts[sd.vertBase * 3], 12 * static_cast<size_t>(sd.vertCount));
        std::memcpy(&out.detailTris[T * 4], &tile->detailTris[sd.triBase * 4], 8 * static_cast<size_t>(sd.triCount));
        if (heightMesh)
        {
            // Detail vertices are numbered after the polygon's corners, so a changed corner count
            // moves their numbers: from 4 corners to 6, index 4 becomes 6. All three indices are
            // shifted, which relies on height mesh triangles using no polygon corners.
            const int shift = mp.m_VertexCount - tile->polys[si].vertCount;
            for (int j = 0; j < sd.triCount; ++j)
            {
                unsigned short* t = &out.detailTris[(T + static_cast<unsigned int>(j)) * 4];
                for (int m = 0; m < 3; ++m)
                    t[m] = static_cast<unsigned short>(t[m] + shift);
                // No edge is marked as outline, since the source triangles can reach past the cut
                // polygon.
                t[3] = 0;
            }
        }
        V += sd.vertCount;
        T += sd.triCount;
    }
    if (oc > 0)
    {
        std::memcpy(&out.polys[n], &tile->polys[src.offMeshBase], sizeof(dtPoly) * static_cast<size_t>(oc));
        std::memcpy(out.offMeshCons, tile->offMeshCons, sizeof(dtOffMeshConnection) * static_cast<size_t>(oc));
        // The connections' end points are the last 2 * oc vertices of the source, two per
        // connection, and go after the new ground vertices.
        std::memcpy(&out.verts[nv * 3], &tile->verts[(src.vertCount - 2 * oc) * 3], 12 * 2 * static_cast<size_t>(oc));
        for (int k = 0; k < oc; ++k)
        {
            // The copied numbers still refer to the source tile. With nv = 20 and n = 6,
            // connection 1 gets vertices 22 and 23 and polygon 7.
            out.polys[n + k].verts[0] = static_cast<unsigned short>(nv + 2 * k);
            out.polys[n + k].verts[1] = static_cast<unsigned short>(nv + 2 * k + 1);
            out.offMeshCons[k].poly = static_cast<unsigned short>(n + k);
        }
    }
    return data;
}

// Builds the obstacle as planes facing outwards, relative to the tile's centre and already widened
// for the agent. A point is inside when it lies behind all of them.
bool BuildCarveShape(DynamicMesh::Hull& shape, const Matrix4x4f& transform, const Vector3f& size,
                     const MinMaxAABB& worldBounds, const Vector3f& centre, float r, float h)
{
    shape.count = 0;
    const Vector3f axes[3] = {Vector3f(transform[0], transform[1], transform[2]),
                              Vector3f(transform[4], transform[5], transform[6]),
                              Vector3f(transform[8], transform[9], transform[10])};
    for (const Vector3f& a : axes)
        if (Dot(a, a) < 1e-8f)
            return false;
    const Vector3f c = Vector3f(transform[12], transform[13], transform[14]) - centre;
    const float halfSizes[3] = {size.x, size.y, size.z};
    Vector3f normals[3];
    for (int i = 0; i < 3; ++i)
    {
        // The axis length is the scale, so size 1 with scale 2 reaches 2 from the centre.
        const float len = std::sqrt(Dot(axes[i], axes[i]));
        normals[i] = axes[i] * (1.0f / len);
        const float extent = halfSizes[i] * len;
        for (int sign = -1; sign <= 1; sign += 2)
        {
            const Vector3f m = normals[i] * static_cast<float>(sign);
            // With the box at the origin, a reach of 1 and r = 0.5, both x planes get the distance
            // -1.5, placing them at x = 1.5 and x = -1.5.
            shape.push_back(Plane(m, -(Dot(m, c) + extent + CarveExtent(m, r, h))));
        }
    }
    // Widening a rotated box plane by plane leaves long sharp corners, which planes from the world
    // bounds cut off. A world axis within 10 degrees of a box normal is skipped, as its planes
    // would nearly repeat existing ones. A box turned 45 degrees about y has 0.707 on x and z, so
    // those two axes add four planes to the six.
    const float cos10 = 0.9848077f;
    const float mins[3] = {worldBounds.m_Min.x, worldBounds.m_Min.y, worldBounds.m_Min.z};
    const float maxs[3] = {worldBounds.m_Max.x, worldBounds.m_Max.y, worldBounds.m_Max.z};
    const float cs[3] = {centre.x, centre.y, centre.z};
    for (int w = 0; w < 3; ++w)
    {
        bool aligned = false;
        for (const Vector3f& n : normals)
            aligned |= std::fabs((&n.x)[w]) > cos10;
        if (aligned)
            continue;
        Vector3f W(0, 0, 0);
        (&W.x)[w] = 1.0f;
        shape.push_back(Plane(-W, (mins[w] - cs[w]) - CarveExtent(-W, r, h)));
        shape.push_back(Plane(W, -((maxs[w] - cs[w]) + CarveExtent(W, r, h))));
    }
    return true;
}

// Rebuilds the tile with the obstacles cut out and swaps it in. The mesh is not changed before the
// new data is complete, so a failure up to then keeps the old tile.
void CarveNavMeshTile(const dtMeshTile* tile, dtNavMesh* mesh, unsigned long count, const Matrix4x4f* transforms,
                      const Vector3f* sizes, const MinMaxAABB* bounds)
{
    if (count == 0 || tile == nullptr || tile->header == nullptr)
        return;
    const dtMeshHeader& h = *tile->header;
    const Vector3f C((h.bmin[0] + h.bmax[0]) * 0.5f, (h.bmin[1] + h.bmax[1]) * 0.5f, (h.bmin[2] + h.bmax[2]) * 0.5f);
    dynamic_array<DynamicMesh::Hull> shapes(kMemTempAlloc);
    for (unsigned long i = 0; i < count; ++i)
    {
        DynamicMesh::Hull shape;
        if (BuildCarveShape(shape, transforms[i], sizes[i], bounds[i], C, h.walkableRadius, h.walkableHeight))
            shapes.push_back(shape);
    }
    // The value scales with the tile's width: a tile 16 wide gives about 0.001.
    DynamicMesh dyn((h.bmax[0] - h.bmin[0]) / 16384.0f);
    if (!TileToDynamicMesh(tile, dyn, C) || !dyn.ClipPolys(shapes))
        return;
    // Has to follow the clipping, which changes the edges, and precede the conversion, which
    // copies the neighbours into the tile.
    dyn.FindNeighbors();
    int dataSize = 0;
    unsigned char* data = DynamicMeshToTile(&dataSize, dyn, tile, C);
    if (data == nullptr)
        return;
    // The reference is read while the tile is still in place and handed to addTile, so that the
    // rebuilt tile can take over the same one.
    const dtTileRef ref = mesh->getTileRef(tile);
    mesh->removeTile(ref, nullptr, nullptr);
    // With DT_TILE_FREE_DATA the mesh owns the block once it is added; when adding fails it still
    // belongs to this function and is freed here.
    if (dtStatusFailed(mesh->addTile(data, dataSize, DT_TILE_FREE_DATA, ref, nullptr)))
        dtFree(data);
}
