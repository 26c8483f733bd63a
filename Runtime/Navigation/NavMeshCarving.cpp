// NavMeshCarving: which tiles an obstacle change touches, and rebuilding
// exactly those from the baked image.
#include "Runtime/Navigation/NavMeshCarving.h"

#include <algorithm>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAsset.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/TileCarving.h"

namespace
{
// An entry that was never carved holds the empty box, which overlaps
// nothing (its centre and extents are not numbers).
bool CarveBoxesOverlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Written as a negated <=, so a box whose x bounds are not numbers is turned away along with
    // one whose minimum lies above its maximum.
    if (!(a.m_Min.x <= a.m_Max.x) || !(b.m_Min.x <= b.m_Max.x))
        return false;
    return IntersectAABBAABB(AABB(a), AABB(b));
}

// Enough to rank boxes without a square root: half extents (1, 2, 2) give 9.
float SqrSize(const Vector3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
}

void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    handle = static_cast<int>(m_ObstacleInfo.size());
    ObstacleCarveInfo info;
    // UpdateCarveData hands this transform to the obstacle as the previous one on its first
    // rebuild, so it must hold defined values.
    for (float& element : info.carveData.transform.m_Data)
        element = 0.0f;
    info.carveData.size = Vector3f(0.0f, 0.0f, 0.0f);
    info.obstacle = &obstacle;
    m_ObstacleInfo.push_back(info);
}

// Removes by moving the last entry into the gap: with 5 entries, removing handle 1 puts entry 4
// into slot 1 and writes 1 into that obstacle's own handle. Other handles stay as they are. A
// handle out of range only becomes -1, so a second removal changes nothing.
void NavMeshCarving::RemoveObstacle(int& handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_ObstacleInfo.size())
    {
        handle = -1;
        return;
    }
    // Saved before the entry is overwritten, so that the next carving restores the tiles under the
    // removed obstacle.
    m_OldCarveBounds.push_back(m_ObstacleInfo[static_cast<size_t>(handle)].worldBounds);
    if (static_cast<size_t>(handle) + 1 != m_ObstacleInfo.size())
    {
        m_ObstacleInfo[static_cast<size_t>(handle)] = m_ObstacleInfo.back();
        m_ObstacleInfo[static_cast<size_t>(handle)].obstacle->GetCarveHandle() = handle;
    }
    m_ObstacleInfo.pop_back();
    handle = -1;
}

bool NavMeshCarving::Carve()
{
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return CarveAsset(settings != nullptr ? settings->GetNavMesh() : nullptr);
}

bool NavMeshCarving::CarveAsset(NavMesh* asset)
{
    // Without a mesh the dirty obstacles keep waiting: only a carving
    // clears their state.
    if (asset == nullptr)
        return false;
    std::vector<int> dirty;
    UpdateCarveData(dirty);
    // A removed obstacle leaves an old box but no dirty index, so both lists must be empty before
    // the work can be skipped.
    if (dirty.empty() && m_OldCarveBounds.empty())
        return false;
    return UpdateTiles(asset, dirty);
}

// Refreshes the entries whose obstacle asks for it and appends their indices to dirty. The indices
// hold only until an obstacle is removed, since removal reorders the entries.
void NavMeshCarving::UpdateCarveData(std::vector<int>& dirty)
{
    for (size_t i = 0; i < m_ObstacleInfo.size(); ++i)
    {
        ObstacleCarveInfo& info = m_ObstacleInfo[i];
        if (!info.obstacle->NeedsRebuild())
            continue;
        // Taken before worldBounds changes: the tiles the obstacle has left need restoring as much
        // as those it has reached.
        m_OldCarveBounds.push_back(info.worldBounds);
        NavMeshCarveData data;
        data.transform = info.carveData.transform;
        data.size = Vector3f(0.0f, 0.0f, 0.0f);
        info.obstacle->WillRebuildNavmesh(data);
        info.carveData = data;
        AABB world;
        // The turned box is enclosed in an axis-aligned one, so the overlap test can pick a tile
        // that the obstacle itself does not quite reach.
        TransformAABBSlow(AABB(Vector3f(0.0f, 0.0f, 0.0f), data.size), data.transform, world);
        info.worldBounds = MinMaxAABB(world);
        dirty.push_back(static_cast<int>(i));
    }
}

bool NavMeshCarving::UpdateTiles(NavMesh* asset, const std::vector<int>& dirty)
{
    dtNavMesh* mesh = asset->GetInternalNavMesh();
    const std::vector<uint8_t>& image = asset->GetMeshData();
    int changed = 0;
    if (mesh != nullptr)
    {
        // Reused from tile to tile; CollectOverlappingCarveData resizes them to the count of the
        // current tile.
        std::vector<Matrix4x4f> transforms;
        std::vector<Vector3f> sizes;
        std::vector<MinMaxAABB> bounds;
        transforms.reserve(m_ObstacleInfo.size());
        sizes.reserve(m_ObstacleInfo.size());
        bounds.reserve(m_ObstacleInfo.size());
        // Every slot: a record the image left empty leaves its slot free,
        // and the tiles after it sit in slots past the tile count.
        for (int i = 0; i < mesh->getMaxTiles(); ++i)
        {
            const dtMeshTile* tile = mesh->getTile(i);
            if (tile->header == nullptr)
                continue;
            const dtMeshHeader& h = *tile->header;
            // With a radius of 0.5, a tile spanning 0 to 10 in x is tested as -0.5 to 10.5, so an
            // obstacle just past the border still affects the agents walking inside it. The bottom
            // is not grown.
            const float r = h.walkableRadius;
            // Grown sideways and on top: an obstacle just above the
            // surface still blocks an agent standing on it.
            const MinMaxAABB tileBox(Vector3f(h.bmin[0] - r, h.bmin[1], h.bmin[2] - r),
                                     Vector3f(h.bmax[0] + r, h.bmax[1] + r, h.bmax[2] + r));
            const int status = CollectCarveDataAndStatus(transforms, sizes, bounds, tileBox, dirty);
            if (status == kTileUnaffected)
                continue;
            // Each touched tile starts again from the baked image; otherwise the holes of
            // obstacles that moved away would remain.
            mesh->restoreTile(image.data(), static_cast<int>(image.size()), i);
            ++changed;
            if (status == kTileRestoreAndCarve)
                CarveNavMeshTile(mesh->getTile(i), mesh, transforms.size(), transforms.data(), sizes.data(),
                                 bounds.data());
        }
    }
    // Cleared only after the loop, because each tile is tested against the whole list. It is also
    // cleared when there is no live mesh.
    m_OldCarveBounds.clear();
    return changed > 0;
}

// Decides by what changed, but collects by what is there now: a tile is touched by a dirty
// obstacle's new box or by an old box, and then gets every obstacle over it. For an unaffected
// tile the output vectors keep their earlier contents.
int NavMeshCarving::CollectCarveDataAndStatus(std::vector<Matrix4x4f>& transforms, std::vector<Vector3f>& sizes,
                                              std::vector<MinMaxAABB>& bounds, const MinMaxAABB& tileBounds,
                                              const std::vector<int>& dirty) const
{
    // Tested first because a dirty obstacle over the tile is itself among those collected, so the
    // list cannot be empty and the tile is sure to need carving.
    for (int index : dirty)
        if (CarveBoxesOverlap(m_ObstacleInfo[static_cast<size_t>(index)].worldBounds, tileBounds))
        {
            CollectOverlappingCarveData(transforms, sizes, bounds, tileBounds);
            return kTileRestoreAndCarve;
        }
    for (const MinMaxAABB& old : m_OldCarveBounds)
        if (CarveBoxesOverlap(old, tileBounds))
        {
            CollectOverlappingCarveData(transforms, sizes, bounds, tileBounds);
            // An old box alone may leave nothing over the tile; restoring it is then the whole
            // job.
            return transforms.empty() ? kTileRestore : kTileRestoreAndCarve;
        }
    return kTileUnaffected;
}

void NavMeshCarving::CollectOverlappingCarveData(std::vector<Matrix4x4f>& transforms, std::vector<Vector3f>& sizes,
                                                 std::vector<MinMaxAABB>& bounds, const MinMaxAABB& tileBounds) const
{
    std::vector<int> indices;
    // Unchanged obstacles count too, since restoring the tile removes their holes as well.
    for (size_t i = 0; i < m_ObstacleInfo.size(); ++i)
        if (CarveBoxesOverlap(m_ObstacleInfo[i].worldBounds, tileBounds))
            indices.push_back(static_cast<int>(i));
    // The entry order shifts when RemoveObstacle fills a gap, so the indices are sorted by
    // position to keep the carving order independent of it.
    std::sort(indices.begin(), indices.end(), [this](int a, int b) { return CarveDataSorter(a, b); });
    transforms.resize(indices.size());
    sizes.resize(indices.size());
    bounds.resize(indices.size());
    for (size_t k = 0; k < indices.size(); ++k)
    {
        const ObstacleCarveInfo& info = m_ObstacleInfo[static_cast<size_t>(indices[k])];
        bounds[k] = info.worldBounds;
        sizes[k] = info.carveData.size;
        transforms[k] = info.carveData.transform;
    }
}

// Elements 12, 14 and 13 are the x, z and y of the translation. Positions (1, 5, 2) and (1, 0, 3)
// tie on x, and z decides for the first, although its y is larger.
bool NavMeshCarving::CarveDataSorter(int a, int b) const
{
    const float* ta = m_ObstacleInfo[static_cast<size_t>(a)].carveData.transform.m_Data;
    const float* tb = m_ObstacleInfo[static_cast<size_t>(b)].carveData.transform.m_Data;
    for (int axis : {12, 14, 13})
    {
        if (ta[axis] < tb[axis])
            return true;
        if (ta[axis] > tb[axis])
            return false;
    }
    // Strictly larger: std::sort needs a strict order, and two equal
    // boxes at one place cut the same hole in either order.
    return SqrSize(m_ObstacleInfo[static_cast<size_t>(a)].carveData.size) >
           SqrSize(m_ObstacleInfo[static_cast<size_t>(b)].carveData.size);
}
