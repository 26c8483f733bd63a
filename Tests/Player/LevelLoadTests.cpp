// Level loads through the preload manager on a generated data folder:
// replacing the first scene while keeping a DontDestroyOnLoad hierarchy,
// the progress while scene activation is held back, a load without a
// level file, and which objects of a level file a load reads.
#include "Tests/Player/PlayerTestSupport.h"

#include <chrono>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataBuilder/SceneObjects.h"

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

// A level of its own with lightmaps: renderers "Lit0" and "Lit1" on its
// lightmaps 0 and 1, "Shadows" lightmapped for shadows only (254) and
// "Unlit" on none, and its lightmap settings with two lightmaps in the
// given mode.
std::string WriteLightmappedLevel(const std::string& path, int mode)
{
    const struct
    {
        const char* name;
        int index;
    } renderers[] = {{"Lit0", 0}, {"Lit1", 1}, {"Shadows", 254}, {"Unlit", -1}};
    DataFileBuilder builder;
    std::vector<Vexel::GameObject*> roots;
    for (const auto& entry : renderers)
    {
        Vexel::GameObject& node = CreateSceneNode(entry.name, nullptr);
        std::string error;
        Renderer* renderer = static_cast<Renderer*>(Vexel::AddComponent(node, "MeshRenderer", &error));
        if (renderer == nullptr)
            return error;
        renderer->SetLightmapIndexInt(entry.index);
        roots.push_back(&node);
        AddHierarchy(builder, node);
    }
    LightmapSettings& settings =
        *static_cast<LightmapSettings*>(Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings.Reset();
    settings.SetLightmaps(std::vector<LightmapData>(2));
    settings.SetLightmapsMode(mode);
    builder.AddObject(settings);
    const std::string error = builder.WriteFile(path);
    for (Vexel::GameObject* root : roots)
        DestroyHierarchy(*root);
    delete_object_internal(&settings);
    return error;
}

// The running level's lightmap settings, given that many lightmaps.
LightmapSettings& SetCurrentLightmaps(int count, int mode)
{
    LightmapSettings& current = GetLightmapSettings();
    current.SetLightmaps(std::vector<LightmapData>(size_t(count)));
    current.SetLightmapsMode(mode);
    return current;
}

void LoadAdditively(const std::string& levelPath)
{
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(levelPath, "", 0, PreloadLevelOperation::kLoadingModeAdditive, true);
    PlayerLoop(true, false, nullptr);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

int LightmapIndexOf(const char* name)
{
    Vexel::GameObject* node = FindGameObject(name);
    if (node == nullptr)
        return -100;
    Renderer* renderer = static_cast<Renderer*>(node->QueryComponentImplementation(Renderer::kClassID));
    return renderer != nullptr ? int(renderer->GetLightmapIndex()) : -200;
}

int LiveLightmapSettingsCount()
{
    std::vector<Object*> settings;
    Object::FindObjectsOfType(LightmapSettings::kClassID, &settings, false);
    return int(settings.size());
}

// The player started on the data folder with the lightmapped level beside
// its own, the running level's settings in dual mode.
class LightmapMergeTest : public PlayerTest
{
protected:
    LightmapSettings& Start(int loadedMode, int currentLightmaps)
    {
        WriteFullDataFolder();
        WriteData([loadedMode](const std::string& folder) {
            ASSERT_EQ("", WriteLightmappedLevel(folder + "/lightmapped", loadedMode));
        });
        StartPlayer();
        EXPECT_NE(nullptr, GetLightmapSettingsPtr());
        return SetCurrentLightmaps(currentLightmaps, kDualLightmapsMode);
    }
};

TEST_F(LightmapMergeTest, AnAdditiveLoadAppendsTheLevelsLightmapsAndShiftsItsRenderersPastTheCurrentOnes)
{
    LightmapSettings& current = Start(kSingleLightmapsMode, 3);
    EXPECT_EQ(1, LiveLightmapSettingsCount());
    ScopedLogCapture log;
    LoadAdditively("lightmapped");
    EXPECT_EQ(3, LightmapIndexOf("Lit0"));
    EXPECT_EQ(4, LightmapIndexOf("Lit1"));
    EXPECT_EQ(254, LightmapIndexOf("Shadows"));
    EXPECT_EQ(255, LightmapIndexOf("Unlit"));
    EXPECT_EQ(5u, current.GetLightmaps().size());
    EXPECT_EQ(kDualLightmapsMode, current.GetLightmapsMode());
    EXPECT_EQ(&current, GetLightmapSettingsPtr());
    EXPECT_EQ(1, LiveLightmapSettingsCount());
    EXPECT_EQ(1, log.Count("The loaded level has a different lightmaps mode than the current one. Current: Dual "
                           "Lightmaps. Loaded: Single Lightmaps. Will use: Dual Lightmaps."));
}

// Without lightmaps of its own the running level takes the loaded ones as
// they are; in the same mode nothing is said.
TEST_F(LightmapMergeTest, AnAdditiveLoadIntoALevelWithoutLightmapsKeepsTheIndices)
{
    LightmapSettings& current = Start(kDualLightmapsMode, 0);
    ScopedLogCapture log;
    LoadAdditively("lightmapped");
    EXPECT_EQ(0, LightmapIndexOf("Lit0"));
    EXPECT_EQ(1, LightmapIndexOf("Lit1"));
    EXPECT_EQ(2u, current.GetLightmaps().size());
    EXPECT_EQ(1, LiveLightmapSettingsCount());
    EXPECT_EQ(0, log.Count("different lightmaps mode"));
}

// Near the limit of 254 lightmaps: the loaded ones that fit are appended,
// and a renderer whose shifted index no renderer can hold has none.
TEST_F(LightmapMergeTest, AnAdditiveLoadPastTheLightmapLimitLeavesTheRenderersBeyondItUnlit)
{
    LightmapSettings& current = Start(kDualLightmapsMode, 253);
    ScopedLogCapture log;
    LoadAdditively("lightmapped");
    EXPECT_EQ(253, LightmapIndexOf("Lit0"));
    EXPECT_EQ(255, LightmapIndexOf("Lit1"));
    EXPECT_EQ(254, LightmapIndexOf("Shadows"));
    EXPECT_EQ(254u, current.GetLightmaps().size());
    EXPECT_EQ(1, log.Count("Can't append 2 lightmaps"));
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
