// The files of the data folder.
#include "Tools/DataBuilder/DataFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tags.h"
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
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tools/DataBuilder/SceneObjects.h"
#include "Tools/DataBuilder/TextureSources.h"

using Vexel::GameObject;

namespace
{
Quaternionf QuarterTurnAboutY()
{
    const float half = 0.70710678f;
    return Quaternionf(0, half, 0, half);
}

// The scenes of the build, in build order: the first lives in mainData,
// scene i after it in the file "level<i - 1>".
const char* const kBuildLevels[] = {"Main", "Paddock", "Track"};

Object& ProduceDefault(int classID)
{
    Object& object = *Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object.Reset();
    return object;
}

void FreeObjects(const std::vector<Object*>& objects)
{
    LockObjectCreation();
    for (Object* object : objects)
        delete_object_internal(object);
    UnlockObjectCreation();
}
}

const char* const kScriptAssemblyNames[2] = {"VexelEngine.dll", "Assembly-CSharp.dll"};
const char* const kFirstSceneAssetsFile = "sharedassets0.assets";

// After the preload list at file id 1.
int ScriptAssetFileID(size_t index) { return 2 + static_cast<int>(index); }

namespace
{
// The messages sent to scripts of objects under the mouse.
const char* const kMouseMessages[] = {"OnMouseDown", "OnMouseDrag",  "OnMouseUpAsButton", "OnMouseUp",
                                      "OnMouseOver", "OnMouseEnter", "OnMouseExit"};

bool AnswersMouseMessages(const SceneScript& script)
{
    const vx::ScriptImage* image = vx::ClassRegistry::FindImage(script.assemblyName);
    const vx::ScriptClass* klass =
        image != nullptr ? vx::ClassRegistry::FindClass(*image, script.nameSpace, script.className) : nullptr;
    if (klass == nullptr)
        return false;
    return std::any_of(std::begin(kMouseMessages), std::end(kMouseMessages),
                       [klass](const char* message) { return klass->FindMethod(message, -1) != nullptr; });
}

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
    std::vector<Object*> assets;
    for (const SceneScript& script : scripts)
    {
        MonoScript& asset = static_cast<MonoScript&>(ProduceDefault(MonoScript::kClassID));
        asset.SetName(script.className.c_str());
        asset.Init(std::string(), script.className, script.nameSpace, script.assemblyName, false);
        assets.push_back(&asset);
    }
    return assets;
}

GameObject& CreateScriptHolder(const std::string& name, Object& script)
{
    GameObject& holder = CreateSceneNode(name, nullptr);
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(ProduceDefault(MonoBehaviour::kClassID));
    holder.AddComponentInternal(&behaviour);
    behaviour.SetScript(PPtr<MonoScript>(static_cast<MonoScript*>(&script)));
    return holder;
}

const std::vector<int> kAllManagers = {PlayerSettings::kClassID,    InputManager::kClassID,
                                       TagManager::kClassID,        MonoManager::kClassID,
                                       GraphicsSettings::kClassID,  TimeManager::kClassID,
                                       DelayedCallManager::kClassID, BuildSettings::kClassID,
                                       QualitySettings::kClassID,   ResourceManager::kClassID};
}

std::string WriteMainDataFile(const std::string& path, const std::vector<int>& managerClassIDs,
                              const std::vector<SceneScript>& scripts)
{
    std::vector<Object*> managers;
    DataFileBuilder builder;
    const bool usesOnMouseEvents = std::any_of(scripts.begin(), scripts.end(), AnswersMouseMessages);
    for (int classID : managerClassIDs)
    {
        Object& manager = ProduceDefault(classID);
        if (BuildSettings* buildSettings = dynamic_cast<BuildSettings*>(&manager))
        {
            buildSettings->levels.assign(std::begin(kBuildLevels), std::end(kBuildLevels));
            buildSettings->usesOnMouseEvents = usesOnMouseEvents;
        }
        if (MonoManager* monoManager = dynamic_cast<MonoManager*>(&manager))
            monoManager->m_AssemblyNames = ScriptAssemblies(scripts);
        managers.push_back(&manager);
        builder.AddObject(manager);
    }
    // The script assets live in the shared assets, which the player reads
    // (as stored objects, with the ids the managers' references name)
    // before the scene that uses them.
    const std::vector<Object*> assets = CreateScriptAssets(scripts);
    const int assetsFile = assets.empty() ? 0 : builder.AddExternal(kFirstSceneAssetsFile);
    for (size_t i = 0; i < assets.size(); ++i)
        builder.AddExternalObject(*assets[i], assetsFile, ScriptAssetFileID(i));

    std::vector<GameObject*> roots = {&CreateSceneNode("GameRoot", nullptr)};
    CreateSceneNode("MainCamera", &TransformOf(*roots[0]), {Vector3f(0, 1, -10)});
    for (size_t i = 0; i < scripts.size(); ++i)
        roots.push_back(&CreateScriptHolder(scripts[i].gameObjectName, *assets[i]));
    for (GameObject* root : roots)
        AddHierarchy(builder, *root);
    const std::string error = builder.WriteFile(path);
    for (GameObject* root : roots)
        DestroyHierarchy(*root);
    FreeObjects(assets);
    FreeObjects(managers);
    return error;
}

std::string WriteMainDataFile(const std::string& path, const std::vector<SceneScript>& scripts)
{
    return WriteMainDataFile(path, kAllManagers, scripts);
}

std::string WriteSharedAssetsFile(const std::string& path, const std::vector<SceneScript>& scripts)
{
    Object& preload = ProduceDefault(PreloadData::kClassID);
    preload.SetName("");
    DataFileBuilder builder;
    builder.AddObject(preload, 1);
    const std::vector<Object*> assets = CreateScriptAssets(scripts);
    for (size_t i = 0; i < assets.size(); ++i)
        builder.AddObject(*assets[i], ScriptAssetFileID(i));
    const std::string error = builder.WriteFile(path);
    FreeObjects(assets);
    FreeObjects({&preload});
    return error;
}

std::string WriteSampleLevelFile(const std::string& path)
{
    GameObject& world = CreateSceneNode("World", nullptr);
    Transform& worldTransform = TransformOf(world);
    GameObject& track = CreateSceneNode("Track", &worldTransform, {Vector3f(0, 0, 10), Quaternionf(0, 0, 0, 1),
                                                                   Vector3f(2, 1, 2)});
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
    SetPersistentManagerHook(loader);
    std::vector<Object*> resources;
    DataFileBuilder builder;
    for (const BuiltinResourceManager::Resource& resource : table.GetResources())
    {
        const Object::RTTI* rtti = resource.classID != -1 ? Object::ClassIDToRTTI(resource.classID) : nullptr;
        if (rtti == nullptr || rtti->isAbstract)
            continue;
        Object& object = ProduceDefault(resource.classID);
        resources.push_back(&object);
        // The stored layout of a script object (the default skin) is its
        // script class's, which the tools do not have: it is left out.
        if (object.GetNeedsPerObjectTypeTree())
            continue;
        if (Texture2D* texture = dynamic_cast<Texture2D*>(&object))
        {
            std::string error;
            const bool made = MakeBuiltinResourceTexture(resource.name, *texture, error);
            if (!error.empty())
            {
                FreeObjects(resources);
                return error;
            }
            if (!made)
                continue;
        }
        object.SetName(resource.name);
        builder.AddObject(object, resource.fileID);
    }
    const std::string error = builder.WriteFile(path);
    FreeObjects(resources);
    return error;
}

const DataFolderFile kDataFolderFiles[] = {
    {"level1", [](const std::string& path, const std::vector<SceneScript>&) { return WriteSampleLevelFile(path); }},
    {"mainData", [](const std::string& path, const std::vector<SceneScript>& scripts) {
         return WriteMainDataFile(path, scripts);
     }},
    {kFirstSceneAssetsFile, [](const std::string& path, const std::vector<SceneScript>& scripts) {
         return WriteSharedAssetsFile(path, scripts);
     }},
    {"vexel default resources",
     [](const std::string& path, const std::vector<SceneScript>&) { return WriteBuiltinResourcesFile(path); }},
};
const size_t kDataFolderFileCount = sizeof(kDataFolderFiles) / sizeof(kDataFolderFiles[0]);

std::string WriteDataFolder(const std::string& folder, const std::vector<SceneScript>& scripts)
{
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure)
        return folder + ": cannot create the folder: " + failure.message();
    for (size_t i = 0; i < kDataFolderFileCount; ++i)
    {
        const std::string error = kDataFolderFiles[i].write(folder + "/" + kDataFolderFiles[i].name, scripts);
        if (!error.empty())
            return error;
    }
    return std::string();
}
