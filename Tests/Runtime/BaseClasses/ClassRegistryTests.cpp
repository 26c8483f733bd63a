// The class registry: names and ids, bases, the ancestry bitmap, derived
// class lists and the class-level hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>

#include "Runtime/BaseClasses/Tags.h"
#include "Tests/Runtime/BaseClasses/ObjectTestClasses.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Record of the hooks that ran, in the order they ran. It is global because the hooks are plain
// functions without arguments; RegisterTestClasses empties it again.
std::vector<std::string> gHookCalls;
void InitThing() { gHookCalls.push_back("init 230"); }
void CleanupThing() { gHookCalls.push_back("cleanup 230"); }
void InitDerived() { gHookCalls.push_back("init 232"); }
void PostDerived() { gHookCalls.push_back("post 232"); }
// The text names the function, not the class it runs for: DuplicateHooksAreReportedAndReplaced
// attaches this hook to 230 too, where it still writes "init 2".
void InitTwo() { gHookCalls.push_back("init 2"); }

class ClassRegistryTest : public ObjectTestWithClasses
{
protected:
    void RegisterTestClasses() override
    {
        ObjectTestWithClasses::RegisterTestClasses();
        gHookCalls.clear();
        // Hooks are recorded out of id order; they run in id order.
        RegisterInitializeClassCallback(TestDerivedThing::kClassID, nullptr, InitDerived, PostDerived, nullptr);
        RegisterInitializeClassCallback(TestThing::kClassID, nullptr, InitThing, nullptr, CleanupThing);
        // Id 2 is added last although it is the lowest, so a table that merely kept the order of
        // these calls would run 232, 230, 2 and fail the hook order test.
        RegisterInitializeClassCallback(2, nullptr, InitTwo, nullptr, nullptr);
        // A base that is never registered leaves the class without a base.
        Object::RegisterClass(234, 7, "Orphan", 8, nullptr, false);
    }
};

// The classes the game's engine registers: every one with its name, base
// and abstract flag, each with its own slot of class hooks but the two
// registered only as bases, and no other class but the occlusion portal
// (41), which the occlusion rooms level of the data folder holds, and the
// screen manager's blit texture (177), made from code.
struct RegisteredClass
{
    int classID;
    const char* name;
    // Id of the direct base, or -1 for the root, which has none. A base may stand further down the
    // table: row 1 names 18.
    int baseClassID;
    bool isAbstract;
};
// One row per class, in ascending id order. A new engine class needs a row here and a higher count
// in the test below; otherwise its id turns up among the extras.
const RegisteredClass kRegisteredClasses[] = {
    {0, "Object", -1, true},
    {1, "GameObject", 18, false},
    {2, "Component", 18, false},
    {3, "LevelGameManager", 9, true},
    {4, "Transform", 2, false},
    {5, "TimeManager", 6, false},
    {6, "GlobalGameManager", 9, true},
    {8, "Behaviour", 2, true},
    {9, "GameManager", 0, true},
    {11, "AudioManager", 6, false},
    {12, "ParticleAnimator", 2, false},
    {13, "InputManager", 6, false},
    {15, "EllipsoidParticleEmitter", 88, false},
    {18, "EditorExtension", 0, false},
    {19, "Physics2DSettings", 6, false},
    {20, "Camera", 8, false},
    {21, "Material", 130, false},
    {23, "MeshRenderer", 25, false},
    {25, "Renderer", 2, true},
    {26, "ParticleRenderer", 25, false},
    {27, "Texture", 130, true},
    {28, "Texture2D", 27, false},
    {29, "SceneSettings", 3, false},
    {30, "GraphicsSettings", 6, false},
    {33, "MeshFilter", 2, false},
    {43, "Mesh", 130, false},
    {47, "QualitySettings", 6, false},
    {48, "Shader", 49, false},
    {49, "TextAsset", 130, false},
    {53, "Collider2D", 8, true},
    {55, "PhysicsManager", 6, false},
    {56, "Collider", 2, true},
    {74, "AnimationClip", 207, false},
    {78, "TagManager", 6, false},
    {81, "AudioListener", 180, false},
    {82, "AudioSource", 180, false},
    {83, "AudioClip", 130, false},
    {84, "RenderTexture", 27, false},
    {88, "ParticleEmitter", 2, true},
    {89, "Cubemap", 28, false},
    {92, "GUILayer", 8, false},
    {94, "ScriptMapper", 6, false},
    {95, "Animator", 8, false},
    {98, "DelayedCallManager", 6, false},
    {104, "RenderSettings", 3, false},
    {108, "Light", 8, false},
    {111, "Animation", 8, false},
    {114, "MonoBehaviour", 8, false},
    {115, "MonoScript", 49, false},
    {116, "MonoManager", 6, false},
    {117, "Texture3D", 27, false},
    {124, "FlareLayer", 8, false},
    {126, "NavMeshLayers", 6, false},
    {127, "HaloManager", 3, false},
    {128, "Font", 130, false},
    {129, "PlayerSettings", 6, false},
    {130, "NamedObject", 18, true},
    {131, "GUITexture", 133, false},
    {133, "GUIElement", 8, true},
    {137, "SkinnedMeshRenderer", 25, false},
    {141, "BuildSettings", 6, false},
    {142, "AssetBundle", 130, false},
    {147, "ResourceManager", 6, false},
    {150, "PreloadData", 130, false},
    {154, "TerrainCollider", 56, false},
    {156, "TerrainData", 130, false},
    {157, "LightmapSettings", 3, false},
    {180, "AudioBehaviour", 8, true},
    {196, "NavMeshSettings", 3, false},
    {207, "Motion", 130, true},
    {213, "Sprite", 130, false},
    {222, "CanvasRenderer", 2, false},
    {223, "Canvas", 8, false},
    {224, "RectTransform", 4, false},
    {225, "CanvasGroup", 8, false},
};

// Builds on ObjectModelTest directly: the classes that ClassRegistryTest adds, such as 234, would
// otherwise be reported as extra.
class RegisteredClassesTest : public ObjectModelTest
{
};

TEST_F(RegisteredClassesTest, TheEngineRegistersExactlyTheGamesClasses)
{
    std::vector<int> expectedIDs;
    for (const RegisteredClass& c : kRegisteredClasses)
    {
        SCOPED_TRACE(c.name);
        expectedIDs.push_back(c.classID);
        const Object::RTTI* rtti = Object::ClassIDToRTTI(c.classID);
        ASSERT_NE(nullptr, rtti);
        EXPECT_EQ(c.name, rtti->className);
        EXPECT_EQ(c.classID, Object::StringToClassID(c.name));
        EXPECT_EQ(c.baseClassID, rtti->base ? rtti->base->classID : -1);
        EXPECT_EQ(c.isAbstract, rtti->isAbstract);
        const RegisterClassCallbackStruct* slot = Object::GetClassCallbacks(c.classID);
        // Object (0) and GlobalGameManager (6) come in only as bases of other classes. For these
        // two the check passes without a slot or with a slot that has no registering function; the
        // other rows need both.
        const bool onlyABase = c.classID == 0 || c.classID == 6;
        EXPECT_EQ(!onlyABase, slot != nullptr && slot->registerClass != nullptr);
    }
    EXPECT_EQ(75u, expectedIDs.size());
    // These two are expected by id alone: their names, bases and flags are not compared. They are
    // added after the size check, so 75 stays the number of rows.
    expectedIDs.push_back(41);
    expectedIDs.push_back(177);
    // set_difference needs both ranges sorted. 41 and 177 were appended at the end, so this list
    // is sorted again; the registered ids come from an ascending scan.
    std::sort(expectedIDs.begin(), expectedIDs.end());
    std::vector<int> registeredIDs;
    for (int classID = 0; classID < Object::kMaxClassIDCount; ++classID)
        if (Object::ClassIDToRTTI(classID) != nullptr)
            registeredIDs.push_back(classID);
    std::vector<int> missing, extra;
    std::set_difference(expectedIDs.begin(), expectedIDs.end(), registeredIDs.begin(), registeredIDs.end(),
                        std::back_inserter(missing));
    std::set_difference(registeredIDs.begin(), registeredIDs.end(), expectedIDs.begin(), expectedIDs.end(),
                        std::back_inserter(extra));
    EXPECT_EQ(std::vector<int>{}, missing);
    EXPECT_EQ(std::vector<int>{}, extra);
}

TEST_F(ClassRegistryTest, NameAndIdLookups)
{
    EXPECT_EQ(78, Object::StringToClassID("TagManager"));
    EXPECT_EQ(78, Object::StringToClassID(std::string("TagManager")));
    // Names match by case and as a whole: "Transformer" does not find Transform, and an unknown
    // name gives -1.
    EXPECT_EQ(-1, Object::StringToClassID("tagmanager"));
    EXPECT_EQ(-1, Object::StringToClassID("Transformer"));
    EXPECT_EQ("", Object::ClassIDToString(7));
    EXPECT_EQ("GlobalGameManager", Object::ClassIDToString(6));
    EXPECT_EQ("NamedObject", Object::ClassIDToString(130));
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(7));
    EXPECT_EQ(6, Object::GetSuperClassID(78));
    EXPECT_EQ(18, Object::GetSuperClassID(130));
    // 0 has several meanings here: the root has no base, 7 is not registered, and 234 was
    // registered with a base that does not exist. A class directly below Object, such as 9, also
    // has super class 0, so the result alone cannot tell these cases apart.
    EXPECT_EQ(0, Object::GetSuperClassID(0));
    EXPECT_EQ(0, Object::GetSuperClassID(7));
    EXPECT_EQ(0, Object::GetSuperClassID(234));
    EXPECT_TRUE(Object::IsClassRegistered(6));
    EXPECT_FALSE(Object::IsClassRegistered(7));
}

TEST_F(ClassRegistryTest, RecordsCarryFactorySizeAndAbstractFlag)
{
    const Object::RTTI* object = Object::ClassIDToRTTI(0);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(nullptr, object->base);
    EXPECT_EQ(nullptr, object->factory);
    EXPECT_TRUE(object->isAbstract);
    const Object::RTTI* tags = Object::ClassIDToRTTI(78);
    ASSERT_NE(nullptr, tags);
    EXPECT_EQ(Object::ClassIDToRTTI(6), tags->base);
    EXPECT_FALSE(tags->isAbstract);
    EXPECT_EQ(static_cast<int>(sizeof(TagManager)), tags->size);
    for (int abstractID : {3, 6, 9, 130})
        EXPECT_TRUE(Object::ClassIDToRTTI(abstractID)->isAbstract) << abstractID;
}

TEST_F(ClassRegistryTest, DerivedFromBitmap)
{
    struct Case
    {
        int derived, base;
        bool expected;
    };
    // The odd cases: 234 has no base, so it derives from itself but not from 0; 7 is unregistered
    // and does not even derive from itself; -1, 236 and 500 lie outside the bitmap and must simply
    // give false. 232 reaches 18 by way of 230, while 231 is not among its bases.
    const Case cases[] = {{78, 78, true},  {78, 6, true},    {78, 9, true},     {78, 0, true},   {78, 18, false},
                          {78, 3, false},  {6, 78, false},   {232, 230, true},  {232, 18, true}, {232, 231, false},
                          {130, 18, true}, {233, 130, true}, {234, 234, true},  {234, 0, false}, {7, 7, false},
                          {0, 0, true},    {3, 9, true},     {-1, 0, false},    {236, 0, false}, {78, 500, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Object::IsDerivedFromClassID(c.derived, c.base)) << c.derived << " from " << c.base;
    EXPECT_EQ(236, Object::ms_MaxClassID);
    // The size fits one bit for each pair of ids: 236 * 236 = 55696 bits, which is 1740.5 words of
    // 32 bits, rounded up to 1741.
    EXPECT_EQ(1741u, Object::ms_IsDerivedFromBitMap.size());
}

TEST_F(ClassRegistryTest, FindAllDerivedClassesInIdOrder)
{
    std::vector<int> all{-5};  // not emptied first
    Object::FindAllDerivedClasses(9, all, false);
    // The engine's own managers derive from 9 as well, so the list grows
    // with the class table: check order, membership and the kept entry.
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(-5, all[0]);
    EXPECT_TRUE(std::is_sorted(all.begin() + 1, all.end()));
    // 9 belongs in its own list: the search counts a class as derived from itself, as the bitmap
    // does.
    for (int classID : {3, 6, 9, 78, 98})
        EXPECT_NE(all.end(), std::find(all.begin() + 1, all.end(), classID)) << classID;
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_TRUE(Object::IsDerivedFromClassID(all[i], 9)) << all[i];
    std::vector<int> concrete;
    Object::FindAllDerivedClasses(18, concrete, true);
    std::vector<int> withAbstract;
    Object::FindAllDerivedClasses(18, withAbstract, false);
    // Engine classes below 18 join both lists as they are registered: check
    // the known members, the order, and that only abstract classes are left
    // out of the first list.
    EXPECT_TRUE(std::is_sorted(concrete.begin(), concrete.end()));
    EXPECT_TRUE(std::is_sorted(withAbstract.begin(), withAbstract.end()));
    for (int classID : {1, 2, 4, 8, 18, 49, 114, 115, 130, 230, 231, 232, 233})
        EXPECT_NE(withAbstract.end(), std::find(withAbstract.begin(), withAbstract.end(), classID)) << classID;
    // The concrete list must equal the full list with the abstract classes struck out, in the same
    // order. Deriving it this way keeps the test valid when the engine gains classes.
    std::vector<int> expectedConcrete;
    for (int classID : withAbstract)
    {
        EXPECT_TRUE(Object::IsDerivedFromClassID(classID, 18)) << classID;
        if (!Object::ClassIDToRTTI(classID)->isAbstract)
            expectedConcrete.push_back(classID);
    }
    EXPECT_EQ(expectedConcrete, concrete);
    // Fixed ids as a cross-check: the filter above relies on the abstract flag in the records, so
    // a class wrongly recorded as concrete would leave the two lists in agreement.
    for (int classID : {8, 130, 231})
        EXPECT_EQ(concrete.end(), std::find(concrete.begin(), concrete.end(), classID)) << classID;
}

TEST_F(ClassRegistryTest, SecondRegistrationOfAClassIsIgnored)
{
    // Everything but the id differs from the first registration. The new name must not enter the
    // name lookup either, or "Impostor" would lead to 78.
    Object::RegisterClass(78, 18, "Impostor", 4, nullptr, true);
    EXPECT_EQ("TagManager", Object::ClassIDToString(78));
    EXPECT_EQ(-1, Object::StringToClassID("Impostor"));
}

TEST_F(ClassRegistryTest, ClassIdsOutsideTheBitmapAreRefused)
{
    ScopedLogCapture log;
    // 236 is the first id past the range, 235 being the last that fits; -4 tries the lower end.
    // Both refusals are logged, hence the two lines expected below.
    Object::RegisterClass(236, 0, "TooHigh", 4, nullptr, false);
    Object::RegisterClass(-4, 0, "Negative", 4, nullptr, false);
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(236));
    EXPECT_EQ(-1, Object::StringToClassID("Negative"));
    EXPECT_EQ(2, log.Count("outside the class id range"));
}

TEST_F(ClassRegistryTest, LookupsOfIdsNoClassCanHaveFindNothing)
{
    // Both ends of the range with their neighbours, and the extremes of int. Each lookup answers
    // with its own empty value: null, an empty string or 0.
    for (int classID : {-1, -4, INT_MIN, Object::kMaxClassIDCount, Object::kMaxClassIDCount + 1, 100000, INT_MAX})
    {
        EXPECT_EQ(nullptr, Object::ClassIDToRTTI(classID)) << classID;
        EXPECT_EQ("", Object::ClassIDToString(classID)) << classID;
        EXPECT_EQ(0, Object::GetSuperClassID(classID)) << classID;
    }
    // The highest id a class may have is found like any other.
    Object::RegisterClass(Object::kMaxClassIDCount - 1, 0, "Highest", 4, nullptr, true);
    const Object::RTTI* highest = Object::ClassIDToRTTI(Object::kMaxClassIDCount - 1);
    ASSERT_NE(nullptr, highest);
    EXPECT_EQ("Highest", highest->className);
    EXPECT_EQ(Object::ClassIDToRTTI(0), highest->base);
}

TEST_F(ClassRegistryTest, RegistryStartedAgainKnowsOnlyTheClassesRegisteredSince)
{
    // Shows that the test classes were there before the restart; without this, finding them gone
    // afterwards would prove nothing.
    ASSERT_NE(nullptr, Object::ClassIDToRTTI(TestThing::kClassID));
    ASSERT_NE(nullptr, Object::ClassIDToRTTI(234));
    // A restart in the same process, without the test classes this time.
    StopObjectModel();
    StartObjectModel(persistentManager, scripting, nullptr);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (int classID : {int(TestThing::kClassID), int(TestDerivedThing::kClassID), int(TestAsset::kClassID), 234})
    {
        EXPECT_EQ(nullptr, Object::ClassIDToRTTI(classID)) << classID;
        EXPECT_EQ("", Object::ClassIDToString(classID)) << classID;
    }
    // The engine's own classes are registered again, with their new records.
    const Object::RTTI* tags = Object::ClassIDToRTTI(78);
    ASSERT_NE(nullptr, tags);
    EXPECT_EQ("TagManager", tags->className);
    EXPECT_EQ(Object::ClassIDToRTTI(6), tags->base);
}

TEST_F(ClassRegistryTest, HooksRunInClassIdOrderEveryTimeTheyAreCalled)
{
    Object::CallInitializeClass();
    // Nothing remembers that the hooks already ran: a second call runs the init hooks again. The
    // post hooks are a separate pass, so "post 232" appears once, at the end.
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    EXPECT_EQ((std::vector<std::string>{"init 2", "init 230", "init 232", "init 2", "init 230", "init 232",
                                        "post 232"}),
              gHookCalls);
    gHookCalls.clear();
    Object::CleanupAllClasses();
    Object::CleanupAllClasses();  // the table is gone: nothing
    Object::CallInitializeClass();
    // Three calls leave one entry: only 230 has a cleanup hook, the second cleanup finds no hooks
    // left, and the init call after it runs none either.
    EXPECT_EQ(std::vector<std::string>{"cleanup 230"}, gHookCalls);
}

TEST_F(ClassRegistryTest, DuplicateHooksAreReportedAndReplaced)
{
    ScopedLogCapture log;
    RegisterInitializeClassCallback(TestThing::kClassID, nullptr, InitTwo, nullptr, nullptr);
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(0u, log.lines[0].text.find("ClassID: 230 is already registered. ClassID's have to be unique\n"));
    EXPECT_EQ(LogType_Error, log.lines[0].type);
    gHookCalls.clear();
    Object::CallInitializeClass();
    // The first "init 2" comes from class 2, the second from 230, whose slot now holds InitTwo in
    // place of InitThing. 232 keeps its own hook.
    EXPECT_EQ((std::vector<std::string>{"init 2", "init 2", "init 232"}), gHookCalls);
}

TEST_F(ClassRegistryTest, RegisteringAClassRegistersItsBasesFirst)
{
    BaseObjectManager::StaticDestroy();
    BaseObjectManager::StaticInitialize();
    TagManager::RegisterClass();
    // EditorExtension (18) is not on the way from 78 through 6 and 9 up to 0, so it stays
    // unregistered: only the chain of bases is pulled in.
    EXPECT_EQ(-1, Object::StringToClassID("EditorExtension"));
    for (int id : {0, 9, 6, 78})
        EXPECT_NE(nullptr, Object::ClassIDToRTTI(id)) << id;
    // A base that is not yet registered would leave a null link, as it does for 234, so this link
    // shows that 9 was in place before 6.
    EXPECT_EQ(Object::ClassIDToRTTI(9), Object::ClassIDToRTTI(6)->base);
}
}  // namespace
