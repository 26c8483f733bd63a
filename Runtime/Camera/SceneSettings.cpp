// Scene settings: the level's occlusion data through the kit and its
// tables, and the scene's creation and destruction (see SceneSettings.h).
#include "Runtime/Camera/SceneSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Utilities/LogAssert.h"

// Loads the level's occlusion data from bytes, owns it, and lends it to the scene through an
// installed lookup. The destructor and LoadUmbraTome both make the scene let go before they free
// data it still uses. AwakeFromLoad requests a rebuild, which the scene carries out at its next
// camera.
SceneSettings* GetSceneSettingsPtr()
{
    return static_cast<SceneSettings*>(GetManagerPtrFromContext(ManagerContext::kSceneSettings));
}

void SceneSettings::InitializeClass()
{
    Vexel::Scene::InitializeClass();
    Vexel::SetSceneOcclusionSettingsLookup([]() -> Vexel::SceneOcclusionSettings* { return GetSceneSettingsPtr(); });
}

void SceneSettings::CleanupClass()
{
    Vexel::SetSceneOcclusionSettingsLookup(nullptr);
    Vexel::Scene::CleanupClass();
}

bool SceneSettings::BindPVSPortal(uint32_t index, int gate, bool& enabled) const
{
    // Among the objects in memory only: the scene loads nothing.
    auto* portal =
        dynamic_cast<OcclusionPortal*>(Object::IDToPointerNoThreadCheck(m_PVSPortalsArray[index].GetInstanceID()));
    // Also the case for an id that names another kind of object; enabled then keeps the caller's
    // value.
    if (portal == nullptr)
        return false;
    portal->SetPortalIndex(gate);
    enabled = portal->CalculatePortalEnabled();
    return true;
}

SceneSettings::~SceneSettings()
{
    Vexel::Scene* scene = Vexel::GetScenePtr();
    // The scene may be gone already or be using other settings' data, which must not be dropped
    // here.
    if (scene != nullptr && m_UmbraTome != nullptr && scene->GetUmbraTome() == m_UmbraTome)
        scene->CleanupPVSAndRequestRebuild();
    FreeUmbraTome();
}

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Asked for even without data, so a static block from earlier data is let go.
    if (Vexel::Scene* scene = Vexel::GetScenePtr())
        scene->CleanupPVSAndRequestRebuild();
}

void SceneSettings::FreeUmbraTome()
{
    OcclusionKit::TomeLoader::freeTome(m_UmbraTome);
    m_UmbraTome = nullptr;
}

void SceneSettings::LoadUmbraTome(const std::vector<uint8_t>& bytes)
{
    // The scene may still name the data being replaced: it lets go first.
    Vexel::Scene* scene = Vexel::GetScenePtr();
    if (scene != nullptr && m_UmbraTome != nullptr && scene->GetUmbraTome() == m_UmbraTome)
        scene->CleanupPVSAndRequestRebuild();
    FreeUmbraTome();
    // No bytes means a level without occlusion data, which is no error.
    if (bytes.empty())
        return;
    const OcclusionKit::Tome* tome = OcclusionKit::TomeLoader::loadFromBuffer(bytes.data(), bytes.size(), nullptr);
    if (tome == nullptr)
    {
        ErrorString("The occlusion culling data of this level is damaged; the level is culled without it.");
        return;
    }
    if (tome->getStatus() != OcclusionKit::Tome::STATUS_OK)
    {
        WarningString("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
        // Freed here because m_UmbraTome does not own it yet.
        OcclusionKit::TomeLoader::freeTome(tome);
        return;
    }
    // Reached only with a good status, so data the scene is lent can be queried.
    m_UmbraTome = tome;
}
