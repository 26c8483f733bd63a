// The tiled navigation mesh: tile data layout, polygon references, tile
// slots with their hash grid, links inside and across tiles, landing of
// off-mesh connections, and box queries over polygons.
#pragma once

#include <cstdint>

// Models the mesh as an array of tile slots and names a polygon by one 32-bit reference that packs
// the slot's salt, the slot index and the polygon index. A lookup decodes the reference, checks
// each part against the slot and only then hands out pointers, so a reference whose salt no longer
// matches fails instead of reaching another tile's polygon. The bit widths of the three parts are
// held by the mesh, so they must be set before a reference is made or read, and a reference has
// meaning only for the mesh that made it. Links created at run time are held apart from the tile
// data and share the same reference format.
typedef unsigned int dtStatus;
typedef unsigned int dtPolyRef;
typedef unsigned int dtTileRef;

// A status combines one outcome bit from the top of the word with detail bits from the low 24, so
// several details can travel together. For example, DT_FAILURE | DT_INVALID_PARAM is 0x80000008.
static const unsigned int DT_FAILURE = 1u << 31;
static const unsigned int DT_SUCCESS = 1u << 30;
static const unsigned int DT_IN_PROGRESS = 1u << 29;
static const unsigned int DT_STATUS_DETAIL_MASK = 0x0ffffff;
static const unsigned int DT_WRONG_MAGIC = 1 << 0;
static const unsigned int DT_WRONG_VERSION = 1 << 1;
static const unsigned int DT_OUT_OF_MEMORY = 1 << 2;
static const unsigned int DT_INVALID_PARAM = 1 << 3;
static const unsigned int DT_BUFFER_TOO_SMALL = 1 << 4;
static const unsigned int DT_OUT_OF_NODES = 1 << 5;
static const unsigned int DT_PARTIAL_RESULT = 1 << 6;

inline bool dtStatusSucceed(dtStatus status) { return (status & DT_SUCCESS) != 0; }
inline bool dtStatusFailed(dtStatus status) { return (status & DT_FAILURE) != 0; }
inline bool dtStatusInProgress(dtStatus status) { return (status & DT_IN_PROGRESS) != 0; }
// True when at least one of the bits in detail is set, so passing several details asks for any of
// them, not for all.
inline bool dtStatusDetail(dtStatus status, unsigned int detail) { return (status & detail) != 0; }

static const int DT_VERTS_PER_POLYGON = 6;
static const int DT_NAVMESH_MAGIC = 0x444E4156;
static const int DT_NAVMESH_VERSION = 13;
static const int DT_NAVMESH_SET_MAGIC = 0x4D534554;
static const int DT_NAVMESH_SET_VERSION = 1;
static const unsigned short DT_EXT_LINK = 0x8000;
// All ones rather than 0, because 0 is a usable index into a tile's link array.
static const unsigned int DT_NULL_LINK = 0xffffffff;
static const unsigned int DT_OFFMESH_CON_BIDIR = 1;
static const int DT_MAX_AREAS = 32;
// Tile coordinates lie within this of the origin's tile: a position finds
// its tile only that far out, and a tile's neighbours are a step beyond.
static const int DT_MAX_TILE_COORDINATE = 1 << 24;

enum dtTileFlags
{
    DT_TILE_FREE_DATA = 0x01,
};

enum dtMeshHeaderFlags
{
    DT_MESH_HEADER_USE_HEIGHT_MESH = 0x01,
};

enum dtPolyTypes
{
    DT_POLYTYPE_GROUND = 0,
    DT_POLYTYPE_OFFMESH_CONNECTION = 1,
};

// Stored as is in tile data, so the order and width of the fields are part of the data format.
// Vertex indices are 16-bit and count within the tile's own vertex array.
struct dtPoly
{
    // Head of a list in the tile's links array, continued through dtLink::next and ended by
    // DT_NULL_LINK.
    unsigned int firstLink;
    unsigned short verts[DT_VERTS_PER_POLYGON];
    unsigned short neis[DT_VERTS_PER_POLYGON];
    unsigned int flags;
    unsigned char vertCount;
    // The low six bits hold the area and the top two the type: area 5 with type 1 is stored as
    // 0x45.
    unsigned char areaAndType;
    unsigned char pad[2];

    // Keeps the type bits and cuts the area to 0..63, so a larger value wraps silently: 70 is
    // stored as 6.
    void setArea(unsigned char a) { areaAndType = (areaAndType & 0xc0) | (a & 0x3f); }
    // Only the low two bits of the type survive the narrowing back to a byte, so 4 would be stored
    // as 0.
    void setType(unsigned char t) { areaAndType = (areaAndType & 0x3f) | (t << 6); }
    unsigned char getArea() const { return areaAndType & 0x3f; }
    unsigned char getType() const { return areaAndType >> 6; }
};

struct dtPolyDetail
{
    unsigned int vertBase;
    unsigned int triBase;
    unsigned short vertCount;
    unsigned short triCount;
};

// Describes one direction only; travel both ways needs a second link on the other polygon.
// Chaining by index instead of pointer keeps the record independent of where the tile data lies in
// memory.
struct dtLink
{
    dtPolyRef ref;
    unsigned int next;
    unsigned char edge;
    unsigned char side;
    unsigned char bmin;
    unsigned char bmax;
};

// Bounds are quantized to 16-bit integers, so a world-space box must be brought to the same scale,
// through the header's bvQuantFactor, before it is compared with them.
struct dtBVNode
{
    unsigned short bmin[3];
    unsigned short bmax[3];
    int i;
};

struct dtOffMeshConnection
{
    // Two end points of three floats each: the first at index 0, the second at index 3.
    float pos[6];
    float rad;
    float costOverride;
    unsigned short poly;
    unsigned char flags;
    unsigned char side;
    int instanceID;
};

// The counts determine how large the arrays after the header are, so a wrong count shifts where
// every later array is expected to start.
struct dtMeshHeader
{
    int magic;
    int version;
    int x;
    int y;
    int layer;
    unsigned int userId;
    int polyCount;
    int vertCount;
    int maxLinkCount;
    int detailMeshCount;
    int detailVertCount;
    int detailTriCount;
    int bvNodeCount;
    int offMeshConCount;
    int offMeshBase;
    unsigned int flags;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

// These stop the build when a new field or different padding changes a stored record; dtPoly, for
// instance, is 4 + 12 + 12 + 4 + 1 + 1 + 2 bytes. They check sizes alone: swapping two fields of
// equal width would still compile, yet existing data would be misread.
static_assert(sizeof(dtPoly) == 36, "tile data stores 36-byte polygons");
static_assert(sizeof(dtLink) == 12, "tile data stores 12-byte links");
static_assert(sizeof(dtPolyDetail) == 12, "tile data stores 12-byte detail meshes");
static_assert(sizeof(dtBVNode) == 16, "tile data stores 16-byte tree nodes");
static_assert(sizeof(dtOffMeshConnection) == 40, "tile data stores 40-byte connections");
static_assert(sizeof(dtMeshHeader) == 104, "tile data starts with a 104-byte header");

// A link made at run time between two points of the mesh. Its reference is
// its start tile's with a polygon index past the tile's polygons.
struct dtDynamicOffMeshLinkData
{
    float pos[6];
    float rad;
    float costOverride;
    unsigned short poly;
    unsigned char linkFlags;
    unsigned char side;
    int instanceID;
    // Signed, unlike the index in dtPoly. Compared with an unsigned value it converts, and -1 then
    // equals DT_NULL_LINK.
    int firstLink;
    float startPos[3];
    float endPos[3];
    unsigned short reserved;
    unsigned int flags;
    unsigned char area;
    int next;
};

// The run-time links of one tile slot, kept beside its data.
struct dtTileDynamicLinks;

struct dtMeshTile
{
    // Must equal the salt inside a reference for the lookup to succeed, so changing it invalidates
    // all references handed out for the slot's former contents.
    unsigned int salt;
    unsigned int linksFreeList;
    // Null marks an empty slot; test it before touching the arrays below.
    dtMeshHeader* header;
    dtPoly* polys;
    float* verts;
    dtLink* links;
    dtPolyDetail* detailMeshes;
    float* detailVerts;
    unsigned short* detailTris;
    dtBVNode* bvTree;
    dtOffMeshConnection* offMeshCons;
    unsigned char* data;
    int dataSize;
    int flags;
    // One pointer serves both the grid buckets of m_posLookup and the free list of m_nextFree, so
    // a slot has to leave one list before it joins the other.
    dtMeshTile* next;
};

struct dtNavMeshParams
{
    float orig[3];
    float tileWidth;
    float tileHeight;
    int maxTiles;
    int maxPolys;
};

// A source of surface heights finer than a polygon's own detail: the baked
// height mesh and the terrains under it.
class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() {}
    virtual dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                               float* height) const = 0;
};

// Receives the polygons a box query finds, at most 32 from one tile a call.
class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() {}
    // refs and polys run in parallel, with count entries each. One query can call this repeatedly,
    // even for the same tile: 70 hits in a tile take at least three calls, so an implementation
    // must accumulate results rather than overwrite them.
    virtual void processPolygons(const dtMeshTile* tile, const dtPolyRef* refs, const dtPoly* const* polys,
                                 int count) = 0;
};

// Total byte size of tile data with the counts of header, or -1 when a
// count is negative or the total does not fit an int.
long long dtTileDataSizeFor(const dtMeshHeader& header);

class dtNavMesh
{
public:
    dtNavMesh();
    ~dtNavMesh();
    // Copying is barred because the slots, the grid and the run-time links are held by raw
    // pointers, which two meshes would then share.
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    dtStatus init(const dtNavMeshParams* params, int maxTiles);
    dtStatus initTiles(const unsigned char* setData, int setSize);
    dtStatus restoreTile(const unsigned char* setData, int setSize, int slotIndex);

    dtStatus addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result);
    dtStatus removeTile(dtTileRef ref, unsigned char** data, int* dataSize);

    void calcTileLoc(const float* pos, int* tx, int* ty) const;
    const dtMeshTile* getTileAt(int x, int y, int layer) const;
    // Layers stacked at the same x and y are separate tiles, so one position can yield several;
    // getTileAt needs the layer as well to pick one.
    int getTilesAt(int x, int y, dtMeshTile const** tiles, int maxTiles) const;
    int getTilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const;
    int getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const;
    dtTileRef getTileRef(const dtMeshTile* tile) const;
    dtPolyRef getPolyRefBase(const dtMeshTile* tile) const;
    // Does no range check: i must lie in 0..getMaxTiles() - 1. The slot returned may be empty, so
    // look at its header first.
    const dtMeshTile* getTile(int i) const { return &m_tiles[i]; }
    const dtMeshTile* getTileByRef(dtTileRef ref) const;
    int getMaxTiles() const { return m_maxTiles; }
    int getTileCount() const { return m_tileCount; }
    // The polygons of the tiles in the mesh: no walk from polygon to
    // polygon along a line needs more steps.
    int getPolyCount() const { return m_polyCount; }
    unsigned int getTimeStamp() const { return m_timeStamp; }
    const dtNavMeshParams* getParams() const { return &m_params; }

    dtStatus getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    dtStatus getTileAndPolyByRef(dtPolyRef ref, dtMeshTile** tile, dtPoly** poly);
    // Returns no status, so it cannot report a bad reference; pass only one already known to be
    // valid.
    void getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    bool isValidPolyRef(dtPolyRef ref) const;

    dtStatus queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                 dtQueryCallback* callback) const;
    dtStatus queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const;
    dtPolyRef findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                    float* nearestPt) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest) const;

    // prevRef is the polygon the path comes from, which decides which end of the connection counts
    // as the start.
    dtStatus getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos,
                                               float* endPos) const;
    bool getOffMeshConnectionAndPoly(dtPolyRef ref, const dtOffMeshConnection** con, const dtPoly** poly) const;
    dtStatus setOffMeshPolyInstanceID(dtPolyRef ref, int instanceID);
    dtStatus setOffMeshPolyAccess(dtPolyRef ref, bool open);
    dtStatus setOffMeshPolyCostOverride(dtPolyRef ref, float costOverride);
    int GetStaticOffMeshLinkIndexFromPolyRef(dtPolyRef ref) const;
    dtPolyRef GetPolyRefFromStaticOffMeshLinkIndex(int slotIndex, int index) const;
    dtStatus getOffMeshLinkInstanceIDByRef(dtPolyRef ref, int* instanceID) const;

    // Run-time off-mesh links: 0 on every failure, and then nothing changes.
    dtPolyRef AddDynamicOffMeshLink(const float* start, const float* end, int instanceID, bool bidirectional,
                                    unsigned char area);
    void RemoveDynamicOffMeshLink(dtPolyRef ref);
    void ClearDynamicOffMeshLinks();
    const dtDynamicOffMeshLinkData* GetDynamicOffMeshLinkData(dtPolyRef ref) const;
    dtDynamicOffMeshLinkData* GetDynamicOffMeshLink(dtPolyRef ref);
    bool GetDynamicOffMeshLinkTileAndIndex(dtPolyRef ref, int* slot, int* index) const;
    dtStatus GetDynamicOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, const dtDynamicOffMeshLinkData* record,
                                                      int slot, float* startPos, float* endPos) const;
    // The run-time links leaving a polygon or a dynamic link; null when none.
    const dtLink* GetFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const;
    const dtLink* GetNextDynamicLink(const dtMeshTile* tile, const dtLink* link) const;
    bool IsPolyConnectedToDynamicOffMeshLink(dtPolyRef polyRef, dtPolyRef linkRef) const;
    void RemoveDynamicPolyLink(dtPolyRef polyRef, dtPolyRef targetRef);
    void RemoveExtDynamicLinks(int slotIndex, int side);
    void ClearDynamicTile(int slotIndex);

    // Parts are not masked, so each must fit its width or it spills into its neighbour. With 10
    // polygon bits and 6 tile bits, salt 3, slot 5 and polygon 7 give 0x30000 | 0x1400 | 7 =
    // 0x31407.
    dtPolyRef encodePolyId(unsigned int salt, unsigned int it, unsigned int ip) const
    {
        return Shl(salt, m_polyBits + m_tileBits) | Shl(it, m_polyBits) | ip;
    }
    // Reverses encodePolyId: with the same widths 0x31407 gives salt 3, slot 5 and polygon 7.
    // Needs m_polyBits + m_tileBits below 32, since shifting a 32-bit value by its full width is
    // undefined. It checks nothing against the slots, so the parts may name a slot or polygon that
    // does not exist.
    void decodePolyId(dtPolyRef ref, unsigned int& salt, unsigned int& it, unsigned int& ip) const
    {
        salt = (ref >> (m_polyBits + m_tileBits)) & SaltMask();
        it = (ref >> m_polyBits) & TileMask();
        ip = ref & PolyMask();
    }
    unsigned int decodePolyIdSalt(dtPolyRef ref) const { return (ref >> (m_polyBits + m_tileBits)) & SaltMask(); }
    unsigned int decodePolyIdTile(dtPolyRef ref) const { return (ref >> m_polyBits) & TileMask(); }
    unsigned int decodePolyIdPoly(dtPolyRef ref) const { return ref & PolyMask(); }
    unsigned int getSaltBits() const { return m_saltBits; }

private:
    // C++ leaves a shift by 32 or more undefined, so that case is answered with 0, as if every bit
    // had been pushed out.
    static unsigned int Shl(unsigned int v, unsigned int bits) { return bits >= 32 ? 0u : v << bits; }
    // Six bits give the mask 63, and zero bits give 0, so a part without bits decodes as 0. The
    // full width is handled apart because 1u << 32 is undefined.
    unsigned int SaltMask() const { return m_saltBits >= 32 ? 0xffffffffu : (1u << m_saltBits) - 1; }
    unsigned int TileMask() const { return m_tileBits >= 32 ? 0xffffffffu : (1u << m_tileBits) - 1; }
    unsigned int PolyMask() const { return m_polyBits >= 32 ? 0xffffffffu : (1u << m_polyBits) - 1; }
    void RaiseTimeStamp();

    void connectIntLinks(dtMeshTile* tile);
    void connectIntOffMeshLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target);
    int findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, dtPolyRef* con,
                            float* conarea, int maxcon) const;
    bool AllocDynamicLinks();
    void ResetDynamicTile(int slotIndex, int polyCount);
    void FreeDynamicLinks();

    dtTileDynamicLinks* m_dynamicLinks;
    dtNavMeshParams m_params;
    float m_orig[3];
    float m_tileWidth, m_tileHeight;
    int m_maxTiles;
    // The grid is a hash table: tiles at different coordinates can share a bucket, so a lookup has
    // to compare the coordinates of each tile in the chain. Masking replaces a modulo only when
    // the size is a power of two: with size 8 and mask 7, hash 13 falls in bucket 5.
    int m_tileLutSize;
    int m_tileLutMask;
    int m_tileCount;
    int m_polyCount;
    dtMeshTile** m_posLookup;
    dtMeshTile* m_nextFree;
    dtMeshTile* m_tiles;
    // The three widths share the 32 bits of a reference, so more room for tiles or polygons leaves
    // less for the salt, and salt values then repeat sooner. Changing a width makes references
    // already handed out decode to different parts.
    unsigned int m_saltBits;
    unsigned int m_tileBits;
    unsigned int m_polyBits;
    unsigned int m_timeStamp;
    int m_minTileX, m_minTileY, m_maxTileX, m_maxTileY;
};

// In the header: a path search decodes a reference for every neighbour it
// reaches.
inline dtStatus dtNavMesh::getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    // Zero is the null reference. It fails without DT_INVALID_PARAM, which lets a caller tell it
    // from a stale or malformed one.
    if (ref == 0)
        return DT_FAILURE;
    unsigned int salt, it, ip;
    decodePolyId(ref, salt, it, ip);
    // Must come before m_tiles is indexed, because the tile bits can express more slots than
    // exist: with 5 slots and 3 bits, a reference may name slot 7.
    if (static_cast<int>(it) >= m_maxTiles)
        return DT_FAILURE | DT_INVALID_PARAM;
    // Rejects stale references and empty slots; the null test also has to precede the read of
    // polyCount below.
    if (m_tiles[it].salt != salt || m_tiles[it].header == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    // References to run-time links fail here as well, since their polygon index lies past
    // polyCount; they need the dynamic link lookups instead.
    if (static_cast<int>(ip) >= m_tiles[it].header->polyCount)
        return DT_FAILURE | DT_INVALID_PARAM;
    *tile = &m_tiles[it];
    *poly = &m_tiles[it].polys[ip];
    // The outputs are written only on this path, so after a failure the caller's pointers keep
    // their earlier values.
    return DT_SUCCESS;
}

// Answers for polygons stored in tile data only: it is false for 0 and for the reference of a
// run-time link, even while that link exists.
inline bool dtNavMesh::isValidPolyRef(dtPolyRef ref) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    return dtStatusSucceed(getTileAndPolyByRef(ref, &tile, &poly));
}

// Release the result with dtFreeNavMesh rather than delete, so that allocation and release stay
// matched.
dtNavMesh* dtAllocNavMesh();
void dtFreeNavMesh(dtNavMesh* navmesh);
