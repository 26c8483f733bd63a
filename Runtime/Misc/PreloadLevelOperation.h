// Loading a level through the preload manager: PreloadLevelOperation reads
// the level's preload list, its shared-assets file and the level file on the
// loading thread, then completes the load on the main thread according to
// its loading mode. PreloadData is the stored list of assets a level
// preloads (file id 1 of the level's shared-assets file).
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class PreloadData : public NamedObject
{
    VX_DECLARE_OBJECT(PreloadData, NamedObject, 150, false)
    VX_DECLARE_TRANSFER_REDIRECTS(PreloadData)
public:
    PreloadData(MemLabelId label, ObjectCreationMode mode);

    // A preload list keeps nothing loaded.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Assets, "m_Assets");
    }

    std::vector<PPtr<Object>> m_Assets;
};

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    enum LoadingMode
    {
        kLoadingModeLevel = 0,
        kLoadingModeAdditive = 1,
        kLoadingModeMainData = 2,
        kLoadingModeEditorAdditive = 5,
    };

    // Main thread: queues a new operation on the preload manager; the
    // caller owns the returned reference.
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& assetsPath,
                                            int levelIndex, LoadingMode mode, bool mustCompleteNextFrame);

    void Perform() override;
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool IntegrateMainThread() override;
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    // A scene replacement unloads the running scene while the level is
    // still being read, once the rest of the read is expected to take no
    // longer than the unload.
    bool ShouldBeginIntegrationEarly() override;
    void BeginIntegrationEarly() override;
    bool GetAllowSceneActivation() override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }

    // Which of a level file's objects a load of this mode reads.
    static bool ShouldReadLevelObject(int classID, LoadingMode mode);
    // Whether the rest of a level read, of which objectsRead of objectCount
    // objects took readSeconds, is expected to take no longer than
    // unloadSeconds.
    static bool IsRestOfReadWithinUnload(double readSeconds, int objectsRead, int objectCount, double unloadSeconds);

    const dynamic_array<int>& GetPreloadIDs() const { return m_PreloadIDs; }
    // True when the level file could not be read (reported when the load
    // completes); the level's objects are then missing.
    bool GetLevelLoadFailed() const { return m_LevelLoadFailed; }

private:
    PreloadLevelOperation();
    // The kept file ids of the level file, in file order.
    std::vector<int> CollectLevelFileIDs();

    bool m_AllowSceneActivation = true;
    dynamic_array<int> m_PreloadIDs;
    int m_LevelIndex = -1;
    std::string m_LevelPath;
    std::string m_AssetsPath;
    LoadingMode m_LoadingMode = kLoadingModeLevel;
    bool m_MustCompleteNextFrame = false;
    std::atomic<bool> m_LevelLoadFailed{false};
    // The read of the level file: written by the loading thread, read by
    // the main thread to decide when to unload the running scene.
    std::atomic<bool> m_ReadingLevel{false};
    std::atomic<double> m_LevelReadStart{0.0};
    std::atomic<int> m_LevelObjectsRead{0};
    std::atomic<int> m_LevelObjectCount{0};
    // Main thread: the running scene was unloaded by BeginIntegrationEarly.
    bool m_SceneUnloadedEarly = false;
    AwakeFromLoadQueue m_AwakeQueue;
};
