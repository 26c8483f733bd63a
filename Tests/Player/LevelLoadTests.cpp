// Level loads through the preload manager on a generated data folder:
// replacing the first scene while keeping a DontDestroyOnLoad hierarchy,
// the progress while scene activation is held back, a load without a
// level file, and which objects of a level file a load reads.
#include "Tests/Player/PlayerTestSupport.h"

#include <chrono>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"

namespace
{
// Runs frames until the condition holds, for at most ten seconds.
template <class Condition>
bool RunFramesUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PlayerLoop(true, false, nullptr);
    }
    return true;
}

TEST_F(PlayerTest, SceneReplacementKeepsTheDontDestroyOnLoadHierarchy)
{
    WriteFullDataFolder();
    StartPlayer();
    Vexel::GameObject* root = FindGameObject("GameRoot");
    ASSERT_NE(nullptr, root);
    const int rootID = root->GetInstanceID();
    const int cameraID = FindGameObject("MainCamera")->GetInstanceID();
    DontDestroyOnLoad(*root);

    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        "level1", "sharedassets2.assets", 2, PreloadLevelOperation::kLoadingModeLevel, true);
    // Must complete next frame: one frame's loading step finishes it.
    PlayerLoop(true, false, nullptr);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    operation->Release();

    EXPECT_EQ(root, Object::IDToPointerNoThreadCheck(rootID));
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(cameraID));
    EXPECT_EQ(0, root->GetHideFlags() & LevelLoading::kDontSaveHideFlag);
    for (const char* name : {"World", "Track", "StartGate", "FinishPost", "Stable", "CameraRig"})
    {
        Vexel::GameObject* loaded = FindGameObject(name);
        ASSERT_NE(nullptr, loaded) << name;
        EXPECT_FALSE(loaded->IsPersistent()) << name;
    }
}

TEST_F(PlayerTest, SceneReplacementWithoutKeptObjectsDestroysTheOldScene)
{
    WriteFullDataFolder();
    StartPlayer();
    ASSERT_NE(nullptr, FindGameObject("GameRoot"));
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        "level1", "sharedassets2.assets", 2, PreloadLevelOperation::kLoadingModeLevel, true);
    PlayerLoop(true, false, nullptr);
    operation->Release();
    EXPECT_EQ(nullptr, FindGameObject("GameRoot"));
    EXPECT_EQ(nullptr, FindGameObject("MainCamera"));
    EXPECT_NE(nullptr, FindGameObject("World"));
}

TEST_F(PlayerTest, ProgressStaysAtNineTenthsUntilSceneActivationIsAllowed)
{
    WriteFullDataFolder();
    StartPlayer();
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        "level1", "sharedassets2.assets", 2, PreloadLevelOperation::kLoadingModeLevel, false);
    operation->SetAllowSceneActivation(false);
    ASSERT_TRUE(RunFramesUntil([&] { return operation->GetProgress() >= 0.9f; }));
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoop(true, false, nullptr);
    EXPECT_FLOAT_EQ(0.9f, operation->GetProgress());
    EXPECT_FALSE(operation->IsDone());
    EXPECT_NE(nullptr, FindGameObject("GameRoot"));
    EXPECT_EQ(nullptr, FindGameObject("World"));

    operation->SetAllowSceneActivation(true);
    ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone(); }));
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    EXPECT_NE(nullptr, FindGameObject("World"));
    operation->Release();
}

TEST_F(PlayerTest, LoadWithoutLevelFileFinishesOnTheLoadingThread)
{
    WriteFullDataFolder();
    StartPlayer();
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        "", "sharedassets0.assets", 0, PreloadLevelOperation::kLoadingModeAdditive, false);
    EXPECT_FALSE(operation->HasIntegrateMainThread());
    ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone(); }));
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    EXPECT_TRUE(operation->GetPreloadIDs().empty());
    EXPECT_NE(nullptr, FindGameObject("GameRoot"));
    operation->Release();
}

TEST_F(PlayerTest, LevelLoadsReadNoGlobalManagerAndAdditiveLoadsOnlyLightmapSettings)
{
    WriteFullDataFolder();
    StartPlayer();
    typedef PreloadLevelOperation Op;
    struct Case
    {
        int classID;
        bool level, additive, mainData, editorAdditive;
    };
    const int kLightmapSettings = 157;
    const Case cases[] = {
        {TagManager::kClassID, false, false, false, false},
        {GlobalGameManager::kClassID, false, false, false, false},
        {LevelGameManager::kClassID, true, false, true, false},
        {kLightmapSettings, true, true, true, true},
        {Vexel::GameObject::kClassID, true, true, true, true},
        {Object::StringToClassID("Transform"), true, true, true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.level, Op::ShouldReadLevelObject(c.classID, Op::kLoadingModeLevel)) << c.classID;
        EXPECT_EQ(c.additive, Op::ShouldReadLevelObject(c.classID, Op::kLoadingModeAdditive)) << c.classID;
        EXPECT_EQ(c.mainData, Op::ShouldReadLevelObject(c.classID, Op::kLoadingModeMainData)) << c.classID;
        EXPECT_EQ(c.editorAdditive, Op::ShouldReadLevelObject(c.classID, Op::kLoadingModeEditorAdditive))
            << c.classID;
    }
}
}  // namespace
