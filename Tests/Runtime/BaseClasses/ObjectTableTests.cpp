// Objects and the object table: run-time ids, creation modes, the packed
// word, duplicate ids, destruction and its delete event, enumeration,
// lookups through the loader, and script-wrapper identity.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/DestroyAllObjects.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Tests/Runtime/BaseClasses/ObjectTestClasses.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Drives objects through their life in the table: made by Produce, NewObject or a load through
// PPtr, found by id or class, and destroyed with their events. The table, the id counter and the
// destruction log are shared state, so the exact ids and counts expected here need the fixture to
// start each test afresh. The fake persistentManager records what the loader was asked, which lets
// tests prove that a lookup stayed in memory. Objects produced off the main thread with a given id
// form a second path: they exist first and enter the table at RegisterInstanceID. The last tests
// cover script wrappers bound to objects.
class ObjectTableTest : public ObjectTestWithClasses
{
};

TEST_F(ObjectTableTest, RunTimeIdsCountDownByTwoAndJumpBelowManagers)
{
    EXPECT_EQ(-12, NewObject<TestThing>()->GetInstanceID());
    EXPECT_EQ(-14, NewObject<TestThing>()->GetInstanceID());
    Object::DoneLoadingManagers();
    // The jump puts the counter at -10000, and the next object takes the usual step of two from
    // there, giving -10002.
    EXPECT_EQ(-10002, NewObject<TestThing>()->GetInstanceID());
    Object::DoneLoadingManagers();  // already below: stays
    EXPECT_EQ(-10004, NewObject<TestThing>()->GetInstanceID());
}

TEST_F(ObjectTableTest, ProduceHonoursTheCreationModes)
{
    struct Case
    {
        ObjectCreationMode mode;
        int id;
        bool inTableAtOnce;
    };
    // The one case that stays out of the table is the non-main-thread mode with a given id; the
    // same mode with id 0 is entered at once under a fresh negative id.
    const Case cases[] = {{kCreateObjectDefault, 0, true},
                          {kCreateObjectDefault, 100, true},
                          {kCreateObjectFromNonMainThread, 0, true},
                          {kCreateObjectFromNonMainThread, 102, false},
                          {kCreateObjectDefaultNoLock, 0, true},
                          {kCreateObjectDefaultNoLock, 104, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " id " << c.id);
        // The lock is held around every mode so that the NoLock cases have it. The other modes
        // must therefore also finish while this thread already holds it.
        LockObjectCreation();
        Object* object = Object::Produce(TestDerivedThing::kClassID, c.id, kMemBaseObject, c.mode);
        UnlockObjectCreation();
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(TestDerivedThing::kClassID, object->GetClassID());
        if (c.id != 0)
            EXPECT_EQ(c.id, object->GetInstanceID());
        else
            EXPECT_LT(object->GetInstanceID(), 0);
        // An object outside the table cannot be found by its id, although it already carries that
        // id.
        EXPECT_EQ(c.inTableAtOnce ? object : nullptr, Object::IDToPointerNoThreadCheck(object->GetInstanceID()));
        if (!c.inTableAtOnce)
        {
            // Registration completes the delayed case: after it, id 102 leads to the object.
            Object::RegisterInstanceID(object);
            EXPECT_EQ(object, Object::IDToPointerNoThreadCheck(c.id));
        }
    }
}

TEST_F(ObjectTableTest, ProduceGivesNullForAbstractOrUnknownClasses)
{
    // Each id is tried with a run-time id and with a given one, since the two take different ways
    // to an instance id.
    for (int classID : {0, 3, 6, 9, 130, TestAbstractThing::kClassID, 7, 235, -1, 5000})
    {
        SCOPED_TRACE(classID);
        EXPECT_EQ(nullptr, Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_EQ(nullptr, Object::Produce(classID, 50, kMemBaseObject, kCreateObjectDefault));
    }
    // A refused class must leave nothing behind in the table under either id.
    EXPECT_EQ(0, Object::FindAllDerivedObjects(Object::kClassID, nullptr, false));
}

TEST_F(ObjectTableTest, PackedWordKeepsLabelHideFlagsAndPersistence)
{
    Object* object = Object::Produce(TestThing::kClassID, 0, kMemTexture, kCreateObjectDefault);
    EXPECT_EQ(kMemTexture, object->GetMemoryLabel());
    // Four bits are kept for hide flags: 0x1D is binary 11101, and dropping the top bit leaves
    // 1101, which is 0xD. The extra bit must not spill into the neighbouring fields.
    object->SetHideFlags(0x1D);
    EXPECT_EQ(0xD, object->GetHideFlags());
    object->SetIsPersistent(true);
    // With each field now set, the class id and label are read again to show that no setter wrote
    // over another's bits.
    object->SetTemporaryFlags(true);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(TestThing::kClassID, object->GetClassID());
    EXPECT_EQ(kMemTexture, object->GetMemoryLabel());
    EXPECT_EQ("TestThing", object->GetClassName());
    // Clearing persistence must clear that bit alone; the hide flags and the temporary flag are
    // checked afterwards for that reason.
    object->SetIsPersistent(false);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(0xD, object->GetHideFlags());
    EXPECT_TRUE(object->GetTemporaryFlags());
}

TEST_F(ObjectTableTest, ProfilerHeaderFlagFollowsTheLabelsAllocator)
{
    // Before the memory manager starts, every label is on the fallback heap,
    // which serves profiler headers.
    Object* object = NewObject<TestThing>();
    EXPECT_TRUE(object->HasProfilerHeader());

    // Once started, the default allocator serves headers and the per-thread
    // stack allocator of temporary memory does not.
    MemoryManager& memory = GetMemoryManager();
    // The static part is started before the per-thread part, and both are shut down in the
    // opposite order at the end.
    memory.StaticInitialize();
    memory.ThreadInitialize();
    Object* onDefault = Object::Produce(TestThing::kClassID, 0, kMemDefault, kCreateObjectDefault);
    Object* onTemp = Object::Produce(TestThing::kClassID, 0, kMemTempAlloc, kCreateObjectDefault);
    EXPECT_TRUE(onDefault->HasProfilerHeader());
    EXPECT_FALSE(onTemp->HasProfilerHeader());
    // Both objects go before the thread cleanup, because their memory belongs to allocators that
    // the cleanup and shutdown take down. The temporary one, made last, is released first.
    DestroySingleObject(onTemp);
    DestroySingleObject(onDefault);
    memory.ThreadCleanup();
    memory.StaticDestroy();
}

TEST_F(ObjectTableTest, DuplicateIdIsRefusedAndItsDestructionKeepsTheOthersEntry)
{
    Object* first = Object::Produce(TestThing::kClassID, 200, kMemBaseObject, kCreateObjectDefault);
    Object* second = nullptr;
    {
        // The refusal is silent: the capture proves that a duplicate id writes no log line.
        ScopedLogCapture log;
        // Produce still returns a usable object for a taken id. The object carries id 200, but the
        // table's entry stays with the first one.
        second = Object::Produce(TestThing::kClassID, 200, kMemBaseObject, kCreateObjectDefault);
        EXPECT_TRUE(log.lines.empty());
    }
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(first, Object::IDToPointerNoThreadCheck(200));
    // The entry for 200 belongs to the first object, so removing by id alone would make a live
    // object unfindable. Removal has to depend on which object the entry points at.
    DestroySingleObject(second);
    EXPECT_EQ(first, Object::IDToPointerNoThreadCheck(200));
    DestroySingleObject(first);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(200));
}

// The table is made with 131072 buckets and hashes an id with Jenkins'
// 32-bit integer mix of the id itself.
TEST_F(ObjectTableTest, TableStartsWithItsBucketsAndHashesIdsByTheIntegerMix)
{
    // A fresh table is made here so that the bucket count is the starting one, whatever the table
    // had been through before.
    Object::StaticDestroy();
    Object::StaticInitialize();
    ASSERT_NE(nullptr, Object::GetIDToPointerMap());
    EXPECT_EQ(131072u, Object::GetIDToPointerMap()->bucket_count());
    const std::pair<int, uint32_t> cases[] = {{0, 0x6b4ed927},        {2, 0xe267b84c},   {-12, 0x8a5e3b9b},
                                              {-14, 0xfee39558},      {100, 0x5d6832d4}, {-10002, 0xcbd28c1f},
                                              {2147483646, 0x34e4791}};
    for (const auto& [id, hash] : cases)
        EXPECT_EQ(hash, InstanceIDHashFunctor()(id)) << id;
    // The empty and deleted keys are no object's: their lookups find nothing.
    NewObject<TestThing>();
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(-1));
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(-2));
}

// Passed as user data to the callbacks, so that the order and the content of their calls can be
// compared afterwards.
struct EventRecord
{
    std::vector<std::string> calls;
};

// Reads the sender's id, which is valid because events fire before the destructor. It also writes
// to the shared destruction log, where its place relative to the destructor's own entry can be
// seen.
void RecordEvent(void* userData, Object* sender, int code)
{
    static_cast<EventRecord*>(userData)->calls.push_back(std::to_string(code) + " from " +
                                                         std::to_string(sender->GetInstanceID()));
    DestructionLog().push_back("event");
}

// A second function for the same user data, which gives two entries that differ in the function
// alone.
void OtherEvent(void* userData, Object*, int code)
{
    static_cast<EventRecord*>(userData)->calls.push_back("other " + std::to_string(code));
    DestructionLog().push_back("event");
}

TEST_F(ObjectTableTest, DestroyFiresBothEntriesOnceBeforeTheDestructor)
{
    EventRecord record;
    Object* object = NewObject<TestThing>();
    const int id = object->GetInstanceID();
    object->AddEvent(RecordEvent, &record);
    object->AddEvent(OtherEvent, &record);
    EXPECT_TRUE(object->HasEvent(RecordEvent, &record));
    const size_t entriesBefore = GetEventManager().GetLiveEntryCount();

    DestroySingleObject(object);

    // The entry added last is called first, so OtherEvent precedes RecordEvent. Code 2 is the
    // destruction event; for an object with id -12 the second text is "2 from -12".
    EXPECT_EQ((std::vector<std::string>{"other 2", "2 from " + std::to_string(id)}), record.calls);
    // Two events and then the class name: both callbacks ran before the destructor, and each ran
    // once.
    EXPECT_EQ((std::vector<std::string>{"event", "event", "TestThing"}), DestructionLog());
    EXPECT_EQ(entriesBefore - 2, GetEventManager().GetLiveEntryCount());
    EXPECT_EQ(nullptr, static_cast<TestThing*>(PPtr<TestThing>(id)));
    EXPECT_FALSE(IsObjectAvailable(id));
    // Neither looking up the dead id through PPtr nor asking for its availability led to a read by
    // the loader.
    EXPECT_TRUE(persistentManager.readCalls.empty());
    // Null is accepted and needs no check by the caller.
    DestroySingleObject(nullptr);
}

// The destruction event of an owner that destroys what it owns, looked up
// by its id (it may be gone already).
void DestroyOwned(void* ownedID, Object*, int)
{
    if (Object* owned = Object::IDToPointerNoThreadCheck(*static_cast<int*>(ownedID)))
        DestroySingleObject(owned);
}

// Destroying every object destroys one that its owner destroyed on its way
// only once: the owner made first, then the owner made second, so that the
// walk meets the owner first in one of the two.
TEST_F(ObjectTableTest, DestroyingAllObjectsDestroysWhatAnOwnerDestroysOnlyOnce)
{
    for (bool ownerFirst : {true, false})
    {
        // The log is shared by both rounds, so it is emptied to keep the first round's entries out
        // of the second comparison.
        DestructionLog().clear();
        Object* first = NewObject<TestThing>();
        Object* second = NewObject<TestThing>();
        Object* owner = ownerFirst ? first : second;
        int ownedID = (ownerFirst ? second : first)->GetInstanceID();
        // The event stores the address of ownedID, not its value, so the variable has to outlive
        // DestroyAllObjects.
        owner->AddEvent(DestroyOwned, &ownedID);

        DestroyAllObjects();

        // One entry per object; a second destruction of the owned one would add a third.
        EXPECT_EQ((std::vector<std::string>{"TestThing", "TestThing"}), DestructionLog()) << ownerFirst;
        EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(ownedID));
    }
}

// Removes another subscriber from the sender while the sender's events are being called, so the
// walk over the entries has to cope with a change under it.
void RemoveRecordEvent(void* userData, Object* sender, int code)
{
    static_cast<EventRecord*>(userData)->calls.push_back("remover " + std::to_string(code));
    sender->RemoveEvent(RecordEvent, userData);
}

TEST_F(ObjectTableTest, ASubscriberRemovedByAnotherDuringDestroyIsNotCalled)
{
    EventRecord record;
    Object* object = NewObject<TestThing>();
    // The order of adding matters: calls run from the newest entry to the oldest, so the remover
    // added second runs first and takes RecordEvent out before its turn.
    object->AddEvent(RecordEvent, &record);
    object->AddEvent(RemoveRecordEvent, &record);
    const size_t entriesBefore = GetEventManager().GetLiveEntryCount();
    DestroySingleObject(object);
    EXPECT_EQ((std::vector<std::string>{"remover 2"}), record.calls);
    // Both entries are given back exactly once, one by the removal inside the callback and one by
    // the destruction.
    EXPECT_EQ(entriesBefore - 2, GetEventManager().GetLiveEntryCount());
}

TEST_F(ObjectTableTest, RemovedEventIsNotCalled)
{
    EventRecord record;
    Object* object = NewObject<TestThing>();
    object->AddEvent(RecordEvent, &record);
    object->AddEvent(OtherEvent, &record);
    // Removal matches function and user data together; OtherEvent shares the data and must stay.
    object->RemoveEvent(RecordEvent, &record);
    EXPECT_FALSE(object->HasEvent(RecordEvent, &record));
    // Events can be fired without destroying the object, and the code is handed to the subscriber
    // unchanged.
    object->InvokeEvent(7);
    EXPECT_EQ((std::vector<std::string>{"other 7"}), record.calls);
    object->RemoveEvent(OtherEvent, &record);
    EXPECT_FALSE(object->HasEvents());
}

TEST_F(ObjectTableTest, DestroyingAPersistentObjectTellsTheLoaderFirst)
{
    const int id = persistentManager.AddFileObject("level0", 3, TestThing::kClassID);
    // Converting the PPtr loads the object from the fake file, and an object that came from a file
    // is marked persistent.
    Object* object = PPtr<TestThing>(id);
    ASSERT_NE(nullptr, object);
    EXPECT_TRUE(object->IsPersistent());
    DestroySingleObject(object);
    // The loader is told exactly once, with the object's id. An object that is not persistent has
    // no such tie to a file.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{id, 1}}), persistentManager.unpersistCalls);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
}

TEST_F(ObjectTableTest, FindAllDerivedObjectsCountsAndSorts)
{
    const int fileID = persistentManager.AddFileObject("level0", 1, TestDerivedThing::kClassID);
    Object* loaded = PPtr<Object>(fileID);
    ASSERT_NE(nullptr, loaded);
    Object* a = NewObject<TestThing>();
    Object* b = NewObject<TestDerivedThing>();
    Object* asset = NewObject<TestAsset>();

    // The four are the loaded object, a, b and the asset. Three of them are TestThing or derived
    // from it, and one is a NamedObject; a null list asks for the count alone.
    EXPECT_EQ(4, Object::FindAllDerivedObjects(Object::kClassID, nullptr, false));
    EXPECT_EQ(3, Object::FindAllDerivedObjects(TestThing::kClassID, nullptr, false));
    EXPECT_EQ(1, Object::FindAllDerivedObjects(NamedObject::kClassID, nullptr, false));

    std::vector<int> ids{7};  // kept and sorted with the rest
    EXPECT_EQ(3, Object::FindAllDerivedObjects(TestThing::kClassID, &ids, true));
    // Run-time ids count down, so the newer b (-14) sorts before a (-12), and the positive file id
    // comes after both. The return value of 3 leaves out the 7 that was already in the list.
    EXPECT_EQ((std::vector<int>{b->GetInstanceID(), a->GetInstanceID(), fileID, 7}), ids);

    std::vector<int> unsorted{7};
    // No object belongs to class 9, so the count is 0 and the caller's list keeps its content.
    EXPECT_EQ(0, Object::FindAllDerivedObjects(9, &unsorted, true));
    EXPECT_EQ(std::vector<int>{7}, unsorted);

    std::vector<Object*> objects;
    EXPECT_EQ(4, Object::FindObjectsOfType(Object::kClassID, &objects, true));
    EXPECT_EQ((std::vector<Object*>{asset, b, a, loaded}), objects);
}

// The counts by exact class follow the table: objects entered and left,
// a duplicate id refused, an object made off the main thread counted
// only once registered, and a fresh table (a restart) counting nothing
// of what the old one held, even when those objects are destroyed later.
TEST_F(ObjectTableTest, CountsByExactClassFollowTheTable)
{
    // Gives the count for TestThing and then for TestDerivedThing. The classes are counted
    // exactly, so a derived object does not raise the first number.
    auto counts = [] {
        return std::vector<int>{Object::CountObjectsOfExactClass(TestThing::kClassID),
                                Object::CountObjectsOfExactClass(TestDerivedThing::kClassID)};
    };
    EXPECT_EQ((std::vector<int>{0, 0}), counts());
    Object* a = NewObject<TestThing>();
    Object* b = NewObject<TestThing>();
    Object* derived = NewObject<TestDerivedThing>();
    EXPECT_EQ((std::vector<int>{2, 1}), counts());

    Object* first = Object::Produce(TestThing::kClassID, 300, kMemBaseObject, kCreateObjectDefault);
    Object* duplicate = nullptr;
    {
        ScopedLogCapture log;
        duplicate = Object::Produce(TestThing::kClassID, 300, kMemBaseObject, kCreateObjectDefault);
    }
    EXPECT_EQ((std::vector<int>{3, 1}), counts());
    DestroySingleObject(duplicate);
    // The duplicate was never counted, so its destruction must not lower the count: 3 stays 3.
    EXPECT_EQ((std::vector<int>{3, 1}), counts());

    Object* threaded = Object::Produce(TestDerivedThing::kClassID, 302, kMemBaseObject, kCreateObjectFromNonMainThread);
    EXPECT_EQ((std::vector<int>{3, 1}), counts());
    Object::RegisterInstanceID(threaded);
    EXPECT_EQ((std::vector<int>{3, 2}), counts());

    DestroySingleObject(a);
    DestroySingleObject(derived);
    // From {3, 2}, one TestThing and one derived object have left, which gives {2, 1}.
    EXPECT_EQ((std::vector<int>{2, 1}), counts());
    // Ids at and beyond the ends of the class range give 0 instead of reading outside the counts.
    for (int classID : {-1, 0, Object::kMaxClassIDCount, 5000})
        EXPECT_EQ(0, Object::CountObjectsOfExactClass(classID)) << classID;

    // Three objects outlive the old table here, and the new one knows nothing of them.
    Object::StaticDestroy();
    Object::StaticInitialize();
    EXPECT_EQ((std::vector<int>{0, 0}), counts());
    // These were counted by the old table. Lowering the new counts for them would take those below
    // zero, and later searches rely on the counts.
    for (Object* old : {b, first, threaded})
        DestroySingleObject(old);
    EXPECT_EQ((std::vector<int>{0, 0}), counts());
    Object* fresh = NewObject<TestDerivedThing>();
    EXPECT_EQ((std::vector<int>{0, 1}), counts());
    DestroySingleObject(fresh);
    EXPECT_EQ((std::vector<int>{0, 0}), counts());
}

// A search by class finds every object of the class and of the classes
// derived from it, however many of each the table holds (the search ends
// once it has found as many as the counts say there are, and skips the
// walk when they say none): with objects left, objects made off the main
// thread not yet entered, and a class emptied again.
TEST_F(ObjectTableTest, SearchByClassFindsEveryObjectOfTheClassAndItsDerivedOnes)
{
    // The values serve as indexes into Query::matches, so their order must agree with the columns
    // of the queries below.
    enum Kind
    {
        kThing,
        kDerived,
        kAsset
    };
    struct Query
    {
        int classID;
        bool matches[3];  // by kind
    };
    const Query queries[] = {{Object::kClassID, {true, true, true}},
                             {TestThing::kClassID, {true, true, false}},
                             {TestDerivedThing::kClassID, {false, true, false}},
                             {NamedObject::kClassID, {false, false, true}},
                             {9, {false, false, false}}};
    std::vector<std::pair<Object*, Kind>> live;
    // Compares each query with a plain model: the live list filtered by kind. Every change to the
    // table must be mirrored in that list before the next check.
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const Query& query : queries)
        {
            SCOPED_TRACE(query.classID);
            std::vector<Object*> expected;
            for (const auto& [object, kind] : live)
                if (query.matches[kind])
                    expected.push_back(object);
            // The expected objects are put in instance id order, since the search is asked for a
            // sorted result and the vectors are compared element by element.
            std::sort(expected.begin(), expected.end(), CompareInstanceID);
            std::vector<Object*> found;
            EXPECT_EQ(int(expected.size()), Object::FindObjectsOfType(query.classID, &found, true));
            EXPECT_EQ(expected, found);
            // The call without a list must arrive at the same number as the one that collects the
            // objects.
            EXPECT_EQ(int(expected.size()), Object::FindAllDerivedObjects(query.classID, nullptr, false));
        }
    };
    check("an empty table");

    // Makes 300 things, 100 derived ones (every third i) and 6 assets (i = 0, 50, 100, 150, 200,
    // 250), 406 objects in all, so that the classes differ widely in number.
    for (int i = 0; i < 300; ++i)
    {
        live.push_back({NewObject<TestThing>(), kThing});
        if (i % 3 == 0)
            live.push_back({NewObject<TestDerivedThing>(), kDerived});
        if (i % 50 == 0)
            live.push_back({NewObject<TestAsset>(), kAsset});
    }
    check("objects of every kind");

    // Deliberately not added to the live list yet: a search must neither return nor count it
    // before it is registered.
    Object* threaded = Object::Produce(TestDerivedThing::kClassID, 500, kMemBaseObject, kCreateObjectFromNonMainThread);
    check("one made off the main thread, not entered");
    Object::RegisterInstanceID(threaded);
    live.push_back({threaded, kDerived});
    check("that one entered");

    // Every other object left, the assets and derived ones all.
    std::vector<std::pair<Object*, Kind>> kept;
    // The index runs over the mixed list, so a thing is kept when its position there is even, not
    // when it is every second thing.
    for (size_t i = 0; i < live.size(); ++i)
        if (live[i].second == kThing && i % 2 == 0)
            kept.push_back(live[i]);
        else
            DestroySingleObject(live[i].first);
    live.swap(kept);
    check("only things left");

    // The asset count has dropped to 0 and rises again, so a search that skipped the walk a moment
    // ago has to make it now.
    live.push_back({NewObject<TestAsset>(), kAsset});
    check("one asset again");
}

TEST_F(ObjectTableTest, CheckInstanceIDsLoadedZeroesLoadedIds)
{
    Object* live = NewObject<TestThing>();
    int ids[] = {live->GetInstanceID(), 4242, 0};
    // The count covers the first two ids. The live object's id becomes 0, while 4242, which names
    // no object in memory, is left as it is.
    Object::CheckInstanceIDsLoaded(ids, 2);
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(4242, ids[1]);
    int untouched[] = {live->GetInstanceID()};
    // A count of zero or below touches nothing, even though the id in the array is loaded.
    Object::CheckInstanceIDsLoaded(untouched, 0);
    Object::CheckInstanceIDsLoaded(untouched, -3);
    EXPECT_EQ(live->GetInstanceID(), untouched[0]);
}

TEST_F(ObjectTableTest, LookupsWithoutTableFindNothing)
{
    // With no table, lookups answer as if nothing were loaded: null, a count of 0, and an id list
    // left unchanged.
    Object::StaticDestroy();
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(-12));
    EXPECT_EQ(0, Object::FindAllDerivedObjects(0, nullptr, false));
    int ids[] = {-12};
    Object::CheckInstanceIDsLoaded(ids, 1);
    EXPECT_EQ(-12, ids[0]);
    // The table is made again so that the fixture finds one when it ends the test.
    Object::StaticInitialize();
}

TEST_F(ObjectTableTest, AvailabilityAsksTheLoaderOnlyForObjectsNotInMemory)
{
    const int id = persistentManager.AddFileObject("level0", 1, TestThing::kClassID);
    const int abstractID = persistentManager.AddFileObject("level0", 2, TestAbstractThing::kClassID);
    EXPECT_TRUE(IsObjectAvailable(id));
    // The file has an entry for this id, but its class is abstract and no object could be made
    // from it.
    EXPECT_FALSE(IsObjectAvailable(abstractID));
    EXPECT_FALSE(IsObjectAvailable(id + 1000));
    EXPECT_TRUE(IsObjectAvailable(NewObject<TestThing>()->GetInstanceID()));
    // Id 0 and a run-time id give null without a read, as the empty list of read calls shows
    // below.
    EXPECT_EQ(nullptr, ReadObjectFromPersistentManager(0));
    EXPECT_EQ(nullptr, ReadObjectFromPersistentManager(-12));
    EXPECT_TRUE(persistentManager.readCalls.empty());
}

TEST_F(ObjectTableTest, ThreadSafeLookupReadsThreadedOffTheMainThread)
{
    const int id = persistentManager.AddFileObject("level0", 1, TestThing::kClassID);
    Object* live = NewObject<TestThing>();
    // The async policy makes the lookups run on another thread; the default policy could put them
    // off until get() and run them on this one.
    auto lookup = std::async(std::launch::async, [&] {
        return std::make_pair(InstanceIDToObjectThreadSafe(live->GetInstanceID()), InstanceIDToObjectThreadSafe(id));
    });
    ASSERT_EQ(std::future_status::ready, lookup.wait_for(std::chrono::seconds(10)));
    const auto found = lookup.get();
    EXPECT_EQ(live, found.first);
    ASSERT_NE(nullptr, found.second);
    // One threaded read, for the file's id: the live object was found in the table and never
    // reached the loader.
    EXPECT_EQ(std::vector<int>{id}, persistentManager.threadedReadCalls);
    // Made in mode 1: waits outside the table for the main thread.
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
    Object::RegisterInstanceID(found.second);
    // Once registered, the object is found in memory, and the main-thread read path has not been
    // used at any point.
    EXPECT_EQ(found.second, InstanceIDToObjectThreadSafe(id));
    EXPECT_TRUE(persistentManager.readCalls.empty());
}

TEST_F(ObjectTableTest, ImmediateDestructionSwitch)
{
    EXPECT_FALSE(GetDisableImmediateDestruction());
    SetDisableImmediateDestruction(true);
    EXPECT_TRUE(GetDisableImmediateDestruction());
    // The switch is global, so it is put back to the state that the first check of this test
    // expects.
    SetDisableImmediateDestruction(false);
    EXPECT_FALSE(GetDisableImmediateDestruction());
}

// The script component (114) is one of the engine's classes.
class ScriptIdentityTest : public ObjectTestWithClasses
{
};

TEST_F(ScriptIdentityTest, CachedWrapperIsPinnedAndUnboundOnDestruction)
{
    Object* object = NewObject<TestThing>();
    ScriptingObject wrapper = MakeWrapper(object);
    object->SetCachedScriptingObject(&wrapper);
    // Binding a wrapper takes one handle, which keeps it alive while the object refers to it.
    EXPECT_EQ(1, scripting.liveHandles);
    EXPECT_EQ(&wrapper, object->GetCachedScriptingObject());
    DestroySingleObject(object);
    EXPECT_EQ(0, scripting.liveHandles);
    // Destruction releases the handle and also clears the wrapper's pointer, so that script code
    // holding the wrapper does not reach freed memory.
    EXPECT_EQ(nullptr, wrapper.cachedPtr);
}

TEST_F(ScriptIdentityTest, CompareBaseObjects)
{
    Object* live = NewObject<TestThing>();
    Object* doomed = NewObject<TestThing>();
    ScriptingObject liveA = MakeWrapper(live), liveB = MakeWrapper(live);
    ScriptingObject other = MakeWrapper(NewObject<TestThing>());
    // Two wrappers of one doomed object. The first is bound, so the destruction clears its
    // pointer; the second is not bound and is cleared by hand below.
    ScriptingObject dead = MakeWrapper(doomed), deadToo = MakeWrapper(doomed);
    doomed->SetCachedScriptingObject(&dead);
    DestroySingleObject(doomed);
    deadToo.cachedPtr = nullptr;

    struct Case
    {
        ScriptingWrapperPtr a, b;
        bool equal;
    };
    // A wrapper whose object is gone equals null and any other such wrapper. Live wrappers are
    // compared by the object they point at, so liveA equals liveB although they are two wrappers.
    const Case cases[] = {{nullptr, nullptr, true}, {&liveA, nullptr, false}, {nullptr, &liveA, false},
                          {&dead, nullptr, true},   {nullptr, &dead, true},   {&dead, &deadToo, true},
                          {&liveA, &liveB, true},   {&liveA, &other, false},  {&liveA, &dead, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.equal, Scripting::CompareBaseObjects(c.a, c.b)) << (&c - cases);
}

TEST_F(ScriptIdentityTest, WrapperWithoutPointerIsValidUnlessItIsAScriptComponent)
{
    ScriptingObject thing = MakeWrapper(NewObject<TestThing>());
    ScriptingObject script = MakeWrapper(NewObject<MonoBehaviour>());
    EXPECT_TRUE(Scripting::IsValidObjectReference(&script));
    // Both pointers are cleared by hand while the objects still live, so the class is what decides
    // the differing answers below.
    thing.cachedPtr = nullptr;
    script.cachedPtr = nullptr;
    EXPECT_TRUE(Scripting::IsValidObjectReference(&thing));
    EXPECT_FALSE(Scripting::IsValidObjectReference(&script));
    EXPECT_FALSE(Scripting::IsValidObjectReference(nullptr));
}
}  // namespace
