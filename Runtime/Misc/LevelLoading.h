// Level loading on the main thread: replacing the running scene with a
// freshly read level while keeping the objects scripts marked with
// DontDestroyOnLoad (and everything they reference), telling every object
// which level was loaded; resolving a level name or index to its files; and
// the idle step of the loader's wait loop.
#pragma once

#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"

class AwakeFromLoadQueue;

class LevelLoading
{
public:
    // Hide-flags value that spares an object from the scene unloading.
    static constexpr int kDontSaveHideFlag = 4;

    LevelLoading() : m_KeepList(kMemDynamicArray) {}

    void DontDestroyOnLoad(Object& object);
    // Replaces the running scene with the level just read into awakeQueue:
    // UnloadRunningScene, then CompleteLoadLevel.
    void LoadLevel(int levelIndex, const std::string& path, AwakeFromLoadQueue* awakeQueue);
    // The first half of a scene replacement: destroys the running scene but
    // for the kept objects (and everything they reach).
    void UnloadRunningScene();
    // The second half: awakes the level read into awakeQueue and tells
    // every object which level was loaded.
    void CompleteLoadLevel(int levelIndex, const std::string& path, AwakeFromLoadQueue* awakeQueue);
    // How long unloading the running scene is expected to take: the last
    // unload's time per object in the object table, times the objects in
    // it now; 0 before the first unload.
    double EstimateUnloadSeconds() const;
    double GetUnloadSecondsPerObject() const { return m_UnloadSecondsPerObject; }
    void SetUnloadSecondsPerObject(double seconds) { m_UnloadSecondsPerObject = seconds; }
    // Empties the keep list (freeing it) and forgets the pending level name.
    void ResetLoadLevel(int levelIndex);

    const dynamic_array<PPtr<Object>>& GetKeepList() const { return m_KeepList; }
    const std::string& GetAssetBundleLevelName() const { return m_AssetBundleLevelName; }
    void SetAssetBundleLevelName(const std::string& name) { m_AssetBundleLevelName = name; }

private:
    dynamic_array<PPtr<Object>> m_KeepList;
    std::string m_AssetBundleLevelName;
    double m_UnloadSecondsPerObject = 0.0;
};

LevelLoading& GetLevelLoading();

// Appends the object to the keep list of the process's level loading.
void DontDestroyOnLoad(Object& object);
// The preload manager's main-thread integration of a scene replacement;
// with sceneUnloaded the running scene was unloaded already
// (LevelLoading::UnloadRunningScene) and only the second half is left.
void PlayerLoadLevelFromThread(int levelIndex, const std::string& path, AwakeFromLoadQueue* awakeQueue,
                               bool sceneUnloaded = false);

// Resolves a level by name (index -1) or by index to its level file, its
// shared-assets file and its index; logs and returns false when the level
// file does not exist.
bool GetLevelAndAssetPath(const std::string& levelName, int levelIndex, std::string* path,
                          std::string* assetPath, int* outLevelIndex);
// Whether a loaded asset bundle holds the level of that name.
bool GetHasLateBoundLevelFromAssetBundle(const std::string& levelName);
// One idle step of a thread that waits for queued load operations.
void LevelLoadingLoop();

// The services of other subsystems that a scene replacement calls. The
// unloading of the old scene starts out as the core's own; the others are
// skipped while empty.
struct LevelLoadingServices
{
    void (*HideOnScreenKeyboard)();
    // Destroys the running scene's game objects that are neither persistent
    // nor marked with kDontSaveHideFlag, then its level managers.
    void (*UnloadGameScene)();
    // Awakens the new level's objects and places its level managers.
    void (*CompletePreloadManagerLoadLevel)(const std::string& path, AwakeFromLoadQueue* awakeQueue);
    // The end of an additive load: the loaded level's lightmaps join the
    // current ones (filled by the lightmap settings' class).
    void (*MergeLightmapData)(AwakeFromLoadQueue& awakeQueue);
};

LevelLoadingServices& GetLevelLoadingServices();
// The core's own unloading of the running scene (the initial
// LevelLoadingServices::UnloadGameScene).
void UnloadGameSceneKeepingMarked();
