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
    // Replaces the running scene with the level just read into awakeQueue.
    void LoadLevel(int levelIndex, const std::string& path, AwakeFromLoadQueue* awakeQueue);
    // Empties the keep list (freeing it) and forgets the pending level name.
    void ResetLoadLevel(int levelIndex);

    const dynamic_array<PPtr<Object>>& GetKeepList() const { return m_KeepList; }
    const std::string& GetAssetBundleLevelName() const { return m_AssetBundleLevelName; }
    void SetAssetBundleLevelName(const std::string& name) { m_AssetBundleLevelName = name; }

private:
    dynamic_array<PPtr<Object>> m_KeepList;
    std::string m_AssetBundleLevelName;
};

LevelLoading& GetLevelLoading();

// Appends the object to the keep list of the process's level loading.
void DontDestroyOnLoad(Object& object);
// The preload manager's main-thread integration of a scene replacement.
void PlayerLoadLevelFromThread(int levelIndex, const std::string& path, AwakeFromLoadQueue* awakeQueue);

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
