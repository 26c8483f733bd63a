// The terrain module's interface to cameras, physics and navigation.
#pragma once

#include <list>
#include <vector>

class Heightmap;
class NxHeightField;
class Object;
class Terrain;
struct Vector3f;
struct SceneNode;
struct AABB;

class ITerrainManager
{
public:
    typedef std::list<Terrain*> TerrainList;

    virtual ~ITerrainManager() = default;
    virtual NxHeightField* Heightmap_GetNxHeightField(Heightmap& heightmap) = 0;
    virtual int Heightmap_GetMaterialIndex(Heightmap& heightmap) = 0;
    virtual Vector3f Heightmap_GetSize(Heightmap& heightmap) = 0;
    virtual bool GetInterpolatedHeight(const Object* object, const Vector3f& position,
                                       Vector3f& terrainPosition, float& height) = 0;
    virtual void CullAllTerrains(int cameraLayerMask) = 0;
    virtual void SetLightmapIndexOnAllTerrains(int lightmapIndex) = 0;
    virtual void AddTerrainAndSetActive(Terrain* terrain) = 0;
    virtual void RemoveTerrain(Terrain* terrain) = 0;
    virtual Terrain* GetActiveTerrain() const = 0;
    virtual const TerrainList& GetActiveTerrains() const = 0;
    virtual void UnloadTerrainsFromGfxDevice() = 0;
    virtual void ReloadTerrainsToGfxDevice() = 0;
    virtual void CollectTreeRenderers(std::vector<SceneNode>& sceneNodes, std::vector<AABB>& boundingBoxes) const = 0;
};

ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* manager);
