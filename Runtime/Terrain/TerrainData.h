// TerrainData: the terrain asset. It owns the splat, tree and detail
// databases and the height map, and tells the game objects that use it
// when it changes.
#pragma once

#include <set>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainLayers.h"

class TerrainData : public NamedObject
{
    VX_DECLARE_OBJECT(TerrainData, NamedObject, 156, false)
    VX_DECLARE_TRANSFER_REDIRECTS(TerrainData)
public:
    enum ChangedFlags
    {
        NoChange = 0,
        Heightmap = 1,
        TreeInstances = 2,
        DelayedHeightmapUpdate = 4,
        FlushEverythingImmediately = 8,
        RemoveDirtyDetailsImmediately = 16,
        WillBeDestroyed = 256,
    };

    TerrainData(MemLabelId label, ObjectCreationMode mode);
    ~TerrainData() override;

    // The terrain manager lives while terrain data is registered.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoadThreaded() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    ::Heightmap& GetHeightmap() { return m_Heightmap; }

    void AddUser(Vexel::GameObject* user);
    void RemoveUser(Vexel::GameObject* user);
    bool HasUser(Vexel::GameObject* user) const;
    void UpdateUsers(ChangedFlags changed);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", 1);
        transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", 1);
        transfer.Transfer(m_Heightmap, "m_Heightmap", 1);
    }

private:
    void RepairStoredData();

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    ::Heightmap m_Heightmap;
    // Instance ids of the users, walked in ascending order.
    std::set<int> m_Users;
};
