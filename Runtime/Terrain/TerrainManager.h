// TerrainManager: the engine's terrain service. It keeps the enabled
// terrains, draws them during each camera's culling and answers height
// queries.
#pragma once

#include "Runtime/Interfaces/ITerrainManager.h"

// Implements the terrain interface over a list of enabled terrains it refers to but does not own.
// Terrains enter and leave through AddTerrainAndSetActive and RemoveTerrain, and the drawing,
// lightmap and device calls walk that list.
class TerrainManager : public ITerrainManager
{
public:
    ~TerrainManager() override = default;

    NxHeightField* Heightmap_GetNxHeightField(Heightmap& heightmap) override;
    int Heightmap_GetMaterialIndex(Heightmap& heightmap) override;
    Vector3f Heightmap_GetSize(Heightmap& heightmap) override;
    bool GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& position,
                               float& height) override;
    void CullAllTerrains(int cameraLayerMask) override;
    void SetLightmapIndexOnAllTerrains(int lightmapIndex) override;
    void AddTerrainAndSetActive(TerrainInstance* terrain) override;
    void RemoveTerrain(TerrainInstance* terrain) override;
    TerrainInstance* GetActiveTerrain() const override { return m_ActiveTerrain; }
    const TerrainList& GetActiveTerrains() const override { return m_ActiveTerrains; }
    void UnloadTerrainsFromGfxDevice() override;
    void ReloadTerrainsToGfxDevice() override;
    void CollectTreeRenderers(std::vector<SceneNode>& sceneNodes, std::vector<AABB>& boundingBoxes) const override;

    static void InitializeClass();
    static void CleanupClass();

private:
    // Holds no terrain twice, since adding checks first.
    TerrainList m_ActiveTerrains;
    // The terrain added last, or null once that one is removed.
    TerrainInstance* m_ActiveTerrain = nullptr;
    // The terrains the latest cull let through. A member rather than a local, so that
    // RemoveTerrain can take entries out.
    std::vector<TerrainInstance*> m_Culled;
};
