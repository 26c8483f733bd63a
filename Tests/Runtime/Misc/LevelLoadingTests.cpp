// Scene replacement: objects kept with DontDestroyOnLoad survive with
// everything they reference, the rest of the scene and its level managers
// go, the temporary marks are undone, and every object learns which level
// was loaded. Also the keep list's upkeep and level file resolution.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineSetup.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/Misc/GameObjectUtilityTestSupport.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

using Vexel::GameObject;

namespace
{
// A component holding one strong reference, as a script field would.
class ReferenceHolder : public Vexel::Component
{
    VX_DECLARE_OBJECT(ReferenceHolder, Vexel::Component, 232, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ReferenceHolder)
public:
    // The constructor only passes on its label and mode, and `target` stays a null reference until
    // a test assigns it.
    ReferenceHolder(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The component's own data goes through first, then the extra field. Passing the field to
        // the transfer with the strong flag is what lets a walk over an object's references find
        // `target`, and the first test depends on that to keep `referenced` alive.
        Super::Transfer(transfer);
        transfer.Transfer(target, "target", kStrongReference);
    }
    PPtr<Object> target;
};

// Shared setup for tests that replace a scene. The level loading state and its table of services
// are global, so they are reset or restored around each test. Without that, a keep list, a pending
// level name or a replaced service would carry over into the next one.
class LevelLoadingTest : public GameObjectUtilityTest
{
protected:
    void RegisterTestClasses() override
    {
        // The base class registers the ordinary test classes first, and the holder is then added
        // under its own class id so that `NewObject<ReferenceHolder>()` has a registered class to
        // work with.
        GameObjectUtilityTest::RegisterTestClasses();
        RegisterInitializeClassCallback(ReferenceHolder::kClassID, &ReferenceHolder::RegisterClass, nullptr, nullptr,
                                        nullptr);
    }
    void RegisterTestHandlers() override
    {
        GameObjectUtilityTest::RegisterTestHandlers();
        // Routes the level-was-loaded message to the recorder, which is how a line such as
        // `kept:OnLevelWasLoaded(3)` gets into the scene event log.
        GameObject::RegisterMessageHandler(RecordingComponent::kClassID, kLevelWasLoaded,
                                           &RecordingComponent::OnMessage, 0);
    }
    void SetUp() override
    {
        GameObjectUtilityTest::SetUp();
        GetLevelLoading().ResetLoadLevel(0);
        // Taken by value, so a test may overwrite single entries of the live table while this copy
        // keeps the old ones for TearDown.
        savedServices = GetLevelLoadingServices();
        // A load restarts the time since the level load, so a time manager has to be in the
        // context before a test loads anything.
        time = NewObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    void TearDown() override
    {
        // The services and the keep list are put back before the base class tears down, while the
        // rest of the fixture still exists.
        GetLevelLoadingServices() = savedServices;
        GetLevelLoading().ResetLoadLevel(0);
        GameObjectUtilityTest::TearDown();
    }

    // Reads the ids straight from the entries without resolving them to objects. Order and
    // duplicates are preserved, and an entry whose object is gone would still show up.
    static std::vector<int> KeepListIDs()
    {
        std::vector<int> ids;
        for (const PPtr<Object>& entry : GetLevelLoading().GetKeepList())
            ids.push_back(entry.GetInstanceID());
        return ids;
    }
    static int Flags(Object& object) { return object.GetHideFlags(); }

    LevelLoadingServices savedServices;
    TimeManager* time = nullptr;
};
} // namespace

// Four reasons to survive are covered at once: being kept, being a child of a kept object, being
// referenced by a component of a kept object (or a child of the referenced one), and already
// carrying the mark. `unrelated`, its child and the level manager have none of these.
TEST_F(LevelLoadingTest, KeptObjectsSurviveWithEverythingTheyReferenceAndTheRestOfTheSceneGoes)
{
    GameObject& kept = MakeNode("kept");
    GameObject& keptChild = MakeNode("keptChild", &kept);
    GameObject& referenced = MakeNode("referenced");
    GameObject& referencedChild = MakeNode("referencedChild", &referenced);
    ReferenceHolder& holder = *NewObject<ReferenceHolder>();
    kept.AddComponentInternal(&holder);
    // The only link from the kept hierarchy to `referenced`, which is a root of its own and is
    // never passed to DontDestroyOnLoad.
    holder.target = &referenced;
    GameObject& unrelated = MakeNode("unrelated");
    GameObject& unrelatedChild = MakeNode("unrelatedChild", &unrelated);
    GameObject& alreadyMarked = MakeNode("alreadyMarked");
    // Never put on the keep list, so this object survives by its mark alone. The flag is also not
    // the loader's to clear afterwards.
    alreadyMarked.SetHideFlags(LevelLoading::kDontSaveHideFlag);
    LevelManagerTest& levelManager = *NewObject<LevelManagerTest>();
    // Places the manager in a level manager slot of the context. The load must both destroy the
    // object and null the slot, or the context would point at a deleted manager.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, &levelManager);

    // Ids are collected before the load because the references to the destroyed objects can't be
    // used after it. An id can still be looked up and simply finds nothing.
    const int survivors[] = {kept.GetInstanceID(),       keptChild.GetInstanceID(),
                             referenced.GetInstanceID(), referencedChild.GetInstanceID(),
                             holder.GetInstanceID(),     alreadyMarked.GetInstanceID()};
    const int destroyed[] = {unrelated.GetInstanceID(), unrelatedChild.GetInstanceID(), levelManager.GetInstanceID()};

    DontDestroyOnLoad(kept);
    ScopedLogCapture log;
    PlayerLoadLevelFromThread(2, "level1", nullptr);

    for (int id : survivors)
        EXPECT_TRUE(IsAlive(id)) << id;
    for (int id : destroyed)
        EXPECT_FALSE(IsAlive(id)) << id;
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
    EXPECT_EQ(1, log.Count("UnloadTime: "));
    // The temporary marks are gone again; the earlier one stays.
    for (Object* object : {static_cast<Object*>(&kept), static_cast<Object*>(&keptChild),
                           static_cast<Object*>(&referenced), static_cast<Object*>(&holder)})
        EXPECT_EQ(0, Flags(*object)) << object->GetName();
    EXPECT_EQ(LevelLoading::kDontSaveHideFlag, Flags(alreadyMarked));
}

// Destroying a hierarchy through its root and destroying its children one by one give different
// event orders, so the recorded log of a plain root destruction serves as the expected result for
// the unload.
TEST_F(LevelLoadingTest, AChildWhoseParentIsStillOnlyAnInstanceIDGoesWithItsRoot)
{
    // A root with children, each with a recorder; when readParents is set,
    // every child's transform has been read back from its stored form, so
    // its parent is held as an instance id until someone follows it.
    auto makeScene = [this](bool readParents) {
        GameObject& root = MakeNode("root");
        AddRecorder<RecordingComponent>(root, "root");
        std::vector<int> ids = {root.GetInstanceID()};
        for (int i = 0; i < 4; ++i)
        {
            GameObject& child = MakeNode("child", &root);
            AddRecorder<RecordingComponent>(child, "child" + std::to_string(i));
            ids.push_back(child.GetInstanceID());
            if (!readParents)
                continue;
            Transform& transform = TransformOf(child);
            // The transform is written to a buffer and read back into itself. Its values stay the
            // same, but the parent link is left as an unresolved id, as described above.
            MemoryBinaryWrite writer;
            transform.Transfer(writer);
            MemoryBinaryRead reader(writer.buffer);
            transform.Transfer(reader);
        }
        return ids;
    };

    // The reference: the hierarchy destroyed through its root alone.
    const std::vector<int> referenceIDs = makeScene(false);
    // Drops whatever was recorded while the scene was built, so that only destruction events are
    // compared.
    SceneEventLog().clear();
    Vexel::DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(referenceIDs[0]), false);
    const std::vector<std::string> expected = SceneEventLog();
    // Guards the comparison further down: if the recorders logged nothing, two empty logs would
    // match and prove nothing.
    ASSERT_FALSE(expected.empty());

    const std::vector<int> ids = makeScene(true);
    SceneEventLog().clear();
    ScopedLogCapture log;
    // Called directly, without a load that would mark kept objects first. Nothing in this scene
    // carries the mark, so the root and its four children must all go.
    UnloadGameSceneKeepingMarked();

    // Had a child counted as a root, it would have gone on its own first.
    EXPECT_EQ(expected, SceneEventLog());
    for (int id : ids)
        EXPECT_FALSE(IsAlive(id)) << id;
}

TEST_F(LevelLoadingTest, DestroyingEveryObjectTakesEachHierarchyThroughItsRootWhateverTheOrderOfTheirIds)
{
    // A root and children made after it or before it (run-time ids count
    // down, so either way some children's ids are on each side of the
    // root's, whichever way the sweep walks them).
    auto makeScene = [this] {
        std::vector<GameObject*> children;
        auto addChild = [&](int i) {
            GameObject& child = MakeNode("child");
            AddRecorder<RecordingComponent>(child, "child" + std::to_string(i));
            children.push_back(&child);
        };
        // The creation order is child 0, child 1, root, child 2, child 3, which puts two children
        // on each side of the root's id.
        addChild(0);
        addChild(1);
        GameObject& root = MakeNode("root");
        AddRecorder<RecordingComponent>(root, "root");
        addChild(2);
        addChild(3);
        // Parents are set only after all the objects exist, and in list order. The root therefore
        // lists children 0 to 3 in sequence, even though it was created in the middle.
        for (GameObject* child : children)
            TransformOf(*child).SetParent(&TransformOf(root), Transform::kWorldPositionStays);
        // The root's id goes first because the reference run below destroys `referenceIDs[0]`.
        std::vector<int> ids = {root.GetInstanceID()};
        for (GameObject* child : children)
            ids.push_back(child->GetInstanceID());
        return ids;
    };

    // The reference: the hierarchy destroyed through its root alone.
    const std::vector<int> referenceIDs = makeScene();
    SceneEventLog().clear();
    Vexel::DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(referenceIDs[0]), false);
    const std::vector<std::string> expected = SceneEventLog();
    ASSERT_FALSE(expected.empty());

    const std::vector<int> ids = makeScene();
    SceneEventLog().clear();
    CleanupAllObjects(false);

    // Had a child gone on its own first, it would have left its root's list
    // alone (with a search of the list) and been told so before the root.
    EXPECT_EQ(expected, SceneEventLog());
    for (int id : ids)
        EXPECT_FALSE(IsAlive(id)) << id;
}

// The destruction of one root during the unload destroys another scene
// root and makes a game object (perhaps where a destroyed one lay in
// memory): the unload must not reach the destroyed root through the list
// it took, nor take the new game object for one of the list's. Each root
// in turn is the one whose destruction does this, so that the other
// lies before or after it in the unload's walk.
TEST_F(LevelLoadingTest, AnUnloadFollowsWhatARootsDestructionDestroysOrMakes)
{
    // Static so that the callback below, which captures nothing, can still read and write them.
    // Both are assigned again in each round, since a static keeps its value from the round before.
    static int victimID;
    static int madeID;
    constexpr int kRoots = 4;
    for (int destroyer = 0; destroyer < kRoots; ++destroyer)
    {
        SCOPED_TRACE(destroyer);
        std::vector<GameObject*> roots;
        std::vector<int> ids;
        for (int i = 0; i < kRoots; ++i)
        {
            GameObject& root = MakeNode("root");
            GameObject& child = MakeNode("child", &root);
            roots.push_back(&root);
            ids.push_back(root.GetInstanceID());
            ids.push_back(child.GetInstanceID());
        }
        GameObject& kept = MakeNode("kept");
        DontDestroyOnLoad(kept);
        // The victim is the next root, wrapping round at the end. With four roots, destroyer 0
        // takes root 1, while destroyer 3 takes root 0, so the victim falls on either side of the
        // destroyer in the list.
        victimID = roots[(destroyer + 1) % kRoots]->GetInstanceID();
        madeID = 0;
        RecordingComponent& recorder = AddRecorder<RecordingComponent>(*roots[destroyer], "destroyer");
        recorder.onWillDestroy = [](RecordingComponent&) {
            // Looked up by id rather than by a stored pointer, because the unload may already have
            // destroyed the victim. In that case the lookup gives null and nothing is destroyed
            // twice.
            if (Object* victim = Object::IDToPointerNoThreadCheck(victimID))
                Vexel::DestroyObjectHighLevel(victim, false);
            // Zero means nothing has been made yet in this round, which limits the callback to one
            // new game object.
            if (madeID == 0)
                madeID = Vexel::CreateGameObject("made", "Transform", nullptr).GetInstanceID();
        };

        // Runs only the unload half of a level change, so what is alive afterwards is either kept
        // or made during the unload.
        GetLevelLoading().UnloadRunningScene();

        for (int id : ids)
            EXPECT_FALSE(IsAlive(id)) << id;
        // A non-zero id shows that the callback really ran. If it hadn't, the checks on the victim
        // would pass without testing anything.
        ASSERT_NE(0, madeID);
        EXPECT_TRUE(IsAlive(madeID));
        EXPECT_TRUE(IsAlive(kept.GetInstanceID()));
        // The made object and the kept one both outlive the unload, so they are destroyed by hand
        // to keep them out of the next round.
        Vexel::DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(madeID), false);
        Vexel::DestroyObjectHighLevel(&kept, false);
    }
}

TEST_F(LevelLoadingTest, AMarkThatAComponentCarriedBeforeTheLoadStaysOnIt)
{
    GameObject& kept = MakeNode("kept");
    ReferenceHolder& holder = *NewObject<ReferenceHolder>();
    kept.AddComponentInternal(&holder);
    // The qualified call selects Object's own SetHideFlags, bypassing any override in a derived
    // class. The extra bit 1 shows whether the old flags come back whole: the game object must
    // return to 0 while its component keeps both bits.
    holder.Object::SetHideFlags(LevelLoading::kDontSaveHideFlag | 1);
    DontDestroyOnLoad(kept);

    PlayerLoadLevelFromThread(1, "level0", nullptr);

    ASSERT_TRUE(IsAlive(holder.GetInstanceID()));
    EXPECT_EQ(0, Flags(kept));
    EXPECT_EQ(LevelLoading::kDontSaveHideFlag | 1, Flags(holder));
}

TEST_F(LevelLoadingTest, TheOldSceneIsUnloadedMarkedThenTheNewOneCompletedAndEveryObjectToldInThatOrder)
{
    GameObject& kept = MakeNode("kept");
    RecordingComponent& recorder = AddRecorder<RecordingComponent>(kept, "kept");
    DontDestroyOnLoad(kept);
    // Static for the sake of the captureless service functions below. It is assigned in a separate
    // statement because a static's initializer runs only once, and would leave a stale pointer if
    // the test were repeated in one process.
    static GameObject* keptObject;
    keptObject = &kept;

    LevelLoadingServices& services = GetLevelLoadingServices();
    services.HideOnScreenKeyboard = [] { RecordSceneEvent("loader", "hideKeyboard"); };
    // Records the kept object's flags at the moment of the unload, then performs the real unload.
    // The expected 4 shows that the mark is set before the old scene goes.
    services.UnloadGameScene = [] {
        RecordSceneEvent("loader", "unload marked=" + std::to_string(keptObject->GetHideFlags()));
        UnloadGameSceneKeepingMarked();
    };
    // Stands in for completing the load and only records how it was called. Flags of 0 here show
    // that the marks are undone before the new scene is completed, so the new level never sees
    // them.
    services.CompletePreloadManagerLoadLevel = [](const std::string& path, AwakeFromLoadQueue* queue) {
        RecordSceneEvent("loader", "complete " + path + (queue == nullptr ? " without queue" : " with queue") +
                                       " marked=" + std::to_string(keptObject->GetHideFlags()));
    };
    // Held in a variable so that the same callback can be passed to both Register and Unregister.
    auto afterLoad = [] { RecordSceneEvent("callbacks", "afterLevelLoad"); };
    GlobalCallbacks::Get().afterLevelLoad.Register(afterLoad);
    // Moves the clock away from zero, so that the final check on the time since the level load can
    // tell a restart from a clock that never moved.
    time->SetTime(5.0);
    SceneEventLog().clear();

    PlayerLoadLevelFromThread(3, "level2", nullptr);
    // Unregistered before the checks, since the callback list is global and would otherwise go on
    // recording in later tests.
    GlobalCallbacks::Get().afterLevelLoad.Unregister(afterLoad);

    const std::vector<std::string> expected = {"loader:hideKeyboard", "loader:unload marked=4",
                                               "loader:complete level2 without queue marked=0",
                                               "kept:OnLevelWasLoaded(3)", "callbacks:afterLevelLoad"};
    EXPECT_EQ(expected, SceneEventLog());
    EXPECT_EQ(recorder.GetGameObjectPtr(), &kept);
    // Time since the level load restarts.
    EXPECT_DOUBLE_EQ(0.0, time->GetTimeSinceLevelLoad());
}

TEST_F(LevelLoadingTest, KeepingAnObjectTwiceLeavesTwoEntriesAndOneSurvivor)
{
    GameObject& kept = MakeNode("kept");
    DontDestroyOnLoad(kept);
    DontDestroyOnLoad(kept);
    PlayerLoadLevelFromThread(1, "level0", nullptr);
    EXPECT_TRUE(IsAlive(kept.GetInstanceID()));
    // The keep list does not filter duplicates, and a load leaves both entries in place. The flags
    // must still end at 0, although the object is met twice while marks are set and undone.
    EXPECT_EQ(std::vector<int>({kept.GetInstanceID(), kept.GetInstanceID()}), KeepListIDs());
    EXPECT_EQ(0, Flags(kept));
}

TEST_F(LevelLoadingTest, EntriesOfDestroyedObjectsAreReplacedByTheLastEntryAtTheNextLoad)
{
    struct Case
    {
        const char* name;
        int destroyedIndex;
        // Follows from moving the last entry into the gap. With a, b, c kept and a destroyed, c
        // takes slot 0 and the list reads c, b, hence {2, 1}. With b destroyed it reads a, c, and
        // with c destroyed the list just gets shorter. The order of the survivors is therefore not
        // stable.
        std::vector<int> remainingIndices;  // into a, b, c
    } const cases[] = {
        {"first", 0, {2, 1}},
        {"middle", 1, {0, 2}},
        {"last", 2, {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Entries outlast a load, so each case needs an emptied list before its own three nodes
        // are added.
        GetLevelLoading().ResetLoadLevel(0);
        GameObject* nodes[] = {&MakeNode("a"), &MakeNode("b"), &MakeNode("c")};
        int ids[3];
        for (int i = 0; i < 3; ++i)
        {
            ids[i] = nodes[i]->GetInstanceID();
            DontDestroyOnLoad(*nodes[i]);
        }
        Vexel::DestroyObjectHighLevel(nodes[c.destroyedIndex], false);
        PlayerLoadLevelFromThread(1, "level0", nullptr);
        std::vector<int> expected;
        for (int index : c.remainingIndices)
            expected.push_back(ids[index]);
        EXPECT_EQ(expected, KeepListIDs());
        // Resetting only empties the list and does not destroy the objects, so the two survivors
        // are removed here.
        for (int index : c.remainingIndices)
            Vexel::DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(ids[index]), false);
    }
}

TEST_F(LevelLoadingTest, ALevelFromAnAssetBundleConsumesThePendingLevelName)
{
    struct Case
    {
        int levelIndex;
        // Index -1 stands for a level outside the build's own list, and loading it uses up the
        // pending name. Loading index 2 leaves "Bonus" in place, even though the path passed is
        // the same.
        const char* remainingName;
    } const cases[] = {{-1, ""}, {2, "Bonus"}};
    for (const Case& c : cases)
    {
        GetLevelLoading().SetAssetBundleLevelName("Bonus");
        PlayerLoadLevelFromThread(c.levelIndex, "BuildPlayer-Bonus", nullptr);
        EXPECT_EQ(c.remainingName, GetLevelLoading().GetAssetBundleLevelName()) << c.levelIndex;
    }
}

TEST_F(LevelLoadingTest, ResettingEmptiesTheKeepListAndForgetsThePendingName)
{
    DontDestroyOnLoad(MakeNode("kept"));
    GetLevelLoading().SetAssetBundleLevelName("Bonus");
    GetLevelLoading().ResetLoadLevel(0);
    EXPECT_TRUE(KeepListIDs().empty());
    // Zero capacity means the list gave its memory back. A plain `clear()` would empty it but
    // normally keep the storage.
    EXPECT_EQ(0u, GetLevelLoading().GetKeepList().capacity());
    EXPECT_EQ("", GetLevelLoading().GetAssetBundleLevelName());
}

namespace
{
// Makes the folder the current directory for the scope, as the player's
// data folder is.
class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory(const std::string& path)
    {
        char buffer[4096];
        // The old directory is remembered before the change. If it can't be read, the root
        // directory is used, so the destructor always has somewhere to return to.
        m_Saved = getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "/";
        EXPECT_EQ(0, chdir(path.c_str()));
    }
    ~ScopedCurrentDirectory() { EXPECT_EQ(0, chdir(m_Saved.c_str())); }

private:
    std::string m_Saved;
};

// Adds build settings with three levels and an empty temporary folder. Tests enter the folder
// through a local ScopedCurrentDirectory, which is destroyed when the test body ends and so leaves
// the folder before the `folder` member is destroyed.
class LevelPathTest : public LevelLoadingTest
{
protected:
    void SetUp() override
    {
        LevelLoadingTest::SetUp();
        settings = NewObject<BuildSettings>();
        // A level's index is its position here: Menu is 0, Paddock 1 and Race 2. Lookups by name
        // use the file name without its folder or extension.
        settings->levels = {"Assets/Menu.vexel", "Assets/Paddock.vexel", "Assets/Scenes/Race.vexel"};
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
    }
    // The stream is a temporary, so the file is written and closed by the end of the statement and
    // exists for the lookup that follows.
    static void Touch(const std::string& path) { std::ofstream(path) << "x"; }

    BuildSettings* settings = nullptr;
    ScopedTempFolder folder;
};
} // namespace

// Index 0 maps to `mainData`, and a later index n to `level` followed by n - 1, while the shared
// assets keep n itself. Race at index 2 thus gives `level1` and `sharedassets2.assets`. No shared
// assets file is created here, so success depends on the level file alone.
TEST_F(LevelPathTest, ALevelIsFoundByNameInAnyLetterCaseOrByIndexWhenItsFileExists)
{
    ScopedCurrentDirectory inData(folder.Path());
    Touch("mainData");
    Touch("level1");
    struct Case
    {
        const char* name;
        int index;
        const char* path;
        const char* assets;
        int foundIndex;
    } const cases[] = {
        {"rACE", -1, "level1", "sharedassets2.assets", 2},
        {"", 2, "level1", "sharedassets2.assets", 2},
        {"Menu", -1, "mainData", "sharedassets0.assets", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Filled with values that no case expects, so an output left unwritten would fail the
        // checks.
        std::string path = "old", assets = "old";
        int index = 99;
        EXPECT_TRUE(GetLevelAndAssetPath(c.name, c.index, &path, &assets, &index));
        EXPECT_EQ(c.path, path);
        EXPECT_EQ(c.assets, assets);
        EXPECT_EQ(c.foundIndex, index);
    }
}

TEST_F(LevelPathTest, AMissingLevelIsReportedWithItsNameAndIndexAndGivesNothing)
{
    ScopedCurrentDirectory inData(folder.Path());
    // Only the file of level 0 exists. Paddock is in the build settings and resolves to index 1,
    // yet still fails because `level0` is absent. Nowhere matches no name and stays at -1, and
    // index 7 lies past the three levels.
    Touch("mainData");
    struct Case
    {
        const char* name;
        int index;
        const char* logged;
    } const cases[] = {
        {"Paddock", -1, "Level 'Paddock' (1) couldn't be loaded because it has not been added to the build "
                        "settings.\nTo add a level to the build settings use the menu File->Build Settings..."},
        {"Nowhere", -1, "Level 'Nowhere' (-1) couldn't be loaded"},
        {"", 7, "Level '' (7) couldn't be loaded"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        std::string path = "old", assets = "old";
        int index = 99;
        EXPECT_FALSE(GetLevelAndAssetPath(c.name, c.index, &path, &assets, &index));
        EXPECT_EQ(1, log.CountAt(c.logged, 276, LogType_Error));
        // On failure the outputs are overwritten with empty strings and -1, so a caller that
        // ignores the result does not go on with old paths.
        EXPECT_EQ("", path);
        EXPECT_EQ("", assets);
        EXPECT_EQ(-1, index);
    }
}

TEST(LevelLoadingLoopTest, WaitsAboutTwentyMilliseconds)
{
    const auto start = std::chrono::steady_clock::now();
    LevelLoadingLoop();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound sits 10 microseconds under 20 milliseconds to allow for timer rounding. The
    // upper bound is very loose, so that a busy machine does not fail the test while a hang of
    // several seconds still does.
    EXPECT_GE(elapsed, std::chrono::microseconds(19990));
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}
