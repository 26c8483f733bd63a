// SceneSettings: the level's baked occlusion data and the tables mapping
// the data's object and gate ids back to the level's renderers and
// portals. There is no occlusion kit in this engine: the data block is
// kept as opaque bytes (written back as read) and the level counts as
// having no occlusion data, so the scene has no static block and culling
// runs the frustum path. The class also owns the scene's life.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace Vexel
{
class GameObject;
}

class SceneSettings : public LevelGameManager
{
    VX_DECLARE_OBJECT(SceneSettings, LevelGameManager, 29, false)
    VX_DECLARE_TRANSFER_REDIRECTS(SceneSettings)
public:
    SceneSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    ~SceneSettings() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The loaded occlusion data: none without a kit.
    const void* GetUmbraTome() const { return nullptr; }
    const std::vector<uint8_t>& GetPVSData() const { return m_PVSData; }
    const std::vector<PPtr<Object>>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    const std::vector<PPtr<Object>>& GetPVSPortalsArray() const { return m_PVSPortalsArray; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    std::vector<uint8_t> m_PVSData;
    std::vector<PPtr<Object>> m_PVSObjectsArray;
    std::vector<PPtr<Object>> m_PVSPortalsArray;
};

template <class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PVSData, "m_PVSData");
    transfer.Align();
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

SceneSettings* GetSceneSettingsPtr();

// What remains of an occlusion portal without the kit: the rule that
// gives its gate state. The gate is open when the portal has no game
// object or that object is not active in the hierarchy.
bool CalculatePortalEnabled(const Vexel::GameObject* gameObject, bool open);
