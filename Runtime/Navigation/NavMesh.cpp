// The tiled navigation mesh. Sections: construction and slots; checking of
// tile data; adding and removing tiles; links; queries; off-mesh
// connections.
#include "Runtime/Navigation/NavMesh.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8. The tile check, addTile and
// dtTileDataSizeFor must round alike, or the array positions they work out would part ways.
inline int NavAlign4(int x) { return (x + 3) & ~3; }

// Sides count from 0 to 7 around a tile, so the facing side is four steps on, wrapped by the mask:
// 0 gives 4, and 6 gives 10 & 7 = 2.
inline int NavOppositeTile(int side) { return (side + 4) & 0x7; }

// Flattens a border edge to two dimensions: element 0 is the position along the border, element 1
// the height. The ends are sorted by position, so bmin[0] <= bmax[0] whichever way the edge runs.
// Sides 0 and 4 run along z, sides 2 and 6 along x.
void NavCalcSlabEndPoints(const float* va, const float* vb, float* bmin, float* bmax, int side)
{
    if (side == 0 || side == 4)
    {
        if (va[2] < vb[2])
        {
            bmin[0] = va[2]; bmin[1] = va[1];
            bmax[0] = vb[2]; bmax[1] = vb[1];
        }
        else
        {
            bmin[0] = vb[2]; bmin[1] = vb[1];
            bmax[0] = va[2]; bmax[1] = va[1];
        }
    }
    else if (side == 2 || side == 6)
    {
        if (va[0] < vb[0])
        {
            bmin[0] = va[0]; bmin[1] = va[1];
            bmax[0] = vb[0]; bmax[1] = vb[1];
        }
        else
        {
            bmin[0] = vb[0]; bmin[1] = vb[1];
            bmax[0] = va[0]; bmax[1] = va[1];
        }
    }
    else
    {
        // Corner sides have no border to run along. The zero-width slab made here fails the margin
        // test in NavOverlapSlabs, so no edge is matched across a corner.
        bmin[0] = bmin[1] = bmax[0] = bmax[1] = 0.0f;
    }
}

// Gives the coordinate across the border, the one NavCalcSlabEndPoints leaves out. Two edges can
// only touch when these values nearly agree.
inline float NavGetSlabCoord(const float* va, int side)
{
    if (side == 0 || side == 4)
        return va[0];
    if (side == 2 || side == 6)
        return va[2];
    return 0.0f;
}

// Tells whether two slabs share a stretch of border and come close enough in height there. px
// trims the ends of the shared stretch, and py is the climb height.
bool NavOverlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px, float py)
{
    // Both ends are pulled in by px, so slabs that merely touch do not count. Spans 0 to 5 and 5
    // to 10 with px 0.01 give minx 5.01 and maxx 4.99, which is no overlap.
    const float minx = dtMax(amin[0] + px, bmin[0] + px);
    const float maxx = dtMin(amax[0] - px, bmax[0] - px);
    if (minx > maxx)
        return false;
    // A slab of zero width would divide by zero here, but the margin test above has already turned
    // it away when px is positive. Each slab is now treated as the line y = d * x + k.
    const float ad = (amax[1] - amin[1]) / (amax[0] - amin[0]);
    const float ak = amin[1] - ad * amin[0];
    const float bd = (bmax[1] - bmin[1]) / (bmax[0] - bmin[0]);
    const float bk = bmin[1] - bd * bmin[0];
    const float aminy = ad * minx + ak;
    const float amaxy = ad * maxx + ak;
    const float bminy = bd * minx + bk;
    const float bmaxy = bd * maxx + bk;
    const float dmin = bminy - aminy;
    const float dmax = bmaxy - amaxy;
    // Height differences of opposite sign at the two ends mean that the lines cross within the
    // shared stretch, so they meet whatever the climb height is.
    if (dmin * dmax < 0)
        return true;
    // Compared as squares, so the sign of the difference does not matter. With py 0.4 the limit is
    // 0.8: a gap of 0.7 at either end passes (0.49 <= 0.64), while 0.9 at both ends fails.
    const float thr = dtSqr(py * 2);
    return dmin * dmin <= thr || dmax * dmax <= thr;
}

// The sums are unsigned, so negative tile coordinates wrap in a defined way. The mask must be a
// power of two less one for the result to stay within the lookup table.
inline unsigned int NavComputeTileHash(int x, int y, int mask)
{
    const unsigned int h1 = 0x8da6b343;
    const unsigned int h2 = 669632447u;
    const unsigned int n = h1 * static_cast<unsigned int>(x) - h2 * static_cast<unsigned int>(y);
    return n & static_cast<unsigned int>(mask);
}

// Takes the head of the tile's list of unused links. The list is threaded through the links' own
// next fields, so the caller must set next before the link joins a polygon's list. DT_NULL_LINK
// means that no slot is left.
unsigned int NavAllocLink(dtMeshTile* tile)
{
    if (tile->linksFreeList == DT_NULL_LINK)
        return DT_NULL_LINK;
    const unsigned int link = tile->linksFreeList;
    tile->linksFreeList = tile->links[link].next;
    return link;
}

// Overwrites next, so a caller walking a polygon's list has to read the following index before it
// frees a link.
void NavFreeLink(dtMeshTile* tile, unsigned int link)
{
    tile->links[link].next = tile->linksFreeList;
    tile->linksFreeList = link;
}

// Finds the nearest polygon of one tile through its box query.
class NavNearestInTile : public dtQueryCallback
{
public:
    // Keeps the pointer to the center and not a copy, so the center must outlive the query.
    NavNearestInTile(const dtNavMesh& mesh, const float* center) : m_mesh(mesh), m_center(center) {}
    void processPolygons(const dtMeshTile* tile, const dtPolyRef* refs, const dtPoly* const* polys,
                         int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            // Starts at the center because closestPointOnPolyInTile can return without writing a
            // point.
            float closest[3] = {m_center[0], m_center[1], m_center[2]};
            m_mesh.closestPointOnPolyInTile(tile, polys[i], m_center, closest);
            const float d = dtVdistSqr(m_center, closest);
            // The strict comparison keeps the first of several equally near polygons. With no
            // polygon reported, m_nearestRef stays 0 and m_nearestPoint stays at the origin.
            if (d < m_nearestDistanceSqr)
            {
                dtVcopy(m_nearestPoint, closest);
                m_nearestDistanceSqr = d;
                m_nearestRef = refs[i];
            }
        }
    }
    dtPolyRef m_nearestRef = 0;
    float m_nearestDistanceSqr = FLT_MAX;
    float m_nearestPoint[3] = {0, 0, 0};

private:
    const dtNavMesh& m_mesh;
    const float* m_center;
};

bool NavFinite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Tile data comes from stored assets and from carving: every count, index
// and link is checked against what the data holds before the mesh follows
// one, so damaged data is refused with a message instead of read out of
// bounds.
bool NavCheckTileData(const unsigned char* data, int dataSize, int maxPolysPerTile, std::string& why)
{
    if (data == nullptr || dataSize < static_cast<int>(sizeof(dtMeshHeader)))
    {
        why = "tile data of " + std::to_string(dataSize) + " bytes is shorter than its header";
        return false;
    }
    // Works on a copy of the header, so the counts being checked do not depend on how the raw
    // bytes are aligned.
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof(h));
    // This test must come before the array positions are worked out below. Once the counted size
    // fits dataSize, the offsets, computed as int, cannot overflow or leave the block. Data longer
    // than needed is accepted.
    const long long need = dtTileDataSizeFor(h);
    if (need < 0 || need > dataSize)
    {
        why = "tile data claims " + (need < 0 ? std::string("an impossible size") : std::to_string(need) + " bytes") +
              " but holds " + std::to_string(dataSize);
        return false;
    }
    // The polygon index is stored in a fixed number of bits of a reference. A larger index would
    // spill into the tile bits and name another tile.
    if (h.polyCount > maxPolysPerTile)
    {
        why = "tile holds " + std::to_string(h.polyCount) + " polygons, more than references can name (" +
              std::to_string(maxPolysPerTile) + ")";
        return false;
    }
    if (h.polyCount > 0 && h.maxLinkCount <= 0)
    {
        why = "tile has polygons but no link slots";
        return false;
    }
    if (!NavFinite3(h.bmin) || !NavFinite3(h.bmax) || !std::isfinite(h.bvQuantFactor) ||
        !std::isfinite(h.walkableClimb) || !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableHeight))
    {
        why = "tile header holds a value that is not a number";
        return false;
    }
    if (h.x < -DT_MAX_TILE_COORDINATE || h.x > DT_MAX_TILE_COORDINATE || h.y < -DT_MAX_TILE_COORDINATE ||
        h.y > DT_MAX_TILE_COORDINATE)
    {
        why = "tile lies further than " + std::to_string(DT_MAX_TILE_COORDINATE) + " tiles from the origin";
        return false;
    }
    for (int k = 0; k < 3; ++k)
    {
        // Written as a negated comparison, which also fails for a value that is not a number. The
        // width is tested on its own because two finite bounds, such as -3e38 and 3e38, can lie an
        // infinite distance apart.
        if (!(h.bmin[k] <= h.bmax[k]) || !std::isfinite(h.bmax[k] - h.bmin[k]))
        {
            why = "tile bounds are inverted or wider than a number holds";
            return false;
        }
        // The tree's boxes are 16-bit steps of the bounds: bounds the
        // steps cannot cover would turn a query box into no number.
        if (h.bvNodeCount > 0 && !(h.bvQuantFactor > 0.0f && (h.bmax[k] - h.bmin[k]) * h.bvQuantFactor <= 65535.0f))
        {
            why = "tile bounds do not fit the steps of its tree";
            return false;
        }
    }
    // The last test subtracts instead of adding offMeshBase and offMeshConCount, so it cannot
    // overflow. Negative counts were already refused with the size.
    if (h.offMeshBase < 0 || h.offMeshBase > h.polyCount || h.offMeshConCount > h.polyCount - h.offMeshBase)
    {
        why = "off-mesh connection polygons lie outside the tile's polygons";
        return false;
    }
    // Walks the arrays in the same order as addTile: vertices, polygons, links, detail meshes,
    // detail vertices, detail triangles, tree nodes, connections. A change to the layout has to be
    // made in both places and in dtTileDataSizeFor.
    const unsigned char* d = data + NavAlign4(static_cast<int>(sizeof(dtMeshHeader)));
    const float* verts = reinterpret_cast<const float*>(d);
    d += NavAlign4(static_cast<int>(sizeof(float) * 3 * h.vertCount));
    const dtPoly* polys = reinterpret_cast<const dtPoly*>(d);
    d += NavAlign4(static_cast<int>(sizeof(dtPoly) * h.polyCount));
    d += NavAlign4(static_cast<int>(sizeof(dtLink) * h.maxLinkCount));
    const dtPolyDetail* details = reinterpret_cast<const dtPolyDetail*>(d);
    d += NavAlign4(static_cast<int>(sizeof(dtPolyDetail) * h.detailMeshCount));
    d += NavAlign4(static_cast<int>(sizeof(float) * 3 * h.detailVertCount));
    const unsigned short* tris = reinterpret_cast<const unsigned short*>(d);
    d += NavAlign4(static_cast<int>(sizeof(unsigned short) * 4 * h.detailTriCount));
    const dtBVNode* nodes = reinterpret_cast<const dtBVNode*>(d);
    d += NavAlign4(static_cast<int>(sizeof(dtBVNode) * h.bvNodeCount));
    const dtOffMeshConnection* cons = reinterpret_cast<const dtOffMeshConnection*>(d);

    for (int i = 0; i < h.vertCount; ++i)
        if (!NavFinite3(&verts[i * 3]))
        {
            why = "vertex " + std::to_string(i) + " is not a number";
            return false;
        }
    const bool useHeightMesh = (h.flags & DT_MESH_HEADER_USE_HEIGHT_MESH) != 0;
    for (int i = 0; i < h.polyCount; ++i)
    {
        const dtPoly& p = polys[i];
        const std::string name = "polygon " + std::to_string(i);
        const bool offMesh = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
        if (p.getType() > DT_POLYTYPE_OFFMESH_CONNECTION)
        {
            why = name + " has an unknown type";
            return false;
        }
        // A connection is a polygon of exactly two vertices, its start and its end. A ground
        // polygon needs at least three and at most as many as its arrays hold.
        if (offMesh ? p.vertCount != 2 : (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON))
        {
            why = name + " has " + std::to_string(p.vertCount) + " vertices";
            return false;
        }
        for (int j = 0; j < p.vertCount; ++j)
        {
            if (p.verts[j] >= h.vertCount)
            {
                why = name + " names vertex " + std::to_string(p.verts[j]) + " of " + std::to_string(h.vertCount);
                return false;
            }
            if (offMesh)
                continue;
            // Neighbours are numbered from one: 0 means none and 5 means polygon 4. With
            // DT_EXT_LINK set, the low bits hold a tile side from 0 to 7 instead.
            const unsigned short nei = p.neis[j];
            // A polygon is no neighbour of itself: a walk across such an
            // edge would stand still.
            const bool badInternal = nei != 0 && (nei & DT_EXT_LINK) == 0 &&
                                     (nei > h.polyCount || nei == i + 1 ||
                                      polys[nei - 1].getType() != DT_POLYTYPE_GROUND);
            const bool badExternal = (nei & DT_EXT_LINK) != 0 && (nei & 0x7fff) > 7;
            if (badInternal || badExternal)
            {
                why = name + " links edge " + std::to_string(j) + " to " + std::to_string(nei) +
                      ", which is no neighbour";
                return false;
            }
        }
        // Connections have no detail mesh, and a tile that uses the height mesh is measured by its
        // polygons' own vertices, so neither needs the detail tests below.
        if (offMesh || useHeightMesh)
            continue;
        if (i >= h.detailMeshCount)
        {
            why = name + " has no detail mesh";
            return false;
        }
        const dtPolyDetail& pd = details[i];
        // Summed in 64 bits, so that a huge base plus a count cannot wrap round and appear to fit.
        if (static_cast<long long>(pd.triBase) + pd.triCount > h.detailTriCount ||
            static_cast<long long>(pd.vertBase) + pd.vertCount > h.detailVertCount)
        {
            why = name + "'s detail mesh lies outside the detail data";
            return false;
        }
        for (int k = 0; k < pd.triCount; ++k)
        {
            const unsigned short* t = &tris[(pd.triBase + k) * 4];
            // Indices below the polygon's vertex count name its own corners, and the rest name its
            // detail vertices. With 4 corners and 2 detail vertices, 0 to 5 are valid and 6 is
            // refused.
            for (int m = 0; m < 3; ++m)
                if (t[m] >= p.vertCount + pd.vertCount)
                {
                    why = name + "'s detail triangle names a vertex it does not have";
                    return false;
                }
        }
    }
    for (int i = 0; i < h.bvNodeCount; ++i)
    {
        const int idx = nodes[i].i;
        // A leaf holds a polygon index, and an inner node holds the negated number of nodes to
        // skip. Among 7 nodes, node 3 may hold -4, which lands just past the last node, but not
        // -5. INT_MIN is ruled out first because it cannot be negated.
        const bool bad = idx >= 0 ? idx >= h.polyCount : (idx == INT_MIN || i + static_cast<long long>(-idx) > h.bvNodeCount);
        if (bad)
        {
            why = "tree node " + std::to_string(i) + " points outside the tile";
            return false;
        }
    }
    for (int i = 0; i < h.offMeshConCount; ++i)
    {
        const dtOffMeshConnection& c = cons[i];
        // The polygon a connection names must itself be of the connection type, since the linking
        // code moves that polygon's two vertices. A side is 0 to 7 for a tile border, or 0xff when
        // the far end lies in the same tile.
        if (c.poly >= h.polyCount || polys[c.poly].getType() != DT_POLYTYPE_OFFMESH_CONNECTION ||
            (c.side > 7 && c.side != 0xff) || !std::isfinite(c.rad) || !NavFinite3(c.pos) || !NavFinite3(c.pos + 3))
        {
            why = "off-mesh connection " + std::to_string(i) + " is damaged";
            return false;
        }
    }
    return true;
}
} // namespace

// Gives the bytes a tile with these counts takes, or -1 when a count is negative or the total does
// not fit an int. The factors must equal the sizes of the structures that addTile steps over, for
// instance 36 bytes for a polygon and 40 for a connection.
long long dtTileDataSizeFor(const dtMeshHeader& h)
{
    const int counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    for (int c : counts)
        if (c < 0)
            return -1;
    // Rounds like NavAlign4, but in 64 bits. Even eight counts near INT_MAX add up without
    // overflow, so the range test at the end can be relied on.
    auto al = [](long long x) { return (x + 3) & ~3ll; };
    const long long total = al(sizeof(dtMeshHeader)) + al(12ll * h.vertCount) + al(36ll * h.polyCount) +
                            al(12ll * h.maxLinkCount) + al(12ll * h.detailMeshCount) + al(12ll * h.detailVertCount) +
                            al(8ll * h.detailTriCount) + al(16ll * h.bvNodeCount) + al(40ll * h.offMeshConCount);
    return total > INT_MAX ? -1 : total;
}

dtNavMesh* dtAllocNavMesh()
{
    void* mem = dtAlloc(sizeof(dtNavMesh));
    if (mem == nullptr)
        return nullptr;
    return new (mem) dtNavMesh;
}

// The mesh was built with placement new in memory from dtAlloc, so the destructor is called by
// hand and the memory goes back through dtFree. A plain delete would not match.
void dtFreeNavMesh(dtNavMesh* navmesh)
{
    if (navmesh == nullptr)
        return;
    navmesh->~dtNavMesh();
    dtFree(navmesh);
}

// The tile range starts inverted, with the minimum at INT_MAX and the maximum at INT_MIN, so the
// first added tile sets all four limits through dtMin and dtMax.
dtNavMesh::dtNavMesh()
    : m_dynamicLinks(nullptr), m_tileWidth(0), m_tileHeight(0), m_maxTiles(0), m_tileLutSize(0), m_tileLutMask(0), m_tileCount(0),
      m_polyCount(0),
      m_posLookup(nullptr), m_nextFree(nullptr), m_tiles(nullptr), m_saltBits(0), m_tileBits(0), m_polyBits(0),
      m_timeStamp(1), m_minTileX(INT_MAX), m_minTileY(INT_MAX), m_maxTileX(INT_MIN), m_maxTileY(INT_MIN)
{
    std::memset(&m_params, 0, sizeof(m_params));
    m_orig[0] = m_orig[1] = m_orig[2] = 0.0f;
}

dtNavMesh::~dtNavMesh()
{
    FreeDynamicLinks();
    for (int i = 0; i < m_maxTiles && m_tiles != nullptr; ++i)
    {
        // Only data added with DT_TILE_FREE_DATA belongs to the mesh. Other tile data is left for
        // its owner to free.
        if (m_tiles[i].flags & DT_TILE_FREE_DATA)
        {
            dtFree(m_tiles[i].data);
            m_tiles[i].data = nullptr;
            m_tiles[i].dataSize = 0;
        }
    }
    dtFree(m_posLookup);
    dtFree(m_tiles);
}

// Allocates the slots and the lookup table, and works out how the 32 bits of a reference are split
// between salt, tile and polygon. It must succeed before addTile can be used, and it refuses to
// run again once slots exist.
dtStatus dtNavMesh::init(const dtNavMeshParams* params, int maxTiles)
{
    if (m_tiles != nullptr)
        return DT_FAILURE | DT_INVALID_PARAM; // slots are given once
    if (params == nullptr || maxTiles <= 0 || params->maxTiles <= 0 || params->maxPolys <= 0 ||
        !NavFinite3(params->orig) || !(params->tileWidth > 0.0f) || !(params->tileHeight > 0.0f) ||
        !std::isfinite(params->tileWidth) || !std::isfinite(params->tileHeight))
    {
        ErrorString("Navigation mesh: the mesh parameters are out of range");
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    std::memcpy(&m_params, params, sizeof(dtNavMeshParams));
    dtVcopy(m_orig, params->orig);
    m_tileWidth = params->tileWidth;
    m_tileHeight = params->tileHeight;
    m_maxTiles = maxTiles;
    // About one bucket for four slots, rounded up to a power of two so the hash can be cut with a
    // mask. 100 slots give 25, then 32 buckets and a mask of 31. Fewer than four slots give 0,
    // which is raised to 1 below.
    m_tileLutSize = static_cast<int>(dtNextPow2(static_cast<unsigned int>(maxTiles / 4)));
    if (m_tileLutSize == 0)
        m_tileLutSize = 1;
    m_tileLutMask = m_tileLutSize - 1;

    m_tiles = static_cast<dtMeshTile*>(dtAlloc(sizeof(dtMeshTile) * static_cast<size_t>(m_maxTiles)));
    m_posLookup = static_cast<dtMeshTile**>(dtAlloc(sizeof(dtMeshTile*) * static_cast<size_t>(m_tileLutSize)));
    // Either allocation may have failed, so both pointers are freed and cleared. m_maxTiles goes
    // back to 0 as well, since the reference checks compare against it before they index the
    // slots.
    if (m_tiles == nullptr || m_posLookup == nullptr)
    {
        dtFree(m_tiles);
        dtFree(m_posLookup);
        m_tiles = nullptr;
        m_posLookup = nullptr;
        m_maxTiles = 0;
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    std::memset(m_tiles, 0, sizeof(dtMeshTile) * static_cast<size_t>(m_maxTiles));
    if (!AllocDynamicLinks())
    {
        dtFree(m_tiles);
        dtFree(m_posLookup);
        m_tiles = nullptr;
        m_posLookup = nullptr;
        m_maxTiles = 0;
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    std::memset(m_posLookup, 0, sizeof(dtMeshTile*) * static_cast<size_t>(m_tileLutSize));
    m_nextFree = nullptr;
    // Built from the last slot backwards, so that the free list hands out slot 0 first. Salts
    // start at 1, because with salt 0 the reference of slot 0 would be 0, which means no tile.
    for (int i = m_maxTiles - 1; i >= 0; --i)
    {
        m_tiles[i].salt = 1;
        m_tiles[i].next = m_nextFree;
        m_nextFree = &m_tiles[i];
    }
    // The widths come from the limits in the parameters, not from the number of slots allocated. A
    // limit of 1000 tiles rounds up to 1024 and takes 10 bits.
    m_tileBits = dtIlog2(dtNextPow2(static_cast<unsigned int>(params->maxTiles)));
    m_polyBits = dtIlog2(dtNextPow2(static_cast<unsigned int>(params->maxPolys)));
    // Computed signed: widths that together pass 32 bits leave no salt at
    // all, and must not wrap round to a large salt width.
    const int saltBits = 32 - static_cast<int>(m_tileBits) - static_cast<int>(m_polyBits);
    m_saltBits = static_cast<unsigned int>(dtClamp(saltBits, 0, 31));
    // Fewer than ten salt bits are refused, as old references would soon match again. 4096 tiles
    // take 12 bits and 1024 polygons take 10, which leaves exactly 10; doubling either limit
    // fails.
    if (saltBits < 10)
        return DT_FAILURE | DT_INVALID_PARAM;
    return DT_SUCCESS;
}

namespace
{
// The head of a stored tile set. It is copied from the image byte for byte, so its layout is part
// of the stored format.
struct NavSetHeader
{
    int magic;
    int version;
    int numTiles;
    dtNavMeshParams params;
};
static_assert(sizeof(NavSetHeader) == 40, "the tile set image starts with a 40-byte header");

dtStatus NavCheckSetHeader(const unsigned char* setData, int setSize, NavSetHeader& header)
{
    if (setData == nullptr || setSize < static_cast<int>(sizeof(NavSetHeader)))
    {
        ErrorString("Navigation mesh: the tile set is shorter than its header");
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    std::memcpy(&header, setData, sizeof(header));
    if (header.magic != DT_NAVMESH_SET_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (header.version != DT_NAVMESH_SET_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    // Each record takes at least its 8-byte head, so a count beyond that
    // cannot be true and would only size the slot table from bad data.
    if (header.numTiles < 0 || header.numTiles > (setSize - static_cast<int>(sizeof(NavSetHeader))) / 8)
    {
        ErrorString("Navigation mesh: the tile set claims " + std::to_string(header.numTiles) +
                    " tiles in " + std::to_string(setSize) + " bytes");
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    return DT_SUCCESS;
}

// Steps over one tile record; false when the record runs past the set.
bool NavReadSetRecord(const unsigned char* setData, int setSize, int& offset, dtTileRef& ref, int& size,
                      const unsigned char*& tileData)
{
    // The offset moves on only when the whole record fits, so a failed call leaves it at the bad
    // record.
    if (setSize - offset < 8)
        return false;
    std::memcpy(&ref, setData + offset, 4);
    std::memcpy(&size, setData + offset + 4, 4);
    // Compared by subtraction, so a huge size cannot overflow. In a set of 100 bytes with the
    // record at offset 40, the data may take at most 100 - 40 - 8 = 52 bytes.
    if (size < 0 || size > setSize - offset - 8)
        return false;
    tileData = setData + offset + 8;
    offset += 8 + size;
    return true;
}
} // namespace

// Builds the mesh from a stored set: checks the header, gives the mesh one slot for each record,
// then adds a private copy of each tile that is present. When a later record fails, the tiles
// added before it stay in the mesh.
dtStatus dtNavMesh::initTiles(const unsigned char* setData, int setSize)
{
    NavSetHeader header;
    const dtStatus checked = NavCheckSetHeader(setData, setSize, header);
    if (dtStatusFailed(checked))
        return checked;
    // An empty set succeeds without calling init, so there are no slots, and addTile will refuse
    // tiles afterwards.
    if (header.numTiles == 0)
    {
        m_tileCount = 0;
        return DT_SUCCESS;
    }
    const dtStatus status = init(&header.params, header.numTiles);
    if (dtStatusFailed(status))
        return status;
    int offset = static_cast<int>(sizeof(NavSetHeader));
    for (int i = 0; i < header.numTiles; ++i)
    {
        dtTileRef ref = 0;
        int size = 0;
        const unsigned char* tileData = nullptr;
        if (!NavReadSetRecord(setData, setSize, offset, ref, size, tileData))
        {
            ErrorString("Navigation mesh: tile record " + std::to_string(i) + " runs past the end of the tile set");
            return DT_FAILURE | DT_INVALID_PARAM;
        }
        // An empty record adds nothing, and its slot stays on the free list.
        if (ref == 0 || size == 0)
            continue;
        unsigned char* copy = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size)));
        if (copy == nullptr)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        std::memcpy(copy, tileData, static_cast<size_t>(size));
        // Passing the stored reference puts the tile back in the same slot with the same salt, so
        // references saved with the set stay valid.
        const dtStatus added = addTile(copy, size, DT_TILE_FREE_DATA, ref, nullptr);
        if (dtStatusFailed(added))
        {
            // addTile takes over the data only when it succeeds, so the copy has to be freed here.
            dtFree(copy);
            return added;
        }
    }
    return DT_SUCCESS;
}

// Puts one slot's tile back to its state in the stored set. The replacement is a fresh copy, so
// links and landing points written into the old data are lost and worked out again by addTile.
dtStatus dtNavMesh::restoreTile(const unsigned char* setData, int setSize, int slotIndex)
{
    NavSetHeader header;
    const dtStatus checked = NavCheckSetHeader(setData, setSize, header);
    if (dtStatusFailed(checked))
        return checked;
    // The slot must exist both in the set and in this mesh, which may have been given a different
    // number of slots.
    if (slotIndex < 0 || slotIndex >= header.numTiles || slotIndex >= m_maxTiles)
        return DT_FAILURE;
    // The slot's record is the one whose reference names the slot, as
    // loading placed it (records need not come in slot order); it is found
    // before the tile goes, so that a missing record leaves the tile.
    int offset = static_cast<int>(sizeof(NavSetHeader));
    const unsigned char* tileData = nullptr;
    int size = 0;
    for (int i = 0; i < header.numTiles && tileData == nullptr; ++i)
    {
        dtTileRef ref = 0;
        int recordSize = 0;
        const unsigned char* recordData = nullptr;
        if (!NavReadSetRecord(setData, setSize, offset, ref, recordSize, recordData))
            return DT_FAILURE | DT_INVALID_PARAM;
        if (ref != 0 && recordSize != 0 && decodePolyIdTile(ref) == static_cast<unsigned int>(slotIndex))
        {
            tileData = recordData;
            size = recordSize;
        }
    }
    if (tileData == nullptr)
        return DT_FAILURE;
    // The old tile must go first, because addTile refuses a second tile with the same cell and
    // layer.
    removeTile(encodePolyId(m_tiles[slotIndex].salt, static_cast<unsigned int>(slotIndex), 0), nullptr, nullptr);
    unsigned char* copy = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size)));
    if (copy == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    std::memcpy(copy, tileData, static_cast<size_t>(size));
    // When the slot held a tile, removeTile has just put it at the head of the free list, and a
    // last reference of 0 makes addTile take that head. The slot keeps its raised salt, so
    // references from before the restore no longer match.
    const dtStatus added = addTile(copy, size, DT_TILE_FREE_DATA, 0, nullptr);
    if (dtStatusFailed(added))
        dtFree(copy);
    return added;
}

// Checks the data, claims a slot, points the slot at the arrays inside the data and links the tile
// to its neighbours in both directions. The data is used in place and written to, so it must stay
// writable and must not be shared. On failure it still belongs to the caller.
dtStatus dtNavMesh::addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result)
{
    if (m_tiles == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    if (data == nullptr || dataSize < static_cast<int>(sizeof(dtMeshHeader)))
    {
        ErrorString("Navigation mesh: tile data of " + std::to_string(dataSize) + " bytes is shorter than its header");
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    dtMeshHeader* header = reinterpret_cast<dtMeshHeader*>(data);
    if (header->magic != DT_NAVMESH_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (header->version != DT_NAVMESH_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    std::string why;
    // PolyMask() is the highest polygon index a reference can hold, so one more is the number of
    // polygons allowed.
    if (!NavCheckTileData(data, dataSize, static_cast<int>(PolyMask()) + 1, why))
    {
        ErrorString("Navigation mesh: refused tile (" + std::to_string(header->x) + ", " + std::to_string(header->y) +
                    "): " + why);
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    // Cell and layer together identify a tile, so a second one is refused and the old one has to
    // be removed first.
    if (getTileAt(header->x, header->y, header->layer))
        return DT_FAILURE;

    dtMeshTile* tile = nullptr;
    if (lastRef == 0)
    {
        if (m_nextFree == nullptr)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        tile = m_nextFree;
        m_nextFree = tile->next;
        tile->next = nullptr;
    }
    else
    {
        // A last reference asks for one particular slot. The free list is singly linked, so the
        // walk remembers the previous entry in order to unhook a slot from the middle.
        const int tileIndex = static_cast<int>(decodePolyIdTile(lastRef));
        if (tileIndex >= m_maxTiles)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        dtMeshTile* target = &m_tiles[tileIndex];
        dtMeshTile* prev = nullptr;
        tile = m_nextFree;
        while (tile != nullptr && tile != target)
        {
            prev = tile;
            tile = tile->next;
        }
        // The wanted slot is not on the free list, which means that a tile still occupies it.
        if (tile != target)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        if (prev == nullptr)
            m_nextFree = tile->next;
        else
            prev->next = tile->next;
        // Taking over the old salt makes references handed out for this slot earlier valid again.
        tile->salt = decodePolyIdSalt(lastRef);
    }

    // No step from here on returns a failure, so a caller that sees one knows the slot and the
    // lookup table were not left half filled. The next field now chains the bucket instead of the
    // free list.
    const unsigned int h = NavComputeTileHash(header->x, header->y, m_tileLutMask);
    tile->next = m_posLookup[h];
    m_posLookup[h] = tile;

    unsigned char* d = data + NavAlign4(static_cast<int>(sizeof(dtMeshHeader)));
    tile->verts = reinterpret_cast<float*>(d);
    d += NavAlign4(static_cast<int>(sizeof(float) * 3 * header->vertCount));
    tile->polys = reinterpret_cast<dtPoly*>(d);
    d += NavAlign4(static_cast<int>(sizeof(dtPoly) * header->polyCount));
    tile->links = reinterpret_cast<dtLink*>(d);
    d += NavAlign4(static_cast<int>(sizeof(dtLink) * header->maxLinkCount));
    tile->detailMeshes = reinterpret_cast<dtPolyDetail*>(d);
    d += NavAlign4(static_cast<int>(sizeof(dtPolyDetail) * header->detailMeshCount));
    tile->detailVerts = reinterpret_cast<float*>(d);
    d += NavAlign4(static_cast<int>(sizeof(float) * 3 * header->detailVertCount));
    tile->detailTris = reinterpret_cast<unsigned short*>(d);
    d += NavAlign4(static_cast<int>(sizeof(unsigned short) * 4 * header->detailTriCount));
    // A null tree makes queryPolygonsInTile test each polygon instead.
    tile->bvTree = header->bvNodeCount ? reinterpret_cast<dtBVNode*>(d) : nullptr;
    d += NavAlign4(static_cast<int>(sizeof(dtBVNode) * header->bvNodeCount));
    tile->offMeshCons = reinterpret_cast<dtOffMeshConnection*>(d);

    // Threads the link slots into the free list. Four slots give 0, 1, 2, 3 and then DT_NULL_LINK,
    // and links stored in the data are discarded.
    tile->linksFreeList = header->maxLinkCount > 0 ? 0 : DT_NULL_LINK;
    if (header->maxLinkCount > 0)
    {
        tile->links[header->maxLinkCount - 1].next = DT_NULL_LINK;
        for (int i = 0; i < header->maxLinkCount - 1; ++i)
            tile->links[i].next = static_cast<unsigned int>(i + 1);
    }
    tile->header = header;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;

    // Must run first: it resets firstLink of each polygon in the tile, and the later steps push
    // their links in front of it.
    connectIntLinks(tile);
    connectIntOffMeshLinks(tile);

    const int MAX_NEIS = 32;
    dtMeshTile* neis[MAX_NEIS];
    int nneis = getTilesAt(header->x, header->y, neis, MAX_NEIS);
    for (int j = 0; j < nneis; ++j)
    {
        // The tile is already in the lookup table, so the search of its own cell finds it as well.
        if (neis[j] == tile)
            continue;
        // Links are stored on the side they start from, so each pair is joined in both directions.
        // This makes the order in which neighbouring tiles are added matter little: the later one
        // completes the join. Side -1 stands for another layer of the same cell.
        connectExtLinks(tile, neis[j], -1);
        connectExtLinks(neis[j], tile, -1);
        connectExtOffMeshLinks(tile, neis[j], -1);
        connectExtOffMeshLinks(neis[j], tile, -1);
    }
    for (int i = 0; i < 8; ++i)
    {
        nneis = getNeighbourTilesAt(header->x, header->y, i, neis, MAX_NEIS);
        for (int j = 0; j < nneis; ++j)
        {
            // The neighbour lies on side i of this tile, and this tile lies on the opposite side
            // of the neighbour.
            connectExtLinks(tile, neis[j], i);
            connectExtLinks(neis[j], tile, NavOppositeTile(i));
            connectExtOffMeshLinks(tile, neis[j], i);
            connectExtOffMeshLinks(neis[j], tile, NavOppositeTile(i));
        }
    }
    if (result != nullptr)
        *result = getTileRef(tile);
    ResetDynamicTile(static_cast<int>(tile - m_tiles), header->polyCount);
    m_tileCount += 1;
    m_polyCount += header->polyCount;
    // The range only grows; removing a tile does not shrink it. It is an outer limit for
    // queryPolygons and not an exact extent.
    m_minTileX = dtMin(m_minTileX, header->x);
    m_maxTileX = dtMax(m_maxTileX, header->x);
    m_minTileY = dtMin(m_minTileY, header->y);
    m_maxTileY = dtMax(m_maxTileY, header->y);
    return DT_SUCCESS;
}

// Unhooks the tile from the lookup table and from its neighbours, then frees its slot under a new
// salt. The data is freed or handed back, depending on how the tile was added. A caller passing
// null for both outputs gets no pointer to data the mesh does not own.
dtStatus dtNavMesh::removeTile(dtTileRef ref, unsigned char** data, int* dataSize)
{
    if (ref == 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    const unsigned int tileIndex = decodePolyIdTile(ref);
    const unsigned int tileSalt = decodePolyIdSalt(ref);
    if (static_cast<int>(tileIndex) >= m_maxTiles)
        return DT_FAILURE | DT_INVALID_PARAM;
    dtMeshTile* tile = &m_tiles[tileIndex];
    // A matching salt is not enough: a free slot has a current salt as well, but no header.
    if (tile->salt != tileSalt || tile->header == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;

    // Called while the tile's header, polygons and salt are still in place.
    ClearDynamicTile(static_cast<int>(tileIndex));
    // Read now because the header lies inside the data block, which may be freed before the count
    // is used.
    const int removedPolys = tile->header->polyCount;
    const unsigned int h = NavComputeTileHash(tile->header->x, tile->header->y, m_tileLutMask);
    dtMeshTile* prev = nullptr;
    dtMeshTile* cur = m_posLookup[h];
    while (cur != nullptr)
    {
        if (cur == tile)
        {
            if (prev != nullptr)
                prev->next = cur->next;
            else
                m_posLookup[h] = cur->next;
            break;
        }
        prev = cur;
        cur = cur->next;
    }

    // The neighbours' links into this tile have to go while the header still tells its cell. The
    // tile's own links need no such work, as they lie inside its data block.
    const int MAX_NEIS = 32;
    dtMeshTile* neis[MAX_NEIS];
    int nneis = getTilesAt(tile->header->x, tile->header->y, neis, MAX_NEIS);
    for (int j = 0; j < nneis; ++j)
        if (neis[j] != tile)
            unconnectExtLinks(neis[j], tile);
    for (int i = 0; i < 8; ++i)
    {
        nneis = getNeighbourTilesAt(tile->header->x, tile->header->y, i, neis, MAX_NEIS);
        for (int j = 0; j < nneis; ++j)
            unconnectExtLinks(neis[j], tile);
    }

    // Data owned by the mesh is freed here, and the caller gets null and 0. Otherwise the caller
    // gets the block back and is responsible for it again.
    if (tile->flags & DT_TILE_FREE_DATA)
    {
        dtFree(tile->data);
        tile->data = nullptr;
        tile->dataSize = 0;
        if (data != nullptr)
            *data = nullptr;
        if (dataSize != nullptr)
            *dataSize = 0;
    }
    else
    {
        if (data != nullptr)
            *data = tile->data;
        if (dataSize != nullptr)
            *dataSize = tile->dataSize;
    }
    tile->header = nullptr;
    tile->flags = 0;
    tile->linksFreeList = 0;
    tile->polys = nullptr;
    tile->verts = nullptr;
    tile->links = nullptr;
    tile->detailMeshes = nullptr;
    tile->detailVerts = nullptr;
    tile->detailTris = nullptr;
    tile->bvTree = nullptr;
    tile->offMeshCons = nullptr;
    tile->data = nullptr;
    tile->dataSize = 0;
    // Raising the salt makes old references to this slot fail. With ten salt bits 1023 goes to 0
    // and is then set to 1, since salt 0 would let a reference come out as 0.
    tile->salt = (tile->salt + 1) & SaltMask();
    if (tile->salt == 0)
        tile->salt = 1;
    // The slot goes to the head of the list, so the next addTile without a last reference takes
    // it. restoreTile depends on this.
    tile->next = m_nextFree;
    m_nextFree = tile;
    m_tileCount -= 1;
    m_polyCount -= removedPolys;
    return DT_SUCCESS;
}

// After wrapping round the stamp skips 0 and goes to 1, so a counter that has been raised does not
// read 0.
void dtNavMesh::RaiseTimeStamp()
{
    m_timeStamp += 1;
    if (m_timeStamp == 0)
        m_timeStamp = 1;
}

// Turns the neighbour numbers stored in the polygons into links within the tile. Edges on a tile
// border are left to connectExtLinks.
void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        poly->firstLink = DT_NULL_LINK;
        if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            continue;
        // Each link is pushed to the front of the list, so going through the edges backwards
        // leaves them in rising order: a quad with four inner edges reads 0, 1, 2, 3.
        for (int j = poly->vertCount - 1; j >= 0; --j)
        {
            if (poly->neis[j] == 0 || (poly->neis[j] & DT_EXT_LINK))
                continue;
            const unsigned int idx = NavAllocLink(tile);
            // With no slot left, the edge simply stays unlinked and the tile is still added.
            if (idx == DT_NULL_LINK)
                continue;
            dtLink* link = &tile->links[idx];
            // Stored neighbours count from one and reference indices from zero, so a stored 5
            // becomes polygon 4.
            link->ref = base | static_cast<dtPolyRef>(poly->neis[j] - 1);
            link->edge = static_cast<unsigned char>(j);
            link->side = 0xff;
            link->bmin = link->bmax = 0;
            link->next = poly->firstLink;
            poly->firstLink = idx;
        }
    }
}

// Lands the connections of a tile on its own ground. The start is landed here in each case, the
// end only when it lies in the same tile; an end beyond a border is landed by
// connectExtOffMeshLinks.
void dtNavMesh::connectIntOffMeshLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = &tile->offMeshCons[i];
        dtPoly* poly = &tile->polys[con->poly];
        const float ext[3] = {con->rad, tile->header->walkableClimb, con->rad};
        for (int j = 0; j < 2; ++j)
        {
            const unsigned char side = j == 0 ? 0xff : con->side;
            if (side != 0xff)
                continue;
            const float* p = &con->pos[j * 3];
            float nearestPt[3];
            const dtPolyRef ref = findNearestPolyInTile(tile, p, ext, nearestPt);
            if (ref == 0)
                continue;
            // The search used a box, but the landing area is a circle. With radius 1, a point 0.9
            // away on both x and z lies in the box, yet 0.81 + 0.81 = 1.62 exceeds 1, so it is
            // refused.
            if (dtSqr(nearestPt[0] - p[0]) + dtSqr(nearestPt[2] - p[2]) > dtSqr(con->rad))
                continue;
            // Moves the connection polygon's vertex onto the ground it landed on.
            // getOffMeshConnectionPolyEndPoints later returns this point and not the one stored in
            // the connection.
            dtVcopy(&tile->verts[poly->verts[j] * 3], nearestPt);
            const unsigned int idx = NavAllocLink(tile);
            if (idx == DT_NULL_LINK)
                continue;
            dtLink* link = &tile->links[idx];
            link->ref = ref;
            // For a connection polygon the edge number tells which end the link belongs to: 0 for
            // the start, 1 for the end.
            link->edge = static_cast<unsigned char>(j);
            link->side = 0xff;
            link->bmin = link->bmax = 0;
            link->next = poly->firstLink;
            poly->firstLink = idx;
            // The ground at the start needs a link onto the connection so that a path can enter
            // it. The ground at the end gets one only when the connection may be used both ways.
            if (j == 0 || (con->flags & DT_OFFMESH_CON_BIDIR))
            {
                const unsigned int tidx = NavAllocLink(tile);
                if (tidx == DT_NULL_LINK)
                    continue;
                const unsigned short landPolyIdx = static_cast<unsigned short>(decodePolyIdPoly(ref));
                dtPoly* landPoly = &tile->polys[landPolyIdx];
                dtLink* back = &tile->links[tidx];
                back->ref = base | static_cast<dtPolyRef>(con->poly);
                back->edge = 0xff;
                back->side = 0xff;
                back->bmin = back->bmax = 0;
                back->next = landPoly->firstLink;
                landPoly->firstLink = tidx;
            }
        }
    }
}

// Finds the polygons of a tile whose edges on the given side touch the edge from va to vb. It
// writes a reference and the shared stretch of border for each and returns how many it wrote, at
// most maxcon.
int dtNavMesh::findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side,
                                   dtPolyRef* con, float* conarea, int maxcon) const
{
    if (tile == nullptr)
        return 0;
    float amin[2], amax[2];
    NavCalcSlabEndPoints(va, vb, amin, amax, side);
    const float apos = NavGetSlabCoord(va, side);
    float bmin[2], bmax[2];
    // A border edge stores the side it lies on, so comparing with this one value finds the edges
    // that face the asking tile.
    const unsigned short m = DT_EXT_LINK | static_cast<unsigned short>(side);
    int n = 0;
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtPoly* poly = &tile->polys[i];
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if (poly->neis[j] != m)
                continue;
            const float* vc = &tile->verts[poly->verts[j] * 3];
            const float* vd = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            const float bpos = NavGetSlabCoord(vc, side);
            // The two borders must lie within 0.01 of each other across the border, or the edges
            // face each other without touching.
            if (std::fabs(apos - bpos) > 0.01f)
                continue;
            NavCalcSlabEndPoints(vc, vd, bmin, bmax, side);
            if (!NavOverlapSlabs(amin, amax, bmin, bmax, 0.01f, tile->header->walkableClimb))
                continue;
            if (n < maxcon)
            {
                // The shared stretch runs from the larger lower end to the smaller upper end: 0 to
                // 6 and 4 to 10 give 4 to 6. These are world coordinates along the border.
                conarea[n * 2 + 0] = dtMax(amin[0], bmin[0]);
                conarea[n * 2 + 1] = dtMin(amax[0], bmax[0]);
                con[n] = base | static_cast<dtPolyRef>(i);
                n++;
            }
            // One touching edge is enough, so a polygon is reported at most once.
            break;
        }
    }
    return n;
}

// Links the border edges of one tile to the polygons of another, in one direction only; addTile
// calls it again with the tiles exchanged. A side of -1 takes edges on any side.
void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    if (tile == nullptr)
        return;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if ((poly->neis[j] & DT_EXT_LINK) == 0)
                continue;
            const int dir = static_cast<int>(poly->neis[j] & 0xff);
            if (side != -1 && dir != side)
                continue;
            const float* va = &tile->verts[poly->verts[j] * 3];
            const float* vb = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            dtPolyRef nei[4];
            float neia[4 * 2];
            // At most four neighbours are linked for one edge. The neighbour's edge carries the
            // side seen from its own tile, hence the opposite one.
            const int nnei = findConnectingPolys(va, vb, target, NavOppositeTile(dir), nei, neia, 4);
            for (int k = 0; k < nnei; ++k)
            {
                const unsigned int idx = NavAllocLink(tile);
                if (idx == DT_NULL_LINK)
                    continue;
                dtLink* link = &tile->links[idx];
                link->ref = nei[k];
                link->edge = static_cast<unsigned char>(j);
                link->side = static_cast<unsigned char>(dir);
                link->bmin = 0;
                link->bmax = 255;
                link->next = poly->firstLink;
                poly->firstLink = idx;
                // Maps a fraction of the edge to a byte, cutting off values that rounding has
                // pushed outside 0 to 1.
                auto quantise = [](float t) -> unsigned char {
                    if (t < 0.0f)
                        return 0;
                    if (t > 1.0f)
                        return 255;
                    return static_cast<unsigned char>(t * 255.0f);
                };
                if (dir == 0 || dir == 4)
                {
                    // Turns the shared stretch into fractions of the edge from va to vb. An edge
                    // from z 0 to 10 shared from 2.5 to 5 gives 0.25 and 0.5, stored as 63 and
                    // 127. If the edge runs from 10 to 0, the fractions come out reversed as 0.75
                    // and 0.5 and are swapped.
                    float tmin = (neia[k * 2 + 0] - va[2]) / (vb[2] - va[2]);
                    float tmax = (neia[k * 2 + 1] - va[2]) / (vb[2] - va[2]);
                    if (tmin > tmax)
                        dtSwap(tmin, tmax);
                    link->bmin = quantise(tmin);
                    link->bmax = quantise(tmax);
                }
                else if (dir == 2 || dir == 6)
                {
                    float tmin = (neia[k * 2 + 0] - va[0]) / (vb[0] - va[0]);
                    float tmax = (neia[k * 2 + 1] - va[0]) / (vb[0] - va[0]);
                    if (tmin > tmax)
                        dtSwap(tmin, tmax);
                    link->bmin = quantise(tmin);
                    link->bmax = quantise(tmax);
                }
            }
        }
    }
}

// Lands the far ends of the target's connections in this tile. The connections belong to target,
// while tile provides the ground; side is where target lies as seen from tile.
void dtNavMesh::connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    if (tile == nullptr || target == nullptr || target->header->offMeshConCount == 0)
        return;
    // Connections between layers of one cell are left unlanded: only the
    // far side of a border is served here.
    if (side == -1)
        return;
    // A connection stores the border it leaves through as seen from its own tile. If target lies
    // on side 0 of tile, only its connections with side 4 lead here.
    const unsigned char oppositeSide = static_cast<unsigned char>(NavOppositeTile(side));
    for (int i = 0; i < target->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* targetCon = &target->offMeshCons[i];
        if (targetCon->side != oppositeSide)
            continue;
        dtPoly* targetPoly = &target->polys[targetCon->poly];
        const float ext[3] = {targetCon->rad, target->header->walkableClimb, targetCon->rad};
        const float* p = &targetCon->pos[3];
        float nearestPt[3];
        const dtPolyRef ref = findNearestPolyInTile(tile, p, ext, nearestPt);
        if (ref == 0)
            continue;
        // As with the start, the box search is narrowed to a circle of the connection's radius.
        if (dtSqr(nearestPt[0] - p[0]) + dtSqr(nearestPt[2] - p[2]) > dtSqr(targetCon->rad))
            continue;
        // Writes into the target's data, not this tile's: the connection's end vertex moves to the
        // landing point found here.
        dtVcopy(&target->verts[targetPoly->verts[1] * 3], nearestPt);
        const unsigned int idx = NavAllocLink(target);
        if (idx != DT_NULL_LINK)
        {
            dtLink* link = &target->links[idx];
            link->ref = ref;
            link->edge = 1;
            link->side = oppositeSide;
            link->bmin = link->bmax = 0;
            link->next = targetPoly->firstLink;
            targetPoly->firstLink = idx;
        }
        // The link back from the ground lies in this tile and takes a slot from this tile's own
        // list.
        if (targetCon->flags & DT_OFFMESH_CON_BIDIR)
        {
            const unsigned int tidx = NavAllocLink(tile);
            if (tidx != DT_NULL_LINK)
            {
                const unsigned short landPolyIdx = static_cast<unsigned short>(decodePolyIdPoly(ref));
                dtPoly* landPoly = &tile->polys[landPolyIdx];
                dtLink* link = &tile->links[tidx];
                link->ref = getPolyRefBase(target) | static_cast<dtPolyRef>(targetCon->poly);
                link->edge = 0xff;
                link->side = static_cast<unsigned char>(side);
                link->bmin = link->bmax = 0;
                link->next = landPoly->firstLink;
                landPoly->firstLink = tidx;
            }
        }
    }
}

// Drops the links from tile into target and gives their slots back. Only the slot number is
// compared, not the salt.
void dtNavMesh::unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target)
{
    if (tile == nullptr || target == nullptr)
        return;
    const unsigned int targetNum = decodePolyIdTile(getTileRef(target));
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        unsigned int j = poly->firstLink;
        unsigned int pj = DT_NULL_LINK;
        while (j != DT_NULL_LINK)
        {
            // Side 0xff marks a link made within one tile, which has to stay.
            if (tile->links[j].side != 0xff && decodePolyIdTile(tile->links[j].ref) == targetNum)
            {
                // Read before the link is freed, because NavFreeLink reuses the next field for the
                // free list.
                const unsigned int nj = tile->links[j].next;
                if (pj == DT_NULL_LINK)
                    poly->firstLink = nj;
                else
                    tile->links[pj].next = nj;
                NavFreeLink(tile, j);
                j = nj;
            }
            else
            {
                pj = j;
                j = tile->links[j].next;
            }
        }
    }
}

// Gives the cell that holds a position. Rounding goes downwards and not towards zero: with an
// origin of 0 and a width of 10, x = -5 gives -0.5 and so cell -1, not 0. The clamp keeps far
// positions within the range an int can hold.
void dtNavMesh::calcTileLoc(const float* pos, int* tx, int* ty) const
{
    const float limit = float(DT_MAX_TILE_COORDINATE);
    const float fx = dtClamp((pos[0] - m_orig[0]) / m_tileWidth, -limit, limit);
    const float fy = dtClamp((pos[2] - m_orig[2]) / m_tileHeight, -limit, limit);
    // A NaN position lands on the origin cell rather than an undefined cast.
    *tx = std::isnan(fx) ? 0 : static_cast<int>(std::floor(fx));
    *ty = std::isnan(fy) ? 0 : static_cast<int>(std::floor(fy));
}

// Different cells can share a bucket, so the coordinates are compared as well as the hash.
const dtMeshTile* dtNavMesh::getTileAt(int x, int y, int layer) const
{
    if (m_posLookup == nullptr)
        return nullptr;
    const unsigned int h = NavComputeTileHash(x, y, m_tileLutMask);
    for (dtMeshTile* tile = m_posLookup[h]; tile != nullptr; tile = tile->next)
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y && tile->header->layer == layer)
            return tile;
    return nullptr;
}

// Collects the layers of one cell, in bucket order and not by layer number. Layers beyond maxTiles
// are left out without notice.
int dtNavMesh::getTilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const
{
    if (m_posLookup == nullptr)
        return 0;
    int n = 0;
    const unsigned int h = NavComputeTileHash(x, y, m_tileLutMask);
    for (dtMeshTile* tile = m_posLookup[h]; tile != nullptr; tile = tile->next)
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y && n < maxTiles)
            tiles[n++] = tile;
    return n;
}

int dtNavMesh::getTilesAt(int x, int y, dtMeshTile const** tiles, int maxTiles) const
{
    return getTilesAt(x, y, const_cast<dtMeshTile**>(tiles), maxTiles);
}

// Sides go round the cell in eighths from +x through +y: even sides share a border, odd ones only
// a corner. With this numbering the opposite side is four steps away.
int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const
{
    int nx = x, ny = y;
    switch (side)
    {
    case 0: nx++; break;
    case 1: nx++; ny++; break;
    case 2: ny++; break;
    case 3: nx--; ny++; break;
    case 4: nx--; break;
    case 5: nx--; ny--; break;
    case 6: ny--; break;
    case 7: nx++; ny--; break;
    default: break;
    }
    return getTilesAt(nx, ny, tiles, maxTiles);
}

// The reference of a tile is that of its polygon 0. The slot number comes from the pointer, so the
// tile must be one of this mesh's slots.
dtTileRef dtNavMesh::getTileRef(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    const unsigned int it = static_cast<unsigned int>(tile - m_tiles);
    return encodePolyId(tile->salt, it, 0);
}

// The polygon bits of a tile reference are 0, so an index can be added with a plain OR.
dtPolyRef dtNavMesh::getPolyRefBase(const dtMeshTile* tile) const
{
    return getTileRef(tile);
}

// Gives null for a reference from before the slot's tile was removed, because removal raised the
// salt.
const dtMeshTile* dtNavMesh::getTileByRef(dtTileRef ref) const
{
    if (ref == 0)
        return nullptr;
    const unsigned int tileIndex = decodePolyIdTile(ref);
    const unsigned int tileSalt = decodePolyIdSalt(ref);
    if (static_cast<int>(tileIndex) >= m_maxTiles)
        return nullptr;
    const dtMeshTile* tile = &m_tiles[tileIndex];
    if (tile->salt != tileSalt)
        return nullptr;
    return tile;
}

// Uses the const overload for the lookup. On failure the caller's pointers are left as they were.
dtStatus dtNavMesh::getTileAndPolyByRef(dtPolyRef ref, dtMeshTile** tile, dtPoly** poly)
{
    const dtMeshTile* t = nullptr;
    const dtPoly* p = nullptr;
    const dtStatus status = static_cast<const dtNavMesh*>(this)->getTileAndPolyByRef(ref, &t, &p);
    if (dtStatusSucceed(status))
    {
        *tile = const_cast<dtMeshTile*>(t);
        *poly = const_cast<dtPoly*>(p);
    }
    return status;
}

// Checks neither the salt nor the ranges, so it is only for a reference known to be valid at this
// moment. An old one would index past the arrays or through a null pointer.
void dtNavMesh::getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    unsigned int salt, it, ip;
    decodePolyId(ref, salt, it, ip);
    *tile = &m_tiles[it];
    *poly = &m_tiles[it].polys[ip];
}

// Reports the polygons whose bounds meet the box of half size extents around the center, in groups
// of at most 32. 70 hits arrive as 32, 32 and 6, so a callback must gather its results over
// several calls.
dtStatus dtNavMesh::queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                        dtQueryCallback* callback) const
{
    const int batchSize = 32;
    dtPolyRef polyRefs[batchSize];
    const dtPoly* polys[batchSize];
    int n = 0;
    float qmin[3], qmax[3];
    dtVsub(qmin, center, extents);
    dtVadd(qmax, center, extents);
    const dtPolyRef base = getPolyRefBase(tile);
    // Hands over a full group before storing the next polygon, so the arrays cannot overflow.
    auto report = [&](int i) {
        if (n == batchSize)
        {
            callback->processPolygons(tile, polyRefs, polys, n);
            n = 0;
        }
        polyRefs[n] = base | static_cast<dtPolyRef>(i);
        polys[n] = &tile->polys[i];
        n++;
    };
    if (tile->bvTree != nullptr)
    {
        const dtBVNode* node = &tile->bvTree[0];
        const dtBVNode* end = &tile->bvTree[tile->header->bvNodeCount];
        const float* tbmin = tile->header->bmin;
        const float* tbmax = tile->header->bmax;
        const float qfac = tile->header->bvQuantFactor;
        unsigned short bmin[3], bmax[3];
        for (int k = 0; k < 3; ++k)
        {
            // A box that is no box meets no polygon.
            if (std::isnan(qmin[k]) || std::isnan(qmax[k]))
                return DT_SUCCESS;
            // Clamped first, so the conversion to an integer is defined
            // (the tile's bounds fit the tree's steps, checked when added).
            const float lo = dtClamp(qmin[k], tbmin[k], tbmax[k]) - tbmin[k];
            const float hi = dtClamp(qmax[k], tbmin[k], tbmax[k]) - tbmin[k];
            // The lower bound is rounded down to an even step and the upper one up to an odd step,
            // which widens the box instead of losing polygons at its edge. Steps of 7.3 and 8.2
            // become 6 and 9.
            bmin[k] = static_cast<unsigned short>(static_cast<unsigned int>(qfac * lo) & 0xfffe);
            bmax[k] = static_cast<unsigned short>(static_cast<unsigned int>(qfac * hi + 1) | 1);
        }
        // The nodes lie in depth-first order, so the walk needs no stack. It moves forward on each
        // turn, since a skip is at least one node.
        while (node < end)
        {
            const bool overlap = bmin[0] <= node->bmax[0] && bmax[0] >= node->bmin[0] && bmin[1] <= node->bmax[1] &&
                                 bmax[1] >= node->bmin[1] && bmin[2] <= node->bmax[2] && bmax[2] >= node->bmin[2];
            const bool isLeaf = node->i >= 0;
            if (isLeaf && overlap)
                report(node->i);
            // A leaf moves on by one even when it misses, because its value is a polygon index and
            // not a skip. An inner node that misses jumps over its whole subtree.
            if (overlap || isLeaf)
                node++;
            else
                node += -node->i;
        }
    }
    else
    {
        // Without a tree the box of each polygon is built from its vertices. Connections are
        // passed over here, so they are not reported as ground.
        for (int i = 0; i < tile->header->polyCount; ++i)
        {
            const dtPoly* p = &tile->polys[i];
            if (p->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                continue;
            float bmin[3], bmax[3];
            const float* v = &tile->verts[p->verts[0] * 3];
            dtVcopy(bmin, v);
            dtVcopy(bmax, v);
            for (int j = 1; j < p->vertCount; ++j)
            {
                v = &tile->verts[p->verts[j] * 3];
                dtVmin(bmin, v);
                dtVmax(bmax, v);
            }
            if (qmin[0] <= bmax[0] && qmax[0] >= bmin[0] && qmin[1] <= bmax[1] && qmax[1] >= bmin[1] &&
                qmin[2] <= bmax[2] && qmax[2] >= bmin[2])
                report(i);
        }
    }
    // The last group is usually not full. With no hits the callback is not called at all.
    if (n > 0)
        callback->processPolygons(tile, polyRefs, polys, n);
    return DT_SUCCESS;
}

// Turns the box into a range of cells and queries the tiles in them. The callback hears from one
// tile at a time.
dtStatus dtNavMesh::queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const
{
    if (m_tileCount == 0)
        return DT_SUCCESS;
    float bmin[3], bmax[3];
    dtVsub(bmin, center, extents);
    dtVadd(bmax, center, extents);
    int minx, miny, maxx, maxy;
    calcTileLoc(bmin, &minx, &miny);
    calcTileLoc(bmax, &maxx, &maxy);
    // Cuts the range to the cells that have held tiles, so a huge box does not walk empty space.
    minx = dtMax(minx, m_minTileX);
    miny = dtMax(miny, m_minTileY);
    maxx = dtMin(maxx, m_maxTileX);
    maxy = dtMin(maxy, m_maxTileY);
    if (minx > maxx || miny > maxy)
        return DT_SUCCESS;
    // Tiles far apart leave a grid of cells far larger than the tiles in
    // it: the slots are walked instead.
    if ((static_cast<long long>(maxx) - minx + 1) * (static_cast<long long>(maxy) - miny + 1) > m_maxTiles)
    {
        // With two slots and tiles at (0, 0) and (1000, 1000), a box over both would cover 1001 *
        // 1001 cells, over a million lookups instead of two slots.
        for (int i = 0; i < m_maxTiles; ++i)
        {
            const dtMeshTile* tile = &m_tiles[i];
            if (tile->header != nullptr && tile->header->x >= minx && tile->header->x <= maxx &&
                tile->header->y >= miny && tile->header->y <= maxy)
                queryPolygonsInTile(tile, center, extents, callback);
        }
        return DT_SUCCESS;
    }
    const int MAX_NEIS = 32;
    const dtMeshTile* neis[MAX_NEIS];
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x)
        {
            const int nneis = getTilesAt(x, y, neis, MAX_NEIS);
            for (int j = 0; j < nneis; ++j)
                queryPolygonsInTile(neis[j], center, extents, callback);
        }
    return DT_SUCCESS;
}

// Returns 0 when no polygon is found. The nearest point is then the origin and means nothing, so
// callers must look at the reference first.
dtPolyRef dtNavMesh::findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                           float* nearestPt) const
{
    NavNearestInTile query(*this, center);
    queryPolygonsInTile(tile, center, extents, &query);
    if (nearestPt != nullptr)
        dtVcopy(nearestPt, query.m_nearestPoint);
    return query.m_nearestRef;
}

// Finds the nearest point on the surface of a polygon by trying its triangles in turn. For a
// connection, or a polygon without a detail mesh, closest is left untouched, so the caller has to
// set it beforehand.
void dtNavMesh::closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                         float* closest) const
{
    float best = FLT_MAX;
    auto consider = [&](const float* a, const float* b, const float* c) {
        float pt[3];
        dtClosestPtPointTriangle(pt, pos, a, b, c);
        const float d = dtVdistSqr(pos, pt);
        if (d < best)
        {
            dtVcopy(closest, pt);
            best = d;
        }
    };
    if (tile->header->flags & DT_MESH_HEADER_USE_HEIGHT_MESH)
    {
        dtVset(closest, FLT_MAX, FLT_MAX, FLT_MAX);
        // Splits the polygon into a fan around its first vertex: five vertices give the triangles
        // 0-1-2, 0-2-3 and 0-3-4.
        for (int i = 1; i + 1 < poly->vertCount; ++i)
            consider(&tile->verts[poly->verts[0] * 3], &tile->verts[poly->verts[i] * 3],
                     &tile->verts[poly->verts[i + 1] * 3]);
        return;
    }
    const unsigned int ip = static_cast<unsigned int>(poly - tile->polys);
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || static_cast<int>(ip) >= tile->header->detailMeshCount)
        return;
    const dtPolyDetail* pd = &tile->detailMeshes[ip];
    for (int j = 0; j < pd->triCount; ++j)
    {
        const unsigned short* t = &tile->detailTris[(pd->triBase + static_cast<unsigned int>(j)) * 4];
        const float* v[3];
        for (int k = 0; k < 3; ++k)
        {
            // Low indices are the polygon's own corners, and the rest count on into its detail
            // vertices. With 4 corners, index 5 is detail vertex vertBase + 1.
            if (t[k] < poly->vertCount)
                v[k] = &tile->verts[poly->verts[t[k]] * 3];
            else
                v[k] = &tile->detailVerts[(pd->vertBase + (t[k] - poly->vertCount)) * 3];
        }
        consider(v[0], v[1], v[2]);
    }
}

// Gives the ends of a connection in the order of travel, judged by the polygon the path came from.
dtStatus dtNavMesh::getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos,
                                                      float* endPos) const
{
    int slot = 0, index = 0;
    // Connections made at run time are not polygons of a tile, so they are recognised first and
    // answered from their own records.
    if (GetDynamicOffMeshLinkTileAndIndex(polyRef, &slot, &index))
        return GetDynamicOffMeshConnectionPolyEndPoints(prevRef, GetDynamicOffMeshLinkData(polyRef), slot, startPos,
                                                        endPos);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(getTileAndPolyByRef(polyRef, &tile, &poly)))
        return DT_FAILURE;
    if (poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return DT_FAILURE;
    int idx0 = 0, idx1 = 1;
    for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
    {
        // The link with edge 0 leads to the ground at the start. If the path did not come from
        // there, it entered at the far end and the two points are exchanged. Without such a link
        // the stored order stands.
        if (tile->links[i].edge == 0)
        {
            if (tile->links[i].ref != prevRef)
            {
                idx0 = 1;
                idx1 = 0;
            }
            break;
        }
    }
    dtVcopy(startPos, &tile->verts[poly->verts[idx0] * 3]);
    dtVcopy(endPos, &tile->verts[poly->verts[idx1] * 3]);
    return DT_SUCCESS;
}

// Looks up the stored connection behind a reference. It returns false for a reference that is out
// of date, for ground and for an index outside the connection range; poly may be null when it is
// not wanted.
bool dtNavMesh::getOffMeshConnectionAndPoly(dtPolyRef ref, const dtOffMeshConnection** con,
                                            const dtPoly** poly) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* p = nullptr;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &tile, &p)))
        return false;
    if (p->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return false;
    // The polygons of connections lie together from offMeshBase on, in the same order as the
    // connections. With a base of 40, polygon 42 belongs to connection 2.
    const int idx = static_cast<int>(decodePolyIdPoly(ref)) - tile->header->offMeshBase;
    if (idx < 0 || idx >= tile->header->offMeshConCount)
        return false;
    *con = &tile->offMeshCons[idx];
    if (poly != nullptr)
        *poly = p;
    return true;
}

// The time stamp is not raised here, unlike in the setters for access and cost below.
dtStatus dtNavMesh::setOffMeshPolyInstanceID(dtPolyRef ref, int instanceID)
{
    const dtOffMeshConnection* con = nullptr;
    if (!getOffMeshConnectionAndPoly(ref, &con, nullptr))
        return DT_FAILURE | DT_INVALID_PARAM;
    const_cast<dtOffMeshConnection*>(con)->instanceID = instanceID;
    return DT_SUCCESS;
}

// Opens or closes a connection through its polygon's flags. The area number stays, so opening it
// again can rebuild the flag from it.
dtStatus dtNavMesh::setOffMeshPolyAccess(dtPolyRef ref, bool open)
{
    const dtOffMeshConnection* con = nullptr;
    const dtPoly* poly = nullptr;
    if (!getOffMeshConnectionAndPoly(ref, &con, &poly))
        return DT_FAILURE | DT_INVALID_PARAM;
    const unsigned int area = poly->getArea();
    // The flag is the bit numbered by the area: area 3 gives 8. Areas from 32 on have no bit, and
    // shifting that far would be undefined, so they get 0.
    const_cast<dtPoly*>(poly)->flags = open ? (area < 32 ? 1u << area : 0u) : 0u;
    RaiseTimeStamp();
    return DT_SUCCESS;
}

// Sets the cost on a connection made at run time if the reference names one, otherwise on a stored
// one.
dtStatus dtNavMesh::setOffMeshPolyCostOverride(dtPolyRef ref, float costOverride)
{
    if (dtDynamicOffMeshLinkData* record = GetDynamicOffMeshLink(ref))
    {
        // Any negative value is kept as -1, and so is a value that is not a number, because the
        // comparison fails for it. 0 is a real cost and is kept.
        record->costOverride = costOverride >= 0.0f ? costOverride : -1.0f;
        RaiseTimeStamp();
        return DT_SUCCESS;
    }
    const dtOffMeshConnection* con = nullptr;
    if (!getOffMeshConnectionAndPoly(ref, &con, nullptr))
        return DT_FAILURE | DT_INVALID_PARAM;
    const_cast<dtOffMeshConnection*>(con)->costOverride = costOverride >= 0.0f ? costOverride : -1.0f;
    RaiseTimeStamp();
    return DT_SUCCESS;
}

// Gives the connection's place among those of its tile, or -1.
// GetPolyRefFromStaticOffMeshLinkIndex goes the other way, given the slot as well.
int dtNavMesh::GetStaticOffMeshLinkIndexFromPolyRef(dtPolyRef ref) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)) || poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return -1;
    const int idx = static_cast<int>(decodePolyIdPoly(ref)) - tile->header->offMeshBase;
    return idx >= 0 && idx < tile->header->offMeshConCount ? idx : -1;
}

dtPolyRef dtNavMesh::GetPolyRefFromStaticOffMeshLinkIndex(int slotIndex, int index) const
{
    if (slotIndex < 0 || slotIndex >= m_maxTiles || m_tiles[slotIndex].header == nullptr)
        return 0;
    const dtMeshTile* tile = &m_tiles[slotIndex];
    // The slot is checked but the index is not, so it must lie between 0 and the tile's
    // offMeshConCount - 1. The reference carries the slot's current salt and stops matching once
    // the tile is removed.
    return getPolyRefBase(tile) | static_cast<dtPolyRef>(tile->header->offMeshBase + index);
}
