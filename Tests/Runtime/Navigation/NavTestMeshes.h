// Builds navigation tiles for the tests: one square polygon per open cell
// of a character map ('#' is solid), with detail triangles, a leaf-only
// bounding tree and border edges marked towards the neighbouring tiles.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshMath.h"

namespace navtest
{
// The whole map spans tilesX × tilesZ tiles of cellsPerTile cells; map row
// 0 is the lowest z. Cells are `cell` units wide; tile (0, 0) starts at
// the origin.
struct GridMap
{
    // Width() looks at rows[0] only, and Open() indexes each row up to that width, so no row may
    // be shorter than the first.
    std::vector<std::string> rows; // rows[z][x]
    float cell = 1.0f;
    // Both tile sizes must be set above 0 before a mesh is built, because BuildMesh and CellRef
    // divide by them.
    int cellsPerTileX = 0;
    int cellsPerTileZ = 0;
    int Width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
    int Depth() const { return static_cast<int>(rows.size()); }
    // Cells outside the map count as solid, so BuildTile can ask about the cell past the map's
    // edge and gets a wall.
    bool Open(int x, int z) const { return x >= 0 && z >= 0 && x < Width() && z < Depth() && rows[z][x] != '#'; }
};

// Polygon index of each open cell of one tile, -1 for solid cells.
inline std::vector<int> TileCellPolys(const GridMap& map, int tx, int tz)
{
    std::vector<int> index(map.cellsPerTileX * map.cellsPerTileZ, -1);
    int n = 0;
    // Open cells are numbered row by row from the lowest z. A 2 × 2 tile with only its first cell
    // solid gives -1, 0, 1, 2. BuildTile and CellRef both rely on this one order.
    for (int z = 0; z < map.cellsPerTileZ; ++z)
        for (int x = 0; x < map.cellsPerTileX; ++x)
            if (map.Open(tx * map.cellsPerTileX + x, tz * map.cellsPerTileZ + z))
                index[z * map.cellsPerTileX + x] = n++;
    return index;
}

// The header comes first because its counts fix the size of the buffer. The block pointers are
// then stepped through it: vertices, polygons, links, detail meshes, detail triangles, tree nodes.
// A block of another size shifts all those behind it.
inline std::vector<unsigned char> BuildTile(const GridMap& map, int tx, int tz)
{
    const int cx = map.cellsPerTileX, cz = map.cellsPerTileZ;
    const std::vector<int> index = TileCellPolys(map, tx, tz);
    int polyCount = 0;
    for (int i : index)
        polyCount += i >= 0 ? 1 : 0;
    // One vertex per lattice corner, also round solid cells: a tile of 5 × 5 cells has 36.
    // Neighbouring polygons share indices.
    const int vertCount = (cx + 1) * (cz + 1);
    dtMeshHeader h;
    std::memset(&h, 0, sizeof(h));
    h.magic = DT_NAVMESH_MAGIC;
    h.version = DT_NAVMESH_VERSION;
    h.x = tx;
    h.y = tz;
    h.polyCount = polyCount;
    h.vertCount = vertCount;
    h.maxLinkCount = polyCount * 12 + 4;
    h.detailMeshCount = polyCount;
    h.detailTriCount = polyCount * 2;
    h.bvNodeCount = polyCount;
    h.offMeshBase = polyCount;
    h.walkableHeight = 2.0f;
    h.walkableRadius = 0.4f;
    h.walkableClimb = 0.5f;
    h.bmin[0] = tx * cx * map.cell;
    h.bmin[1] = -1.0f;
    h.bmin[2] = tz * cz * map.cell;
    h.bmax[0] = (tx + 1) * cx * map.cell;
    h.bmax[1] = 1.0f;
    h.bmax[2] = (tz + 1) * cz * map.cell;
    // A cell spans four tree units whatever its width: with cell 2 the factor is 2, and one cell
    // is 2 * 2 = 4.
    h.bvQuantFactor = 4.0f / map.cell;
    std::vector<unsigned char> data(static_cast<size_t>(dtTileDataSizeFor(h)), 0);
    std::memcpy(data.data(), &h, sizeof(h));
    unsigned char* d = data.data() + sizeof(dtMeshHeader);
    float* verts = reinterpret_cast<float*>(d);
    d += 12 * vertCount;
    dtPoly* polys = reinterpret_cast<dtPoly*>(d);
    // Steps over 36 bytes per polygon and 12 per link. The link block stays zero here; links are
    // made when the tile is added to a mesh.
    d += 36 * polyCount + 12 * h.maxLinkCount;
    dtPolyDetail* details = reinterpret_cast<dtPolyDetail*>(d);
    d += 12 * polyCount;
    unsigned short* tris = reinterpret_cast<unsigned short*>(d);
    d += 8 * h.detailTriCount;
    dtBVNode* nodes = reinterpret_cast<dtBVNode*>(d);

    // Positions are in world space. The last column of tile 0 and the first of tile 1 both compute
    // 5 * cell for five-cell tiles, so the borders meet exactly.
    for (int z = 0; z <= cz; ++z)
        for (int x = 0; x <= cx; ++x)
        {
            float* v = &verts[(z * (cx + 1) + x) * 3];
            v[0] = (tx * cx + x) * map.cell;
            v[1] = 0.0f;
            v[2] = (tz * cz + z) * map.cell;
        }
    auto vid = [&](int x, int z) { return static_cast<unsigned short>(z * (cx + 1) + x); };
    for (int z = 0; z < cz; ++z)
        for (int x = 0; x < cx; ++x)
        {
            const int pi = index[z * cx + x];
            if (pi < 0)
                continue;
            dtPoly& p = polys[pi];
            p.vertCount = 4;
            // The query filter tests these bits; with none set it would pass over the polygon.
            p.flags = 1;
            p.setArea(0);
            p.setType(DT_POLYTYPE_GROUND);
            // Corners (x,z), (x,z+1), (x+1,z+1), (x+1,z): edges face -x, +z, +x, -z.
            p.verts[0] = vid(x, z);
            p.verts[1] = vid(x, z + 1);
            p.verts[2] = vid(x + 1, z + 1);
            p.verts[3] = vid(x + 1, z);
            const int dx[4] = {-1, 0, 1, 0};
            const int dz[4] = {0, 1, 0, -1};
            // Side codes in the edge order above: -x is 4, +z is 2, +x is 0 and -z is 6.
            const unsigned short side[4] = {4, 2, 0, 6};
            for (int e = 0; e < 4; ++e)
            {
                const int nx = x + dx[e], nz = z + dz[e];
                const int gx = tx * cx + nx, gz = tz * cz + nz;
                // Inside the tile an edge stores the neighbour's index plus one, as 0 means a
                // wall. In an open 2 × 2 tile, cell (1, 0) stores 1 towards polygon 0 and 4
                // towards polygon 3.
                if (nx >= 0 && nz >= 0 && nx < cx && nz < cz)
                    p.neis[e] = index[nz * cx + nx] >= 0 ? static_cast<unsigned short>(index[nz * cx + nx] + 1) : 0;
                else
                    p.neis[e] = map.Open(gx, gz) ? static_cast<unsigned short>(DT_EXT_LINK | side[e]) : 0;
            }
            // No extra detail vertices, and two triangles from 2 * pi on, so the triangles index
            // the polygon's own corners.
            details[pi] = {0, static_cast<unsigned int>(pi * 2), 0, 2};
            unsigned short* t = &tris[pi * 8];
            t[0] = 0; t[1] = 1; t[2] = 2; t[3] = 0;
            t[4] = 0; t[5] = 2; t[6] = 3; t[7] = 0;
            dtBVNode& n = nodes[pi];
            const float q = h.bvQuantFactor;
            // Node bounds count from the tile's own corner, not from the world origin. The floor
            // at y = 0 lies 1.0 above bmin[1], hence the 1.0f * q for both heights.
            n.bmin[0] = static_cast<unsigned short>(x * map.cell * q);
            n.bmin[1] = static_cast<unsigned short>(1.0f * q);
            n.bmin[2] = static_cast<unsigned short>(z * map.cell * q);
            n.bmax[0] = static_cast<unsigned short>((x + 1) * map.cell * q);
            n.bmax[1] = static_cast<unsigned short>(1.0f * q);
            n.bmax[2] = static_cast<unsigned short>((z + 1) * map.cell * q);
            // An index of 0 or more marks a leaf. With leaves alone, a search simply steps through
            // the nodes one after another.
            n.i = pi;
        }
    return data;
}

// A mesh over the whole map; the tile data blocks stay owned by the mesh.
inline dtNavMesh* BuildMesh(const GridMap& map, int maxPolys = 256)
{
    // Whole tiles only: a map 7 wide with 3 cells per tile gives 2 tiles, and the last column gets
    // no polygons.
    const int tilesX = map.Width() / map.cellsPerTileX;
    const int tilesZ = map.Depth() / map.cellsPerTileZ;
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    params.tileWidth = map.cellsPerTileX * map.cell;
    params.tileHeight = map.cellsPerTileZ * map.cell;
    params.maxTiles = tilesX * tilesZ;
    params.maxPolys = maxPolys;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (dtStatusFailed(mesh->init(&params, params.maxTiles)))
    {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    for (int tz = 0; tz < tilesZ; ++tz)
        for (int tx = 0; tx < tilesX; ++tx)
        {
            std::vector<unsigned char> data = BuildTile(map, tx, tz);
            // The mesh frees the block itself under DT_TILE_FREE_DATA, so it must come from
            // dtAlloc; the vector's memory could not be handed over.
            unsigned char* copy = static_cast<unsigned char*>(dtAlloc(data.size()));
            std::memcpy(copy, data.data(), data.size());
            // A refused block still belongs to this function, so it is freed apart from the mesh.
            if (dtStatusFailed(mesh->addTile(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA, 0, nullptr)))
            {
                dtFree(copy);
                dtFreeNavMesh(mesh);
                return nullptr;
            }
        }
    return mesh;
}

// Reference of the polygon of map cell (x, z).
inline dtPolyRef CellRef(const dtNavMesh& mesh, const GridMap& map, int x, int z)
{
    const int tx = x / map.cellsPerTileX, tz = z / map.cellsPerTileZ;
    const dtMeshTile* tile = mesh.getTileAt(tx, tz, 0);
    // A solid cell has index -1, which would set every bit of the reference below, so it returns
    // 0, no polygon, before that.
    if (tile == nullptr || !map.Open(x, z))
        return 0;
    const std::vector<int> index = TileCellPolys(map, tx, tz);
    // Cell 7 with 5 cells per tile is cell 2 of tile 1.
    const int pi = index[(z % map.cellsPerTileZ) * map.cellsPerTileX + (x % map.cellsPerTileX)];
    return mesh.getPolyRefBase(tile) | static_cast<dtPolyRef>(pi);
}

// With cells 1 wide, cell (2, 0) gives (2.5, 0, 0.5), on the floor BuildTile lays at y = 0.
inline void CellCenter(const GridMap& map, int x, int z, float* pos)
{
    pos[0] = (x + 0.5f) * map.cell;
    pos[1] = 0.0f;
    pos[2] = (z + 0.5f) * map.cell;
}
// The tile set image: header, then (tileRef, dataSize, data) records.
inline std::vector<unsigned char> MakeTileSet(const GridMap& map, int tilesX, int tilesZ)
{
    // 40 bytes: three ints of header (12), then the mesh parameters (28).
    std::vector<unsigned char> set(40, 0);
    const int header[3] = {DT_NAVMESH_SET_MAGIC, DT_NAVMESH_SET_VERSION, tilesX * tilesZ};
    std::memcpy(set.data(), header, 12);
    dtNavMeshParams params = {{0, 0, 0}, map.cellsPerTileX * map.cell, map.cellsPerTileZ * map.cell,
                              tilesX * tilesZ, 64};
    std::memcpy(set.data() + 12, &params, 28);
    // Slots follow the record order. The single tile bit holds slots 0 and 1 only; slot 2 shifted
    // by 6 would land on the salt bit, so this suits two-tile sets.
    int slot = 0;
    for (int z = 0; z < tilesZ; ++z)
        for (int x = 0; x < tilesX; ++x)
        {
            const std::vector<unsigned char> tile = BuildTile(map, x, z);
            // The reference the tile had in slot `slot` with salt 1 (6 polygon bits, 1 tile bit).
            const unsigned int ref = (1u << (6 + 1)) | (static_cast<unsigned int>(slot) << 6);
            // Counts the tile's bytes alone, without the eight bytes of reference and size before
            // them.
            const int size = static_cast<int>(tile.size());
            set.insert(set.end(), reinterpret_cast<const unsigned char*>(&ref),
                       reinterpret_cast<const unsigned char*>(&ref) + 4);
            set.insert(set.end(), reinterpret_cast<const unsigned char*>(&size),
                       reinterpret_cast<const unsigned char*>(&size) + 4);
            set.insert(set.end(), tile.begin(), tile.end());
            ++slot;
        }
    return set;
}

// A 20 × 20 room of 4 × 4 tiles as a tile set image (slot = record index).
inline std::vector<unsigned char> RoomTileSet(GridMap& map)
{
    // Fills in the caller's map as well. The tile size of 5.0 written below fits five cells of
    // width 1, so map.cell must still be 1.
    map.rows.assign(20, std::string(20, '.'));
    map.cellsPerTileX = 5;
    map.cellsPerTileZ = 5;
    std::vector<unsigned char> set(40, 0);
    const int header[3] = {DT_NAVMESH_SET_MAGIC, DT_NAVMESH_SET_VERSION, 16};
    std::memcpy(set.data(), header, 12);
    const dtNavMeshParams params = {{0, 0, 0}, 5.0f, 5.0f, 16, 64};
    std::memcpy(set.data() + 12, &params, 28);
    // x runs fastest: tile (1, 2) is slot 9, and its reference is 1024 + 9 * 64 = 1600.
    for (int z = 0, slot = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x, ++slot)
        {
            const std::vector<unsigned char> tile = BuildTile(map, x, z);
            const unsigned int ref = (1u << 10) | (static_cast<unsigned int>(slot) << 6); // salt 1, 4 tile bits
            const int size = static_cast<int>(tile.size());
            const unsigned char* r = reinterpret_cast<const unsigned char*>(&ref);
            const unsigned char* n = reinterpret_cast<const unsigned char*>(&size);
            set.insert(set.end(), r, r + 4);
            set.insert(set.end(), n, n + 4);
            set.insert(set.end(), tile.begin(), tile.end());
        }
    return set;
}

} // namespace navtest
