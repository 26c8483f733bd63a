// The tag, time, input and delayed-call managers and named objects through
// the real binary and type-tree visitors, reached through the objects'
// virtual redirects: write-then-read round trips and the type trees' roots
// and fields.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
// A named asset that adds nothing, so it is stored through the named
// object's own redirects.
class PlainNamedAsset : public NamedObject
{
    VX_DECLARE_OBJECT(PlainNamedAsset, NamedObject, 227, false)
public:
    PlainNamedAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

class ManagerRedirectTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The key-name tables that input axes store their keys by.
        Object::CallInitializeClass();
    }
    void RegisterTestClasses() override { PlainNamedAsset::RegisterClass(); }

    // Packs the values back to back as raw 4-byte floats, with no count and no padding, which is
    // the layout expected of consecutive float fields.
    static std::vector<uint8_t> Floats(std::initializer_list<float> values)
    {
        std::vector<uint8_t> bytes;
        for (float value : values)
            AppendBytes(bytes, &value, sizeof(value));
        return bytes;
    }
};

// Tags and layers are registered through free functions, not on the manager object, so writing the
// manager has to collect them from shared tables and reading has to put them back there.
TEST_F(ManagerRedirectTest, TagManagerRoundTripRebuildsTheTagAndLayerTables)
{
    TagManager& source = *NewObject<TagManager>();
    RegisterDefaultTagsAndLayerMasks();
    RegisterTag(kFirstUserTag, "Jockey");
    RegisterTag(kFirstUserTag + 1, "Horse");
    RegisterLayer(9, "Track");
    RegisterLayer(31, "Grandstand");
    SortingLayerEntry front{"Front", 5, 77};
    SortingLayerEntry base{"Default", 0, 0};
    SortingLayerEntry back{"Back", 6, 78};
    // The default entry sits in the middle on purpose: its index, 1, can then be told apart from a
    // plain 0 when the copy is checked.
    source.GetSortingLayers() = {front, base, back};
    const std::vector<uint8_t> bytes = WriteObject(source);

    // Reading alone must bring the names back.
    LayerTagManager::StaticDestroy();
    LayerTagManager::StaticInitialize();
    // Proves that the reset really emptied the tables; otherwise the lookups after the read could
    // succeed on names left over from the registration above.
    ASSERT_EQ(-1, StringToLayer("Track"));

    TagManager& copy = *NewObject<TagManager>();
    // ReadObject returns the number of bytes consumed, so equality means that no field was skipped
    // or left unread at the end.
    EXPECT_EQ(bytes.size(), ReadObject(bytes, copy));
    EXPECT_EQ(9, StringToLayer("Track"));
    EXPECT_EQ(31, StringToLayer("Grandstand"));
    // Two tags were registered, but the list for writing has a third, empty entry at its end.
    EXPECT_EQ((std::vector<std::string>{"Jockey", "Horse", ""}), GetUserTagsForWriting());
    const std::vector<SortingLayerEntry>& layers = copy.GetSortingLayers();
    ASSERT_EQ(3u, layers.size());
    EXPECT_EQ("Front", layers[0].name);
    EXPECT_EQ(5u, layers[0].userID);
    EXPECT_EQ(78u, layers[2].uniqueID);
    EXPECT_EQ(1, copy.GetDefaultSortingLayerIndex());
    // Writing the copy again compares the stored fields that aren't checked one by one, such as
    // the IDs of the middle sorting layer.
    EXPECT_EQ(bytes, WriteObject(copy));
}

TEST_F(ManagerRedirectTest, TagManagerTypeTreeHasTagsLayersAndSortingLayers)
{
    const TypeTree tree = GenerateRootedTypeTree(*NewObject<TagManager>(), "TagManager");
    // Tags, 32 layer names, sorting layers.
    EXPECT_EQ(34u, tree.m_Children.size());
    EXPECT_EQ("vector", TypeAt(tree, "tags"));
    // Each layer is a string field of its own directly under the root, not an element of an array,
    // so the layer's number is part of the field name.
    EXPECT_EQ("string", TypeAt(tree, "Builtin Layer 7"));
    EXPECT_EQ("string", TypeAt(tree, "User Layer 31"));
    EXPECT_EQ("SortingLayerEntry", TypeAt(tree, "m_SortingLayers.Array.data"));
    EXPECT_EQ("unsigned int", TypeAt(tree, "m_SortingLayers.Array.data.uniqueID"));
    const TypeTree* builtin = FindAttributeInTypeTreeNoArrays(tree, "Builtin Layer 0");
    ASSERT_NE(nullptr, builtin);
    // Masked, so only this one bit is required and other flags on the field may change freely.
    EXPECT_EQ(0x10u, builtin->m_MetaFlag & 0x10u);
}

TEST_F(ManagerRedirectTest, TimeManagerReadsAndWritesItsThreeSettings)
{
    // Reading hand-built bytes first pins the order of the fields. A round trip alone would still
    // pass if reading and writing swapped two of them in the same way.
    const std::vector<uint8_t> bytes = Floats({0.01f, 0.25f, 1.5f});
    TimeManager& manager = *NewObject<TimeManager>();
    EXPECT_EQ(bytes.size(), ReadObject(bytes, manager));
    // Exact comparison works here because the float's bits are copied and no arithmetic touches
    // them.
    EXPECT_EQ(0.01f, manager.GetFixedDeltaTime());
    EXPECT_EQ(0.25f, manager.GetMaximumTimestep());
    EXPECT_EQ(1.5f, manager.GetTimeScale());

    TimeManager& copy = *NewObject<TimeManager>();
    EXPECT_EQ(bytes, WriteThenRead(manager, copy));
    EXPECT_EQ(1.5f, copy.GetTimeScale());
}

TEST_F(ManagerRedirectTest, TimeManagerTypeTreeIsThreeFloatSettings)
{
    const TypeTree tree = GenerateRootedTypeTree(*NewObject<TimeManager>(), "TimeManager");
    EXPECT_EQ(12, tree.m_ByteSize);
    const char* names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    // Must stop the test on a mismatch, since the loop below indexes the three names by child.
    ASSERT_EQ(3u, tree.m_Children.size());
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(names[i++], child.m_Name);
        EXPECT_EQ("float", child.m_Type);
        EXPECT_EQ(4, child.m_ByteSize);
        EXPECT_EQ(0x800u, child.m_MetaFlag);
    }
}

TEST_F(ManagerRedirectTest, InputManagerAxesSurviveAWriteThenRead)
{
    InputManager& source = *NewObject<InputManager>();
    source.MakeDefault();
    ASSERT_GE(source.GetAxes().size(), 2u);
    InputAxis custom("Whip");
    custom.descriptiveName = "Use the whip";
    custom.MakeButton(StringToKey("space"), StringToKey("left ctrl"));
    custom.sensitivity = 2.5f;
    custom.invert = true;
    custom.joyNum = 3;
    // Appended after the defaults, so the custom axis is the last one and is found again with
    // back().
    source.GetAxes().push_back(custom);

    InputManager& copy = *NewObject<InputManager>();
    WriteThenRead(source, copy);
    const InputAxes& axes = copy.GetAxes();
    // Stops the test if the counts differ, because the loop uses the source's indices on both
    // lists.
    ASSERT_EQ(source.GetAxes().size(), axes.size());
    for (size_t i = 0; i < axes.size(); ++i)
        EXPECT_EQ(source.GetAxes()[i].m_Name, axes[i].m_Name) << i;
    const InputAxis& whip = axes.back();
    EXPECT_EQ("Use the whip", whip.descriptiveName);
    EXPECT_EQ(StringToKey("space"), whip.positiveButton);
    // The comparison above would also hold if the lookup gave 0 for the key name on both sides;
    // this rules that out.
    EXPECT_NE(0, whip.positiveButton);
    EXPECT_EQ(StringToKey("left ctrl"), whip.altPositiveButton);
    EXPECT_EQ(2.5f, whip.sensitivity);
    EXPECT_TRUE(whip.invert);
    EXPECT_EQ(3, whip.joyNum);
}

TEST_F(ManagerRedirectTest, InputManagerTypeTreeDescribesTheAxes)
{
    const TypeTree tree = GenerateRootedTypeTree(*NewObject<InputManager>(), "InputManager");
    EXPECT_EQ(2, tree.m_Version);
    EXPECT_EQ("vector", TypeAt(tree, "m_Axes"));
    const TypeTree* axis = FindAttributeInTypeTreeNoArrays(tree, "m_Axes.Array.data");
    ASSERT_NE(nullptr, axis);
    EXPECT_EQ("InputAxis", axis->m_Type);
    EXPECT_EQ(3, axis->m_Version);
    // The button is compared as a key code in the round-trip test but is a string in the tree, so
    // reading and writing convert between code and key name.
    EXPECT_EQ("string", TypeAt(tree, "m_Axes.Array.data.positiveButton"));
    EXPECT_EQ("int", TypeAt(tree, "m_Axes.Array.data.joyNum"));
}

TEST_F(ManagerRedirectTest, DelayedCallManagerStoresNothingOfItsOwn)
{
    DelayedCallManager& manager = *NewObject<DelayedCallManager>();
    EXPECT_TRUE(WriteObject(manager).empty());
    // With no fields, reading an empty buffer is complete after zero bytes.
    EXPECT_EQ(0u, ReadObject({}, manager));

    EXPECT_TRUE(GenerateRootedTypeTree(manager, "DelayedCallManager").m_Children.empty());
}

TEST_F(ManagerRedirectTest, NamedObjectNameSurvivesAWriteThenRead)
{
    const char* names[] = {"", "A", "Bay gelding", "Four"};
    for (const char* name : names)
    {
        PlainNamedAsset& source = *NewObject<PlainNamedAsset>();
        source.SetName(name);
        PlainNamedAsset& copy = *NewObject<PlainNamedAsset>();
        // A name set beforehand shows that reading replaces it, which matters most for the empty
        // name: a read that did nothing would leave "stale" behind.
        copy.SetName("stale");
        const std::vector<uint8_t> bytes = WriteThenRead(source, copy);
        EXPECT_STREQ(name, copy.GetName());
        // A length, the text, padding to 4 bytes.
        EXPECT_EQ(4 + (strlen(name) + 3) / 4 * 4, bytes.size()) << name;
    }
}

TEST_F(ManagerRedirectTest, NamedObjectTypeTreeIsTheNameString)
{
    const TypeTree tree = GenerateRootedTypeTree(*NewObject<PlainNamedAsset>(), "NamedObject");
    ASSERT_EQ(1u, tree.m_Children.size());
    const TypeTree& name = tree.m_Children.front();
    EXPECT_EQ("m_Name", name.m_Name);
    EXPECT_EQ("string", name.m_Type);
    EXPECT_EQ(1u, name.m_MetaFlag & 1u);
    // This flag in the tree corresponds to the padding after the text that the round-trip test
    // counts; a reader going by the tree needs it to find the next field.
    EXPECT_NE(0u, name.m_MetaFlag & kAlignAfterField);
    EXPECT_EQ("char", TypeAt(tree, "m_Name.Array.data"));
}
}  // namespace
