// The terrain module's interface to cameras, physics and navigation.
#pragma once

#include <list>
#include <vector>

class Heightmap;
class NxHeightField;
class Object;
class TerrainInstance;
struct Vector3f;
struct SceneNode;
struct AABB;

class ITerrainManager
{
public:
    typedef std::list<TerrainInstance*> TerrainList;

    virtual ~ITerrainManager() = default;
    virtual NxHeightField* Heightmap_GetNxHeightField(Heightmap& heightmap) = 0;
    virtual int Heightmap_GetMaterialIndex(Heightmap& heightmap) = 0;
    virtual Vector3f Heightmap_GetSize(Heightmap& heightmap) = 0;
    // The height of terrain data at a world position, the terrain placed at
    // terrainPosition; false (height untouched) off the terrain.
    virtual bool GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition,
                                       const Vector3f& position, float& height) = 0;
    virtual void CullAllTerrains(int cameraLayerMask) = 0;
    virtual void SetLightmapIndexOnAllTerrains(int lightmapIndex) = 0;
    virtual void AddTerrainAndSetActive(TerrainInstance* terrain) = 0;
    virtual void RemoveTerrain(TerrainInstance* terrain) = 0;
    virtual TerrainInstance* GetActiveTerrain() const = 0;
    virtual const TerrainList& GetActiveTerrains() const = 0;
    virtual void UnloadTerrainsFromGfxDevice() = 0;
    virtual void ReloadTerrainsToGfxDevice() = 0;
    virtual void CollectTreeRenderers(std::vector<SceneNode>& sceneNodes, std::vector<AABB>& boundingBoxes) const = 0;
};

ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* manager);
