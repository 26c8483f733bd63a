// NavMeshCarving: the obstacles that cut holes into the live mesh. It
// notices which of them moved far enough, restores every tile they touch
// (or have left) from the baked image and carves those tiles again with
// every obstacle over them, in a fixed order.
#pragma once

#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class NavMesh;
class NavMeshObstacle;

struct NavMeshCarveData
{
    // Local to world; the box is centred on the local origin.
    Matrix4x4f transform;
    // Half extents of the box in its local space.
    Vector3f size;
};

struct ObstacleCarveInfo
{
    NavMeshCarveData carveData;
    MinMaxAABB worldBounds;
    NavMeshObstacle* obstacle;
};

class NavMeshCarving
{
public:
    enum TileStatus
    {
        kTileUnaffected = 0,
        kTileRestore = 1,
        kTileRestoreAndCarve = 2
    };

    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    void RemoveObstacle(int& handle);
    // True when a tile was restored or rebuilt.
    bool Carve();
    // The same on an explicit asset (Carve resolves the scene's).
    bool CarveAsset(NavMesh* asset);

    size_t GetObstacleCount() const { return m_ObstacleInfo.size(); }
    const ObstacleCarveInfo& GetInfo(size_t i) const { return m_ObstacleInfo[i]; }
    size_t GetOldCarveBoundsCount() const { return m_OldCarveBounds.size(); }

    void UpdateCarveData(std::vector<int>& dirty);
    bool UpdateTiles(NavMesh* asset, const std::vector<int>& dirty);
    int CollectCarveDataAndStatus(std::vector<Matrix4x4f>& transforms, std::vector<Vector3f>& sizes,
                                  std::vector<MinMaxAABB>& bounds, const MinMaxAABB& tileBounds,
                                  const std::vector<int>& dirty) const;
    void CollectOverlappingCarveData(std::vector<Matrix4x4f>& transforms, std::vector<Vector3f>& sizes,
                                     std::vector<MinMaxAABB>& bounds, const MinMaxAABB& tileBounds) const;
    // True when entry a is carved before entry b: by position x, z, y,
    // then the larger box first.
    bool CarveDataSorter(int a, int b) const;

private:
    std::vector<ObstacleCarveInfo> m_ObstacleInfo;
    std::vector<MinMaxAABB> m_OldCarveBounds;
};
