// HeightMeshQuery: the height of the walkable surface at a point, from the
// baked mesh's detail triangles and from the terrains the bake stood on,
// whichever lies nearer the point raised by the mesh's climb. The crowd's
// job threads ask it through their own queries: it only reads.
#pragma once

#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Navigation/NavMesh.h"

struct HeightmapData;

class HeightMeshQuery : public dtHeightQuery
{
public:
    // heightmaps is the owning mesh's vector: it must outlive the query.
    void Init(const std::vector<HeightmapData>* heightmaps, float verticalOffset);

    dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const override;
    bool GetGeometryHeight(const dtMeshTile* tile, const dtPoly* poly, const Vector3f& point, float* height) const;
    bool GetTerrainHeight(const Vector3f& point, float* height) const;

    float GetVerticalOffset() const { return m_VerticalOffset; }

private:
    const std::vector<HeightmapData>* m_Heightmaps = nullptr;
    float m_VerticalOffset = 0.0f;
};
