// Level loading on the main thread: replacing the running scene with a
// freshly read level while keeping the objects scripts marked with
// DontDestroyOnLoad (and everything they reference), telling every object
// which level was loaded; resolving a level name or index to its files; and
// the idle step of the loader's wait loop.
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"

class AwakeFromLoadQueue;

// The expected time of a scene unload from the recent ones: each noted
// with the objects in the object table when it began. An unload takes
// longer from one load to the next while the heap settles, and varies
// with what runs beside it; an estimate short of it lets the unload end
// after the read it was meant to overlap. So the estimate is the largest
// time per object of the recent unloads, times a margin, times the
// objects now. An unload of far fewer objects than now (the first,
// small scene of a game) tells little of a large one, its fixed costs
// dominating: it counts only while no recent unload is comparable in
// size, and then only the latest such.
class UnloadTimeEstimate
{
public:
    static constexpr int kRecentUnloads = 4;
    static constexpr double kMargin = 1.2;
    // Unloads of at least this share of the objects now are comparable.
    static constexpr double kComparableShare = 0.5;

    // An unload of no objects, or of a negative or undefined time, is not
    // noted.
    void Note(double seconds, size_t objects);
    // 0 before any unload was noted, and for no objects.
    double Estimate(size_t objects) const;
    void Clear() { m_Count = 0; }

private:
    struct Unload
    {
        double seconds;
        size_t objects;
    };
    Unload m_Recent[kRecentUnloads] = {};
    int m_Count = 0;
    int m_Next = 0;
};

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
    // How long unloading the running scene is expected to take, for the
    // objects in the object table now (see UnloadTimeEstimate).
    double EstimateUnloadSeconds() const;
    UnloadTimeEstimate& GetUnloadTimeEstimate() { return m_UnloadTimeEstimate; }
    // Empties the keep list (freeing it) and forgets the pending level name.
    void ResetLoadLevel(int levelIndex);

    const dynamic_array<PPtr<Object>>& GetKeepList() const { return m_KeepList; }
    const std::string& GetAssetBundleLevelName() const { return m_AssetBundleLevelName; }
    void SetAssetBundleLevelName(const std::string& name) { m_AssetBundleLevelName = name; }

private:
    dynamic_array<PPtr<Object>> m_KeepList;
    std::string m_AssetBundleLevelName;
    UnloadTimeEstimate m_UnloadTimeEstimate;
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
