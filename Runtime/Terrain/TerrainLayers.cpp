// The detail and tree layers: the checks of stored data.
#include "Runtime/Terrain/TerrainLayers.h"

#include <set>
#include <string>

#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

// Keeps tree records and detail patches in step with their prototypes and with the height map. The
// tree edits share one order: change the list, run ValidateTrees, then call UpdateUsers, so that
// users hear of a change when the list is final. RepairDamage instead returns its findings as
// text, which TerrainData::RepairStoredData logs under the asset's name.
int TreeDatabase::ValidateTrees()
{
    const size_t before = m_TreeInstances.size();
    const int prototypes = static_cast<int>(m_TreePrototypes.size());
    // A set, so an index shared by many bad trees is reported once.
    std::set<int> badIndices;
    // NaN from damaged data would reach every renderer that places the
    // tree; it is seated at 0 like a negative coordinate.
    auto clamp01 = [](float v) { return !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v); };
    std::erase_if(m_TreeInstances, [&](TreeInstance& tree) {
        tree.position = Vector3f(clamp01(tree.position.x), clamp01(tree.position.y), clamp01(tree.position.z));
        // With 3 prototypes the indices 0 to 2 stay; with none, every tree goes.
        if (tree.index >= 0 && tree.index < prototypes)
            return false;
        badIndices.insert(tree.index);
        return true;
    });
    for (int index : badIndices)
        ErrorString("Tree removed: invalid prototype index " + std::to_string(index));
    return static_cast<int>(before - m_TreeInstances.size());
}

std::vector<std::string> DetailDatabase::RepairDamage()
{
    std::vector<std::string> faults;
    // Multiplied in 64 bits, since a damaged count such as 70000 squares to 4.9 billion, beyond an
    // int.
    const int64_t cells = static_cast<int64_t>(m_PatchCount) * m_PatchCount;
    // The sign needs its own test: -2 squared is 4 and would match a grid of 4 patches.
    if (m_PatchCount < 0 || m_PatchSamples <= 0 || cells != static_cast<int64_t>(m_Patches.size()))
    {
        // A grid with no patches and a count of 0 is merely empty and is reset without a report.
        if (!m_Patches.empty() || m_PatchCount != 0)
            faults.push_back("detail grid of " + std::to_string(m_PatchCount) + " x " + std::to_string(m_PatchCount) +
                             " patches of " + std::to_string(m_PatchSamples) + " samples holds " +
                             std::to_string(m_Patches.size()) + " patches");
        m_Patches.clear();
        m_PatchCount = 0;
        return faults;
    }
    // With 8 samples a layer has 64 counts, so a patch of two layers must hold 128.
    const size_t perLayer = static_cast<size_t>(m_PatchSamples) * static_cast<size_t>(m_PatchSamples);
    for (size_t i = 0; i < m_Patches.size(); ++i)
    {
        DetailPatch& patch = m_Patches[i];
        // A patch without counts has nothing to check and is left as it is.
        if (patch.numberOfObjects.empty())
            continue;
        bool sound = patch.numberOfObjects.size() == patch.layerIndices.size() * perLayer;
        for (uint8_t layer : patch.layerIndices)
            sound = sound && layer < m_DetailPrototypes.size();
        if (sound)
            continue;
        // Composed before the clearing below, as it quotes the damaged sizes.
        faults.push_back("detail patch " + std::to_string(i) + " holds " + std::to_string(patch.numberOfObjects.size()) +
                         " counts for " + std::to_string(patch.layerIndices.size()) + " layers of " +
                         std::to_string(m_DetailPrototypes.size()) + " prototypes");
        // The patch is emptied but keeps its place, so the grid still has m_PatchCount squared
        // entries.
        patch.layerIndices.clear();
        patch.numberOfObjects.clear();
    }
    return faults;
}

float TreeDatabase::SeatHeight(float x, float z) const
{
    const ::Heightmap& heightmap = m_TerrainData->GetHeightmap();
    const float height = heightmap.GetSize().y;
    // Tree heights are stored as a fraction of the terrain's height: 50 on a terrain 200 high
    // gives 0.25. A height of 0 gives 0 instead of a division by zero.
    return height > 0.0f ? heightmap.GetInterpolatedHeight(x, z) / height : 0.0f;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& tree : m_TreeInstances)
        tree.position.y = SeatHeight(tree.position.x, tree.position.z);
    ValidateTrees();
    m_TerrainData->UpdateUsers(TerrainData::TreeInstances);
}

bool TreeDatabase::AddTree(const TreeInstance& tree)
{
    // Checked before the insertion; otherwise ValidateTrees would drop the tree again while the
    // caller was told true.
    if (tree.index < 0 || tree.index >= static_cast<int>(m_TreePrototypes.size()))
    {
        ErrorString("Cannot add tree instance: invalid prototype index " + std::to_string(tree.index));
        return false;
    }
    m_TreeInstances.push_back(tree);
    TreeInstance& added = m_TreeInstances.back();
    // Overwrites the caller's y: an added tree stands on the ground. The reference is not used
    // after ValidateTrees, which may move the records.
    added.position.y = SeatHeight(added.position.x, added.position.z);
    ValidateTrees();
    m_TerrainData->UpdateUsers(TerrainData::TreeInstances);
    return true;
}

// Works in the trees' stored coordinates, with position.y holding z. A prototypeIndex of -1
// matches all prototypes.
int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    std::vector<TreeInstance> kept;
    kept.reserve(m_TreeInstances.size());
    for (const TreeInstance& tree : m_TreeInstances)
    {
        const float dx = tree.position.x - position.x;
        const float dz = tree.position.z - position.y;
        const bool otherPrototype = prototypeIndex != -1 && tree.index != prototypeIndex;
        // Written so that a NaN place or radius covers no tree.
        const bool within = dx * dx + dz * dz <= radius * radius;
        if (otherPrototype || !within)
            kept.push_back(tree);
    }
    // Counted before validation, so trees that ValidateTrees drops are not part of the result.
    const int removed = static_cast<int>(m_TreeInstances.size() - kept.size());
    // Nothing matched: the list stays untouched and no user is notified.
    if (removed == 0)
        return 0;
    m_TreeInstances = std::move(kept);
    ValidateTrees();
    m_TerrainData->UpdateUsers(TerrainData::TreeInstances);
    return removed;
}
