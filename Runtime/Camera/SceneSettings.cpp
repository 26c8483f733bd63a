// Scene settings: the opaque occlusion data block and its tables, and the
// scene's creation and destruction (see SceneSettings.h).
#include "Runtime/Camera/SceneSettings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Scene.h"

SceneSettings* GetSceneSettingsPtr()
{
    return static_cast<SceneSettings*>(GetManagerPtrFromContext(ManagerContext::kSceneSettings));
}

void SceneSettings::InitializeClass()
{
    Vexel::Scene::InitializeClass();
}

void SceneSettings::CleanupClass()
{
    Vexel::Scene::CleanupClass();
}

SceneSettings::~SceneSettings() = default;

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (Vexel::Scene* scene = Vexel::GetScenePtr())
        scene->CleanupPVSAndRequestRebuild();
}

bool CalculatePortalEnabled(const Vexel::GameObject* gameObject, bool open)
{
    if (gameObject == nullptr || !gameObject->IsActive())
        return true;
    return open;
}
