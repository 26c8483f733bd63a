// NavMeshSettings: the per-scene holder of the scene's navigation mesh
// asset. Awakening it builds the asset's live mesh and hands it to the
// navigation manager; the baked off-mesh links are reached through it.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Navigation/NavMeshAsset.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class NavMeshSettings : public LevelGameManager
{
    VX_DECLARE_OBJECT(NavMeshSettings, LevelGameManager, 196, false)
    VX_DECLARE_TRANSFER_REDIRECTS(NavMeshSettings)
public:
    NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    ~NavMeshSettings() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_NavMesh, "m_NavMesh");
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override { Super::Reset(); }

    static void InitializeClass();
    static void CleanupClass();

    void SetNavMesh(NavMesh* mesh) { m_NavMesh = mesh; }
    NavMesh* GetNavMesh() const { return m_NavMesh; }
    dtNavMesh* GetInternalNavMesh() const;

    bool SetOffMeshPolyInstanceID(unsigned int ref, int instanceID);
    bool SetOffMeshPolyCostOverride(unsigned int ref, float cost);
    bool SetOffMeshPolyAccess(unsigned int ref, bool open);

private:
    PPtr<NavMesh> m_NavMesh;
};

NavMeshSettings* GetNavMeshSettingsPtr();
