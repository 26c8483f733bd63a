// Destroying every object while the loading thread is still reading: the
// global managers that came from a file are detached from it during the
// clean-up, which needs the loader's mutex while object creation is locked.
// The loader takes the same two locks in the other nesting on every batch,
// so the clean-up must take them in the loader's order; the thread sanitizer
// reports the reverse order, and a real deadlock ends the run through the
// watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/EngineSetup.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Loading/StoredTestClass.h"
#include "Tests/Runtime/Serialize/PersistentManagerFolderTest.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"

namespace
{
// Stored classes holding one number: an asset and a global manager.
VX_STORED_TEST_CLASS(CleanupAsset, NamedObject, 229, int, m_Value)
VX_STORED_TEST_CLASS(CleanupManager, GlobalGameManager, 232, int, m_Value)

constexpr double kStepTimeoutSeconds = 20.0;

// Aborts the run when it is not dismissed in time: a deadlock between the
// main thread and the loader would otherwise hang the test executable.
class Watchdog
{
public:
    explicit Watchdog(double seconds)
        : m_Thread([this, seconds] {
              std::unique_lock<std::mutex> lock(m_Mutex);
              if (!m_Dismissed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Done; }))
              {
                  fprintf(stderr, "the clean-up and the loader did not finish in %.0f seconds\n", seconds);
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done = true;
        }
        m_Dismissed.notify_all();
        m_Thread.join();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Dismissed;
    bool m_Done = false;
    std::thread m_Thread;
};

// The loading thread: loads the same list of ids batch after batch until it
// is told to stop or has run its bounded number of batches. After the first
// batch the ids wait in the activation queue, so later batches only check
// them, which still takes the loader's mutex and then the creation lock.
struct Loader
{
    static constexpr int kMaxBatches = 20000;

    PersistentManager* manager = nullptr;
    std::vector<int> ids;
    std::atomic<int> batches{0};
    std::atomic<bool> stop{false};
    Thread thread;

    void Start() { thread.Run(&Entry, this); }

    static void* Entry(void* self)
    {
        Loader& loader = *static_cast<Loader*>(self);
        for (int i = 0; i < kMaxBatches && !loader.stop.load(); ++i)
        {
            loader.manager->LoadObjectsThreaded(loader.ids.data(), static_cast<int>(loader.ids.size()), nullptr);
            loader.batches.fetch_add(1);
            Thread::Sleep(0.0001);
        }
        return nullptr;
    }
};

class EngineCleanupTest : public PersistentManagerFolderTest
{
protected:
    void RegisterTestClasses() override
    {
        CleanupAsset::RegisterClass();
        CleanupManager::RegisterClass();
    }


    static std::vector<uint8_t> StoredValue(int value)
    {
        std::vector<uint8_t> bytes;
        AppendValue<int32_t>(bytes, value);
        return bytes;
    }
    static std::vector<uint8_t> StoredNamedValue(int value)
    {
        std::vector<uint8_t> bytes;
        AppendValue<int32_t>(bytes, 0);  // empty name
        AppendValue<int32_t>(bytes, value);
        return bytes;
    }

    void WriteFile(const std::string& name, const std::vector<TestFileObject>& objects)
    {
        SerializedFileLayout layout;
        layout.objects = objects;
        WriteLayout(name, layout);
    }

    int IDOf(const std::string& path, int fileID) { return m_Manager->GetInstanceIDFromPathAndFileID(path, fileID); }

};

TEST_F(EngineCleanupTest, CleanupDetachesStoredManagersWhileTheLoaderReads)
{
    constexpr int kAssetCount = 8;
    constexpr int kSlot = ManagerContext::kNetworkManager;
    WriteFile("managers.assets", {{1, CleanupManager::kClassID, StoredValue(5)}});
    std::vector<TestFileObject> assets;
    for (int fileID = 1; fileID <= kAssetCount; ++fileID)
        assets.push_back({fileID, CleanupAsset::kClassID, StoredNamedValue(fileID * 10)});
    WriteFile("assets.assets", assets);

    const int managerID = IDOf("managers.assets", 1);
    CleanupManager* manager = PPtr<CleanupManager>(managerID);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->m_Value, 5);
    ASSERT_TRUE(manager->IsPersistent());
    SetManagerPtrInContext(kSlot, manager);

    Loader loader;
    loader.manager = m_Manager.get();
    for (int fileID = 1; fileID <= kAssetCount; ++fileID)
        loader.ids.push_back(IDOf("assets.assets", fileID));
    {
        Watchdog watchdog(kStepTimeoutSeconds);
        loader.Start();
        while (loader.batches.load() == 0)
            Thread::Sleep(0.0005);
        CleanupAllObjects(false);
        loader.stop.store(true);
        loader.thread.WaitForExit(false);
    }

    // The manager is gone from its slot and from the object table, and the
    // loader no longer knows its old id: the same stored object gets a new one.
    EXPECT_EQ(GetManagerPtrFromContext(kSlot), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(managerID), nullptr);
    std::vector<int> live;
    Object::FindAllDerivedObjects(0, &live, false);
    EXPECT_TRUE(live.empty()) << live.size() << " objects survived the clean-up";
    EXPECT_NE(IDOf("managers.assets", 1), managerID);

    // What the loader read meanwhile is whole: integrated now, every asset
    // carries its stored value.
    m_Manager->IntegrateAllThreadedObjects();
    for (int i = 0; i < kAssetCount; ++i)
    {
        CleanupAsset* asset = static_cast<CleanupAsset*>(Object::IDToPointerNoThreadCheck(loader.ids[i]));
        ASSERT_NE(asset, nullptr) << "asset " << i + 1;
        EXPECT_EQ(asset->m_Value, (i + 1) * 10);
    }
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
}
}  // namespace
