// Level loads through the preload manager on a generated data folder:
// replacing the first scene while keeping a DontDestroyOnLoad hierarchy,
// the progress while scene activation is held back, a load without a
// level file, which objects of a level file a load reads, and a level
// file whose root lists its children damaged or out of the file's order.
#include "Tests/Player/PlayerTestSupport.h"

#include <chrono>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/LoadHeapRegions.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SystemHeap.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataBuilder/DataFileBuilder.h"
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

// The unload of the running scene, watched: the load operation's progress
// when it began. The time per object of the unload, which decides when a
// scene replacement begins, is set for the test and put back after it.
class WatchedUnload
{
public:
    WatchedUnload(PreloadLevelOperation* operation, double unloadSecondsPerObject)
        : m_Saved(GetLevelLoadingServices().UnloadGameScene), m_SavedEstimate(GetLevelLoading().GetUnloadTimeEstimate())
    {
        s_Operation = operation;
        s_ProgressAtUnload = -1.0f;
        UnloadTimeEstimate& estimate = GetLevelLoading().GetUnloadTimeEstimate();
        estimate.Clear();
        if (unloadSecondsPerObject > 0.0)
            estimate.Note(unloadSecondsPerObject, 1);
        GetLevelLoadingServices().UnloadGameScene = [] {
            s_ProgressAtUnload = s_Operation->GetProgress();
            UnloadGameSceneKeepingMarked();
        };
    }
    ~WatchedUnload()
    {
        GetLevelLoadingServices().UnloadGameScene = m_Saved;
        GetLevelLoading().GetUnloadTimeEstimate() = m_SavedEstimate;
    }
    float ProgressAtUnload() const { return s_ProgressAtUnload; }

private:
    static inline PreloadLevelOperation* s_Operation = nullptr;
    static inline float s_ProgressAtUnload = -1.0f;
    void (*m_Saved)();
    UnloadTimeEstimate m_SavedEstimate;
};

class RowLevelTest : public PlayerTest
{
protected:
    static constexpr int kRowNodes = 20000;
    void WriteRowLevel()
    {
        WriteData([](const std::string& folder) {
            ASSERT_EQ("", WriteDataFolder(folder));
            ASSERT_EQ("", WriteGameObjectRowFile(folder + "/level1", kRowNodes));
        });
    }
    // Empty when the loaded row is complete.
    static std::string CheckRow()
    {
        Transform* root = FindActiveTransformWithPath("/Root");
        if (root == nullptr)
            return "no root";
        if (root->GetChildrenCount() != kRowNodes - 1)
            return "the root has " + std::to_string(root->GetChildrenCount()) + " children";
        return std::string();
    }
};

// A scene replacement whose read is expected to outlast the unload unloads
// the running scene while the level is still being read (the progress is
// short of the 0.9 the read ends with), and no frame runs between the
// unload and the new level's awake: after every frame either the first
// scene is there and the load goes on, or the level is loaded and the
// first scene is gone. The kept hierarchy survives.
TEST_F(RowLevelTest, SceneUnloadOverlapsTheReadOfALargeLevel)
{
    WriteRowLevel();
    StartPlayer();
    Vexel::GameObject* root = FindGameObject("GameRoot");
    ASSERT_NE(nullptr, root);
    const int rootID = root->GetInstanceID();
    DontDestroyOnLoad(*root);
    ASSERT_NE(nullptr, FindGameObject("MainCamera"));

    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        "level1", "sharedassets2.assets", 2, PreloadLevelOperation::kLoadingModeLevel, false);
    WatchedUnload unload(operation, 1.0);
    bool gap = false;
    ASSERT_TRUE(RunFramesUntil([&] {
        const bool done = operation->IsDone();
        const bool rowThere = FindActiveTransformWithPath("/Root") != nullptr;
        gap = gap || done != rowThere;
        return done;
    }));
    EXPECT_FALSE(gap);
    EXPECT_GE(unload.ProgressAtUnload(), 0.0f);
    EXPECT_LT(unload.ProgressAtUnload(), 0.9f);
    EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
    EXPECT_FALSE(operation->GetLevelLoadFailed());
    operation->Release();

    EXPECT_EQ("", CheckRow());
    EXPECT_EQ(root, Object::IDToPointerNoThreadCheck(rootID));
    EXPECT_EQ(0, root->GetHideFlags() & LevelLoading::kDontSaveHideFlag);
    EXPECT_EQ(MemoryManager::GetDeferredFreeCount(), 0u);
}

// The same level loaded again and again in one process, each load
// unloading the one before (early, beside the read, once an unload was
// measured), leaves from the second load on the same state behind: the
// object table, the game objects' live blocks, the persistent manager's
// streams and mapped ids, and no held frees. What one load kept and the
// next did not release would grow here.
TEST_F(RowLevelTest, LoadsOfOneLevelOneAfterAnotherLeaveTheSameStateBehind)
{
    WriteRowLevel();
    StartPlayer();
    struct State
    {
        size_t objects, blocks, mapped, heldFrees;
        int streams;
        bool operator==(const State&) const = default;
    };
    const auto state = [] {
        return State{Object::GetIDToPointerMap()->size(),
                     GetMemoryManager().GetAllocator(kMemBaseObject)->GetNumberOfAllocations(),
                     GetPersistentManager().GetRemapper().GetMappedCount(), MemoryManager::GetDeferredFreeCount(),
                     GetPersistentManager().GetStreamCount()};
    };
    State second{};
    for (int load = 1; load <= 6; ++load)
    {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
            "level1", "sharedassets2.assets", 2, PreloadLevelOperation::kLoadingModeLevel, false);
        // The state is read once the loading thread is idle too: the frees
        // held back during the read are released there, and may still be
        // under way when the operation reports done.
        ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone() && !GetPreloadManager().IsLoadingOrQueued(); }))
            << load;
        EXPECT_FALSE(operation->GetLevelLoadFailed()) << load;
        operation->Release();
        ASSERT_EQ("", CheckRow()) << load;
        const State now = state();
        if (load == 2)
            second = now;
        else if (load > 2)
        {
            EXPECT_TRUE(now == second) << "load " << load << ": objects " << now.objects << "/" << second.objects
                                       << ", blocks " << now.blocks << "/" << second.blocks << ", mapped " << now.mapped
                                       << "/" << second.mapped << ", held frees " << now.heldFrees << ", streams "
                                       << now.streams << "/" << second.streams;
        }
    }
    EXPECT_EQ(0u, second.heldFrees);
}

// Each load of the level reads its objects into a heap region of its own,
// the other region from the one the level it replaces lies in, while that
// level is unloaded beside the read: the game objects and transforms of a
// load lie together, so that a walk along the root's children moves to
// another page hardly more often than there are pages, however many loads
// came before. The regions' space stays that of the first loads.
TEST_F(RowLevelTest, RepeatedLoadsReadEachLevelIntoAHeapRegionOfItsOwn)
{
    // The address-sanitizer build gives every block to the system heap.
    if (UsesSystemHeap())
        GTEST_SKIP() << "every block comes from the system heap in this build";
    WriteRowLevel();
    StartPlayer();
    LoadHeapRegions& regions = LoadHeapRegions::Process();
    int previousRegion = -1;
    size_t highWaterAtThird = 0;
    for (int load = 1; load <= 6; ++load)
    {
        SCOPED_TRACE(load);
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
            "level1", "sharedassets2.assets", 2, PreloadLevelOperation::kLoadingModeLevel, false);
        // The replaced level's frees held back during the read are released
        // by the loading thread after the operation reports done: its
        // region is counted once that thread is idle.
        ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone() && !GetPreloadManager().IsLoadingOrQueued(); }));
        EXPECT_FALSE(operation->GetLevelLoadFailed());
        operation->Release();
        ASSERT_EQ("", CheckRow());
        Transform* root = FindActiveTransformWithPath("/Root");
        const int region = regions.RegionOf(&root->GetGameObject());
        ASSERT_GE(region, 0);
        EXPECT_NE(region, previousRegion);
        // A block the reading thread freed during the read and took again
        // from its cache may lie elsewhere: a handful at most.
        int outside = 0;
        std::set<uintptr_t> pages;
        size_t changes = 0;
        uintptr_t previousPage = 0;
        for (int i = 0; i < root->GetChildrenCount(); ++i)
        {
            Transform* child = root->GetChild(i);
            outside += regions.RegionOf(child) != region;
            outside += regions.RegionOf(&child->GetGameObject()) != region;
            const uintptr_t page = reinterpret_cast<uintptr_t>(&child->GetGameObject()) >> 12;
            pages.insert(page);
            changes += page != previousPage;
            previousPage = page;
        }
        EXPECT_LE(outside, kRowNodes / 500);
        EXPECT_LE(changes, pages.size() + pages.size() / 10);
        // The level replaced is gone from its region but for the blocks
        // the threads' caches keep (up to 64 of each size class a thread
        // freed, which depends on what ran before in the process): a small
        // share of what the level read holds in its own.
        if (previousRegion >= 0)
        {
            EXPECT_LT(regions.GetLiveBlocks(previousRegion), regions.GetLiveBlocks(region) / 4);
        }
        const size_t highWater = regions.GetHighWaterBytes(0) + regions.GetHighWaterBytes(1);
        if (load == 3)
        {
            highWaterAtThird = highWater;
        }
        else if (load > 3)
        {
            EXPECT_LE(highWater, highWaterAtThird + highWaterAtThird / 10);
        }
        previousRegion = region;
    }
}

// Without an estimate of the unload (no unload measured yet), and while
// scene activation is held back, the running scene stays until the level
// is read and activation is allowed.
TEST_F(RowLevelTest, SceneUnloadWaitsForTheReadWithoutAnEstimateOrWhileActivationIsHeld)
{
    WriteRowLevel();
    StartPlayer();
    for (const bool hold : {false, true})
    {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
            "level1", "sharedassets2.assets", 2, PreloadLevelOperation::kLoadingModeLevel, false);
        WatchedUnload unload(operation, hold ? 1.0 : 0.0);
        if (hold)
        {
            operation->SetAllowSceneActivation(false);
            ASSERT_TRUE(RunFramesUntil([&] { return operation->GetProgress() >= 0.9f; })) << hold;
            for (int frame = 0; frame < 3; ++frame)
                PlayerLoop(true, false, nullptr);
            EXPECT_FALSE(operation->IsDone());
            EXPECT_EQ(-1.0f, unload.ProgressAtUnload());
            operation->SetAllowSceneActivation(true);
        }
        ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone(); })) << hold;
        EXPECT_FLOAT_EQ(0.9f, unload.ProgressAtUnload()) << hold;
        operation->Release();
        EXPECT_EQ("", CheckRow()) << hold;
    }
}

// Whether the rest of a read fits in the unload: the rest is estimated from
// the time per object read so far; nothing read yet, more read than the
// level holds, or a negative or undefined time never fits.
TEST(PreloadLevelOperation, RestOfTheReadIsComparedWithTheUnload)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = std::numeric_limits<double>::max();
    const struct
    {
        double readSeconds;
        int read, count;
        double unloadSeconds;
        bool fits;
    } cases[] = {
        {0.010, 100, 1000, 0.090, true}, {0.010, 100, 1000, 0.089, false}, {0.010, 1000, 1000, 0.0, true},
        {0.0, 0, 1000, 1.0, false},      {0.010, 1001, 1000, 1.0, false},  {-0.010, 100, 1000, 1.0, false},
        {0.010, 100, 1000, -1.0, false}, {nan, 100, 1000, 1.0, false},     {0.010, 100, 1000, nan, false},
        {huge, 1, 1000, huge, false},    {0.010, 1, 1000, huge, true},     {0.0, 1, 1000, 0.0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fits,
                  PreloadLevelOperation::IsRestOfReadWithinUnload(c.readSeconds, c.read, c.count, c.unloadSeconds))
            << c.readSeconds << " " << c.read << "/" << c.count << " " << c.unloadSeconds;
}

// The expected unload: the largest time per object of the last four
// comparable unloads (at least half the objects now), with a margin, so
// that a growing or varying unload is not underestimated; a small unload
// counts only while no comparable one is known, and then only the latest.
TEST(UnloadTimeEstimate, TakesTheLargestRecentTimePerObjectWithAMargin)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double margin = UnloadTimeEstimate::kMargin;
    const struct
    {
        const char* what;
        std::vector<std::pair<double, size_t>> unloads;
        size_t objects;
        double expected;
    } cases[] = {
        {"nothing noted", {}, 1000, 0.0},
        {"one unload", {{0.010, 1000}}, 2000, 0.020 * margin},
        {"no objects now", {{0.010, 1000}}, 0, 0.0},
        {"growing: the largest, not the last", {{0.030, 1000}, {0.036, 1000}, {0.033, 1000}}, 1000, 0.036 * margin},
        {"only the last four count",
         {{0.090, 1000}, {0.010, 1000}, {0.011, 1000}, {0.012, 1000}, {0.013, 1000}},
         1000,
         0.013 * margin},
        {"a small scene beside a comparable one", {{0.040, 1000}, {0.001, 10}}, 1000, 0.040 * margin},
        {"only small ones: the latest", {{0.002, 10}, {0.001, 10}}, 1000, 0.1 * margin},
        {"half the objects now is comparable", {{0.020, 500}, {0.001, 10}}, 1000, 0.040 * margin},
        {"damaged times are not noted",
         {{0.010, 1000}, {-0.5, 1000}, {nan, 1000}, {inf, 1000}, {1.0, 0}},
         1000,
         0.010 * margin},
    };
    for (const auto& c : cases)
    {
        UnloadTimeEstimate estimate;
        for (const auto& [seconds, objects] : c.unloads)
            estimate.Note(seconds, objects);
        EXPECT_NEAR(c.expected, estimate.Estimate(c.objects), 1e-12) << c.what;
    }
    UnloadTimeEstimate cleared;
    cleared.Note(0.010, 1000);
    cleared.Clear();
    EXPECT_EQ(0.0, cleared.Estimate(1000));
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

// A level file of a root "Root" with children A, B, C and D (in that file
// order, each naming the root as its parent) and a second root "Other"
// with its child X. The root's stored child list is the given one, one
// letter a slot: A to D and X name those transforms, G one that is in no
// file's table (a child that cannot be loaded).
std::string WriteLevelWithRootChildren(const std::string& path, const std::string& slots)
{
    Vexel::GameObject& root = CreateSceneNode("Root", nullptr);
    Transform& rootTransform = TransformOf(root);
    std::map<char, Transform*> nodes;
    for (const char* name : {"A", "B", "C", "D"})
        nodes[name[0]] = &TransformOf(CreateSceneNode(name, &rootTransform));
    Vexel::GameObject& other = CreateSceneNode("Other", nullptr);
    nodes['X'] = &TransformOf(CreateSceneNode("X", &TransformOf(other)));
    Vexel::GameObject& ghost = CreateSceneNode("Ghost", nullptr);
    nodes['G'] = &TransformOf(ghost);

    DataFileBuilder builder;
    builder.AddObject(root);
    // The root's transform as its class stores it, with the child list
    // replaced.
    const int rootTransformID = builder.AddEntry(Transform::kClassID, [&](StreamedBinaryWrite<false>& transfer) {
        ImmediatePtr<Vexel::GameObject> owner(&root);
        Quaternionf rotation(0, 0, 0, 1);
        Vector3f position(0, 0, 0), scale(1, 1, 1);
        std::vector<ImmediatePtr<Transform>> children;
        for (char slot : slots)
            children.push_back(ImmediatePtr<Transform>(nodes.at(slot)));
        ImmediatePtr<Transform> father;
        transfer.Transfer(owner, "m_GameObject");
        transfer.Transfer(rotation, "m_LocalRotation");
        transfer.Transfer(position, "m_LocalPosition");
        transfer.Transfer(scale, "m_LocalScale");
        transfer.Transfer(children, "m_Children");
        transfer.Transfer(father, "m_Father");
    });
    builder.AddExternalObject(rootTransform, 0, rootTransformID);
    for (char name : {'A', 'B', 'C', 'D'})
    {
        builder.AddObject(nodes[name]->GetGameObject());
        builder.AddObject(*nodes[name]);
    }
    AddHierarchy(builder, other);
    builder.AddExternalObject(*nodes['G'], 0, 9999);
    const std::string error = builder.WriteFile(path);
    DestroyHierarchy(root);
    DestroyHierarchy(other);
    DestroyHierarchy(ghost);
    return error;
}

// The names of the transform's children, one letter each, in its order.
std::string ChildLetters(const Transform& parent)
{
    std::string letters;
    for (int i = 0; i < parent.GetChildrenCount(); ++i)
    {
        Transform* child = parent.GetChild(i);
        letters += child != nullptr ? child->GetGameObject().GetName()[0] : '?';
    }
    return letters;
}

TEST_F(PlayerTest, ALoadedRootsChildListIsRepairedAndKeepsItsStoredOrder)
{
    const struct
    {
        const char* what;
        const char* slots;
        const char* children;
        int twice, otherParent, missing;
    } cases[] = {
        {"in the file's order", "ABCD", "ABCD", 0, 0, 0},
        {"in another order", "CADB", "CADB", 0, 0, 0},
        {"reversed", "DCBA", "DCBA", 0, 0, 0},
        {"a child listed twice in a row", "ABBCD", "ABCD", 1, 0, 0},
        {"a child listed again at the end", "ABCDA", "ABCD", 1, 0, 0},
        {"a child listed three times out of order", "CACBDA", "CABD", 2, 0, 0},
        {"a child whose parent is another", "ABXCD", "ABCD", 0, 1, 0},
        {"a child that cannot be loaded", "AGBCD", "ABCD", 0, 0, 1},
        {"a child left out of the list", "ACD", "ACDB", 0, 0, 0},
        {"all at once", "DGXADBC", "DABC", 1, 1, 1},
    };
    WriteFullDataFolder();
    WriteData([&](const std::string& folder) {
        for (size_t i = 0; i < std::size(cases); ++i)
            ASSERT_EQ("", WriteLevelWithRootChildren(folder + "/rows" + std::to_string(i), cases[i].slots));
    });
    StartPlayer();
    ASSERT_NE(nullptr, FindGameObject("GameRoot"));
    int previousRootID = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        ScopedLogCapture log;
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
            "rows" + std::to_string(i), "", 0, PreloadLevelOperation::kLoadingModeLevel, false);
        ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone(); }));
        operation->Release();
        Transform* root = FindActiveTransformWithPath("/Root");
        Transform* other = FindActiveTransformWithPath("/Other");
        ASSERT_NE(nullptr, root);
        ASSERT_NE(nullptr, other);
        EXPECT_EQ(cases[i].children, ChildLetters(*root));
        for (int c = 0; c < root->GetChildrenCount(); ++c)
            EXPECT_EQ(root, root->GetChild(c)->GetParent());
        EXPECT_EQ("X", ChildLetters(*other));
        EXPECT_EQ(cases[i].twice, log.Count("Transform child is linked multiple times to parent"));
        EXPECT_EQ(cases[i].otherParent, log.Count("Transform child has another parent"));
        EXPECT_EQ(cases[i].missing, log.Count("Transform child can't be loaded"));
        // The level before is gone.
        EXPECT_EQ(nullptr, FindGameObject("GameRoot"));
        EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(previousRootID));
        previousRootID = root->GetInstanceID();
    }
}
}  // namespace
