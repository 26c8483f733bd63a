// What vexel-dump prints for a file the builder wrote, and the one-line
// refusal it gives for each kind of bad file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

#include "Runtime/Utilities/Version.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tools/DataBuilder/BehaviourFieldDump.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/SerializedFileDump.h"
#include "Tools/DataBuilder/SerializedFileFormat.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

class SerializedFileDumpTest : public DataBuilderTest
{
protected:
    // A file with a game object and its transform, a named asset and an
    // asset kept in another file.
    Bytes BuildSample()
    {
        LinkedTestAsset& elsewhere = NewAsset("Elsewhere", 1);
        LinkedTestAsset& asset = NewAsset("Saddle", 2);
        asset.m_Link = &elsewhere;
        Vexel::GameObject& horse = CreateSceneNode("Horse", nullptr);
        DataFileBuilder builder;
        FileIdentifier external;
        external.path = "sharedassets3.assets";
        external.type = 2;
        external.guid.data[0] = 0x10;
        external.guid.data[3] = 0xABCDEF01;
        builder.AddExternalObject(elsewhere, builder.AddExternal(external), 4);
        AddHierarchy(builder, horse);
        builder.AddObject(asset);
        Bytes bytes;
        std::string error;
        EXPECT_TRUE(builder.Build(bytes, error)) << error;
        return bytes;
    }

    std::string WriteBytes(const Bytes& bytes)
    {
        const std::string path = folder / "dumped";
        EXPECT_TRUE(WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), path));
        return path;
    }
};

// Offsets inside a file the builder wrote with the engine version string.
constexpr size_t kObjectCountOffset = 20 + sizeof(kVexelVersion) + 12;
constexpr size_t kFirstDataSizeOffset = kObjectCountOffset + 4 + 8;
}

TEST_F(SerializedFileDumpTest, PrintsHeaderMetadataExternalsAndObjects)
{
    const Bytes bytes = BuildSample();
    SerializedFileHeader header;
    SerializedFileMetadata metadata;
    std::string error;
    ASSERT_TRUE(DecodeSerializedFile(bytes.data(), bytes.size(), header, metadata, error)) << error;

    std::ostringstream out;
    ASSERT_TRUE(DumpSerializedFile(WriteBytes(bytes), out, error)) << error;
    const std::string text = out.str();
    const std::string expectedLines[] = {
        "  metadata size   " + std::to_string(header.metadataSize) + "\n",
        "  file size       " + std::to_string(bytes.size()) + "\n",
        "  format version  9\n",
        "  data offset     " + std::to_string(header.dataOffset) + "\n",
        "  endianness      0 (little-endian)\n",
        std::string("  engine version  \"") + kVexelVersion + "\"\n",
        "  target platform 9\n",
        "  type trees      none (field 0)\n",
        "externals (1)\n",
        "  1  path \"sharedassets3.assets\"  guid 01000000000000000000000010fedcba  type 2\n",
        "objects (3)\n",
    };
    for (const std::string& line : expectedLines)
        EXPECT_NE(std::string::npos, text.find(line)) << "missing: " << line << "in:\n" << text;

    // One row per object: id, class id and name, absolute offset, size, name.
    const struct
    {
        int fileID;
        int classID;
        const char* className;
        const char* name;
    } rows[] = {{1, 1, "GameObject", "\"Horse\""}, {2, 4, "Transform", ""}, {3, 219, "LinkedTestAsset", "\"Saddle\""}};
    for (const auto& row : rows)
    {
        const SerializedObjectEntry& entry = metadata.objects[row.fileID - 1];
        char expected[256];
        snprintf(expected, sizeof(expected), "  %-8d %-6d %-24s %-10u %-8d %s\n", row.fileID, row.classID,
                 row.className, header.dataOffset + entry.dataStart, entry.dataSize, row.name);
        EXPECT_NE(std::string::npos, text.find(expected)) << "missing: " << expected << "in:\n" << text;
    }
}

TEST_F(SerializedFileDumpTest, BadFilesGiveOneLineReasons)
{
    struct Case
    {
        const char* title;
        std::function<void(Bytes&)> damage;
        const char* expected;
    };
    auto putBigEndian = [](Bytes& bytes, size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    };
    const Case cases[] = {
        {"19 bytes", [](Bytes& bytes) { bytes.resize(19); }, "too short for a header: 19 bytes"},
        {"cut short", [](Bytes& bytes) { bytes.resize(bytes.size() - 1); }, "truncated: the header says"},
        {"format 10", [&](Bytes& bytes) { putBigEndian(bytes, 8, 10); }, "format version 10 is not 9"},
        {"metadata past the end", [&](Bytes& bytes) { putBigEndian(bytes, 0, 0xFFFFFFFF); },
         "does not fit in the file"},
        {"data offset past the end", [&](Bytes& bytes) { putBigEndian(bytes, 12, bytes.size() + 1); },
         "lies past the end of the file"},
        {"endianness 2", [](Bytes& bytes) { bytes[16] = 2; }, "bad endianness byte 2"},
        {"huge object count",
         [](Bytes& bytes) {
             const int32_t count = 0x10000000;
             memcpy(&bytes[kObjectCountOffset], &count, 4);
         },
         "object count 268435456 needs more bytes than the metadata has"},
        {"negative object count",
         [](Bytes& bytes) {
             const int32_t count = -1;
             memcpy(&bytes[kObjectCountOffset], &count, 4);
         },
         "negative object count -1"},
        {"object past the end of the file",
         [](Bytes& bytes) {
             const int32_t size = 0x100000;
             memcpy(&bytes[kFirstDataSizeOffset], &size, 4);
         },
         "object 1 (bytes"},
        {"target platform 13",
         [](Bytes& bytes) {
             const int32_t platform = 13;
             memcpy(&bytes[20 + sizeof(kVexelVersion)], &platform, 4);
         },
         "built for target platform 13, the player takes 9"},
        {"another engine version", [](Bytes& bytes) { bytes[20] ^= 0x7F; }, "the player's reader refuses the file"},
        {"a text that runs to the end of the metadata",
         [&](Bytes& bytes) { putBigEndian(bytes, 0, static_cast<uint32_t>(strlen(kVexelVersion))); },
         "the metadata ends inside the target platform"},
    };
    ScopedLogCapture log;
    const Bytes good = BuildSample();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        Bytes bytes = good;
        c.damage(bytes);
        std::ostringstream out;
        std::string error;
        EXPECT_FALSE(DumpSerializedFile(WriteBytes(bytes), out, error));
        EXPECT_NE(std::string::npos, error.find(c.expected)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n'));
        EXPECT_EQ("", out.str());
    }

    std::ostringstream out;
    std::string error;
    EXPECT_FALSE(DumpSerializedFile(folder / "no such file", out, error));
    EXPECT_EQ("cannot open the file", error);
}

TEST_F(SerializedFileDumpTest, DamagedObjectDataIsReportedAfterTheTable)
{
    const Bytes good = BuildSample();
    SerializedFileHeader header;
    SerializedFileMetadata metadata;
    std::string error;
    ASSERT_TRUE(DecodeSerializedFile(good.data(), good.size(), header, metadata, error)) << error;
    // Each case damages the data of one object, whose table entry is intact.
    struct Case
    {
        int fileID;
        // In the object's data.
        size_t offset;
        int32_t value;
        const char* expected;
    };
    const Case cases[] = {
        // The game object's name length (after its one component and its layer).
        {1, 20, 0x7FFFFFFF, "object 1 (GameObject): "},
        // The transform's child count (after its owner and its values).
        {2, 48, 0x10000000, "object 2 (Transform): "},
    };
    ScopedLogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        Bytes bytes = good;
        const SerializedObjectEntry& entry = metadata.objects[c.fileID - 1];
        memcpy(&bytes[header.dataOffset + entry.dataStart + c.offset], &c.value, 4);
        std::ostringstream out;
        // The error of the case before is still in error: it must not count.
        EXPECT_FALSE(DumpSerializedFile(WriteBytes(bytes), out, error));
        EXPECT_EQ(0u, error.find("corrupted object data: ")) << error;
        EXPECT_NE(std::string::npos, error.find(c.expected)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n'));
        // The table is printed all the same.
        EXPECT_NE(std::string::npos, out.str().find("objects (3)")) << out.str();
    }
}

TEST_F(SerializedFileDumpTest, LongNamesArePrintedWholeInTheirQuotes)
{
    const std::string name(3000, 'n');
    Vexel::GameObject& node = CreateSceneNode(name, nullptr);
    DataFileBuilder builder;
    AddHierarchy(builder, node);
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(builder.Build(bytes, error)) << error;
    std::ostringstream out;
    ASSERT_TRUE(DumpSerializedFile(WriteBytes(bytes), out, error)) << error;
    EXPECT_NE(std::string::npos, out.str().find(" \"" + name + "\"\n")) << out.str().size();
}

TEST_F(SerializedFileDumpTest, AnErrorTextLeftFromBeforeDoesNotRefuseAGoodFile)
{
    const Bytes good = BuildSample();
    SerializedFileHeader header;
    SerializedFileMetadata metadata;
    std::string error = "left over";
    EXPECT_TRUE(DecodeSerializedFile(good.data(), good.size(), header, metadata, error)) << error;
    std::ostringstream out;
    error = "left over";
    EXPECT_TRUE(DumpSerializedFile(WriteBytes(good), out, error)) << error;
    EXPECT_NE(std::string::npos, out.str().find("objects (3)"));
}

// The dump reads a behaviour's fields with its class's type tree: every
// field by name, exactly to the object's last byte, and never past it when
// the bytes do not fit the tree.
TEST_F(SerializedFileDumpTest, FieldsAreReadByTheTypeTreeWithinTheObjectsBytes)
{
    LinkedTestAsset& asset = NewAsset("Saddle", -7);
    DataFileBuilder builder;
    builder.AddObject(asset);
    Bytes file;
    std::string error;
    ASSERT_TRUE(builder.Build(file, error)) << error;
    SerializedFileHeader header;
    SerializedFileMetadata metadata;
    ASSERT_TRUE(DecodeSerializedFile(file.data(), file.size(), header, metadata, error)) << error;
    ASSERT_EQ(1u, metadata.objects.size());
    const auto start = file.begin() + header.dataOffset + metadata.objects[0].dataStart;
    const Bytes object(start, start + metadata.objects[0].dataSize);
    TypeTree tree;
    GenerateTypeTree(asset, &tree);

    std::string lines;
    ASSERT_TRUE(DescribeBytesByTypeTree(tree, object.data(), object.size(), lines, error)) << error;
    EXPECT_EQ("    m_Name = \"Saddle\"\n"
              "    m_Value = -7\n"
              "    m_Link = PPtr<LinkedTestAsset> (file 0, id 0)\n",
              lines);

    struct Case
    {
        const char* title;
        std::function<void(Bytes&)> damage;
        const char* expected;
    };
    const Case cases[] = {
        {"name length past the end",
         [](Bytes& bytes) {
             const int32_t length = 0x7FFFFFFF;
             memcpy(bytes.data(), &length, 4);
         },
         "'m_Name' stores 2147483647 elements, more than its data can hold"},
        {"negative name length",
         [](Bytes& bytes) {
             const int32_t length = -3;
             memcpy(bytes.data(), &length, 4);
         },
         "'m_Name' stores -3 elements, more than its data can hold"},
        {"cut inside the reference", [](Bytes& bytes) { bytes.resize(bytes.size() - 2); },
         "the data ends inside 'm_Link'"},
        {"bytes after the last field", [](Bytes& bytes) { bytes.resize(bytes.size() + 4); },
         "the fields take 24 of the object's 28 bytes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        Bytes damaged = object;
        c.damage(damaged);
        // Exactly the damaged bytes on the heap: a read past them is seen.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[damaged.size()]);
        memcpy(exact.get(), damaged.data(), damaged.size());
        std::string described;
        std::string reason;
        EXPECT_FALSE(DescribeBytesByTypeTree(tree, exact.get(), damaged.size(), described, reason));
        EXPECT_EQ(c.expected, reason);
        EXPECT_EQ("", described);
    }
}

// The builder's own main data file keeps its behaviours' script assets in
// another file: the player's reader, not finding them from the dump, reads
// only the engine's fields and takes the rest for damage; the class's type
// tree decides. The intact file dumps without error, and damage inside the
// script fields is still found.
TEST_F(SerializedFileDumpTest, TheSampleMainDataDumpsCleanlyAndDamagedScriptFieldsAreFound)
{
    ASSERT_EQ("", WriteDataFolder(folder / "Data", FirstSceneScripts()));
    const std::string mainData = folder / "Data/mainData";
    std::ostringstream out;
    std::string error = "left over";
    EXPECT_TRUE(DumpSerializedFile(mainData, out, error)) << error;
    EXPECT_NE(std::string::npos, out.str().find("script class Assembly-CSharp.dll:StoredFieldsSample")) << out.str();

    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, mainData));
    Bytes bytes(text.begin(), text.end());
    // The sample's title string: its length word comes just before it.
    const std::string title = "Derby";
    const auto at = std::search(bytes.begin(), bytes.end(), title.begin(), title.end());
    ASSERT_NE(bytes.end(), at);
    const int32_t huge = 0x7FFFFFF0;
    memcpy(&*(at - 4), &huge, 4);
    // Beside the files its script assets are in.
    const std::string damaged = folder / "Data/mainData-damaged";
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), damaged));
    ScopedLogCapture log;
    std::ostringstream damagedOut;
    EXPECT_FALSE(DumpSerializedFile(damaged, damagedOut, error));
    EXPECT_EQ(0u, error.find("corrupted object data: ")) << error;
    EXPECT_NE(std::string::npos, error.find("(MonoBehaviour): the stored fields do not match the class")) << error;
}
