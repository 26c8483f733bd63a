// SceneSettings: the level's baked occlusion data and the tables mapping
// the data's object and gate user ids back to the level's renderers and
// occlusion portals. The data block is stored as bytes and lives as the
// occlusion kit's loaded data (a tome): reading hands the bytes to the
// kit, writing takes them back from it. Awaking the settings, and
// destroying the ones the scene uses, make the scene rebuild its static
// block before the next camera renders. The class also owns the scene's
// life.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class SceneSettings : public LevelGameManager, public Vexel::SceneOcclusionSettings
{
    VX_DECLARE_OBJECT(SceneSettings, LevelGameManager, 29, false)
    VX_DECLARE_TRANSFER_REDIRECTS(SceneSettings)
public:
    SceneSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    ~SceneSettings() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The loaded occlusion data; null when the level has none or the kit
    // could not use it.
    const OcclusionKit::Tome* GetUmbraTome() const override { return m_UmbraTome; }
    // Frees the loaded data and loads the bytes in its place, as reading
    // does: data the kit cannot use is reported and the level then has
    // none. The data builder bakes a level with this.
    void LoadUmbraTome(const std::vector<uint8_t>& bytes);
    const std::vector<PPtr<Renderer>>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    const std::vector<PPtr<OcclusionPortal>>& GetPVSPortalsArray() const { return m_PVSPortalsArray; }
    void SetPVSObjectsArray(const std::vector<PPtr<Renderer>>& objects) { m_PVSObjectsArray = objects; }
    void SetPVSPortalsArray(const std::vector<PPtr<OcclusionPortal>>& portals) { m_PVSPortalsArray = portals; }

    // --- what the scene reads ---
    uint32_t GetPVSObjectCount() const override { return static_cast<uint32_t>(m_PVSObjectsArray.size()); }
    int GetPVSObjectInstanceID(uint32_t index) const override { return m_PVSObjectsArray[index].GetInstanceID(); }
    uint32_t GetPVSPortalCount() const override { return static_cast<uint32_t>(m_PVSPortalsArray.size()); }
    bool BindPVSPortal(uint32_t index, int gate, bool& enabled) const override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void FreeUmbraTome();

    const OcclusionKit::Tome* m_UmbraTome = nullptr;
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;
    std::vector<PPtr<OcclusionPortal>> m_PVSPortalsArray;
};

template <class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::vector<uint8_t> pvsData;
    if (transfer.IsWriting() && m_UmbraTome != nullptr)
        pvsData.assign(m_UmbraTome->getData(), m_UmbraTome->getData() + m_UmbraTome->getSize());
    transfer.Transfer(pvsData, "m_PVSData");
    transfer.Align();
    if (transfer.IsReading())
        LoadUmbraTome(pvsData);
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

SceneSettings* GetSceneSettingsPtr();
