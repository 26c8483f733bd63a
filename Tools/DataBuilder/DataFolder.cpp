// The files of the data folder.
#include "Tools/DataBuilder/DataFolder.h"

#include <filesystem>
#include <system_error>

#include "Tools/DataBuilder/SceneObjects.h"

using Vexel::GameObject;

namespace
{
Quaternionf QuarterTurnAboutY()
{
    const float half = 0.70710678f;
    return Quaternionf(0, half, 0, half);
}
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

const DataFolderFile kDataFolderFiles[] = {
    {"level1", WriteSampleLevelFile},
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
