// Tags and layers: the built-in names, reading and writing a TagManager,
// refused duplicate names, and sorting-layer values.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Tests/Runtime/BaseClasses/ObjectTestClasses.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Drives a TagManager through its binary form: File builds the bytes of a stored manager, Read
// feeds them to the fixture's manager, and the tests then query the free functions, such as
// StringToLayer and GetSortingLayerValueFromUniqueID, or the manager itself. SetUp puts the
// manager into the context before each test. Refused names show up as log lines during reading, so
// tests that count them start their log capture before calling Read.
class TagsTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        manager = NewObject<TagManager>();
        SetManagerPtrInContext(ManagerContext::kTagManager, manager);
    }

    // The stored form of a tag manager: tags, 32 layer names, sorting layers.
    static std::vector<uint8_t> File(std::vector<std::string> tags, std::vector<std::string> layers,
                                     std::vector<SortingLayerEntry> sorting)
    {
        // The loop below writes no count, so the names must number exactly kNumLayers. Resizing
        // pads a short list, even an empty one, with empty names and would cut a longer one.
        layers.resize(kNumLayers);
        MemoryBinaryWrite write;
        write.Transfer(tags, "tags");
        for (std::string& layer : layers)
        {
            write.Transfer(layer, "layer");
            // Each name is padded on its own, since its length may leave the stream unaligned. The
            // write-back test compares whole buffers, so this padding has to match the manager's
            // own.
            write.Align();
        }
        write.Transfer(sorting, "m_SortingLayers");
        return write.buffer;
    }

    void Read(const std::vector<uint8_t>& bytes)
    {
        MemoryBinaryRead read(bytes);
        manager->Transfer(read);
        // All bytes must be consumed: a field skipped or read in another layout would leave the
        // position short of the end even if the names looked right.
        EXPECT_EQ(bytes.size(), read.GetPosition());
    }

    TagManager* manager = nullptr;
};

TEST_F(TagsTest, NothingIsNamedBeforeTheManagerIsRead)
{
    // -1 means that no layer has the name; 0 could not say so, because it is the number of Default
    // once a file is read.
    EXPECT_EQ(-1, StringToLayer("Default"));
    EXPECT_EQ("", LayerToString(0));
    EXPECT_TRUE(manager->GetSortingLayers().empty());
}

TEST_F(TagsTest, ReadingRegistersBuiltinAndUserNames)
{
    std::vector<std::string> layers(kNumLayers);
    layers[0] = "Ignored";  // built-in names stay
    layers[9] = "Horses";
    Read(File({"Jockey", "Track"}, layers, {}));
    struct Case
    {
        const char* name;
        int layer;
    };
    // "Ignored" is not found because the stored name of layer 0 loses to the built-in one. The
    // empty name finds 8, the first unnamed user layer, although layer 3 reads back as empty too.
    const Case cases[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
                          {"UI", 5},      {"Horses", 9},        {"Ignored", -1},       {"", 8}};
    for (const Case& c : cases)
        EXPECT_EQ(c.layer, StringToLayer(c.name)) << c.name;
    EXPECT_EQ("Default", LayerToString(0));
    EXPECT_EQ("", LayerToString(3));
    EXPECT_EQ("Horses", LayerToString(9));
    // The list read did not end in an empty name, so one is appended for writing.
    EXPECT_EQ((std::vector<std::string>{"Jockey", "Track", ""}), GetUserTagsForWriting());
}

TEST_F(TagsTest, TagListEndingInAnEmptyNameWritesBackUnchanged)
{
    const std::vector<uint8_t> bytes = File({"Jockey", ""}, {}, {{"Default", 0, 0, false}});
    Read(bytes);
    EXPECT_EQ((std::vector<std::string>{"Jockey", ""}), GetUserTagsForWriting());
    MemoryBinaryWrite write;
    manager->Transfer(write);
    // The file read had 32 blank layers, yet the built-in names are written, with number 3 left
    // blank. File pads the rest.
    const std::vector<std::string> layers = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    EXPECT_EQ(File({"Jockey", ""}, layers, {{"Default", 0, 0, false}}), write.buffer);
}

TEST_F(TagsTest, UserLayerNamedLikeABuiltinOneKeepsTheBuiltinNumber)
{
    std::vector<std::string> layers(kNumLayers);
    layers[8] = "Water";
    ScopedLogCapture log;
    Read(File({}, layers, {}));
    EXPECT_EQ(1, log.Count("Default GameObject BitMask: Water already registered"));
    // The two directions differ: number 8 keeps its stored name, while the name leads to 4. With 8
    // named, the first unnamed user layer is 9.
    EXPECT_EQ("Water", LayerToString(8));
    EXPECT_EQ(4, StringToLayer("Water"));
    // Unnamed user layers share the empty name silently; the lowest wins.
    EXPECT_EQ(9, StringToLayer(""));
    EXPECT_EQ(1u, log.lines.size());
}

TEST_F(TagsTest, DuplicateTagNamesAndIdsAreRefused)
{
    ScopedLogCapture log;
    Read(File({"Player", "Boost", "Boost"}, {}, {}));
    EXPECT_EQ(1, log.Count("Default GameObject Tag: Player already registered"));
    EXPECT_EQ(1, log.Count("Default GameObject Tag: Boost already registered"));
    // The name is new here, so it is the id 5 that is already taken.
    RegisterTag(5, "Camera2");
    EXPECT_EQ(1, log.Count("Default GameObject Tag for name: Camera2 already registered"));
    EXPECT_EQ(LogType_Log, log.lines[0].type);
    // A refused name is still kept in the list to be written, so a saved file loses no entry.
    EXPECT_EQ((std::vector<std::string>{"Player", "Boost", "Boost", ""}), GetUserTagsForWriting());
}

TEST_F(TagsTest, LayerOutOfRangeIsAnError)
{
    ScopedLogCapture log;
    // Valid layers are 0 to 31, so 32 is the first index past the end.
    EXPECT_EQ("", LayerToString(32));
    ASSERT_EQ(1u, log.lines.size());
    // A find result of 0 means the message starts with this text; what follows is not compared.
    EXPECT_EQ(0u, log.lines[0].text.find("Layer index out of bounds"));
    EXPECT_EQ(LogType_Error, log.lines[0].type);
}

TEST_F(TagsTest, DefaultSortingLayerIsAddedInFrontWhenMissing)
{
    Read(File({}, {}, {{"Back", 10, 100, false}, {"Front", 11, 101, false}}));
    ASSERT_EQ(3u, manager->GetSortingLayers().size());
    EXPECT_EQ("Default", manager->GetSortingLayers()[0].name);
    // Default takes index 0, which moves Back to 1 and Front to 2. In an entry the first number is
    // the user ID and the second the unique ID.
    EXPECT_EQ(1, GetSortingLayerValueFromUniqueID(100));
    EXPECT_EQ(2, GetSortingLayerValueFromUniqueID(101));
    EXPECT_EQ(11, GetSortingLayerUserIDFromValue(2));
}

TEST_F(TagsTest, SortingLayerValuesCountFromTheDefaultLayer)
{
    Read(File({}, {}, {{"A", 5, 50, false}, {"Default", 0, 0, false}, {"B", 6, 60, false}}));
    EXPECT_EQ(1, manager->GetDefaultSortingLayerIndex());
    // A value is the layer's index less the default layer's index: A gives 0 - 1 = -1 and B gives
    // 2 - 1 = 1.
    EXPECT_EQ(-1, GetSortingLayerValueFromUniqueID(50));
    EXPECT_EQ(0, GetSortingLayerValueFromUniqueID(0));
    EXPECT_EQ(1, GetSortingLayerValueFromUniqueID(60));
    // An unknown unique ID gets the default layer's value, 0.
    EXPECT_EQ(0, GetSortingLayerValueFromUniqueID(77));
    EXPECT_EQ(5, GetSortingLayerUserIDFromValue(-1));
    EXPECT_EQ(6, GetSortingLayerUserIDFromValue(1));
    // Value -2 means index -1 and value 2 means index 3, both outside the three layers, so the
    // answer is 0.
    EXPECT_EQ(0, GetSortingLayerUserIDFromValue(-2));
    EXPECT_EQ(0, GetSortingLayerUserIDFromValue(2));
}

TEST_F(TagsTest, RereadingRebuildsTheTablesFromScratch)
{
    std::vector<std::string> layers(kNumLayers);
    layers[12] = "Old";
    Read(File({"Old"}, layers, {}));
    // The same layer number gets another name, so an entry left from the first read would still
    // answer to "Old".
    layers[12] = "New";
    Read(File({"New"}, layers, {}));
    EXPECT_EQ(-1, StringToLayer("Old"));
    EXPECT_EQ(12, StringToLayer("New"));
    EXPECT_EQ((std::vector<std::string>{"New", ""}), GetUserTagsForWriting());
}

TEST_F(TagsTest, ANewManagerHasNoSortingLayers)
{
    TagManager* other = NewObject<TagManager>();
    EXPECT_TRUE(other->GetSortingLayers().empty());
    EXPECT_TRUE(other->ShouldIgnoreInGarbageDependencyTracking());
    other->AddDefaultLayerIfNeeded();
    ASSERT_EQ(1u, other->GetSortingLayers().size());
    // A second call finds Default present and adds nothing.
    other->AddDefaultLayerIfNeeded();
    EXPECT_EQ(1u, other->GetSortingLayers().size());
}
}  // namespace
