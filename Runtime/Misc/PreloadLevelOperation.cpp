// The level load operation and the preload list (see PreloadLevelOperation.h).
#include "Runtime/Misc/PreloadLevelOperation.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Allocator/LoadHeapRegions.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/EngineSetup.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/MonotonicTime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kLightmapSettingsClassID = 157;
constexpr float kLoadingThreadProgressScale = 0.9f;
}

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

PreloadLevelOperation::PreloadLevelOperation() : m_PreloadIDs(kMemDynamicArray), m_AwakeQueue(kMemSerialization) {}

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath, const std::string& assetsPath,
                                                        int levelIndex, LoadingMode mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LevelPath = levelPath;
    operation->m_AssetsPath = assetsPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_LoadingMode = mode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

bool PreloadLevelOperation::ShouldReadLevelObject(int classID, LoadingMode mode)
{
    if (Object::IsDerivedFromClassID(classID, GlobalGameManager::kClassID))
        return false;
    if (Object::IsDerivedFromClassID(classID, LevelGameManager::kClassID))
    {
        const bool additive = mode == kLoadingModeAdditive || mode == kLoadingModeEditorAdditive;
        return !additive || classID == kLightmapSettingsClassID;
    }
    return true;
}

std::vector<int> PreloadLevelOperation::CollectLevelFileIDs()
{
    PersistentManager& manager = GetPersistentManager();
    std::vector<int> kept;
    manager.Lock();
    if (SerializedFile* file = manager.GetSerializedFileInternal(m_LevelPath))
    {
        std::vector<int> fileIDs;
        file->GetAllFileIDs(&fileIDs);
        for (int fileID : fileIDs)
            if (ShouldReadLevelObject(file->GetClassID(fileID), m_LoadingMode))
                kept.push_back(fileID);
    }
    manager.Unlock();
    return kept;
}

void PreloadLevelOperation::Perform()
{
    PersistentManager& manager = GetPersistentManager();
    PreloadManagerHook* const hook = GetPreloadManagerHook();
    if (hook != nullptr)
        hook->BeginProceduralMaterialLoad();

    if (!m_AssetsPath.empty())
    {
        const int preloadID = manager.GetInstanceIDFromPathAndFileID(m_AssetsPath, 1);
        Object* object = Object::IDToPointerThreadSafe(preloadID);
        if (object == nullptr)
            object = manager.ReadObjectThreaded(preloadID);
        if (object != nullptr && object->IsDerivedFrom(PreloadData::kClassID))
            for (const PPtr<Object>& asset : static_cast<PreloadData*>(object)->m_Assets)
                m_PreloadIDs.push_back(asset.GetInstanceID());
    }

    std::vector<int> levelFileIDs;
    if (!m_LevelPath.empty())
        levelFileIDs = CollectLevelFileIDs();

    float progress = 0.0f;
    LoadProgress loadProgress;
    loadProgress.progressOut = &progress;
    loadProgress.progressScale = kLoadingThreadProgressScale;
    loadProgress.itemCount = static_cast<float>(m_PreloadIDs.size() + levelFileIDs.size());
    // The record writes a plain float; the operation's progress is what
    // other threads read, so it is copied after each batch.
    manager.LoadObjectsThreaded(m_PreloadIDs.data(), static_cast<int>(m_PreloadIDs.size()), &loadProgress);
    SetProgress(progress);

    if (m_LevelPath.empty())
    {
        manager.AllowIntegrationWithTimeoutAndWait();
        if (hook != nullptr)
            hook->WaitForProceduralMaterials(&loadProgress);
        SetProgress(1.0f);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        SetDone(true);
        return;
    }

    if (!m_AssetsPath.empty())
        manager.LoadFileCompletelyThreaded(m_AssetsPath, nullptr, nullptr, -1, false, &loadProgress);
    SetProgress(progress);
    manager.AllowIntegrationWithTimeoutAndWait();

    std::vector<int> instanceIDs(levelFileIDs.size(), 0);
    manager.Lock();
    m_LevelObjectCount.store(static_cast<int>(levelFileIDs.size()));
    m_LevelReadStart.store(GetMonotonicTimeInSeconds());
    loadProgress.itemsDoneCounter = &m_LevelObjectsRead;
    // From here on the thread waits for nothing from the main thread, which
    // may begin the integration (see BeginIntegrationEarly) and wait for
    // this to end.
    m_ReadingLevel.store(true);
    {
        // The level's objects lie together in a heap region of their own,
        // not in the holes the level being unloaded beside the read leaves
        // (nor in blocks this thread kept for reuse from before).
        GetMemoryManager().EmptyThreadCaches();
        LoadHeapRegions::Scope region(LoadHeapRegions::Process());
        if (manager.LoadFileCompletelyThreaded(m_LevelPath, levelFileIDs.data(), instanceIDs.data(),
                                               static_cast<int>(levelFileIDs.size()), true, &loadProgress) != 0)
            m_LevelLoadFailed = true;
        loadProgress.itemsDoneCounter = nullptr;
        manager.PrepareAllThreadedObjectsStep1(m_AwakeQueue);
    }
    m_ReadingLevel.store(false);
    manager.Unlock();
    // The procedural textures the level's materials asked for are generated
    // before the level may become active.
    if (hook != nullptr)
        hook->WaitForProceduralMaterials(&loadProgress);
    SetProgress(kLoadingThreadProgressScale);
}

bool PreloadLevelOperation::IsRestOfReadWithinUnload(double readSeconds, int objectsRead, int objectCount,
                                                     double unloadSeconds)
{
    if (objectsRead <= 0 || objectsRead > objectCount || !(readSeconds >= 0.0) || !(unloadSeconds >= 0.0))
        return false;
    const double rest = readSeconds * static_cast<double>(objectCount - objectsRead) / static_cast<double>(objectsRead);
    return rest <= unloadSeconds;
}

bool PreloadLevelOperation::ShouldBeginIntegrationEarly()
{
    if (m_LoadingMode != kLoadingModeLevel || m_SceneUnloadedEarly || !m_ReadingLevel.load())
        return false;
    // Before any unload was measured there is nothing to overlap with.
    const double unloadSeconds = GetLevelLoading().EstimateUnloadSeconds();
    if (!(unloadSeconds > 0.0))
        return false;
    return IsRestOfReadWithinUnload(GetMonotonicTimeInSeconds() - m_LevelReadStart.load(), m_LevelObjectsRead.load(),
                                    m_LevelObjectCount.load(), unloadSeconds);
}

void PreloadLevelOperation::BeginIntegrationEarly()
{
    // Marked first: a script the unload runs may run a loading step again.
    m_SceneUnloadedEarly = true;
    GetLevelLoading().UnloadRunningScene();
    // The object table makes room for the level's objects now, beside the
    // read, rather than when the integration enters them (a large table
    // that the unload emptied is rebuilt then).
    LockObjectCreation();
    Object::ReserveInstanceIDsNoLock(static_cast<size_t>(std::max(m_LevelObjectCount.load(), 0)));
    UnlockObjectCreation();
}

bool PreloadLevelOperation::IntegrateMainThread()
{
    // The textures read with the level are uploaded before its objects wake.
    if (PreloadManagerHook* hook = GetPreloadManagerHook())
        hook->IntegrateLoadedTextures();
    if (m_LevelLoadFailed)
        ErrorString(Format("The level file '%s' could not be loaded; its objects are missing", m_LevelPath.c_str()));
    if (!m_LevelPath.empty())
    {
        switch (m_LoadingMode)
        {
        case kLoadingModeLevel:
            PlayerLoadLevelFromThread(m_LevelIndex, m_LevelPath, &m_AwakeQueue, m_SceneUnloadedEarly);
            break;
        case kLoadingModeAdditive:
            PostLoadLevelAdditive(m_LevelPath, m_AwakeQueue);
            break;
        case kLoadingModeMainData:
            CompletePreloadMainData(m_AwakeQueue);
            break;
        case kLoadingModeEditorAdditive:
            PostEditorLoadLevelAdditive(m_LevelPath, m_AwakeQueue);
            break;
        }
    }
    else
        GetPersistentManager().IntegrateAllThreadedObjects();

    m_PreloadIDs.clear();
    m_AwakeQueue.Clear();
    SetProgress(1.0f);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    SetDone(true);
    return true;
}
