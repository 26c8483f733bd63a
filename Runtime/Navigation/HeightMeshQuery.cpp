// HeightMeshQuery: the nearer of the detail-triangle and terrain heights.
#include "Runtime/Navigation/HeightMeshQuery.h"

#include <cfloat>
#include <cmath>

#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Navigation/NavMeshAsset.h"
#include "Runtime/Navigation/NavMeshMath.h"

// Answers height queries in two independent passes, one over the polygon's detail triangles and
// one over the heightmap list, and then picks between the two answers. Both passes get the same
// raised sample point and keep the candidate with the smallest vertical distance to it, whether
// above or below. Init stores only a pointer to the list and the offset, so later changes to the
// vector show up in the next query. With a null list the terrain pass finds nothing, and the
// detail triangles alone decide.
void HeightMeshQuery::Init(const std::vector<HeightmapData>* heightmaps, float verticalOffset)
{
    m_Heightmaps = heightmaps;
    m_VerticalOffset = verticalOffset;
}

dtStatus HeightMeshQuery::getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                    float* height) const
{
    const Vector3f sample(pos[0], pos[1] + m_VerticalOffset, pos[2]);
    float geometry = 0.0f, terrain = 0.0f;
    const bool onGeometry = GetGeometryHeight(tile, poly, sample, &geometry);
    const bool onTerrain = GetTerrainHeight(sample, &terrain);
    // Distances are taken from the raised sample, not from pos. With pos[1] = 1 and an offset of
    // 0.5 the sample is at 1.5, so geometry at 1.2 (0.3 away) beats terrain at 2.0 (0.5 away). An
    // exact tie goes to the terrain.
    if (onGeometry && onTerrain)
        *height = std::fabs(sample.y - geometry) < std::fabs(sample.y - terrain) ? geometry : terrain;
    else if (onGeometry)
        *height = geometry;
    else if (onTerrain)
        *height = terrain;
    else
    {
        *height = pos[1];
        return DT_FAILURE;
    }
    return DT_SUCCESS;
}

bool HeightMeshQuery::GetGeometryHeight(const dtMeshTile* tile, const dtPoly* poly, const Vector3f& point,
                                        float* height) const
{
    *height = point.y;
    if (tile == nullptr || poly == nullptr || tile->detailMeshes == nullptr || tile->header == nullptr)
        return false;
    // The detail data of tiles that carry a height mesh is not checked when
    // they are added (the mesh's own queries never read it): every index
    // is held inside the tile's arrays here, and a polygon whose detail
    // mesh reaches outside them has no geometry height.
    const dtMeshHeader& header = *tile->header;
    // The detail meshes run parallel to the tile's polygon array, so poly must point into this
    // tile's polys for the difference to be a valid index.
    const long long index = poly - tile->polys;
    if (index < 0 || index >= header.detailMeshCount)
        return false;
    const dtPolyDetail& detail = tile->detailMeshes[index];
    if (static_cast<long long>(detail.triBase) + detail.triCount > header.detailTriCount ||
        static_cast<long long>(detail.vertBase) + detail.vertCount > header.detailVertCount)
        return false;
    float best = FLT_MAX;
    bool found = false;
    for (int j = 0; j < detail.triCount; ++j)
    {
        // Each triangle takes four entries, of which the first three are vertex indices: triBase
        // 10 and j 2 start at entry 48.
        const unsigned short* t = &tile->detailTris[(static_cast<size_t>(detail.triBase) + j) * 4];
        const int vertices = poly->vertCount + detail.vertCount;
        if (t[0] >= vertices || t[1] >= vertices || t[2] >= vertices)
        {
            *height = point.y;
            return false;
        }
        // Indices below the polygon's vertCount name its own corners, and higher ones continue
        // into the detail vertices. With vertCount 4 and vertBase 20, index 6 reads detail vertex
        // 22.
        const float* v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = t[k] < poly->vertCount
                       ? &tile->verts[poly->verts[t[k]] * 3]
                       : &tile->detailVerts[(static_cast<size_t>(detail.vertBase) + t[k] - poly->vertCount) * 3];
        float h = 0.0f;
        if (dtClosestHeightPointTriangle(&point.x, v[0], v[1], v[2], h) && std::fabs(point.y - h) < best)
        {
            best = std::fabs(point.y - h);
            *height = h;
            found = true;
        }
    }
    return found;
}

bool HeightMeshQuery::GetTerrainHeight(const Vector3f& point, float* height) const
{
    *height = point.y;
    ITerrainManager* terrains = GetITerrainManager();
    if (m_Heightmaps == nullptr || terrains == nullptr)
        return false;
    float best = FLT_MAX;
    bool found = false;
    for (const HeightmapData& heightmap : *m_Heightmaps)
    {
        // Job threads call this: the look-up must be the thread-safe one.
        const Object* data = Object::IDToPointerThreadSafe(heightmap.terrainData.GetInstanceID());
        // A terrain whose data does not resolve is skipped, and the others still count.
        if (data == nullptr)
            continue;
        float h = 0.0f;
        if (terrains->GetInterpolatedHeight(data, heightmap.position, point, h) && std::fabs(h - point.y) < best)
        {
            best = std::fabs(h - point.y);
            *height = h;
            found = true;
        }
    }
    return found;
}
