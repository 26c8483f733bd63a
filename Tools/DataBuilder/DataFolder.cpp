// The files of the data folder.
#include "Tools/DataBuilder/DataFolder.h"

#include <filesystem>
#include <system_error>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tools/DataBuilder/SceneObjects.h"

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

std::string WriteMainDataFile(const std::string& path, const std::vector<int>& managerClassIDs)
{
    std::vector<Object*> managers;
    DataFileBuilder builder;
    for (int classID : managerClassIDs)
    {
        Object& manager = ProduceDefault(classID);
        if (BuildSettings* buildSettings = dynamic_cast<BuildSettings*>(&manager))
            buildSettings->levels.assign(std::begin(kBuildLevels), std::end(kBuildLevels));
        managers.push_back(&manager);
        builder.AddObject(manager);
    }
    GameObject& root = CreateSceneNode("GameRoot", nullptr);
    CreateSceneNode("MainCamera", &TransformOf(root), {Vector3f(0, 1, -10)});
    AddHierarchy(builder, root);
    const std::string error = builder.WriteFile(path);
    DestroyHierarchy(root);
    FreeObjects(managers);
    return error;
}

std::string WriteMainDataFile(const std::string& path)
{
    return WriteMainDataFile(path, {PlayerSettings::kClassID, InputManager::kClassID, TagManager::kClassID,
                                    MonoManager::kClassID, GraphicsSettings::kClassID, TimeManager::kClassID,
                                    DelayedCallManager::kClassID, BuildSettings::kClassID,
                                    QualitySettings::kClassID, ResourceManager::kClassID});
}

std::string WriteSharedAssetsFile(const std::string& path)
{
    Object& preload = ProduceDefault(PreloadData::kClassID);
    preload.SetName("");
    DataFileBuilder builder;
    builder.AddObject(preload, 1);
    const std::string error = builder.WriteFile(path);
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
        object.SetName(resource.name);
        builder.AddObject(object, resource.fileID);
    }
    const std::string error = builder.WriteFile(path);
    FreeObjects(resources);
    return error;
}

const DataFolderFile kDataFolderFiles[] = {
    {"level1", WriteSampleLevelFile},
    {"mainData", WriteMainDataFile},
    {"sharedassets0.assets", WriteSharedAssetsFile},
    {"vexel default resources", WriteBuiltinResourcesFile},
};
const size_t kDataFolderFileCount = sizeof(kDataFolderFiles) / sizeof(kDataFolderFiles[0]);

std::string WriteDataFolder(const std::string& folder)
{
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure)
        return folder + ": cannot create the folder: " + failure.message();
    for (size_t i = 0; i < kDataFolderFileCount; ++i)
    {
        const std::string error = kDataFolderFiles[i].write(folder + "/" + kDataFolderFiles[i].name);
        if (!error.empty())
            return error;
    }
    return std::string();
}
