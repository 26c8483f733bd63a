// Game managers and the manager context: slot classes, loading the global
// managers from the loader or from code, and the reports of missing or
// doubled managers.
#include <gtest/gtest.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/BaseClasses/ObjectTestClasses.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class ManagerContextTest : public ObjectTestWithClasses
{
protected:
    void RegisterTestClasses() override
    {
        ObjectTestWithClasses::RegisterTestClasses();
        RegisterTestClass<FakePlayerSettings>("PlayerSettings");
        RegisterTestClass<FakeLightmapSettings>("LightmapSettings");
    }
};

// A manager with no stored fields and no transfer of its own (the stand-ins
// have none) is described by its base: a root "Base" named after the global
// or level manager class, with no fields under it.
TEST_F(ManagerContextTest, AManagerWithoutFieldsIsDescribedByItsBase)
{
    FakePlayerSettings global(kMemBaseObject, kCreateObjectDefault);
    FakeLightmapSettings level(kMemBaseObject, kCreateObjectDefault);
    const std::pair<Object*, const char*> cases[] = {{&global, "GlobalGameManager"}, {&level, "LevelGameManager"}};
    for (const auto& [manager, typeName] : cases)
    {
        SCOPED_TRACE(typeName);
        TypeTree tree;
        GenerateTypeTree(*manager, &tree);
        EXPECT_EQ("Base", tree.m_Name);
        EXPECT_EQ(typeName, tree.m_Type);
        EXPECT_TRUE(tree.m_Children.empty());
    }
}

// A slot number is a position in the context, not a class ID. The context keeps the class ID of
// each slot in a table, and these values tie the two together: the player settings slot, for
// example, holds 129.
TEST_F(ManagerContextTest, SlotClassesComeFromTheRegistry)
{
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(129, context.m_ManagerClassIDs[ManagerContext::kPlayerSettings]);
    EXPECT_EQ(13, context.m_ManagerClassIDs[ManagerContext::kInputManager]);
    EXPECT_EQ(78, context.m_ManagerClassIDs[ManagerContext::kTagManager]);
    EXPECT_EQ(157, context.m_ManagerClassIDs[ManagerContext::kLightmapSettings]);
    EXPECT_EQ(5, context.m_ManagerClassIDs[ManagerContext::kTimeManager]);
    EXPECT_EQ(29, context.m_ManagerClassIDs[ManagerContext::kSceneSettings]);
    EXPECT_EQ(11, context.m_ManagerClassIDs[ManagerContext::kAudioManager]);
    EXPECT_EQ(19, context.m_ManagerClassIDs[ManagerContext::kPhysics2DSettings]);
    EXPECT_EQ(126, context.m_ManagerClassIDs[ManagerContext::kNavMeshLayers]);
    EXPECT_EQ(196, context.m_ManagerClassIDs[ManagerContext::kNavMeshSettings]);
    // A slot without a class holds -1, so code that looks up a class from a slot has to expect
    // that value.
    for (int slot : {13, 14})
        EXPECT_EQ(-1, context.m_ManagerClassIDs[slot]) << slot;
    EXPECT_TRUE(IsWorldPlaying());
}

TEST_F(ManagerContextTest, ManagerIsNamedAfterItsClassAndLeavesItsSlotWhenDestroyed)
{
    Object* tags = NewObject<TagManager>();
    EXPECT_STREQ("TagManager", tags->GetName());
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    // The same object is put into a second slot on purpose, to show that destruction clears each
    // slot that points to it and not just the one for its own class.
    SetManagerPtrInContext(ManagerContext::kAudioManager, tags);
    EXPECT_TRUE(IsManagerContextAvailable(ManagerContext::kTagManager));
    // This accessor returns a reference, so the slot has to be filled first; the two pointer
    // accessors below return null for an empty slot.
    EXPECT_EQ(tags, &GetManagerFromContext(ManagerContext::kTagManager));
    DestroySingleObject(tags);
    EXPECT_EQ(nullptr, GetGameManagerIfExists(ManagerContext::kTagManager));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kAudioManager));
}

TEST_F(ManagerContextTest, PreloadStopsAtTheFirstMissingManager)
{
    // The number after # is the slot and i is the position in the preload order, counted from
    // zero. With nothing in the file the very first entry fails, so both are 0.
    EXPECT_EQ("Could..... not preload global game manager #0   i=0", PlayerLoadSettingsAndInput("mainData"));
    persistentManager.AddFileObject("mainData", 1, FakePlayerSettings::kClassID);
    persistentManager.AddFileObject("mainData", 2, InputManager::kClassID);
    // Build settings (slot 10) is not a registered class here.
    EXPECT_EQ("Could..... not preload global game manager #10   i=2", PlayerLoadSettingsAndInput("mainData"));
    // Managers loaded before the failure stay in their slots; the error does not undo them.
    EXPECT_TRUE(IsDerivedFromClass<FakePlayerSettings>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings)));
    EXPECT_TRUE(IsDerivedFromClass<InputManager>(GetManagerPtrFromContext(ManagerContext::kInputManager)));
}

// The file holds five objects in mixed order. The plain object and the level manager are dropped,
// and the other three come out by class ID as 13, 78, 129, although their file positions are 1, 5
// and 3. Each entry pairs a class ID with an instance ID.
TEST_F(ManagerContextTest, ExtractGlobalManagersListsOnlyGlobalManagersSortedByClass)
{
    const int input = persistentManager.AddFileObject("mainData", 1, InputManager::kClassID);
    persistentManager.AddFileObject("mainData", 2, TestThing::kClassID);
    const int player = persistentManager.AddFileObject("mainData", 3, FakePlayerSettings::kClassID);
    persistentManager.AddFileObject("mainData", 4, FakeLightmapSettings::kClassID);
    const int tags = persistentManager.AddFileObject("mainData", 5, TagManager::kClassID);
    ManagerList managers;
    ExtractGlobalManagers("mainData", managers);
    EXPECT_EQ((ManagerList{{13, input}, {78, tags}, {129, player}}), managers);
    ManagerList none;
    ExtractGlobalManagers("missing", none);
    EXPECT_TRUE(none.empty());
    // A class that is not in the list gives null, so a caller has to test the result before using
    // it.
    EXPECT_EQ(nullptr, LoadManager(managers, 6));
    EXPECT_EQ(player, LoadManager(managers, 129)->GetInstanceID());
}

// Just the input manager is in the file. The managers for classes 129 and 78 must then be made
// from code with a console line each, while class 13 must come from the file without one. None of
// this counts as an error.
TEST_F(ManagerContextTest, GlobalManagersMissingFromTheFileAreMadeFromCode)
{
    const int input = persistentManager.AddFileObject("mainData", 1, InputManager::kClassID);
    StdoutCapture console;
    std::string error;
    {
        // The log capture ends with this block, before the console text is collected below.
        ScopedLogCapture log(true);
        error = PlayerLoadGlobalManagers("mainData");
    }
    const std::string printed = console.Finish();
    EXPECT_EQ("", error);
    EXPECT_NE(std::string::npos, printed.find("Loading manager failed, creating from code 129\n"));
    EXPECT_NE(std::string::npos, printed.find("Loading manager failed, creating from code 78\n"));
    EXPECT_EQ(std::string::npos, printed.find("creating from code 13\n"));

    // The instance ID proves that this is the object from the file and not a replacement of the
    // same class.
    EXPECT_EQ(input, GetManagerPtrFromContext(ManagerContext::kInputManager)->GetInstanceID());
    FakePlayerSettings* player =
        static_cast<FakePlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
    ASSERT_TRUE(IsDerivedFromClass<FakePlayerSettings>(player));
    // A manager made from code has no stored values, so it is reset once and then awakened once; a
    // second call of either would show here as 2.
    EXPECT_EQ(1, player->resets);
    EXPECT_EQ(1, player->awakes);
    EXPECT_TRUE(IsDerivedFromClass<TagManager>(GetManagerPtrFromContext(ManagerContext::kTagManager)));
    // The loader was told: ids made from now on are below the managers'.
    EXPECT_EQ(10000, persistentManager.highestInstanceID);
    // Manager ids reach down to -10000, and the next object gets -10002, so it cannot collide with
    // one of them.
    EXPECT_EQ(-10002, NewObject<TestThing>()->GetInstanceID());
}

// The context is filled from objects already in memory, and nothing is created to close the gaps.
// The input and time managers exist once and go unmentioned, the tag manager exists twice, and the
// absent global managers are listed as missing.
TEST_F(ManagerContextTest, DoubledOrMissingGlobalManagersAreReported)
{
    NewObject<TagManager>();
    NewObject<TagManager>();
    NewObject<InputManager>();
    NewObject<TimeManager>();
    Object* level = NewObject<FakeLightmapSettings>();
    // Each entry begins with its own space, which is why the whole report starts with one.
    EXPECT_EQ(" Missing PlayerSettings Too many instances of TagManager Missing AudioManager Missing ScriptMapper Missing MonoManager Missing GraphicsSettings Missing DelayedCallManager Missing PhysicsManager"
              " Missing BuildSettings Missing QualitySettings Missing ResourceManager Missing NavMeshLayers Missing Physics2DSettings",
              ResetManagerContextFromLoaded());
    // With two candidates the slot is left empty instead of taking either one. LoadManagers
    // behaves differently: it logs the duplicate and picks one.
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTagManager));
    EXPECT_NE(nullptr, GetManagerPtrFromContext(ManagerContext::kInputManager));
    EXPECT_EQ(level, GetManagerPtrFromContext(ManagerContext::kLightmapSettings));

    std::vector<int> levelManagers;
    CollectLevelGameManagers(levelManagers);
    // The list holds instance IDs of level managers alone; the input manager sits in the context
    // too but is left out.
    EXPECT_EQ(std::vector<int>{level->GetInstanceID()}, levelManagers);
}

TEST_F(ManagerContextTest, LoadManagersAwakensPlacesAndCreatesManagers)
{
    FakePlayerSettings* player = NewObject<FakePlayerSettings>();
    // This manager is handed over through the loader's queue, while the two tag managers below are
    // simply in memory. LoadManagers has to place managers from both sources.
    persistentManager.QueueManager(player);
    TagManager* tagsA = NewObject<TagManager>();
    TagManager* tagsB = NewObject<TagManager>();
    // The comparison is between addresses, not instance IDs or creation order, so either tag
    // manager may be the expected one.
    Object* lowest = std::min<Object*>(tagsA, tagsB);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ScopedLogCapture log;
    LoadManagers(&queue);

    // The caller's queue must be awakened exactly once; a second pass would add another entry and
    // awaken the player settings twice.
    EXPECT_EQ(std::vector<AwakeFromLoadQueue*>{&queue}, persistentManager.awakenedQueues);
    EXPECT_EQ(1, player->awakes);
    EXPECT_EQ(player, GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
    EXPECT_EQ(1, log.Count("Multiple managers are loaded of type: TagManager"));
    EXPECT_EQ(lowest, GetManagerPtrFromContext(ManagerContext::kTagManager));
    // Missing level and global managers are made from code.
    EXPECT_TRUE(IsDerivedFromClass<FakeLightmapSettings>(GetManagerPtrFromContext(ManagerContext::kLightmapSettings)));
    EXPECT_TRUE(IsDerivedFromClass<InputManager>(GetManagerPtrFromContext(ManagerContext::kInputManager)));
    EXPECT_STREQ("InputManager", GetManagerPtrFromContext(ManagerContext::kInputManager)->GetName());
    EXPECT_TRUE(IsDerivedFromClass<AudioManager>(GetManagerPtrFromContext(ManagerContext::kAudioManager)));
    // A slot whose class the system does not register stays empty.
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kNetworkManager));
}

// The managers the context and the queue name are taken without a walk
// over the table only while they are all the table holds of each slot's
// class: one named twice is one manager, one whose id is gone is no
// manager, and one that neither names is still found.
TEST_F(ManagerContextTest, LoadManagersFindsEveryManagerWhetherTheContextOrQueueNamesItOrNot)
{
    // The first two flags say where the tag manager is named before the load, and the third
    // destroys it after that. The last two add a manager that neither the context nor the queue
    // knows.
    struct Case
    {
        const char* name;
        bool inContext;
        bool inQueue;
        bool destroyedFirst;
        bool unknownTagManager;
        bool unknownInputManager;
    };
    const Case cases[] = {
        {"in the context", true, false, false, false, false},
        {"in the queue", false, true, false, false, false},
        {"in both", true, true, false, false, false},
        {"queued, then destroyed", false, true, true, false, false},
        {"in the context, with an unknown one of its class", true, false, false, true, false},
        {"in the queue, with an unknown one of its class", false, true, false, true, false},
        {"in the queue, with an unknown one of another slot's class", false, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts with no manager at all; a destroyed one leaves
        // its slot.
        std::vector<Object*> left;
        // LoadManagers fills empty slots with new managers, so each case leaves some behind.
        // Without this step the next case's tag manager would be a second one and log a false
        // duplicate.
        Object::FindObjectsOfType(GameManager::kClassID, &left, false);
        for (Object* manager : left)
            DestroySingleObject(manager);

        TagManager* tags = NewObject<TagManager>();
        // The id is read now because the object may be gone when it is compared.
        const int tagsID = tags->GetInstanceID();
        AwakeFromLoadQueue queue(kMemTempAlloc);
        if (c.inContext)
            SetManagerPtrInContext(ManagerContext::kTagManager, tags);
        if (c.inQueue)
            queue.Add(*tags);
        if (c.destroyedFirst)
        {
            // Destroyed only after it was queued, so the queue still names an object that no
            // longer exists.
            DestroySingleObject(tags);
            tags = nullptr;
        }
        // Made after the context and queue were filled, so only a search through the existing
        // objects can find these two.
        TagManager* otherTags = c.unknownTagManager ? NewObject<TagManager>() : nullptr;
        InputManager* input = c.unknownInputManager ? NewObject<InputManager>() : nullptr;

        ScopedLogCapture log;
        LoadManagers(&queue);

        Object* placedTags = GetManagerPtrFromContext(ManagerContext::kTagManager);
        // The case with the manager in both places expects 0 here: two mentions of one object are
        // no duplicate.
        EXPECT_EQ(c.unknownTagManager ? 1 : 0, log.Count("Multiple managers are loaded of type: TagManager"));
        if (tags == nullptr)
        {
            ASSERT_NE(nullptr, placedTags);
            // A different id shows that the slot holds a newly made manager and not the destroyed
            // one.
            EXPECT_NE(tagsID, placedTags->GetInstanceID());
            EXPECT_TRUE(IsDerivedFromClass<TagManager>(placedTags));
        }
        else
            EXPECT_EQ(otherTags != nullptr ? std::min<Object*>(tags, otherTags) : tags, placedTags);
        // An existing but unnamed input manager must be placed, not passed over for one made from
        // code.
        if (input != nullptr)
            EXPECT_EQ(input, GetManagerPtrFromContext(ManagerContext::kInputManager));
        else
            EXPECT_TRUE(IsDerivedFromClass<InputManager>(GetManagerPtrFromContext(ManagerContext::kInputManager)));
        EXPECT_EQ(0, log.Count("Multiple managers are loaded of type: InputManager"));
    }
}

TEST_F(ManagerContextTest, LoadingFailsWithTheCollectedReportAndDoesNotMoveTheIds)
{
    // One tag manager is already in memory; the file holds a second one.
    NewObject<TagManager>();
    persistentManager.AddFileObject("mainData", 1, TagManager::kClassID);
    std::string error;
    {
        StdoutCapture console;
        error = PlayerLoadGlobalManagers("mainData");
    }
    // The fixed prefix is followed by the collected report, whose entry brings its own leading
    // space; hence the two spaces after the colon.
    EXPECT_EQ("PlayerLoadGlobalManagers:  Too many instances of TagManager\n", error);
    EXPECT_EQ(2, persistentManager.highestInstanceID);  // only the file object's id
    // A failed load leaves the id counter alone: a new object stays above -10000, where a
    // successful load would push it to -10002.
    EXPECT_GT(NewObject<TestThing>()->GetInstanceID(), -10000);
}
}  // namespace
