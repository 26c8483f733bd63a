// The persistent manager as the object model's loader: files written to a
// temporary data folder, objects read through persistent pointers across an
// external reference, the id conversions both ways, path remaps, letter
// case of path names, closing and reopening files, memory-block files,
// detaching objects from their files and refused external paths.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Serialize/PersistentManagerFolderTest.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Writes a pointer's id n as the stored reference (n / 100, n % 100), so
// that a test can put any local file index and file id into object data.
class EncodedReferenceWriter : public FakePersistentManager
{
public:
    void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out) override
    {
        out.localSerializedFileIndex = instanceID / 100;
        out.localIdentifierInFile = instanceID % 100;
    }
};

int Encoded(int localFileIndex, int fileID)
{
    return localFileIndex * 100 + fileID;
}

class PersistentManagerStreamTest : public PersistentManagerFolderTest
{
protected:
    void RegisterTestClasses() override { SerializeTestAsset::RegisterClass(); }


    // An asset's bytes; links holds encoded references (see Encoded).
    Bytes AssetData(int value, int other = 0, const std::vector<int>& links = {})
    {
        SerializeTestAsset* asset = NewObject<SerializeTestAsset>();
        asset->m_Value = value;
        asset->m_Other = PPtr<SerializeTestAsset>(other);
        for (int link : links)
            asset->m_Links.push_back(PPtr<SerializeTestAsset>(link));
        EncodedReferenceWriter writer;
        SetPersistentManagerHook(&writer);
        Bytes bytes = WriteObject(*asset, kReadFromSerializedFile);
        SetPersistentManagerHook(m_Manager.get());
        asset->m_Links.clear();
        LockObjectCreation();
        delete_object_internal(asset);
        UnlockObjectCreation();
        return bytes;
    }

    static SerializedFileLayout Layout(const std::vector<std::string>& externals = {})
    {
        SerializedFileLayout layout;
        for (const std::string& path : externals)
        {
            FileIdentifier external;
            external.path = path;
            layout.externals.push_back(external);
        }
        return layout;
    }

    void AddAsset(SerializedFileLayout& layout, int fileID, const Bytes& data)
    {
        layout.objects.push_back({fileID, SerializeTestAsset::kClassID, data});
    }

    void WriteFile(const std::string& name, const SerializedFileLayout& layout) { WriteLayout(name, layout); }

    // "second.assets" holds asset 3 (value 7); "first.assets" holds asset 1
    // (value 5) whose m_Other points at it through its first external
    // reference.
    void WriteTwoFiles()
    {
        SerializedFileLayout second = Layout();
        AddAsset(second, 3, AssetData(7));
        WriteFile("second.assets", second);
        SerializedFileLayout first = Layout({"second.assets"});
        AddAsset(first, 1, AssetData(5, Encoded(1, 3)));
        WriteFile("first.assets", first);
    }

    SerializeTestAsset* Resolve(int instanceID) { return PPtr<SerializeTestAsset>(instanceID); }

    // The local name of an id as the active file stores it.
    LocalSerializedObjectIdentifier LocalNameIn(const std::string& path, int instanceID)
    {
        LocalSerializedObjectIdentifier local;
        Manager().Lock();
        const int pathID = Manager().InsertPathNameInternal(path, true);
        Manager().GetStreamNameSpaceInternal(pathID);
        Manager().PushActiveFileInternal(pathID);
        Manager().InstanceIDToLocalSerializedObjectIdentifierInternal(instanceID, local);
        Manager().PopActiveFileInternal();
        Manager().Unlock();
        return local;
    }

    int InstanceIDIn(const std::string& path, int localFileIndex, int fileID)
    {
        int instanceID = -1;
        Manager().Lock();
        const int pathID = Manager().InsertPathNameInternal(path, true);
        Manager().GetStreamNameSpaceInternal(pathID);
        Manager().PushActiveFileInternal(pathID);
        Manager().LocalSerializedObjectIdentifierToInstanceIDInternal({localFileIndex, fileID}, instanceID);
        Manager().PopActiveFileInternal();
        Manager().Unlock();
        return instanceID;
    }

    SerializedFile* OpenFile(const std::string& path)
    {
        Manager().Lock();
        SerializedFile* file = Manager().GetSerializedFileInternal(path);
        Manager().Unlock();
        return file;
    }

};

TEST_F(PersistentManagerStreamTest, PointerLoadsObjectsAcrossAnExternalReference)
{
    WriteTwoFiles();
    const int firstID = Manager().GetInstanceIDFromPathAndFileID("first.assets", 1);
    EXPECT_FALSE(Manager().IsStreamLoaded("first.assets"));

    SerializeTestAsset* first = Resolve(firstID);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetInstanceID(), firstID);
    EXPECT_EQ(first->m_Value, 5);
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(firstID), first);
    EXPECT_TRUE(Manager().IsStreamLoaded("first.assets"));
    EXPECT_FALSE(Manager().IsStreamLoaded("second.assets"));

    // The referenced object has its id before its file is opened.
    const int secondID = first->m_Other.GetInstanceID();
    EXPECT_GT(secondID, 0);
    EXPECT_EQ(secondID % 2, 0);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("second.assets", 3), secondID);
    SerializeTestAsset* second = first->m_Other;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Value, 7);
    EXPECT_EQ(second->GetInstanceID(), secondID);
    EXPECT_TRUE(Manager().IsStreamLoaded("second.assets"));
    // A second resolution finds the object table's entry.
    EXPECT_EQ(static_cast<SerializeTestAsset*>(first->m_Other), second);
}

TEST_F(PersistentManagerStreamTest, IdConversionsBothWaysAgainstTheActiveFile)
{
    WriteTwoFiles();
    const int firstID = Manager().GetInstanceIDFromPathAndFileID("first.assets", 1);
    const int secondID = Manager().GetInstanceIDFromPathAndFileID("second.assets", 3);

    EXPECT_EQ(InstanceIDIn("first.assets", 0, 1), firstID);
    EXPECT_EQ(InstanceIDIn("first.assets", 1, 3), secondID);
    // Unknown local index, and file id 0 whatever the index: null.
    EXPECT_EQ(InstanceIDIn("first.assets", 3, 5), 0);
    EXPECT_EQ(InstanceIDIn("first.assets", 1, 0), 0);
    EXPECT_EQ(InstanceIDIn("first.assets", 0, 0), 0);
    // In a file without externals, index 0 is that file itself.
    const int fiveID = InstanceIDIn("second.assets", 0, 5);
    EXPECT_EQ(fiveID, Manager().GetInstanceIDFromPathAndFileID("second.assets", 5));
    EXPECT_EQ(InstanceIDIn("second.assets", 1, 3), 0);

    const LocalSerializedObjectIdentifier own = LocalNameIn("first.assets", firstID);
    EXPECT_EQ(own.localSerializedFileIndex, 0);
    EXPECT_EQ(own.localIdentifierInFile, 1);
    const LocalSerializedObjectIdentifier external = LocalNameIn("first.assets", secondID);
    EXPECT_EQ(external.localSerializedFileIndex, 1);
    EXPECT_EQ(external.localIdentifierInFile, 3);
    for (int unknown : {0, 12345677, -20})
    {
        const LocalSerializedObjectIdentifier none = LocalNameIn("first.assets", unknown);
        EXPECT_EQ(none.localSerializedFileIndex, 0) << unknown;
        EXPECT_EQ(none.localIdentifierInFile, 0) << unknown;
    }
}

TEST_F(PersistentManagerStreamTest, WritingAReferenceToANewFileAddsOneExternalReference)
{
    WriteTwoFiles();
    const int thirdID = Manager().GetInstanceIDFromPathAndFileID("third.assets", 4);
    SerializedFile* first = OpenFile("first.assets");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetExternalRefCount(), 1u);

    const LocalSerializedObjectIdentifier added = LocalNameIn("first.assets", thirdID);
    EXPECT_EQ(added.localSerializedFileIndex, 2);
    EXPECT_EQ(added.localIdentifierInFile, 4);
    ASSERT_EQ(first->GetExternalRefCount(), 2u);
    EXPECT_EQ(first->GetExternalRef(1).path, "third.assets");
    const LocalSerializedObjectIdentifier again = LocalNameIn("first.assets", thirdID);
    EXPECT_EQ(again.localSerializedFileIndex, 2);
    EXPECT_EQ(first->GetExternalRefCount(), 2u);
    // And the reading direction knows the new index.
    EXPECT_EQ(InstanceIDIn("first.assets", 2, 4), thirdID);
}

TEST_F(PersistentManagerStreamTest, MissingFileStillGivesStableIdsButNoObject)
{
    const int id = Manager().GetInstanceIDFromPathAndFileID("missing.assets", 9);
    EXPECT_GT(id, 0);
    EXPECT_EQ(id % 2, 0);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("missing.assets", 9), id);
    EXPECT_NE(Manager().GetInstanceIDFromPathAndFileID("missing.assets", 10), id);
    EXPECT_EQ(Resolve(id), nullptr);
    EXPECT_FALSE(IsObjectAvailable(id));
    EXPECT_FALSE(Manager().IsStreamLoaded("missing.assets"));
}

TEST_F(PersistentManagerStreamTest, AvailabilityFollowsTheFileTable)
{
    WriteTwoFiles();
    const int listed = Manager().GetInstanceIDFromPathAndFileID("second.assets", 3);
    const int unlisted = Manager().GetInstanceIDFromPathAndFileID("second.assets", 4);
    EXPECT_TRUE(IsObjectAvailable(listed));
    EXPECT_FALSE(IsObjectAvailable(unlisted));
    EXPECT_FALSE(IsObjectAvailable(listed + 1000));
    // Asking opened the file but read no object.
    EXPECT_TRUE(Manager().IsStreamLoaded("second.assets"));
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(listed), nullptr);
}

TEST_F(PersistentManagerStreamTest, PathNamesIgnoreLetterCaseAndKeepTheFirstSpelling)
{
    WriteTwoFiles();
    const int firstID = Manager().GetInstanceIDFromPathAndFileID("first.assets", 1);
    const int streams = Manager().GetStreamCount();
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("FIRST.Assets", 1), firstID);
    EXPECT_EQ(Manager().GetStreamCount(), streams);
    EXPECT_EQ(Manager().PathIDToPathNameInternal(Manager().InsertPathNameInternal("First.ASSETS", false)),
              "first.assets");
    // The file is opened under the first spelling, the one on disk.
    ASSERT_NE(Resolve(firstID), nullptr);
    EXPECT_TRUE(Manager().IsStreamLoaded("FIRST.ASSETS"));
}

TEST_F(PersistentManagerStreamTest, FirstSpellingThatIsNotOnDiskOpensNothing)
{
    WriteTwoFiles();
    const int id = Manager().GetInstanceIDFromPathAndFileID("FIRST.ASSETS", 1);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("first.assets", 1), id);
    EXPECT_EQ(Resolve(id), nullptr);
}

TEST_F(PersistentManagerStreamTest, PathRemapKeepsTheFirstPairAndEmptyReplacementRemoves)
{
    Manager().SetPathRemap("a", "x");
    Manager().SetPathRemap("A", "y");
    EXPECT_EQ(Manager().RemapToAbsolutePath("a"), "x");
    EXPECT_EQ(Manager().RemapToAbsolutePath("A"), "x");
    EXPECT_EQ(Manager().RemapToAbsolutePath("b"), PathToAbsolutePath("b"));
    Manager().SetPathRemap("A", "");
    EXPECT_EQ(Manager().RemapToAbsolutePath("a"), PathToAbsolutePath("a"));
    Manager().SetPathRemap("a", "y");
    EXPECT_EQ(Manager().RemapToAbsolutePath("a"), "y");
}

TEST_F(PersistentManagerStreamTest, RemappedPathOpensTheReplacementFile)
{
    SerializedFileLayout layout = Layout();
    AddAsset(layout, 2, AssetData(11));
    WriteFile("stored under another name", layout);
    Manager().SetPathRemap("Library/Builtin Things", m_Folder / "stored under another name");
    SerializeTestAsset* asset = Resolve(Manager().GetInstanceIDFromPathAndFileID("library/builtin things", 2));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 11);
}

TEST_F(PersistentManagerStreamTest, BuiltinResourceFileIsKnownByItsNameBeforeRemapping)
{
    SerializedFileLayout layout = Layout();
    layout.engineVersion = "some other engine";
    AddAsset(layout, 2, AssetData(17));
    WriteFile("shipped resources", layout);
    WriteFile("plain copy", layout);
    Manager().SetPathRemap("library/vexel default resources", m_Folder / "shipped resources");
    Manager().SetPathRemap("library/plain copy", m_Folder / "plain copy");

    ScopedLogCapture log;
    SerializeTestAsset* builtin =
        Resolve(Manager().GetInstanceIDFromPathAndFileID("Library/Vexel Default Resources", 2));
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->m_Value, 17);
    EXPECT_EQ(builtin->GetHideFlags(), 15);
    // The same bytes under another name get the version check.
    EXPECT_EQ(Resolve(Manager().GetInstanceIDFromPathAndFileID("library/plain copy", 2)), nullptr);
}

TEST_F(PersistentManagerStreamTest, ResourceImagesBesideAFileServeItWhileItIsOpen)
{
    WriteTwoFiles();
    const Bytes image(40, 0x5A);
    ASSERT_TRUE(WriteBytesToFile(image.data(), static_cast<int>(image.size()), m_Folder / "first.assets.res"));
    ASSERT_TRUE(WriteBytesToFile(image.data(), 8, m_Folder / "first.assets.resS"));
    Manager().Lock();
    const int pathID = Manager().InsertPathNameInternal("first.assets", true);
    {
        StreamNameSpace& entry = Manager().GetStreamNameSpaceInternal(pathID);
        ASSERT_NE(entry.file, nullptr);
        EXPECT_EQ(entry.images[0], nullptr);
        ASSERT_NE(entry.images[1], nullptr);
        EXPECT_EQ(entry.images[1]->GetSize(), 40u);
        ASSERT_NE(entry.images[2], nullptr);
        EXPECT_EQ(entry.images[2]->GetPath(), m_Folder / "first.assets.resS");
    }
    Manager().Unlock();
}

TEST_F(PersistentManagerStreamTest, UnloadedFileReopensAndFindsTheObjectUnderItsOldId)
{
    WriteTwoFiles();
    const int id = Manager().GetInstanceIDFromPathAndFileID("first.assets", 1);
    SerializeTestAsset* asset = Resolve(id);
    ASSERT_NE(asset, nullptr);
    LockObjectCreation();
    delete_object_internal(asset);
    UnlockObjectCreation();

    Manager().UnloadStream("first.assets");
    EXPECT_FALSE(Manager().IsStreamLoaded("first.assets"));
    // Closed: the active file no longer knows its external references.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("first.assets", 1), id);
    asset = Resolve(id);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->GetInstanceID(), id);
    EXPECT_EQ(asset->m_Value, 5);
    EXPECT_EQ(asset->m_Other.GetInstanceID(), Manager().GetInstanceIDFromPathAndFileID("second.assets", 3));
    // Closing an unknown or closed path does nothing.
    Manager().UnloadStream("never.assets");
    Manager().UnloadStream("second.assets");
    EXPECT_EQ(Manager().InsertPathNameInternal("never.assets", false), -1);
}

TEST_F(PersistentManagerStreamTest, UnloadingKeepsMemoryBlockFilesAndReportsTheCounts)
{
    WriteTwoFiles();
    ASSERT_NE(OpenFile("first.assets"), nullptr);
    ASSERT_NE(OpenFile("second.assets"), nullptr);
    SerializedFileLayout layout = Layout({"second.assets"});
    AddAsset(layout, 6, AssetData(13, Encoded(1, 3)));
    // The file begins 24 bytes into the blocks.
    Bytes bytes(24, 0xAB);
    const Bytes file = layout.Build();
    bytes.insert(bytes.end(), file.begin(), file.end());
    MemoryBlocks blocks(bytes, kMemoryBlockFileBlockSize);
    ASSERT_TRUE(Manager().LoadMemoryBlockStream("archive/held.assets", const_cast<uint8_t**>(blocks.Pointers()), 24,
                                                static_cast<int>(bytes.size())));
    EXPECT_TRUE(Manager().HasMemoryOrCachedSerializedFile("archive/held.assets"));
    EXPECT_FALSE(Manager().HasMemoryOrCachedSerializedFile("ARCHIVE/held.assets"));
    // A loaded path cannot be loaded a second time over its open file.
    {
        ScopedLogCapture log;
        EXPECT_FALSE(Manager().LoadMemoryBlockStream("archive/held.assets", const_cast<uint8_t**>(blocks.Pointers()),
                                                     24, static_cast<int>(bytes.size())));
        EXPECT_EQ(log.Count("is already loaded"), 1);
    }

    SerializeTestAsset* held = Resolve(Manager().GetInstanceIDFromPathAndFileID("archive/held.assets", 6));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->m_Value, 13);
    EXPECT_EQ(held->m_Other.GetInstanceID(), Manager().GetInstanceIDFromPathAndFileID("second.assets", 3));

    {
        ScopedLogCapture log;
        Manager().UnloadNonDirtyStreams();
        EXPECT_EQ(log.Count("Unloading 2 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized "
                            "files: 0)"),
                  1);
    }
    EXPECT_FALSE(Manager().IsStreamLoaded("first.assets"));
    EXPECT_FALSE(Manager().IsStreamLoaded("second.assets"));
    EXPECT_TRUE(Manager().IsStreamLoaded("archive/held.assets"));

    Manager().UnloadStream("archive/held.assets");
    EXPECT_FALSE(Manager().IsStreamLoaded("archive/held.assets"));
    EXPECT_FALSE(Manager().HasMemoryOrCachedSerializedFile("archive/held.assets"));
}

TEST_F(PersistentManagerStreamTest, MemoryBlocksThatHoldNoFileAreRefused)
{
    Bytes bytes(64, 0xFF);
    MemoryBlocks blocks(bytes, kMemoryBlockFileBlockSize);
    EXPECT_FALSE(Manager().LoadMemoryBlockStream("broken", const_cast<uint8_t**>(blocks.Pointers()), 0, 64));
    EXPECT_FALSE(Manager().IsStreamLoaded("broken"));
    EXPECT_FALSE(Manager().HasMemoryOrCachedSerializedFile("broken"));
}

TEST_F(PersistentManagerStreamTest, UnpersistWithoutDestroyLeavesTheFileAndForgetsTheId)
{
    WriteTwoFiles();
    const int id = Manager().GetInstanceIDFromPathAndFileID("first.assets", 1);
    SerializeTestAsset* asset = Resolve(id);
    ASSERT_NE(asset, nullptr);

    Manager().MakeObjectUnpersistent(id, kDontDestroyFromFile);
    EXPECT_FALSE(asset->IsPersistent());
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(id, identifier));
    EXPECT_EQ(identifier.fileIndex, -1);
    EXPECT_TRUE(OpenFile("first.assets")->IsAvailable(1));
    // The stored object now gets a fresh id.
    EXPECT_NE(Manager().GetInstanceIDFromPathAndFileID("first.assets", 1), id);
}

TEST_F(PersistentManagerStreamTest, UnpersistWithDestroyMarksTheObjectDestroyedInItsReopenedFile)
{
    WriteTwoFiles();
    const int id = Manager().GetInstanceIDFromPathAndFileID("first.assets", 1);
    SerializeTestAsset* asset = Resolve(id);
    ASSERT_NE(asset, nullptr);
    Manager().UnloadStream("first.assets");

    Manager().MakeObjectUnpersistent(id, kDestroyFromFile);
    EXPECT_FALSE(asset->IsPersistent());
    EXPECT_TRUE(Manager().IsStreamLoaded("first.assets"));
    EXPECT_FALSE(OpenFile("first.assets")->IsAvailable(1));
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(id, identifier));
}

TEST_F(PersistentManagerStreamTest, UnpersistOfAnObjectThatIsNotPersistentDoesNothing)
{
    WriteTwoFiles();
    const int id = Manager().GetInstanceIDFromPathAndFileID("first.assets", 1);
    SerializeTestAsset* asset = Resolve(id);
    ASSERT_NE(asset, nullptr);
    asset->SetIsPersistent(false);
    Manager().MakeObjectUnpersistent(id, kDestroyFromFile);
    SerializedObjectIdentifier identifier;
    EXPECT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(id, identifier));
    EXPECT_TRUE(OpenFile("first.assets")->IsAvailable(1));
}

TEST_F(PersistentManagerStreamTest, DestroyingAStoredObjectDetachesItThroughTheObjectModel)
{
    WriteTwoFiles();
    const int id = Manager().GetInstanceIDFromPathAndFileID("second.assets", 3);
    SerializeTestAsset* asset = Resolve(id);
    ASSERT_NE(asset, nullptr);
    DestroySingleObject(asset);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
    EXPECT_FALSE(OpenFile("second.assets")->IsAvailable(3));
    EXPECT_FALSE(IsObjectAvailable(id));
}

TEST_F(PersistentManagerStreamTest, AStoredObjectDestroyedStaysGoneWhenUnusedFilesAreUnloaded)
{
    WriteTwoFiles();
    const int id = Manager().GetInstanceIDFromPathAndFileID("second.assets", 3);
    SerializeTestAsset* asset = Resolve(id);
    ASSERT_NE(asset, nullptr);
    DestroySingleObject(asset);
    ASSERT_NE(OpenFile("first.assets"), nullptr);
    {
        ScopedLogCapture log;
        Manager().UnloadNonDirtyStreams();
        EXPECT_EQ(log.Count("Unloading 1 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized "
                            "files: 1)"),
                  1);
    }
    // The file that holds the destruction stays open; the other one goes.
    EXPECT_TRUE(Manager().IsStreamLoaded("second.assets"));
    EXPECT_FALSE(Manager().IsStreamLoaded("first.assets"));
    const int again = Manager().GetInstanceIDFromPathAndFileID("second.assets", 3);
    EXPECT_FALSE(IsObjectAvailable(again));
    SerializeTestAsset* first = Resolve(Manager().GetInstanceIDFromPathAndFileID("first.assets", 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<SerializeTestAsset*>(first->m_Other), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(again), nullptr);
    // Closing the file by name still closes it.
    Manager().UnloadStream("second.assets");
    EXPECT_FALSE(Manager().IsStreamLoaded("second.assets"));
}

TEST_F(PersistentManagerStreamTest, ExternalPathsOutsideTheDataFoldersAreRefused)
{
    WriteTwoFiles();
    const std::vector<std::string> refused = {"/etc/hostname", "../second.assets", "sub/../../second.assets",
                                              "./second.assets"};
    std::vector<std::string> externals = refused;
    externals.push_back("second.assets");
    SerializedFileLayout layout = Layout(externals);
    const int good = static_cast<int>(externals.size());
    std::vector<int> links;
    for (int index = 1; index <= good; ++index)
        links.push_back(Encoded(index, 3));
    AddAsset(layout, 1, AssetData(21, Encoded(1, 3), links));
    WriteFile("hostile.assets", layout);

    ScopedLogCapture log;
    SerializeTestAsset* asset = Resolve(Manager().GetInstanceIDFromPathAndFileID("hostile.assets", 1));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 21);
    EXPECT_EQ(log.Count("lies outside the data folders"), static_cast<int>(refused.size()));
    EXPECT_EQ(log.Count("'hostile.assets' refers to the file '../second.assets'"), 1);
    EXPECT_TRUE(asset->m_Other.IsNull());
    ASSERT_EQ(asset->m_Links.size(), externals.size());
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(asset->m_Links[i].IsNull()) << refused[i];
    // The safe reference after the refused ones keeps its own index.
    SerializeTestAsset* second = asset->m_Links.back();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Value, 7);
    for (const std::string& path : refused)
        EXPECT_EQ(Manager().InsertPathNameInternal(path, false), -1) << path;
}

TEST_F(PersistentManagerStreamTest, DoneLoadingManagersMovesStoredIdsAbove10000)
{
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("a", 1), 2);
    Manager().DoneLoadingManagers();
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("a", 2), 10002);
    EXPECT_LT(NewObject<SerializeTestAsset>()->GetInstanceID(), -10000);
}

TEST_F(PersistentManagerStreamTest, FileObjectsListTheMakeableEntriesInFileOrder)
{
    SerializedFileLayout layout = Layout();
    AddAsset(layout, 2, AssetData(1));
    layout.objects.push_back({4, 9999, Bytes(4, 0)});
    AddAsset(layout, 8, AssetData(2));
    WriteFile("listed.assets", layout);
    std::vector<SerializedFileObject> objects;
    ASSERT_TRUE(Manager().GetFileObjects("listed.assets", objects));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].localIdentifierInFile, 2);
    EXPECT_EQ(objects[1].localIdentifierInFile, 8);
    EXPECT_EQ(objects[1].classID, SerializeTestAsset::kClassID);
    EXPECT_FALSE(Manager().GetFileObjects("absent.assets", objects));
    EXPECT_EQ(objects.size(), 2u);
}
}  // namespace

TEST_F(PersistentManagerStreamTest, DestroyingTheInstalledLoaderUninstallsIt)
{
    ASSERT_EQ(GetPersistentManagerHook(), m_Manager.get());
    m_Manager.reset();
    EXPECT_EQ(nullptr, GetPersistentManagerHook());

    // A loader that is not the installed one leaves the installed one alone.
    m_Manager = std::make_unique<PathNamePersistentManager>(0, 2);
    SetPersistentManagerHook(m_Manager.get());
    std::make_unique<PathNamePersistentManager>(0, 2).reset();
    EXPECT_EQ(m_Manager.get(), GetPersistentManagerHook());
}
