// The files of the data folder.
#include "Tools/DataBuilder/DataFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/FieldSample.h"
#include "Tools/DataBuilder/FileBytes.h"
#include "Tools/DataBuilder/FontAssets.h"
#include "Tools/DataBuilder/GameResources.h"
#include "Tools/DataBuilder/GameScenes.h"
#include "Tools/DataBuilder/GUISkinAssets.h"
#include "Tools/DataBuilder/LaunchImages.h"
#include "Tools/DataBuilder/WebViewControls.h"
#include "Tools/DataBuilder/MovieControls.h"
#include "Tools/DataBuilder/MeshSources.h"
#include "Tools/DataBuilder/SceneObjects.h"
#include "Tools/DataBuilder/ScreenKitAssets.h"
#include "Tools/DataBuilder/ShaderAssets.h"
#include "Tools/DataBuilder/TestScene.h"
#include "Tools/DataBuilder/TextureSources.h"

using Vexel::GameObject;

namespace
{
// A quarter turn: y is sin 45 degrees and w is cos 45 degrees, both about 0.7071, so the length is
// 1. The arguments are in the order x, y, z, w.
Quaternionf QuarterTurnAboutY()
{
    const float half = 0.70710678f;
    return Quaternionf(0, half, 0, half);
}

// The scenes of the build, in build order: the first lives in mainData,
// scene i after it in the file "level<i - 1>". The game's racecourse and
// stable follow the sample scenes.
// The screens' 2D scenes follow (ScreenKitAssets.h).
const char* const kBuildLevels[] = {"Main",     "Paddock",  "Track",   kRaceSceneName, kStableSceneName,
                                    "Logo",     "RaceList", "RaceCard", "Setting",      "SysInfo",
                                    "BuyHorse", "WinHorse", "UserInfo", kTerrainSceneName, kUIFormSceneName,
                                    kOcclusionSceneName};

// The caller owns the object and releases it with FreeObjects. The result of Produce is
// dereferenced at once, so the class id has to be one that can be produced;
// WriteBuiltinResourcesFile filters its table for that before it calls.
Object& ProduceDefault(int classID)
{
    Object& object = *Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object.Reset();
    return object;
}

// Takes the object creation lock once for the whole batch instead of once per object. Scene nodes
// do not come through here; they go through DestroyHierarchy.
void FreeObjects(const std::vector<Object*>& objects)
{
    LockObjectCreation();
    for (Object* object : objects)
        delete_object_internal(object);
    UnlockObjectCreation();
}

// A vector of Shader pointers does not convert to a vector of Object pointers, so the pointers are
// copied into one.
void FreeObjects(const std::vector<Shader*>& shaders)
{
    FreeObjects(std::vector<Object*>(shaders.begin(), shaders.end()));
}
}

std::vector<SceneScript> FirstSceneScripts() { return {FieldSampleScript()}; }

// The assemblies that each written script manager lists first, in this order; ScriptAssemblies
// appends the scripts' own after them.
const char* const kScriptAssemblyNames[3] = {"VexelEngine.dll", "Assembly-CSharp.dll", "VexelEngine.UI.dll"};
// Used both as the name of the file written and as the path of mainData's external reference to
// it, which keeps the two spellings equal.
const char* const kFirstSceneAssetsFile = "sharedassets0.assets";

// After the preload list at file id 1.
int ScriptAssetFileID(size_t index) { return 2 + static_cast<int>(index); }

namespace
{
// The messages sent to scripts of objects under the mouse.
const char* const kMouseMessages[] = {"OnMouseDown", "OnMouseDrag",  "OnMouseUpAsButton", "OnMouseUp",
                                      "OnMouseOver", "OnMouseEnter", "OnMouseExit"};

// The script's class as this tool registers it, or null.
const vx::ScriptClass* RegisteredClass(const SceneScript& script)
{
    // An assembly that is not registered in this tool gives null, the same answer as an unknown
    // class, so callers have one case to handle.
    const vx::ScriptImage* image = vx::ClassRegistry::FindImage(script.assemblyName);
    return image != nullptr ? vx::ClassRegistry::FindClass(*image, script.nameSpace, script.className) : nullptr;
}

// One handler is enough for a yes, and a script without a registered class counts as a no. The
// answer ends up in the build settings' usesOnMouseEvents.
bool AnswersMouseMessages(const SceneScript& script)
{
    const vx::ScriptClass* klass = RegisteredClass(script);
    if (klass == nullptr)
        return false;
    return std::any_of(std::begin(kMouseMessages), std::end(kMouseMessages),
                       [klass](const char* message) { return klass->FindMethod(message, -1) != nullptr; });
}

// Keeps the order of first appearance and drops repeats: two scripts from one further assembly and
// one from Assembly-CSharp.dll give the three fixed names and one more.
std::vector<std::string> ScriptAssemblies(const std::vector<SceneScript>& scripts)
{
    std::vector<std::string> names(std::begin(kScriptAssemblyNames), std::end(kScriptAssemblyNames));
    for (const SceneScript& script : scripts)
        if (std::find(names.begin(), names.end(), script.assemblyName) == names.end())
            names.push_back(script.assemblyName);
    return names;
}

// The scripts' assets; each enters itself into the script manager's list
// when there is a script manager.
std::vector<Object*> CreateScriptAssets(const std::vector<SceneScript>& scripts)
{
    // Holds one asset per script in the scripts' order. WriteMainData and WriteSharedAssetsFile
    // both rely on that: asset i belongs to script i and has the file id ScriptAssetFileID(i).
    std::vector<Object*> assets;
    for (const SceneScript& script : scripts)
    {
        MonoScript& asset = static_cast<MonoScript&>(ProduceDefault(MonoScript::kClassID));
        asset.SetName(script.className.c_str());
        asset.Init(std::string(), script.className, script.nameSpace, script.assemblyName, false);
        // Bound only where a script manager can tell what the class is.
        if (const vx::ScriptClass* klass = RegisteredClass(script); klass != nullptr && GetMonoManagerPtr() != nullptr)
            asset.Rebuild(klass);
        assets.push_back(&asset);
    }
    return assets;
}

// Makes a root node with one behaviour on it. The script must be a MonoScript, since the cast is
// not checked. The behaviour is returned so that its fields can be set later, when the rest of the
// scene exists.
MonoBehaviour& CreateScriptHolder(const std::string& name, Object& script)
{
    GameObject& holder = CreateSceneNode(name, nullptr);
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(ProduceDefault(MonoBehaviour::kClassID));
    holder.AddComponentInternal(&behaviour);
    behaviour.SetScript(PPtr<MonoScript>(static_cast<MonoScript*>(&script)));
    return behaviour;
}

// WriteMainData adds the managers in this order with the next free id, so the order decides their
// file ids; moving an entry renumbers those after it.
const std::vector<int> kAllManagers = {PlayerSettings::kClassID,    InputManager::kClassID,
                                       TagManager::kClassID,        MonoManager::kClassID,
                                       GraphicsSettings::kClassID,  TimeManager::kClassID,
                                       DelayedCallManager::kClassID, BuildSettings::kClassID,
                                       QualitySettings::kClassID,   ResourceManager::kClassID,
                                       ScriptMapper::kClassID,      AudioManager::kClassID,
                                       Physics2DSettings::kClassID, NavMeshLayers::kClassID,
                                       PhysicsManager::kClassID};

// Lists every data-folder shader in the registry under the name its text
// declares; the shaders themselves live in other files.
std::string FillScriptMapper(ScriptMapper& mapper, DataFileBuilder& builder, std::vector<Shader*>& shaders)
{
    // On an error the shaders vector is left as it was passed. On success the caller owns the
    // shaders and must keep them until the file is written, because the mapper's pointers are
    // turned into file references at that time.
    std::string error;
    const std::vector<ShaderAsset> assets = ListShaderAssets(error);
    if (!error.empty())
        return error;
    shaders = CreateShaderObjects(assets);
    std::map<std::string, int> externals;
    for (size_t i = 0; i < assets.size(); ++i)
    {
        mapper.AddShader(shaders[i], assets[i].declaredName);
        // A file seen for the first time gets a 0 from the map, which AddExternal does not return,
        // as its indexes start at 1. The reference to the map's value stores the new index, so
        // three shaders in two files give two externals.
        int& external = externals[assets[i].file];
        if (external == 0)
            external = builder.AddExternal(ShaderFileReference(assets[i].file));
        // Without this the mapper's pointer to the shader would be in no file and Build would
        // fail.
        builder.AddExternalObject(*shaders[i], external, assets[i].fileID);
    }
    return std::string();
}

// The built-in materials and the shader each draws with.
struct BuiltinMaterial
{
    // The material's name as the built-in resource table spells it.
    const char* name;
    // Compared with the path of the shader's source, not with the name its text declares.
    const char* shader;
};
// A built-in material that is not listed here is still written, but no shader is set on it.
const BuiltinMaterial kBuiltinMaterials[] = {
    {"Sprites-Default.mat", "Sprites-Default.shader"},
    {"Arial.ttf", "Font.shader"},
};
}

namespace
{
// Decides what follows the managers in mainData. The managers and script assets are prepared in
// the same way for both.
enum class FirstScene
{
    // The engine's test scene, with the scripts' holders.
    kTestScene,
    // The game's first screen, its logo.
    kGameLogo,
};

// Creates the managers, fills those that need more than their defaults, names the script assets as
// objects of another file, and adds the first scene behind them. The builder holds plain pointers
// and reads the objects in WriteFile, so nothing added to it may be freed earlier.
std::string WriteMainData(const std::string& path, const std::vector<int>& managerClassIDs,
                          const std::vector<SceneScript>& scripts, FirstScene first)
{
    std::vector<Object*> managers;
    std::vector<Shader*> shaders;
    DataFileBuilder builder;
    // Has to come first of the two, as the texture references below take its resources file.
    const LanguageSkinReferences languageSkins(builder);
    const GameTextureReferences gameTextures(builder, languageSkins.ResourcesFile());
    // Remembered because the loop below puts the written file's own script manager into the
    // context.
    Object* const callersScriptManager = GetManagerPtrFromContext(ManagerContext::kMonoManager);
    const bool usesOnMouseEvents = std::any_of(scripts.begin(), scripts.end(), AnswersMouseMessages);
    for (int classID : managerClassIDs)
    {
        // A manager that matches none of the casts below is written as Reset left it. With a
        // shorter list of class ids, the steps of the absent managers simply do not run.
        Object& manager = ProduceDefault(classID);
        if (ScriptMapper* mapper = dynamic_cast<ScriptMapper*>(&manager))
        {
            const std::string error = FillScriptMapper(*mapper, builder, shaders);
            if (!error.empty())
            {
                FreeObjects(shaders);
                // The mapper has not joined the list yet at this point, so it is added here to be
                // freed with the others.
                managers.push_back(&manager);
                FreeObjects(managers);
                return error;
            }
        }
        if (ResourceManager* resources = dynamic_cast<ResourceManager*>(&manager))
        {
            languageSkins.List(*resources);
            gameTextures.List(*resources);
        }
        if (BuildSettings* buildSettings = dynamic_cast<BuildSettings*>(&manager))
        {
            buildSettings->levels.assign(std::begin(kBuildLevels), std::end(kBuildLevels));
            buildSettings->usesOnMouseEvents = usesOnMouseEvents;
        }
        if (MonoManager* monoManager = dynamic_cast<MonoManager*>(&manager))
        {
            // The script manager of the scene being written: it opens the
            // assemblies, so that the scripts' classes bind.
            monoManager->m_AssemblyNames = ScriptAssemblies(scripts);
            monoManager->AwakeFromLoad(kDefaultAwakeFromLoad);
            // Has to happen before CreateScriptAssets is called, which binds a script to its class
            // only when there is a script manager.
            SetManagerPtrInContext(ManagerContext::kMonoManager, monoManager);
        }
        managers.push_back(&manager);
        builder.AddObject(manager);
    }
    // The script assets live in the shared assets, which the player reads
    // (as stored objects, with the ids the managers' references name)
    // before the scene that uses them.
    const std::vector<Object*> assets = CreateScriptAssets(scripts);
    // Without scripts no reference to the shared assets is added; the 0 then goes unused, because
    // the loop below has nothing to visit.
    const int assetsFile = assets.empty() ? 0 : builder.AddExternal(kFirstSceneAssetsFile);
    // The ids must be those WriteSharedAssetsFile gives the same scripts, 2 for the first, 3 for
    // the second and so on, or the pointers in mainData would land on other objects.
    for (size_t i = 0; i < assets.size(); ++i)
        builder.AddExternalObject(*assets[i], assetsFile, ScriptAssetFileID(i));

    if (first == FirstScene::kGameLogo)
    {
        // Declared outside the inner block so that the result outlives it. The block ends the
        // logo's objects first and the game's script manager after them, and both are gone before
        // the managers are freed.
        std::string error;
        {
            ScopedScriptManager gameScripts;
            // Screen 0, the same one that level4 holds.
            const ScreenSceneObjects logo(0);
            logo.AddTo(builder);
            error = builder.WriteFile(path);
        }
        FreeObjects(assets);
        // The caller's script manager goes back into the context before the managers are freed, so
        // that the context does not keep a pointer to a deleted one.
        SetManagerPtrInContext(ManagerContext::kMonoManager, callersScriptManager);
        FreeObjects(managers);
        FreeObjects(shaders);
        return error;
    }
    // The list holds top nodes only. GameRoot is also the object handed to the scripts' setFields,
    // so it has to stay first.
    std::vector<GameObject*> roots = {&CreateSceneNode("GameRoot", nullptr)};
    // A child of GameRoot, written and destroyed with it, which is why it is not in the list
    // itself.
    GameObject& mainCamera = CreateSceneNode("MainCamera", &TransformOf(*roots[0]), {Vector3f(0, 1, -10)});
    // The engine's tests start from the test scene, seen through the main
    // camera.
    TestScene testScene = BuildTestScene(shaders, &mainCamera);
    AddTestScene(builder, testScene);
    // With these the list covers the test scene as well, so the loops further down write and
    // destroy it together with the rest.
    roots.insert(roots.end(), testScene.roots.begin(), testScene.roots.end());
    std::vector<MonoBehaviour*> behaviours;
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        behaviours.push_back(&CreateScriptHolder(scripts[i].gameObjectName, *assets[i]));
        roots.push_back(behaviours.back()->GetGameObjectPtr());
    }
    // Once the whole scene exists, so that fields may refer to any of it.
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        // There is no instance when the script's class could not be bound. The holder is then
        // still written, without the fields being set.
        vx::ScriptObject* instance = behaviours[i]->GetInstance().Get();
        if (scripts[i].setFields != nullptr && instance != nullptr)
            scripts[i].setFields(*instance, *roots[0]);
    }
    for (GameObject* root : roots)
        AddHierarchy(builder, *root);
    const std::string error = builder.WriteFile(path);
    // The scene goes first, then the assets its objects use, and the managers and shaders last,
    // all of it after WriteFile has read them.
    for (GameObject* root : roots)
        DestroyHierarchy(*root);
    DestroyTestSceneAssets(testScene);
    FreeObjects(assets);
    SetManagerPtrInContext(ManagerContext::kMonoManager, callersScriptManager);
    FreeObjects(managers);
    FreeObjects(shaders);
    return error;
}

}  // namespace

std::string WriteMainDataFile(const std::string& path, const std::vector<int>& managerClassIDs,
                              const std::vector<SceneScript>& scripts)
{
    return WriteMainData(path, managerClassIDs, scripts, FirstScene::kTestScene);
}

std::string WriteMainDataFile(const std::string& path, const std::vector<SceneScript>& scripts)
{
    return WriteMainDataFile(path, kAllManagers, scripts);
}

// Stores the script assets that mainData refers to, behind an empty preload list, and the shaders
// placed in this file. Call it with the same scripts in the same order as WriteMainDataFile, since
// the references match by position.
std::string WriteSharedAssetsFile(const std::string& path, const std::vector<SceneScript>& scripts)
{
    Object& preload = ProduceDefault(PreloadData::kClassID);
    preload.SetName("");
    DataFileBuilder builder;
    // A fixed id, because ScriptAssetFileID counts on the preload list being object 1 and starts
    // the scripts at 2.
    builder.AddObject(preload, 1);
    const std::vector<Object*> assets = CreateScriptAssets(scripts);
    for (size_t i = 0; i < assets.size(); ++i)
        builder.AddObject(*assets[i], ScriptAssetFileID(i));
    std::string error;
    const std::vector<ShaderAsset> shaderAssets = ListShaderAssets(error);
    const std::vector<Shader*> shaders = CreateShaderObjects(shaderAssets);
    AddShaderObjects(builder, shaderAssets, shaders, "sharedassets0.assets");
    // The error from listing the shaders is not returned at once but skips the write, so success
    // and failure share the clean-up below.
    if (error.empty())
        error = builder.WriteFile(path);
    FreeObjects(shaders);
    FreeObjects(assets);
    FreeObjects({&preload});
    return error;
}

// A small fixed scene with two roots. The other nodes hang below World and are reached through it,
// so only the two roots are added and destroyed.
std::string WriteSampleLevelFile(const std::string& path)
{
    GameObject& world = CreateSceneNode("World", nullptr);
    Transform& worldTransform = TransformOf(world);
    GameObject& track = CreateSceneNode("Track", &worldTransform, {Vector3f(0, 0, 10), Quaternionf(0, 0, 0, 1),
                                                                   Vector3f(2, 1, 2)});
    // The position is local to Track, which lies at (0, 0, 10) with scale (2, 1, 2): x becomes -5
    // * 2 = -10, so within World the gate stands at (-10, 0, 10).
    CreateSceneNode("StartGate", &TransformOf(track), {Vector3f(-5, 0, 0), QuarterTurnAboutY(), Vector3f(1, 1, 1)});
    CreateSceneNode("FinishPost", &TransformOf(track), {Vector3f(5, 0.5f, 0)});
    CreateSceneNode("Stable", &worldTransform, {Vector3f(20, 0, -4), QuarterTurnAboutY()});
    GameObject& camera = CreateSceneNode("CameraRig", nullptr, {Vector3f(0, 3, -10)});

    DataFileBuilder builder;
    AddHierarchy(builder, world);
    AddHierarchy(builder, camera);
    const std::string error = builder.WriteFile(path);
    DestroyHierarchy(world);
    DestroyHierarchy(camera);
    return error;
}

// The count includes the root: 4 gives Root and Node 1 to Node 3, at x 1, 2 and 3. A count of 1 or
// less still writes the root alone.
std::string WriteGameObjectRowFile(const std::string& path, int gameObjectCount)
{
    GameObject& root = CreateSceneNode("Root", nullptr);
    for (int i = 1; i < gameObjectCount; ++i)
        CreateSceneNode("Node " + std::to_string(i), &TransformOf(root),
                        {Vector3f(float(i), 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)});
    DataFileBuilder builder;
    AddHierarchy(builder, root);
    const std::string error = builder.WriteFile(path);
    DestroyHierarchy(root);
    return error;
}

// Goes through the engine's table of built-in resources, makes an object for each entry this tool
// can fill, and stores it under the table's file id. The font is linked and the default skin added
// after that, since both need objects from the whole table.
std::string WriteBuiltinResourcesFile(const std::string& path)
{
    // A table of its own: the engine's instance is filled at graphics
    // start-up, which the tools never reach. Filling it reserves instance
    // ids with the installed loader; writing a file must leave any loader
    // alone, so none is installed meanwhile.
    PersistentManagerHook* loader = GetPersistentManagerHook();
    SetPersistentManagerHook(nullptr);
    BuiltinResourceManager table;
    table.InitializeResources();
    // No return lies between the two calls, so the loader is back before any of the exits below.
    SetPersistentManagerHook(loader);
    std::string error;
    const std::vector<ShaderAsset> shaderAssets = ListShaderAssets(error);
    // Nothing has been created yet, so there is nothing to free here, unlike at the later exits.
    if (!error.empty())
        return error;
    const std::vector<Shader*> shaders = CreateShaderObjects(shaderAssets);
    // Binds the default skin's script; freed after the objects.
    ScopedScriptManager scriptManager;
    // Owns what the loop produces, including the objects that do not make it into the file.
    std::vector<Object*> resources;
    DataFileBuilder builder;
    AddShaderObjects(builder, shaderAssets, shaders, "vexel default resources");
    // The built-in font, its glyph atlas and its material share one name.
    const char* const kBuiltinFontName = "Arial.ttf";
    // The three parts of the font are collected as the loop meets them, so the table may list them
    // in any order.
    Font* builtinFont = nullptr;
    Texture2D* builtinFontAtlas = nullptr;
    Vexel::Material* builtinFontMaterial = nullptr;
    for (const BuiltinResourceManager::Resource& resource : table.GetResources())
    {
        // Shaders come from the data folder's texts (added above); one the
        // table names without a text is left out.
        if (resource.classID == Shader::kClassID)
            continue;
        // An entry with class id -1 is not looked up. It is skipped, as are a class the engine
        // does not know and an abstract one, because ProduceDefault needs a class it can create.
        const Object::RTTI* rtti = resource.classID != -1 ? Object::ClassIDToRTTI(resource.classID) : nullptr;
        if (rtti == nullptr || rtti->isAbstract)
            continue;
        Object& object = ProduceDefault(resource.classID);
        // Entered before the checks below, so that an object dropped by one of their continue
        // statements is still freed at the end.
        resources.push_back(&object);
        // A script object (the default skin) is made with its script, below.
        if (object.GetNeedsPerObjectTypeTree())
            continue;
        // False means that no mesh is made for this name, and the entry is left out of the file.
        if (Mesh* mesh = dynamic_cast<Mesh*>(&object))
            if (!MakeBuiltinResourceMesh(resource.name, *mesh))
                continue;
        if (Font* font = dynamic_cast<Font*>(&object))
        {
            error = MakeBuiltinFont(*font);
            if (!error.empty())
            {
                FreeObjects(resources);
                FreeObjects(shaders);
                return error;
            }
            builtinFont = font;
        }
        // The font's atlas is a texture too and is told from the pictures by its name alone.
        Texture2D* texture = dynamic_cast<Texture2D*>(&object);
        if (texture != nullptr && std::strcmp(resource.name, kBuiltinFontName) == 0)
        {
            MakeFontAtlasTexture(*texture);
            builtinFontAtlas = texture;
        }
        else if (texture != nullptr)
        {
            // There are three outcomes: an error ends the whole file, false without an error
            // leaves this entry out, and true keeps it.
            const bool made = MakeBuiltinResourceTexture(resource.name, *texture, error);
            if (!error.empty())
            {
                FreeObjects(resources);
                FreeObjects(shaders);
                return error;
            }
            if (!made)
                continue;
        }
        object.SetName(resource.name);
        if (Vexel::Material* material = dynamic_cast<Vexel::Material*>(&object))
        {
            // Compares the material's name with the list above, then looks for the shader's text
            // by its path. The index i serves both vectors, because shaders were created from
            // shaderAssets in the same order.
            for (const BuiltinMaterial& builtin : kBuiltinMaterials)
            {
                if (std::strcmp(builtin.name, resource.name) != 0)
                    continue;
                for (size_t i = 0; i < shaderAssets.size(); ++i)
                {
                    if (std::strcmp(shaderAssets[i].source->path, builtin.shader) != 0)
                        continue;
                    // Parsed here so the material saves the shader's defaults.
                    shaders[i]->SetScript(shaderAssets[i].source->text);
                    material->SetShader(shaders[i]);
                }
            }
            if (std::strcmp(resource.name, kBuiltinFontName) == 0)
                builtinFontMaterial = material;
        }
        // The table's id is used as it is, so ids may have gaps and come in any order; Build sorts
        // them, and fails if one is used twice.
        builder.AddObject(object, resource.fileID);
    }
    // Linking after the objects were added is early enough, as their bytes are not produced until
    // WriteFile. It needs all three parts and is skipped if one is absent.
    if (builtinFont != nullptr && builtinFontAtlas != nullptr && builtinFontMaterial != nullptr)
        LinkBuiltinFont(*builtinFont, *builtinFontAtlas, *builtinFontMaterial);
    // Has to follow the loop because it takes the built-in font, which is null when the table
    // yielded none.
    error = AddBuiltinSkin(builder, table, resources, builtinFont);
    if (error.empty())
        error = builder.WriteFile(path);
    // The materials that use the shaders are freed before the shaders.
    FreeObjects(resources);
    FreeObjects(shaders);
    return error;
}

// WriteDataFolder writes these files from top to bottom. The names follow the build order: entry 3
// of kBuildLevels, the race, is level2, and entry 5, the logo, is level4, so screen n is in
// level(n + 4). The trailing true marks a file whose bytes do not depend on the scripts and may be
// reused for the next folder; setting it on a file that uses them would give a later folder the
// first one's scripts.
const DataFolderFile kDataFolderFiles[] = {
    {"level1", [](const std::string& path, const std::vector<SceneScript>&) { return WriteSampleLevelFile(path); }},
    {"mainData", [](const std::string& path, const std::vector<SceneScript>& scripts) {
         return WriteMainDataFile(path, scripts);
     }},
    {kFirstSceneAssetsFile, [](const std::string& path, const std::vector<SceneScript>& scripts) {
         return WriteSharedAssetsFile(path, scripts);
     }},
    {"level2", [](const std::string& path, const std::vector<SceneScript>&) { return WriteRaceSceneFile(path); }, true},
    {"level3", [](const std::string& path, const std::vector<SceneScript>&) { return WriteStableSceneFile(path); }, true},
    {"level4", [](const std::string& path, const std::vector<SceneScript>&) { return WriteScreenSceneFile(path, 0); }, true},
    {"level5", [](const std::string& path, const std::vector<SceneScript>&) { return WriteScreenSceneFile(path, 1); }, true},
    {"level6", [](const std::string& path, const std::vector<SceneScript>&) { return WriteScreenSceneFile(path, 2); }, true},
    {"level7", [](const std::string& path, const std::vector<SceneScript>&) { return WriteScreenSceneFile(path, 3); }, true},
    {"level8", [](const std::string& path, const std::vector<SceneScript>&) { return WriteScreenSceneFile(path, 4); }, true},
    {"level9", [](const std::string& path, const std::vector<SceneScript>&) { return WriteScreenSceneFile(path, 5); }, true},
    {"level10", [](const std::string& path, const std::vector<SceneScript>&) { return WriteScreenSceneFile(path, 6); }, true},
    {"level11", [](const std::string& path, const std::vector<SceneScript>&) { return WriteScreenSceneFile(path, 7); }, true},
    {"level12", [](const std::string& path, const std::vector<SceneScript>&) { return WriteTerrainSceneFile(path); }, true},
    {"level13", [](const std::string& path, const std::vector<SceneScript>&) { return WriteUIFormSceneFile(path); }, true},
    {"level14", [](const std::string& path, const std::vector<SceneScript>&) { return WriteOcclusionSceneFile(path); },
     true},
    {"vexel default resources",
     [](const std::string& path, const std::vector<SceneScript>&) { return WriteBuiltinResourcesFile(path); }},
    {kLanguageSkinsFile,
     [](const std::string& path, const std::vector<SceneScript>&) { return WriteLanguageSkinsFile(path); }, true},
    {"LaunchImage.png", [](const std::string& path, const std::vector<SceneScript>&) { return WriteLaunchImageFile(path); },
     true},
    {"LaunchImage-700.png",
     [](const std::string& path, const std::vector<SceneScript>&) { return WriteLaunchImageFile(path); }, true},
    {"LaunchImage-700@2x.png",
     [](const std::string& path, const std::vector<SceneScript>&) { return WriteLaunchImageFile(path); }, true},
    {"WebViewBack.png", [](const std::string& path, const std::vector<SceneScript>&) { return WriteWebViewControlFile(path, 0); },
     true},
    {"WebViewForward.png", [](const std::string& path, const std::vector<SceneScript>&) { return WriteWebViewControlFile(path, 1); },
     true},
    {"WebViewReload.png", [](const std::string& path, const std::vector<SceneScript>&) { return WriteWebViewControlFile(path, 2); },
     true},
    {"WebViewClose.png", [](const std::string& path, const std::vector<SceneScript>&) { return WriteWebViewControlFile(path, 3); },
     true},
    {"MovieControls.png",
     [](const std::string& path, const std::vector<SceneScript>&) { return WriteMovieControlsFile(path); }, true},
};
// Computed from the table, so a new entry is written without a change here.
const size_t kDataFolderFileCount = sizeof(kDataFolderFiles) / sizeof(kDataFolderFiles[0]);

namespace
{
// The bytes of the game's content files as this process first wrote them.
std::map<std::string, std::vector<char>>& WrittenContent()
{
    // Hold WrittenContentMutex while using it. A map keeps its elements in place when others are
    // inserted, which lets WriteDataFolder keep a pointer to one entry across two locks.
    static std::map<std::string, std::vector<char>> written;
    return written;
}

std::mutex& WrittenContentMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A test run starts many processes on one build, and painting the game's
// pictures and sounds is most of a sanitized player test's time: a run
// names, in VEXEL_DATA_CONTENT_FROM, the folder an earlier step of the same
// run wrote with this builder, and its content files are taken from there.
// A file missing or empty there is built as usual.
std::vector<char> ContentWrittenEarlierInThisRun(const char* name)
{
    // An empty value counts as unset, as the path below would otherwise start at the root of the
    // file system.
    const char* folder = getenv("VEXEL_DATA_CONTENT_FROM");
    if (folder == nullptr || *folder == '\0')
        return {};
    std::vector<char> bytes;
    ReadFileBytes(std::string(folder) + "/" + name, bytes);
    return bytes;
}
}  // namespace

// Stops at the first file that fails and returns its reason; the files written before it stay in
// the folder. Reusable files are looked for in this process's memory, then in the folder of an
// earlier step, and are built when neither has them.
std::string WriteDataFolder(const std::string& folder, const std::vector<SceneScript>& scripts)
{
    std::error_code failure;
    // A folder that exists already is no error. The function returns false for it too, so the
    // error code is tested instead of the result.
    std::filesystem::create_directories(folder, failure);
    if (failure)
        return folder + ": cannot create the folder: " + failure.message();
    for (size_t i = 0; i < kDataFolderFileCount; ++i)
    {
        const DataFolderFile& file = kDataFolderFiles[i];
        const std::string path = folder + "/" + file.name;
        // Stays null for a file that has to be built anew for each folder.
        std::vector<char>* written = nullptr;
        if (file.sameForEveryFolder)
        {
            // Covers the lookup and the copying but ends before the file is built, so that slow
            // painting does not hold up other threads. Two of them may then build the same file at
            // once, and the later one's bytes replace the earlier one's.
            std::lock_guard<std::mutex> lock(WrittenContentMutex());
            // The first lookup creates an empty entry, and empty means not written yet.
            written = &WrittenContent()[file.name];
            if (written->empty())
                *written = ContentWrittenEarlierInThisRun(file.name);
            if (!written->empty())
            {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(written->data(), std::streamsize(written->size()));
                // A file that could not be opened leaves the stream failed as well, so this one
                // test covers opening and writing.
                if (!out)
                    return path + ": cannot write the file";
                continue;
            }
        }
        const std::string error = file.write(path, scripts);
        if (!error.empty())
            return error;
        if (written != nullptr)
        {
            // The writers deliver a file and not its bytes, so they are read back from disk. If
            // that yields nothing, the entry stays empty and the next folder builds the file
            // again.
            std::vector<char> bytes;
            ReadFileBytes(path, bytes);
            std::lock_guard<std::mutex> lock(WrittenContentMutex());
            *written = std::move(bytes);
        }
    }
    // Runs once all files are in place, and its result becomes the result of the whole folder.
    return CopyFallbackFaces(folder);
}

// Writes the common folder first and then replaces its mainData, which opens with the test scene,
// by one that opens with the logo and has no scripts. That file is not among the reused ones, so
// the stored content is untouched.
std::string WriteGameDataFolder(const std::string& folder)
{
    std::string error = WriteDataFolder(folder);
    if (error.empty())
        error = WriteMainData(folder + "/mainData", kAllManagers, {}, FirstScene::kGameLogo);
    return error;
}

// Makes the next folder build or fetch the content files afresh. Call it while no WriteDataFolder
// is running: that keeps a pointer to an entry while the file is being built, and clearing
// destroys the entries.
void ForgetWrittenGameContent()
{
    std::lock_guard<std::mutex> lock(WrittenContentMutex());
    WrittenContent().clear();
}
