// The core's classes: managers, game objects, transforms, settings and
// resources.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"

// Registers the core's classes by giving each one to VX_REGISTER_ENGINE_CLASS together with its
// class hooks. The arguments after the class are the initialise, post-initialise and clean-up
// hooks in that order, with nullptr where a class has none. The same classes also have rows in
// VX_ALL_CLASSES, so a class added or a hook changed here has a second list to be compared with.
void RegisterCoreClasses()
{
    using Vexel::Component;
    using Vexel::GameObject;
    VX_REGISTER_ENGINE_CLASS(LevelGameManager, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(GameManager, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(EditorExtension, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(TagManager, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(NamedObject, nullptr, nullptr, nullptr);
    // The only class in this list with a post-initialise hook; the others pass nullptr in the
    // third position.
    VX_REGISTER_ENGINE_CLASS(PlayerSettings, PlayerSettings::InitializeClass, PlayerSettings::PostInitializeClass,
                      PlayerSettings::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(QualitySettings, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(BuildSettings, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(TimeManager, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(InputManager, InputManager::InitializeClass, nullptr, InputManager::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(DelayedCallManager, nullptr, nullptr, nullptr);
    // GameObject and Component belong to namespace Vexel; the using-declarations above let the
    // macro receive their unqualified names.
    VX_REGISTER_ENGINE_CLASS(GameObject, &GameObject::InitializeClass, nullptr, &GameObject::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(Component, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Behaviour, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(Transform, &Transform::InitializeClass, nullptr, &Transform::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(ResourceManager, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(AssetBundle, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(TextAsset, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(PreloadData, nullptr, nullptr, nullptr);
}
