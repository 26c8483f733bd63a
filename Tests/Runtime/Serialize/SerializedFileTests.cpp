// The serialized file reader: every refusal of the header and the metadata
// with its message, the object table queries, reading objects, and a
// write-then-read round trip through a file on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <iterator>
#include <string>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Builds serialized files as byte vectors, damages chosen fields, and checks what SerializedFile
// accepts, lists, reads and logs. Most tests follow one path: SerializedFileLayout::Build makes
// the bytes, Open puts them in memory blocks and initializes a new file over them, and ReadObject
// turns table entries into objects. The fixture holds the current blocks, the current file and one
// log capture for the whole test. Messages therefore pile up over several opens, and a test that
// counts them per case has to clear the log first.
typedef std::vector<uint8_t> Bytes;

// Takes the script component's class id, whose layout mismatch has a
// message of its own.
class ScriptLayoutBehaviour : public EditorExtension
{
    VX_DECLARE_OBJECT(ScriptLayoutBehaviour, EditorExtension, 114, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ScriptLayoutBehaviour)
public:
    ScriptLayoutBehaviour(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    // Does not call the base class's Transfer, so an object of this class consumes exactly the 4
    // bytes of m_Value. The layout mismatch test counts on that number.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
    }
    int m_Value = 0;
};

// Files opened from memory are reported as 'none'; the name that Open passes in does not appear in
// the messages.
const char* kCorrupted = "Failed to read file 'none' because it is corrupted.";

class SerializedFileTest : public ObjectModelTest
{
protected:
    // ReadObject makes objects from the class id in the table, so both classes must be registered
    // before a test reads one.
    void RegisterTestClasses() override
    {
        SerializeTestAsset::RegisterClass();
        ScriptLayoutBehaviour::RegisterClass();
    }

    // An object's data as the asset writes it.
    Bytes AssetData(int value, const std::string& name = "asset")
    {
        // Writes a temporary object through its own Transfer and destroys it, so the expected
        // layout follows the class when a field is added. Fields other than the name and m_Value
        // keep their defaults.
        SerializeTestAsset* asset = NewObject<SerializeTestAsset>();
        asset->SetName(name.c_str());
        asset->m_Value = value;
        Bytes bytes = WriteObject(*asset, kReadFromSerializedFile);
        DestroySingleObject(asset);
        return bytes;
    }

    // The single object holds m_Value 5, which later tests look for after reading it back.
    SerializedFileLayout OneAsset(int64_t fileID = 1)
    {
        SerializedFileLayout layout;
        layout.objects.push_back({fileID, SerializeTestAsset::kClassID, AssetData(5)});
        return layout;
    }

    // Opens the bytes as a file held in memory.
    bool Open(const Bytes& bytes, int options = 0)
    {
        // Each call replaces the blocks and the file of the call before, so references taken from
        // File() end here. The file is replaced even when opening fails.
        m_Blocks = std::make_unique<MemoryBlocks>(bytes, kMemoryBlockFileBlockSize);
        m_File = std::make_unique<SerializedFile>();
        return m_File->InitializeMemoryBlocks("ignored", m_Blocks->Pointers(), m_Blocks->BlockCount(),
                                              m_Blocks->Length(), 0, options);
    }

    // Needs an earlier Open in the same test; the pointer is null until then.
    SerializedFile& File() { return *m_File; }

    // Declared before m_File so that it is destroyed after it: members go in reverse order, and
    // the file was opened over this memory.
    std::unique_ptr<MemoryBlocks> m_Blocks;
    std::unique_ptr<SerializedFile> m_File;
    ScopedLogCapture log;
};

// Takes the bytes by value, so each case damages a copy of its own and the valid file stays usable
// for the next.
Bytes WithHeaderField(Bytes bytes, size_t offset, uint32_t value)
{
    PutBigEndian32(bytes, offset, value);
    return bytes;
}
}

TEST_F(SerializedFileTest, ValidFileOpensAndListsItsObjects)
{
    SerializedFileLayout layout = OneAsset(3);
    layout.objects.push_back({7, SerializeTestAsset::kClassID, AssetData(6)});
    ASSERT_TRUE(Open(layout.Build()));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(File().IsAvailable(3));
    EXPECT_FALSE(File().IsAvailable(4));
    EXPECT_EQ(File().GetClassID(7), SerializeTestAsset::kClassID);
    EXPECT_EQ(File().GetHighestID(), 7);
    EXPECT_TRUE(File().IsMemoryBlockFile());
    // Open passed 0 as the options; the 256 was added by opening from memory blocks.
    EXPECT_EQ(File().GetOptions(), 256);
}

TEST_F(SerializedFileTest, HeaderRefusalsFailWithoutAMessage)
{
    const Bytes valid = OneAsset().Build();
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // Each case steps just over one limit. The header has 20 bytes, so 19 is one short. A metadata
    // size of valid.size() - 19 ends at 20 + size - 19, one byte past the file. With 0xFFFFFFFF
    // the same sum wraps to 19 in 32 bits and would look small, so the check must not be fooled by
    // overflow.
    const Case cases[] = {
        {"19 bytes", Bytes(valid.begin(), valid.begin() + 19)},
        {"metadata size 0xFFFFFFFF", WithHeaderField(valid, kHeaderMetadataSize, 0xFFFFFFFFu)},
        {"version 1", WithHeaderField(valid, kHeaderVersion, 1)},
        {"version 10", WithHeaderField(valid, kHeaderVersion, 10)},
        {"file size past the data", WithHeaderField(valid, kHeaderFileSize, static_cast<uint32_t>(valid.size() + 1))},
        {"data offset past the file size",
         WithHeaderField(valid, kHeaderDataOffset, static_cast<uint32_t>(valid.size() + 1))},
        {"metadata past the file size",
         WithHeaderField(valid, kHeaderMetadataSize, static_cast<uint32_t>(valid.size() - 19))},
    };
    for (const Case& c : cases)
    {
        log.lines.clear();
        EXPECT_FALSE(Open(c.bytes)) << c.what;
        EXPECT_TRUE(log.lines.empty()) << c.what;
    }
    Bytes badEndianness = valid;
    // Only 0 and 1 name a byte order. This case checks the refusal alone and not the log.
    badEndianness[kHeaderEndianness] = 2;
    EXPECT_FALSE(Open(badEndianness));
}

TEST_F(SerializedFileTest, DataOffsetEqualToTheFileSizeOpens)
{
    SerializedFileLayout layout;
    const Bytes bytes = layout.Build();
    // Without objects the layout ends the file right at its data offset, so an ordinary empty file
    // sits on this limit. An offset one byte further is refused in the header test above.
    EXPECT_TRUE(Open(WithHeaderField(bytes, kHeaderDataOffset, static_cast<uint32_t>(bytes.size()))));
}

TEST_F(SerializedFileTest, OtherByteOrderIsRefusedAtOpenWithAnError)
{
    SerializedFileLayout layout = OneAsset();
    layout.endianness = 1;
    EXPECT_FALSE(Open(layout.Build()));
    EXPECT_EQ(log.Count("is stored in the other byte order"), 1);
    // Format 9 keeps the byte order in the header, while format 8 keeps it in the byte before the
    // metadata at the end of the file. Both places have to be checked before any other metadata is
    // read.
    layout.version = 8;
    log.lines.clear();
    EXPECT_FALSE(Open(layout.Build()));
    EXPECT_EQ(log.Count("is stored in the other byte order"), 1);
}

// Formats before 7 carry no engine version string, so only a built-in
// resource file of such a format can list objects.
TEST_F(SerializedFileTest, OlderFormatWithObjectsFailsTheVersionCheck)
{
    SerializedFileLayout layout = OneAsset();
    layout.version = 6;
    EXPECT_FALSE(Open(layout.Build()));
    EXPECT_EQ(log.Count("Invalid serialized file version. File: \"none\". Expected version: " +
                        std::string(kVexelVersion) + ". Actual version: ."),
              1);
    // With no objects to read, the version is not compared, and the same format opens.
    layout.objects.clear();
    EXPECT_TRUE(Open(layout.Build()));
}

TEST_F(SerializedFileTest, OlderFormatsKeepTheMetadataAtTheEnd)
{
    for (uint32_t version : {0u, 2u, 4u, 5u, 6u, 7u, 8u})
    {
        SerializedFileLayout layout = OneAsset(2);
        layout.version = version;
        FileIdentifier external;
        external.path = "sharedassets0.assets";
        external.type = 3;
        external.guid.data[2] = 0xABCD;
        layout.externals.push_back(external);
        log.lines.clear();
        // The option is needed for the formats below 7, whose empty version string would otherwise
        // fail the version check.
        ASSERT_TRUE(Open(layout.Build(), kOptionBuiltinResourceFile)) << version;
        EXPECT_TRUE(log.lines.empty()) << version;
        ASSERT_EQ(File().GetExternalRefCount(), 1u);
        EXPECT_EQ(File().GetExternalRef(0).path, "sharedassets0.assets");
        // The guid and the type are stored from format 5 on. For older formats the reader must
        // leave them at zero and take the path directly, or every later field would be read from
        // the wrong place.
        EXPECT_EQ(File().GetExternalRef(0).guid.data[2], version >= 5 ? 0xABCDu : 0u) << version;
        EXPECT_EQ(File().GetExternalRef(0).type, version >= 5 ? 3 : 0) << version;

        Object* object = nullptr;
        File().ReadObject(2, 0, kCreateObjectDefault, true, nullptr, nullptr, object);
        ASSERT_NE(object, nullptr) << version;
        EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->m_Value, 5) << version;
        EXPECT_EQ(log.lines.size(), 0u) << version;
    }
}

TEST_F(SerializedFileTest, OlderFormatObjectReachingIntoTheMetadataIsRefused)
{
    SerializedFileLayout layout = OneAsset();
    layout.version = 8;
    Bytes bytes = layout.Build();
    // The entry's data size is the 3rd int32 of the only entry: after the
    // version string, platform, type-tree field, id flag, count and id.
    const uint32_t metadataSize = GetBigEndian32(bytes, kHeaderMetadataSize);
    // The metadata size of this format counts the byte order byte in front, hence the first + 1.
    // The second covers the end of the version string, and 4 * 4 the platform, type-tree field, id
    // flag and count.
    const size_t entry = bytes.size() - metadataSize + 1 + strlen(kVexelVersion) + 1 + 4 * 4;
    int32_t size;
    memcpy(&size, &bytes[entry + 8], 4);
    // The object's data ends exactly where the metadata block begins, so a single extra byte is
    // enough to reach into it.
    size += 1;
    memcpy(&bytes[entry + 8], &size, 4);
    EXPECT_FALSE(Open(bytes));
    EXPECT_EQ(log.Count(kCorrupted), 1);
}

TEST_F(SerializedFileTest, ForeignTargetPlatformLogsTheBuildTargetMessageThenCorruption)
{
    SerializedFileLayout layout = OneAsset();
    layout.targetPlatform = 13;
    EXPECT_FALSE(Open(layout.Build()));
    // The order matters: the specific reason comes first, and the general corruption message
    // follows from the failed metadata read.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].text.find("The file can not be loaded because it was created for another build target "
                                     "that is not compatible with this platform.\nPlease make sure to build asset "
                                     "bundles using the build target platform that it is used by.\nFile's Build "
                                     "target is: 13\n"),
              std::string::npos);
    EXPECT_NE(log.lines[1].text.find(kCorrupted), std::string::npos);
}

TEST_F(SerializedFileTest, EngineVersionStringRules)
{
    struct Case
    {
        std::string version;
        bool opens;
    };
    // The string must equal kVexelVersion to the last character, so even a trailing space is
    // refused. A newline followed by 1 lets the file open whatever stands before it, even nothing;
    // a newline followed by 2 does not, even after the right version.
    const Case cases[] = {
        {kVexelVersion, true},
        {"anything at all\n1", true},
        {std::string(kVexelVersion) + "\n2", false},
        {"\n1", true},
        {"1.0.0", false},
        {std::string(kVexelVersion) + " ", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SerializedFileLayout layout = OneAsset();
        layout.engineVersion = c.version;
        log.lines.clear();
        EXPECT_EQ(Open(layout.Build()), c.opens) << c.version;
        if (!c.opens)
        {
            ASSERT_EQ(log.lines.size(), 2u) << c.version;
            EXPECT_NE(log.lines[0].text.find("Invalid serialized file version. File: \"none\". Expected version: " +
                                             std::string(kVexelVersion) + ". Actual version: " + c.version + "."),
                      std::string::npos)
                << c.version;
            EXPECT_NE(log.lines[1].text.find(kCorrupted), std::string::npos);
        }
    }
}

TEST_F(SerializedFileTest, VersionCheckIsSkippedForAnEmptyTableAndForBuiltinFiles)
{
    // Zero objects means nothing whose layout could differ between versions, so the wrong version
    // string is let through without a message.
    SerializedFileLayout empty;
    empty.engineVersion = "0.0.0";
    EXPECT_TRUE(Open(empty.Build()));
    SerializedFileLayout builtin = OneAsset();
    builtin.engineVersion = "0.0.0";
    EXPECT_TRUE(Open(builtin.Build(), kOptionBuiltinResourceFile));
    EXPECT_TRUE(log.lines.empty());
}

// A type-tree field is reported and ignored; it does not turn the version
// check off.
TEST_F(SerializedFileTest, TypeTreeFieldIsReportedAndKeepsTheVersionCheck)
{
    const char* typeTrees = "Serialized file contains typetrees but the target can't use them. Will ignore typetrees.";
    SerializedFileLayout layout = OneAsset();
    layout.typeTreeField = 1;
    EXPECT_TRUE(Open(layout.Build()));
    EXPECT_EQ(log.Count(typeTrees), 1);
    layout.engineVersion = "0.0.0";
    log.lines.clear();
    EXPECT_FALSE(Open(layout.Build()));
    // Counted again after clearing the log: the type-tree message appears on a refused open as
    // well as on a successful one.
    EXPECT_EQ(log.Count(typeTrees), 1);
    EXPECT_EQ(log.Count("Invalid serialized file version."), 1);
}

TEST_F(SerializedFileTest, WideIDsKeepTheirLowWord)
{
    SerializedFileLayout layout = OneAsset(0x0000000100000005LL);
    // Makes the layout write 8-byte ids. The reader keeps the low 32 bits, so 0x0000000100000005
    // is listed as 5.
    layout.wideIDs = 1;
    ASSERT_TRUE(Open(layout.Build()));
    EXPECT_TRUE(File().IsAvailable(5));
    EXPECT_EQ(File().GetHighestID(), 5);
}

// Ids with gaps, a negative one and dense runs: every listed id finds its own
// object, and no id between, before or after them finds another's.
TEST_F(SerializedFileTest, EveryIdFindsItsOwnObjectWhateverTheGapsBetweenIds)
{
    // In ascending order, as the table requires. The runs 1 to 3, 5 to 6 and 40 to 41 leave gaps
    // of different widths, so a lookup that takes an id's distance from the first as its index
    // would find the wrong entry.
    const int listed[] = {-4, 1, 2, 3, 5, 6, 40, 41};
    SerializedFileLayout layout;
    for (int id : listed)
        layout.objects.push_back({id, SerializeTestAsset::kClassID, AssetData(100 + id)});
    ASSERT_TRUE(Open(layout.Build()));
    for (int id : listed)
    {
        Object* object = nullptr;
        File().ReadObject(id, 0, kCreateObjectDefault, false, nullptr, nullptr, object);
        ASSERT_NE(object, nullptr) << id;
        // The value is derived from the id, 96 for -4 and 141 for 41, so a neighbour's object
        // cannot pass for the right one.
        EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->m_Value, 100 + id) << id;
        DestroySingleObject(object);
    }
    // Covers both sides of each run and the ends of the int range, where a difference such as
    // INT_MAX - (-4) would overflow.
    for (int id : {INT_MIN, -5, -3, 0, 4, 7, 8, 39, 42, INT_MAX})
    {
        EXPECT_FALSE(File().IsAvailable(id)) << id;
        Object* object = nullptr;
        File().ReadObject(id, 0, kCreateObjectDefault, false, nullptr, nullptr, object);
        EXPECT_EQ(object, nullptr) << id;
    }
    // Asking for an id that is not listed is an ordinary miss and logs nothing.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SerializedFileTest, ClassAndTypeID1012AreListedAs1011AndCannotBeProduced)
{
    SerializedFileLayout layout = OneAsset();
    // No type id is given, so the layout stores 1012 as the type id too, and both fields must come
    // out as 1011.
    layout.objects.push_back({2, 1012, Bytes(4, 0)});
    ASSERT_TRUE(Open(layout.Build()));
    EXPECT_EQ(File().GetClassID(2), 1011);
    EXPECT_EQ(File().GetObjectTable()[1].second.typeID, 1011);
    Object* object = nullptr;
    File().ReadObject(2, 0, kCreateObjectDefault, true, nullptr, nullptr, object);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(log.Count("Could not produce class with ID 1011"), 1);
}

// Of the audio module's classes the engine uses five; the filters, the
// reverb zone and the camera and movie textures are in no list of used
// classes, so a file that holds them gets none of them made.
TEST_F(SerializedFileTest, AudioAndVideoClassesTheEngineDoesNotUseAreNotMadeFromAFile)
{
    for (int used : {11, 81, 82, 83, 180})
        EXPECT_NE(Object::ClassIDToRTTI(used), nullptr) << used;
    const int unused[] = {164, 165, 166, 167, 168, 169, 170, 181, 158, 152};
    SerializedFileLayout layout;
    for (size_t i = 0; i < std::size(unused); ++i)
        layout.objects.push_back({int64_t(i) + 1, unused[i], Bytes(64, 0)});
    // Classes that cannot be made do not stop the file from opening; the refusal comes when an
    // object is read.
    ASSERT_TRUE(Open(layout.Build()));
    for (size_t i = 0; i < std::size(unused); ++i)
    {
        SCOPED_TRACE(unused[i]);
        EXPECT_EQ(Object::ClassIDToRTTI(unused[i]), nullptr);
        Object* object = nullptr;
        File().ReadObject(int64_t(i) + 1, 0, kCreateObjectDefault, true, nullptr, nullptr, object);
        EXPECT_EQ(object, nullptr);
        // The log is not cleared between rounds. All the ids have three digits, so none is the
        // start of another and each message is still counted once.
        EXPECT_EQ(log.Count("Could not produce class with ID " + std::to_string(unused[i])), 1);
    }
}

TEST_F(SerializedFileTest, MetadataThatIsCutShortOrOutOfOrderIsCorrupted)
{
    struct Case
    {
        const char* what;
        SerializedFileLayout layout;
    };
    SerializedFileLayout negativeStart = OneAsset();
    negativeStart.version = 5;  // data offset 0: a negative start stays negative
    SerializedFileLayout repeated = OneAsset(4);
    repeated.objects.push_back({4, SerializeTestAsset::kClassID, AssetData(1)});
    SerializedFileLayout descending = OneAsset(4);
    descending.objects.push_back({3, SerializeTestAsset::kClassID, AssetData(1)});
    // Ids must strictly ascend, so an equal neighbour (4, 4) is refused just like a smaller one
    // (4, 3).
    for (const Case& c : {Case{"repeated id", repeated}, Case{"descending ids", descending}})
    {
        log.lines.clear();
        EXPECT_FALSE(Open(c.layout.Build())) << c.what;
        EXPECT_EQ(log.Count(kCorrupted), 1) << c.what;
    }

    // A negative object count, and an external count beyond the block.
    const Bytes valid = OneAsset().Build();
    // Format 9 puts the metadata right after the 20-byte header. The count follows the version
    // string with its terminator and three int32 fields: platform, type-tree field and id flag.
    const size_t countAt = 20 + strlen(kVexelVersion) + 1 + 12;
    Bytes negative = valid;
    const int32_t minusOne = -1;
    memcpy(&negative[countAt], &minusOne, 4);
    log.lines.clear();
    EXPECT_FALSE(Open(negative));
    EXPECT_EQ(log.Count(kCorrupted), 1);

    Bytes externals = valid;
    // Skips the object count and the only entry: id, start, size and type id at 4 bytes each, then
    // class id and destroyed flag at 2 bytes each, 20 in all.
    const size_t externalCountAt = countAt + 4 + 20;
    // Claims 268,435,456 externals while a single byte is left after the count.
    const int32_t many = 0x10000000;
    memcpy(&externals[externalCountAt], &many, 4);
    log.lines.clear();
    EXPECT_FALSE(Open(externals));
    EXPECT_EQ(log.Count(kCorrupted), 1);
}

TEST_F(SerializedFileTest, AllFileIDsLeaveOutDestroyedEntriesAndClassesWithoutAFactory)
{
    SerializedFileLayout layout = OneAsset(1);
    layout.objects.push_back({2, SerializeTestAsset::kClassID, AssetData(2)});
    layout.objects.back().destroyed = 1;
    layout.objects.push_back({3, 999, Bytes(4, 0)});
    layout.objects.push_back({4, SerializeTestAsset::kClassID, AssetData(4)});
    ASSERT_TRUE(Open(layout.Build()));
    // Starts with an entry to show that GetAllFileIDs appends to the list and does not clear it.
    std::vector<int> ids = {-1};
    File().GetAllFileIDs(&ids);
    EXPECT_EQ(ids, std::vector<int>({-1, 1, 4}));
    EXPECT_FALSE(File().IsAvailable(2));
    // A destroyed entry stays in the table with its class; only its availability is gone.
    EXPECT_EQ(File().GetClassID(2), SerializeTestAsset::kClassID);

    Open(SerializedFileLayout().Build());
    EXPECT_EQ(File().GetHighestID(), 0);
}

TEST_F(SerializedFileTest, DestroyingAnUnlistedIDInsertsADestroyedEntry)
{
    SerializedFileLayout layout = OneAsset(2);
    layout.objects.push_back({6, SerializeTestAsset::kClassID, AssetData(6)});
    ASSERT_TRUE(Open(layout.Build()));
    EXPECT_TRUE(File().DestroyObject(2));
    EXPECT_FALSE(File().IsAvailable(2));
    // The result tells whether the id was listed. For 9 it is false, yet an entry is added, and
    // GetHighestID then counts it although it is destroyed.
    EXPECT_FALSE(File().DestroyObject(9));
    EXPECT_FALSE(File().IsAvailable(9));
    EXPECT_EQ(File().GetHighestID(), 9);
    EXPECT_FALSE(File().DestroyObject(4));
    const SerializedFile::ObjectMap& table = File().GetObjectTable();
    // The two new entries went to their sorted places, giving 2, 4, 6, 9. Lookups need that order,
    // and an entry added this way has class id 0.
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1].first, 4);
    EXPECT_EQ(table[1].second.classID, 0);
}

TEST_F(SerializedFileTest, ReadingADestroyedIDLeavesThePointerAndAGivenObjectIsFilled)
{
    SerializedFileLayout layout = OneAsset(1);
    layout.objects.push_back({2, SerializeTestAsset::kClassID, AssetData(2)});
    layout.objects.back().destroyed = 1;
    ASSERT_TRUE(Open(layout.Build()));

    // Never dereferenced. A null pointer could not tell "left alone" from "set to null", which is
    // the difference checked here for a destroyed id (2) and an unlisted one (3).
    Object* sentinel = reinterpret_cast<Object*>(0x10);
    Object* object = sentinel;
    File().ReadObject(2, 0, kCreateObjectDefault, true, nullptr, nullptr, object);
    File().ReadObject(3, 0, kCreateObjectDefault, true, nullptr, nullptr, object);
    EXPECT_EQ(object, sentinel);

    SerializeTestAsset* given = NewObject<SerializeTestAsset>();
    Object* pointer = given;
    // Starts as true, so the false below proves that ReadObject wrote it.
    bool changed = true;
    const size_t before = Object::GetIDToPointerMap()->size();
    File().ReadObject(1, 0, kCreateObjectDefault, true, nullptr, &changed, pointer);
    EXPECT_EQ(pointer, given);
    EXPECT_EQ(given->m_Value, 5);
    EXPECT_TRUE(given->IsPersistent());
    EXPECT_FALSE(changed);
    // An unchanged table size shows that the given object was filled in place and no second one
    // was made.
    EXPECT_EQ(Object::GetIDToPointerMap()->size(), before);
}

TEST_F(SerializedFileTest, BuiltinFileObjectsGetAllHideFlags)
{
    ASSERT_TRUE(Open(OneAsset().Build(), kOptionBuiltinResourceFile));
    Object* object = nullptr;
    File().ReadObject(1, 0, kCreateObjectDefault, false, nullptr, nullptr, object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetHideFlags(), 15);
    // The fourth argument of ReadObject decides this: false here, while the test above passes true
    // and gets a persistent object.
    EXPECT_FALSE(object->IsPersistent());
}

TEST_F(SerializedFileTest, ConsumedSizeMismatchIsReportedWithTheClassName)
{
    SerializedFileLayout layout;
    Bytes longer = AssetData(9);
    // Four more bytes than the asset's Transfer consumes, which is why the message expects
    // longer.size() bytes and reports 4 fewer read.
    longer.resize(longer.size() + 4, 0);
    layout.objects.push_back({1, SerializeTestAsset::kClassID, longer});
    Bytes shorter = AssetData(9);
    // Cuts into the last field, m_Weak, so the fields before it are still whole and m_Value reads
    // back as 9.
    shorter.resize(shorter.size() - 4);
    layout.objects.push_back({2, SerializeTestAsset::kClassID, shorter});
    ASSERT_TRUE(Open(layout.Build()));

    Object* object = nullptr;
    File().ReadObject(1, 0, kCreateObjectDefault, true, nullptr, nullptr, object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->m_Value, 9);
    EXPECT_EQ(log.Count(Format("Mismatched serialization in the builtin class 'SerializeTestAsset'. (Read %zu bytes "
                               "but expected %zu bytes)",
                               longer.size() - 4, longer.size())),
              1);

    log.lines.clear();
    // Must be null again, since ReadObject fills an object it is given and would reuse the first
    // one.
    object = nullptr;
    File().ReadObject(2, 0, kCreateObjectDefault, true, nullptr, nullptr, object);
    ASSERT_NE(object, nullptr);
    // The read past the object's end is reported and yields zeros.
    EXPECT_GE(log.Count("[Position out of bounds!"), 1);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->m_Value, 9);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(object)->m_Weak.GetInstanceID(), 0);
}

TEST_F(SerializedFileTest, ScriptBehaviourLayoutMismatchHasItsOwnMessage)
{
    SerializedFileLayout layout;
    // The first four bytes are m_Value, 7 in little-endian order. The other four are never
    // consumed, which gives the 4 read against 8 expected.
    layout.objects.push_back({1, ScriptLayoutBehaviour::kClassID, Bytes{7, 0, 0, 0, 1, 2, 3, 4}});
    ASSERT_TRUE(Open(layout.Build()));
    Object* object = nullptr;
    File().ReadObject(1, 0, kCreateObjectDefault, true, nullptr, nullptr, object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<ScriptLayoutBehaviour*>(object)->m_Value, 7);
    EXPECT_EQ(log.Count("A script behaviour has a different serialization layout when loading. (Read 4 bytes but "
                        "expected 8 bytes)\nDid you #ifdef VEXEL_EDITOR a section of your serialized properties in "
                        "any of your scripts?"),
              1);
}

TEST_F(SerializedFileTest, ObjectsRoundTripThroughAFileOnDisk)
{
    // The process id keeps test runs at the same time from writing to each other's file.
    const std::string path = ::testing::TempDir() + "serialized_file_round_trip_" + std::to_string(getpid());
    // The instance ids for file ids 1 and 2 are needed before the assets are filled, because their
    // references are set from them. ReadObject is given the same two ids later, so the references
    // can be compared directly.
    const int first = persistentManager.AddFileObject(path, 1, SerializeTestAsset::kClassID);
    const int second = persistentManager.AddFileObject(path, 2, SerializeTestAsset::kClassID);
    const int elsewhere = persistentManager.AddFileObject("other.assets", 8, SerializeTestAsset::kClassID);
    persistentManager.SetActiveFile(path);

    SerializeTestAsset* a = NewObject<SerializeTestAsset>();
    a->SetName("Bay Runner");
    a->m_Value = 41;
    a->m_Flag = true;
    a->m_Numbers = {3, 1, 4, 1, 5};
    a->m_Label = "sprint";
    a->m_Other = PPtr<SerializeTestAsset>(second);
    // Includes a null reference, which must come back as an element of its own and not be dropped.
    a->m_Links = {PPtr<SerializeTestAsset>(first), PPtr<SerializeTestAsset>(0)};
    SerializeTestAsset* b = NewObject<SerializeTestAsset>();
    b->SetName("Grey Mile");
    b->m_Value = -2;
    b->m_Weak.SetInstanceID(first);
    b->m_Other = PPtr<SerializeTestAsset>(elsewhere);

    SerializedFileLayout layout;
    layout.objects.push_back({1, SerializeTestAsset::kClassID, WriteObject(*a, kReadFromSerializedFile)});
    layout.objects.push_back({2, SerializeTestAsset::kClassID, WriteObject(*b, kReadFromSerializedFile)});
    FileIdentifier other;
    other.path = "other.assets";
    layout.externals.push_back(other);
    const Bytes bytes = layout.Build();
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), path));

    SerializedFile file;
    ResourceImageGroup images;
    ASSERT_TRUE(file.InitializeRead(path, images, 7168, 2, 0));
    EXPECT_FALSE(file.IsMemoryBlockFile());
    ASSERT_EQ(file.GetExternalRefCount(), 1u);
    EXPECT_EQ(file.GetExternalRef(0).path, "other.assets");

    Object* readA = nullptr;
    Object* readB = nullptr;
    // Object 2 does not exist yet when object 1 is read, though object 1 refers to it. The
    // reference holds just the id, so the order of reading does not matter.
    file.ReadObject(1, first, kCreateObjectDefault, true, nullptr, nullptr, readA);
    file.ReadObject(2, second, kCreateObjectFromNonMainThread, true, nullptr, nullptr, readB);
    EXPECT_TRUE(log.lines.empty());
    ASSERT_NE(readA, nullptr);
    ASSERT_NE(readB, nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(first), readA);
    // Made on the loading thread: not in the table until integration.
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(second), nullptr);
    EXPECT_EQ(readB->GetInstanceID(), second);

    SerializeTestAsset& copyA = *static_cast<SerializeTestAsset*>(readA);
    EXPECT_STREQ(copyA.GetName(), "Bay Runner");
    EXPECT_EQ(copyA.m_Value, 41);
    EXPECT_TRUE(copyA.m_Flag);
    EXPECT_EQ(copyA.m_Numbers, a->m_Numbers);
    EXPECT_EQ(copyA.m_Label, "sprint");
    EXPECT_EQ(copyA.m_Other.GetInstanceID(), second);
    EXPECT_EQ(copyA.m_Links, a->m_Links);
    SerializeTestAsset& copyB = *static_cast<SerializeTestAsset*>(readB);
    EXPECT_STREQ(copyB.GetName(), "Grey Mile");
    EXPECT_EQ(copyB.m_Value, -2);
    EXPECT_EQ(copyB.m_Weak.GetInstanceID(), first);
    // The loader stand-in resolves only references into this file.
    EXPECT_EQ(copyB.m_Other.GetInstanceID(), 0);

    // Adds the object to the table only now, after the check above that the read left it out.
    Object::RegisterInstanceID(readB);
    // The file object is still in scope; POSIX allows the name to be removed while a file is open.
    unlink(path.c_str());
}

TEST_F(SerializedFileTest, MissingFileFailsToOpen)
{
    SerializedFile file;
    ResourceImageGroup images;
    // Nothing creates this path, so opening must return false and not leave the failure to the
    // first read.
    EXPECT_FALSE(file.InitializeRead(::testing::TempDir() + "no_such_serialized_file", images, 7168, 2, 0));
}
