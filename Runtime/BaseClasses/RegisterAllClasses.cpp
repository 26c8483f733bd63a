// The classes the game uses, one line each: class, then its initialise,
// post-initialise and clean-up hooks (nullptr for none). Bases are
// registered through their derived classes; the hooks run in class id order
// whatever the order of the lines.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Geometry/SpriteOutlineGeneratorInstall.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"

// The table pastes class names into function names.
typedef Vexel::GameObject GameObject;
// The token paste in RegisterClass_##Class joins only the first token of its argument.
// Vexel::Component would give RegisterClass_Vexel::Component, a qualified name and not a new free
// function, so the table needs an unqualified alias at global scope.
typedef Vexel::Component Component;
// The alias serves the hook columns as well: &Material::CleanupClass in the Material row resolves
// through it.
typedef Vexel::Material Material;

// The list takes a macro X and applies it to each row, so one list yields both the function
// definitions and the calls, and a new class needs a single new row. Columns are positional:
// class, initialise, post-initialise, clean-up. Hooks need not come in pairs: Material has only a
// clean-up, MeshFilter only an initialise. Every row but the last must end in a backslash, or the
// macro stops there. A // comment inside the list would swallow the rows after it, since lines are
// joined before comments are removed. A repeated class would define its function twice and fail to
// compile.
#define VX_ALL_CLASSES(X)                             \
    X(LevelGameManager, nullptr, nullptr, nullptr)    \
    X(GameManager, nullptr, nullptr, nullptr)         \
    X(EditorExtension, nullptr, nullptr, nullptr)     \
    X(TagManager, nullptr, nullptr, nullptr)          \
    X(NamedObject, nullptr, nullptr, nullptr)         \
    X(PlayerSettings, PlayerSettings::InitializeClass, PlayerSettings::PostInitializeClass, PlayerSettings::CleanupClass) \
    X(QualitySettings, nullptr, nullptr, nullptr) \
    X(BuildSettings, nullptr, nullptr, nullptr) \
    X(TimeManager, nullptr, nullptr, nullptr)         \
    X(InputManager, InputManager::InitializeClass, nullptr, InputManager::CleanupClass) \
    X(DelayedCallManager, nullptr, nullptr, nullptr)  \
    X(GameObject, &GameObject::InitializeClass, nullptr, &GameObject::CleanupClass) \
    X(Component, nullptr, nullptr, nullptr)           \
    X(Behaviour, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass) \
    X(Transform, nullptr, nullptr, nullptr)           \
    X(ResourceManager, nullptr, nullptr, nullptr)     \
    X(AssetBundle, nullptr, nullptr, nullptr)         \
    X(MonoManager, nullptr, nullptr, nullptr)         \
    X(MonoScript, nullptr, nullptr, nullptr)         \
    X(TextAsset, nullptr, nullptr, nullptr) \
    X(PreloadData, nullptr, nullptr, nullptr) \
    X(GraphicsSettings, &GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass) \
    X(Camera, &Camera::InitializeClass, nullptr, &Camera::CleanupClass) \
    X(Light, &Light::InitializeClass, nullptr, &Light::CleanupClass) \
    X(Flare, nullptr, nullptr, nullptr) \
    X(FlareLayer, nullptr, nullptr, nullptr) \
    X(HaloManager, nullptr, nullptr, nullptr) \
    X(RenderSettings, &RenderSettings::InitializeClass, &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass) \
    X(Mesh, nullptr, nullptr, nullptr) \
    X(Renderer, &Renderer::InitializeClass, &Renderer::PostInitializeClass, &Renderer::CleanupClass) \
    X(MeshFilter, &MeshFilter::InitializeClass, nullptr, nullptr) \
    X(MeshRenderer, &MeshRenderer::InitializeClass, nullptr, nullptr) \
    X(SkinnedMeshRenderer, &SkinnedMeshRenderer::InitializeClass, nullptr, &SkinnedMeshRenderer::CleanupClass) \
    X(Texture2D, &Texture2D::InitializeClass, nullptr, &Texture2D::CleanupClass) \
    X(Cubemap, nullptr, nullptr, nullptr) \
    X(Texture3D, nullptr, nullptr, nullptr) \
    X(RenderTexture, &RenderTexture::InitializeClass, nullptr, &RenderTexture::CleanupClass) \
    X(Sprite, nullptr, nullptr, nullptr) \
    X(SceneSettings, &SceneSettings::InitializeClass, nullptr, &SceneSettings::CleanupClass) \
    X(LightmapSettings, nullptr, nullptr, nullptr) \
    X(Shader, nullptr, nullptr, nullptr) \
    X(Material, nullptr, nullptr, &Material::CleanupClass) \
    X(ScriptMapper, nullptr, nullptr, nullptr) \
    X(Font, &Font::InitializeClass, nullptr, &Font::CleanupClass) \
    X(GUIElement, nullptr, nullptr, nullptr) \
    X(GUILayer, &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass) \
    X(GUITexture, &GUITexture::InitializeClass, nullptr, &GUITexture::CleanupClass) \
    X(MonoBehaviour, &MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass) \
    X(Animation, &Animation::InitializeClass, nullptr, &Animation::CleanupClass) \
    X(AnimationClip, &AnimationClip::InitializeClass, nullptr, &AnimationClip::CleanupClass) \
    X(Motion, nullptr, nullptr, nullptr) \
    X(AudioManager, nullptr, nullptr, nullptr) \
    X(AudioListener, &AudioListener::InitializeClass, nullptr, &AudioListener::CleanupClass) \
    X(AudioSource, &AudioSource::InitializeClass, nullptr, &AudioSource::CleanupClass) \
    X(AudioClip, nullptr, nullptr, nullptr) \
    X(AudioBehaviour, nullptr, nullptr, nullptr)

// Generates one free function per row. The Material row becomes RegisterClass_Material(), which
// calls RegisterInitializeClassCallback(Material::kClassID, &Material::RegisterClass, nullptr,
// nullptr, &Material::CleanupClass). The body only passes addresses on and calls no hook itself.
// Each class in the table must therefore offer kClassID and RegisterClass, and its full definition
// must be included above, as a forward declaration is not enough.
#define VX_REGISTER_CLASS_FUNCTION(Class, initialize, postInitialize, cleanup)                             \
    void RegisterClass_##Class()                                                                            \
    {                                                                                                       \
        RegisterInitializeClassCallback(Class::kClassID, &Class::RegisterClass, initialize, postInitialize, \
                                        cleanup);                                                           \
    }
// First expansion, at namespace scope: it defines the functions, so it has to stand before
// RegisterAllClasses, which calls them by name. No semicolon follows because each row expands to a
// complete function body.
VX_ALL_CLASSES(VX_REGISTER_CLASS_FUNCTION)

void RegisterAllClasses()
{
// Takes all four columns because the list passes four arguments to whatever macro it is given, but
// uses only the class name: the hooks are already fixed in the generated function. The semicolon
// belongs to the macro, since the rows have no separator of their own.
#define VX_CALL_REGISTER_CLASS(Class, initialize, postInitialize, cleanup) RegisterClass_##Class();
    // Second expansion, now inside a function: the rows become plain calls in table order, from
    // RegisterClass_LevelGameManager() to RegisterClass_AudioBehaviour().
    VX_ALL_CLASSES(VX_CALL_REGISTER_CLASS)
    // Sprites make their outlines with the geometry helpers' generator.
    InstallSpriteOutlineGenerator();
}
