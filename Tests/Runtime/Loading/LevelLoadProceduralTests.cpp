// A level load's calls to the areas above the loader: the procedural
// materials it makes are counted as its own from the start of its read and
// waited for before it may become active, and the textures read with it
// are uploaded before its objects wake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Runtime/Serialize/PersistentManagerFolderTest.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"

namespace
{
EventLog* gLevelEvents = nullptr;

// A stored asset that notes its awake.
class WakingLevelAsset : public NamedObject
{
    VX_DECLARE_OBJECT(WakingLevelAsset, NamedObject, 233, false)
    VX_DECLARE_TRANSFER_REDIRECTS(WakingLevelAsset)
public:
    WakingLevelAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        NamedObject::AwakeFromLoad(mode);
        if (gLevelEvents != nullptr)
            gLevelEvents->Add("awake");
    }
};

// Records what the level load asks of the areas above it, on which thread.
class RecordingLevelHook : public PreloadManagerHook
{
public:
    explicit RecordingLevelHook(EventLog& log) : m_Log(log) {}
    void IntegrateThreadedObjects(float) override {}
    bool HasThreadedObjectsToIntegrate() override { return false; }
    ScriptingDomainPtr GetScriptDomain() override { return nullptr; }
    void AttachThreadToScriptDomain(ScriptingDomainPtr) override {}
    void IntegrateLoadedTextures() override { m_Log.Add("textures"); }
    void UpdateProceduralMaterials(bool) override {}
    int GetDeviceGeneration() override { return 0; }
    void BeginProceduralMaterialLoad() override { m_Log.Add("procedural load"); }
    void WaitForProceduralMaterials(LoadProgress* progress) override
    {
        m_Log.Add(progress != nullptr ? "procedural wait" : "procedural wait without progress");
    }

private:
    EventLog& m_Log;
};

class LevelLoadProceduralTest : public PersistentManagerFolderTest
{
protected:
    void RegisterTestClasses() override { WakingLevelAsset::RegisterClass(); }
    void SetUp() override
    {
        PersistentManagerFolderTest::SetUp();
        gLevelEvents = &m_Events;
        SetPreloadManagerHook(&m_Hook);
    }
    void TearDown() override
    {
        // The queue's reference to an operation run by hand goes with the
        // manager, which never started its thread.
        ReleasePreloadManager();
        SetPreloadManagerHook(nullptr);
        gLevelEvents = nullptr;
        PersistentManagerFolderTest::TearDown();
    }

    void WriteLevel(const std::string& name)
    {
        SerializedFileLayout layout;
        TestFileObject asset;
        asset.fileID = 1;
        asset.classID = WakingLevelAsset::kClassID;
        AppendValue<int32_t>(asset.data, 0);  // an empty name
        layout.objects = {asset};
        WriteLayout(name, layout);
    }

    EventLog m_Events;
    RecordingLevelHook m_Hook{m_Events};
};
}  // namespace

// The loading thread's part and the main thread's part are run here on the
// main thread, one after the other: a level without shared assets makes
// neither wait for the other.
TEST_F(LevelLoadProceduralTest, ALevelCountsWaitsForItsProceduralMaterialsAndUploadsTexturesBeforeItWakes)
{
    WriteLevel("level1");
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("level1", "", 1, PreloadLevelOperation::kLoadingModeAdditive, false);
    operation->Perform();
    EXPECT_EQ(m_Events.Events(), (std::vector<std::string>{"procedural load", "procedural wait"}));
    EXPECT_FALSE(operation->IsDone());
    operation->IntegrateMainThread();
    EXPECT_EQ(m_Events.Events(), (std::vector<std::string>{"procedural load", "procedural wait", "textures", "awake"}));
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

// Without a level file the load ends on the loading thread, after the
// procedural materials, and has no main-thread part.
TEST_F(LevelLoadProceduralTest, ALoadWithoutALevelWaitsForItsProceduralMaterialsBeforeItIsDone)
{
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("", "", -1, PreloadLevelOperation::kLoadingModeAdditive, false);
    EXPECT_FALSE(operation->HasIntegrateMainThread());
    operation->Perform();
    EXPECT_EQ(m_Events.Events(), (std::vector<std::string>{"procedural load", "procedural wait"}));
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}
