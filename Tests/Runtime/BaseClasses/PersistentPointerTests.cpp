// Persistent pointers: resolution through the table and the loader, the
// one-time resolution of ImmediatePtr, and their two stored fields.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Tags.h"
#include "Tests/Runtime/BaseClasses/ObjectTestClasses.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Written and Pair are the two directions of the same eight-byte image, so a test can check what a
// pointer stores or feed it chosen fields. The tests pass flags 0 for an in-memory copy, where the
// first field is the instance ID and the second is 0, and flags 1 for a serialized file, where the
// pair is a file index and an ID within that file.
class PersistentPointerTest : public ObjectTestWithClasses
{
protected:
    // The (m_FileID, m_PathID) pair of a written pointer.
    template <class Pointer>
    std::pair<int32_t, int32_t> Written(Pointer& pointer, int flags)
    {
        MemoryBinaryWrite write(flags);
        pointer.Transfer(write);
        // A non-fatal check is needed here, because gtest's ASSERT macros compile only in
        // functions that return void.
        EXPECT_EQ(8u, write.buffer.size());
        std::pair<int32_t, int32_t> fields;
        std::memcpy(&fields.first, write.buffer.data(), 4);
        std::memcpy(&fields.second, write.buffer.data() + 4, 4);
        return fields;
    }
    // Lays the fields out in native byte order, file ID at offset 0 and path ID at offset 4,
    // matching the offsets Written reads from.
    static std::vector<uint8_t> Pair(int32_t fileID, int32_t pathID)
    {
        std::vector<uint8_t> bytes(8);
        std::memcpy(bytes.data(), &fileID, 4);
        std::memcpy(bytes.data() + 4, &pathID, 4);
        return bytes;
    }
};

TEST_F(PersistentPointerTest, NullIdResolvesToNullWithoutLoading)
{
    PPtr<TestThing> pointer;
    // The cast forces the pointer's conversion operator to run; gtest's comparison takes its
    // arguments as templates and would not convert them itself.
    EXPECT_EQ(nullptr, static_cast<TestThing*>(pointer));
    EXPECT_TRUE(pointer.IsNull());
    EXPECT_TRUE(persistentManager.readCalls.empty());
}

TEST_F(PersistentPointerTest, RunTimeObjectResolvesUntilDestroyed)
{
    TestThing* thing = NewObject<TestThing>();
    PPtr<TestThing> pointer(thing);
    EXPECT_EQ(thing, static_cast<TestThing*>(pointer));
    EXPECT_EQ(thing, pointer.operator->());
    DestroySingleObject(thing);
    // The pointer finds its object by ID on each use, so once the object is destroyed it yields
    // null rather than a stale address.
    EXPECT_EQ(nullptr, static_cast<TestThing*>(pointer));
    // Checked after the failed lookup as well: the ID of a destroyed run-time object must not be
    // passed to the loader.
    EXPECT_TRUE(persistentManager.readCalls.empty());
}

TEST_F(PersistentPointerTest, FileObjectIsLoadedOnceThenFoundInTheTable)
{
    const int id = persistentManager.AddFileObject("sharedassets0", 5, TestThing::kClassID);
    PPtr<TestThing> pointer(id);
    // This conversion triggers the load; the one below must find the object in the table, which
    // leaves a single read call.
    TestThing* loaded = pointer;
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(id, loaded->GetInstanceID());
    EXPECT_EQ(loaded, static_cast<TestThing*>(pointer));
    EXPECT_EQ(std::vector<int>{id}, persistentManager.readCalls);
}

TEST_F(PersistentPointerTest, UnreadableFileObjectResolvesToNull)
{
    const int id = persistentManager.AddFileObject("sharedassets0", 5, TestThing::kClassID);
    persistentManager.MakeUnreadable(id);
    EXPECT_EQ(nullptr, static_cast<TestThing*>(PPtr<TestThing>(id)));
    // No object was ever added under id + 2. The loader is still asked for it, so an unknown ID
    // and an unreadable object both end as null after one read each.
    EXPECT_EQ(nullptr, static_cast<TestThing*>(PPtr<TestThing>(id + 2)));
    EXPECT_EQ((std::vector<int>{id, id + 2}), persistentManager.readCalls);
}

TEST_F(PersistentPointerTest, ImmediatePtrReadFromAFileResolvesOnFirstUseOnly)
{
    // File index 0 means the active file, so the pair (0, 9) read below maps to the ID that
    // level1's object 9 receives.
    persistentManager.SetActiveFile("level1");
    const int id = persistentManager.AddFileObject("level1", 9, TestThing::kClassID);
    ImmediatePtr<TestThing> pointer;
    MemoryBinaryRead read(Pair(0, 9), 1);
    pointer.Transfer(read);
    EXPECT_FALSE(pointer.IsResolved());
    // Asking for the ID must not resolve the pointer; the empty read list below confirms it.
    EXPECT_EQ(id, pointer.GetInstanceID());
    EXPECT_TRUE(persistentManager.readCalls.empty());

    TestThing* object = pointer;
    ASSERT_NE(nullptr, object);
    EXPECT_TRUE(pointer.IsResolved());
    EXPECT_EQ(object, pointer.operator->());
    EXPECT_EQ(1u, persistentManager.readCalls.size());
}

TEST_F(PersistentPointerTest, ImmediatePtrToNothingBecomesNullAndIsNotLookedUpAgain)
{
    ImmediatePtr<TestThing> pointer;
    MemoryBinaryRead read(Pair(4000, 0), 0);
    pointer.Transfer(read);
    // With flags 0 the first field is taken as the instance ID unchanged. It stays readable until
    // the first use fails, after which the pointer holds plain null and reports 0.
    EXPECT_EQ(4000, pointer.GetInstanceID());
    EXPECT_EQ(nullptr, static_cast<TestThing*>(pointer));
    EXPECT_EQ(nullptr, static_cast<TestThing*>(pointer));
    EXPECT_EQ(std::vector<int>{4000}, persistentManager.readCalls);
    EXPECT_EQ(0, pointer.GetInstanceID());
}

TEST_F(PersistentPointerTest, WritingAnUnusedImmediatePtrWritesItsStoredId)
{
    ImmediatePtr<TestThing> pointer;
    // No object has this ID, so a write that tried to resolve the pointer would show up in
    // readCalls.
    pointer.SetInstanceID(3000);
    EXPECT_EQ(std::make_pair(3000, 0), Written(pointer, 0));
    EXPECT_TRUE(persistentManager.readCalls.empty());
    EXPECT_FALSE(pointer.IsResolved());

    TestThing* thing = NewObject<TestThing>();
    ImmediatePtr<TestThing> resolved(thing);
    // Once resolved, the pointer has to write the ID of the object it holds.
    EXPECT_EQ(std::make_pair(thing->GetInstanceID(), 0), Written(resolved, 0));
    ImmediatePtr<TestThing> empty;
    EXPECT_EQ(std::make_pair(0, 0), Written(empty, 0));
}

TEST_F(PersistentPointerTest, InMemoryCopyRoundTripsTheInstanceId)
{
    PPtr<TestThing> pointer(-14);
    EXPECT_EQ(std::make_pair(-14, 0), Written(pointer, 0));
    MemoryBinaryWrite write(0);
    pointer.Transfer(write);
    PPtr<TestThing> copy;
    MemoryBinaryRead read(write.buffer, 0);
    copy.Transfer(read);
    EXPECT_EQ(-14, copy.GetInstanceID());
}

TEST_F(PersistentPointerTest, SerializedFileStoresTheFileSideName)
{
    persistentManager.SetActiveFile("level1");
    const int local = persistentManager.AddFileObject("level1", 17, TestThing::kClassID);
    // This object lives outside the active file, so it is written with file index 1, while the
    // local one gets 0.
    const int external = persistentManager.AddFileObject("sharedassets0", 4, TestThing::kClassID);
    PPtr<TestThing> toLocal(local), toExternal(external), toRunTime(-12);
    EXPECT_EQ(std::make_pair(0, 17), Written(toLocal, 1));
    EXPECT_EQ(std::make_pair(1, 4), Written(toExternal, 1));
    // A run-time object has no place in any file, so its reference is stored as the null pair.
    EXPECT_EQ(std::make_pair(0, 0), Written(toRunTime, 1));

    PPtr<TestThing> read;
    MemoryBinaryRead stream(Pair(0, 17), 1);
    read.Transfer(stream);
    EXPECT_EQ(local, read.GetInstanceID());
    MemoryBinaryRead nothing(Pair(0, 0), 1);
    // The pointer still holds the local ID from the previous read, so this also shows that a null
    // pair overwrites an earlier value.
    read.Transfer(nothing);
    EXPECT_EQ(0, read.GetInstanceID());
}

TEST_F(PersistentPointerTest, AStoredReferenceToAnObjectOfAnotherClassReadsAsNullWithOneError)
{
    // A stored id names any object; only one of the pointer's class (or
    // derived from it) may come out of it.
    struct Case
    {
        const char* what;
        int classID;
        bool fromFile;
        bool accepted;
    };
    const Case cases[] = {
        {"object of the class", TestThing::kClassID, false, true},
        {"object of a derived class", TestDerivedThing::kClassID, false, true},
        {"object of an unrelated class", TestAsset::kClassID, false, false},
        {"stored object of an unrelated class", TestAsset::kClassID, true, false},
        {"stored object of the class", TestThing::kClassID, true, true},
    };
    for (const Case& c : cases)
    {
        for (bool immediate : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (immediate ? ", ImmediatePtr" : ", PPtr"));
            int id = 0;
            // The path ID differs for each stored case and pointer kind, so every pass loads an
            // object of its own: class 233 gives 273 for PPtr and 1273 for ImmediatePtr.
            if (c.fromFile)
                id = persistentManager.AddFileObject("level1", 40 + c.classID + (immediate ? 1000 : 0), c.classID);
            else
                id = Object::Produce(c.classID, 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID();
            // Capture starts after the object is set up, so only lines logged while resolving are
            // counted.
            ScopedLogCapture log;
            // A stored object is in the table once the pointer has read it.
            auto expected = [&]() { return c.accepted ? Object::IDToPointerNoThreadCheck(id) : nullptr; };
            if (immediate)
            {
                ImmediatePtr<TestThing> pointer;
                MemoryBinaryRead read(Pair(id, 0), 0);
                pointer.Transfer(read);
                TestThing* resolved = pointer;
                EXPECT_EQ(expected(), resolved);
                // This second use must give the same answer without logging again, since one error
                // is allowed for both uses together.
                EXPECT_EQ(expected(), pointer.operator->());
            }
            else
            {
                PPtr<TestThing> pointer(id);
                TestThing* resolved = pointer;
                EXPECT_EQ(expected(), resolved);
                EXPECT_EQ(expected(), pointer.operator->());
                // A rejected PPtr drops its ID to 0, so later uses have nothing left to look up;
                // an accepted one keeps its ID.
                EXPECT_EQ(c.accepted ? id : 0, pointer.GetInstanceID());
            }
            // The object itself is left alone.
            EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(id));
            EXPECT_EQ(c.accepted ? 0 : 1, log.Count("where a TestThing is expected; it reads as null"));
            // The total is checked besides the matching text, so any extra message of another kind
            // also fails the case.
            EXPECT_EQ(c.accepted ? 0u : 1u, log.lines.size());
        }
    }
}

TEST_F(PersistentPointerTest, PointersToObjectAcceptAnyClass)
{
    TestAsset* asset = NewObject<TestAsset>();
    ScopedLogCapture log;
    EXPECT_EQ(asset, static_cast<Object*>(PPtr<Object>(asset->GetInstanceID())));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PersistentPointerTest, TypeStringNamesTheClass)
{
    EXPECT_EQ("PPtr<TagManager>", PPtr<TagManager>::GetTypeString());
    // ImmediatePtr reports the PPtr type name, so both kinds of pointer look the same by type
    // string.
    EXPECT_EQ("PPtr<EditorExtension>", ImmediatePtr<EditorExtension>::GetTypeString());
}
}  // namespace
