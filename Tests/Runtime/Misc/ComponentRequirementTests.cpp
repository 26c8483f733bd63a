// The component requirement tables, over stand-in classes registered under
// the engine's names and ids (only where the engine has not registered the
// class itself): required and conflicting classes inherited by subclasses,
// ascending sets, multiple inclusion for listed ids only, and rows naming
// unregistered classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
// A copy of a class id set in its iteration order, so comparisons also check that the ids ascend.
typedef std::vector<int> IDs;

struct StandIn
{
    int classID;
    int baseClassID;
    const char* name;
    bool isAbstract;
};

// Bases before the classes derived from them. TextMesh and the AudioSource
// subclass take ids the engine leaves free.
const StandIn kStandIns[] = {
    {2, 18, "Component", false},         {4, 2, "Transform", false},
    {8, 2, "Behaviour", true},           {25, 2, "Renderer", true},
    {23, 25, "MeshRenderer", false},     {137, 25, "SkinnedMeshRenderer", false},
    {20, 8, "Camera", false},            {124, 8, "FlareLayer", false},
    {56, 2, "Collider", true},           {154, 56, "TerrainCollider", false},
    {53, 8, "Collider2D", true},         {180, 8, "AudioBehaviour", true},
    {82, 180, "AudioSource", false},     {227, 82, "TestAudioSourceChild", false},
    {114, 8, "MonoBehaviour", false},    {223, 8, "Canvas", false},
    {226, 2, "TextMesh", false},
};

// Sets up the requirement tables for each test on top of the registered classes, and looks their
// rows up by class name. Tests that add rows rely on the tables being destroyed again afterwards.
class ComponentRequirementTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        for (const StandIn& c : kStandIns)
            if (Object::ClassIDToRTTI(c.classID) == nullptr)
                Object::RegisterClass(c.classID, c.baseClassID, c.name, 8, nullptr, c.isAbstract);
    }

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The tables refer to registered classes, so they come after the object model and, in
        // TearDown, go before it.
        ComponentRequirements::StaticInitialize();
    }

    void TearDown() override
    {
        ComponentRequirements::StaticDestroy();
        ObjectModelTest::TearDown();
    }

    static IDs Required(const char* name)
    {
        const ComponentClassIDSet& set = FindRequiredComponentsForComponent(Object::StringToClassID(name));
        // The lookup returns a reference to a set in the tables. Copying it gives a snapshot that
        // later rows cannot change.
        return IDs(set.begin(), set.end());
    }
    static IDs Conflicting(const char* name)
    {
        const ComponentClassIDSet& set = FindConflictingComponents(Object::StringToClassID(name));
        return IDs(set.begin(), set.end());
    }
};

TEST_F(ComponentRequirementTest, RequiredClassesHoldForTheNamedClassAndEveryRegisteredSubclass)
{
    // A set holds direct requirements, not the whole chain: FlareLayer lists Camera (20) but not
    // the Transform (4) that Camera needs in turn. TextMesh lists 23 beside the 4 inherited from
    // nowhere but its own row, as its base is Component.
    const std::map<std::string, IDs> expected = {
        {"SkinnedMeshRenderer", {4}},  // inherited from Renderer
        {"Renderer", {4}},
        {"MeshRenderer", {4}},
        {"Camera", {4}},
        {"FlareLayer", {20}},
        {"TerrainCollider", {4}},  // inherited from Collider
        {"AudioSource", {4}},
        {"TestAudioSourceChild", {4}},
        {"TextMesh", {4, 23}},  // ascending: Transform before MeshRenderer
        {"Canvas", {224}},      // RectTransform
        {"Transform", {}},
        {"MonoBehaviour", {}},
        {"Collider2D", {4}},
    };
    for (const auto& [name, ids] : expected)
        EXPECT_EQ(ids, Required(name.c_str())) << name;
}

TEST_F(ComponentRequirementTest, ConflictsHoldBothWaysWithSubclassesAndSkipUnregisteredClasses)
{
    // Sets name the class given in the row, not its subclasses: Collider2D lists Collider (56) but
    // not TerrainCollider (154), while TerrainCollider itself inherits the conflict with 53.
    const std::map<std::string, IDs> expected = {
        {"TerrainCollider", {53}},
        {"Collider", {53}},
        {"Collider2D", {56}},
        {"Camera", {}},
        {"MeshRenderer", {}},  // SpriteRenderer is not registered
        {"Transform", {}},
    };
    for (const auto& [name, ids] : expected)
        EXPECT_EQ(ids, Conflicting(name.c_str())) << name;
}

TEST_F(ComponentRequirementTest, MultipleInclusionCoversOnlyTheListedIds)
{
    // Unlike requirements, this permission is not inherited: 227 derives from AudioSource (82),
    // which is listed, and is still refused. The id -1 belongs to no class and gives false.
    const std::map<int, bool> expected = {{114, true}, {82, true}, {20, false}, {227, false}, {4, false}, {-1, false}};
    for (const auto& [classID, allowed] : expected)
        EXPECT_EQ(allowed, DoesComponentAllowMultipleInclusion(classID)) << classID;
}

TEST_F(ComponentRequirementTest, RowNamingAnUnregisteredClassChangesNothingOnEitherSide)
{
    // Builds the standing rows first, so the snapshot below and the added rows both start from
    // complete tables.
    InitComponentRequirements();
    const char* const names[] = {"Camera", "Transform", "Collider", "TextMesh"};
    std::map<std::string, std::pair<IDs, IDs>> before;
    for (const char* name : names)
        before[name] = {Required(name), Conflicting(name)};

    // The unregistered class is tried on both sides of a row, for requirements and for conflicts.
    AddRequiredClassIMPL("Camera", "NoSuchClass");
    AddRequiredClassIMPL("NoSuchClass", "Transform");
    AddConflictingClassIMPL("Collider", "rigidbody2d");  // names are case-sensitive
    AddConflictingClassIMPL("NoSuchClass", "Collider");
    for (const char* name : names)
        EXPECT_EQ(before[name], std::make_pair(Required(name), Conflicting(name))) << name;
    // An unknown id gives an empty set, so callers can iterate the result without a check.
    EXPECT_TRUE(FindRequiredComponentsForComponent(-1).empty());
    EXPECT_TRUE(FindConflictingComponents(-1).empty());
}

TEST_F(ComponentRequirementTest, AddedRowReachesEveryRegisteredSubclassAndIsKeptByLaterQueries)
{
    InitComponentRequirements();
    AddRequiredClassIMPL("Behaviour", "Collider");
    for (const char* name : {"Behaviour", "MonoBehaviour", "AudioBehaviour", "TestAudioSourceChild", "Canvas"})
    {
        const IDs ids = Required(name);
        // The search depends on the ids being in ascending order.
        EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), 56)) << name;
    }
    // The new id joins the existing row: {20} becomes {20, 56}.
    EXPECT_EQ((IDs{20, 56}), Required("FlareLayer"));
    EXPECT_EQ((IDs{4, 56}), Required("Camera"));
    // Transform and Renderer do not derive from Behaviour, so their sets stay as they were.
    EXPECT_EQ((IDs{}), Required("Transform"));
    EXPECT_EQ((IDs{4}), Required("Renderer"));
}
}  // namespace
