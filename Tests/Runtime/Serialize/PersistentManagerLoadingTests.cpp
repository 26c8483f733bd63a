// The persistent manager as a loader: files written to a temporary data
// folder and read on an engine thread into the activation queue (by list
// of ids, whole files, reserved blocks of ids), integration on the main
// thread within a budget while the loading thread waits, or all at once,
// reads from other threads through the object model, main-thread reads of
// queued objects, reloads, availability, and the errors of the loader.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Input/TimeSinceStartup.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Serialize/AwakeRecordingSupport.h"
#include "Tests/Runtime/Serialize/PersistentManagerFolderTest.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// A stored asset that records its awake calls; on its threaded awake it can
// follow its reference from the loading thread, as a real class may.
class LoadAsset : public NamedObject
{
    // The class id 229 is what StoredAsset puts into a test file by default, through kClassID, so
    // the loader creates a LoadAsset for each stored object that names no other class.
    VX_DECLARE_OBJECT(LoadAsset, NamedObject, 229, false)
    VX_DECLARE_TRANSFER_REDIRECTS(LoadAsset)
public:
    LoadAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    // Counts each destruction, so a test can tell that a surplus copy was read and thrown away, or
    // how many queued objects were freed with the manager.
    ~LoadAsset() override { ++s_Destroyed; }

    // The order of the fields is the stored format: the base class reads the name first, then come
    // the value and the reference. LoadAssetData writes its bytes by hand in the same order, so a
    // field added or moved here has to be changed there too.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Other, "m_Other");
    }

    // Records the call after the base class has run. The tests read the log to check the mode, the
    // order and the number of the awakes on the main thread.
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        AwakeLog::Record(*this, mode);
    }

    // Counts the call and, if the switch is on, looks up the referenced object by id from the
    // loading thread. That lookup can read the object on demand, so this method may run for a
    // second asset while the first one is still inside it.
    void AwakeFromLoadThreaded() override
    {
        ++s_ThreadAwakeCalls;
        if (s_FollowReferenceOnThreadAwake)
            m_Followed = InstanceIDToObjectThreadSafe(m_Other.GetInstanceID());
    }

    int m_Value = 0;
    PPtr<LoadAsset> m_Other;
    // Holds the raw result of the lookup. Tests compare it with the object table after
    // integration, to show that the loader kept one object per id and not a second copy.
    Object* m_Followed = nullptr;

    // These counters are shared by all instances and by the main and loading threads, hence
    // atomic. They outlive a test, so the fixture's SetUp has to reset them.
    static std::atomic<int> s_ThreadAwakeCalls;
    static std::atomic<bool> s_FollowReferenceOnThreadAwake;
    static std::atomic<int> s_Destroyed;
};

std::atomic<int> LoadAsset::s_ThreadAwakeCalls{0};
std::atomic<bool> LoadAsset::s_FollowReferenceOnThreadAwake{false};
std::atomic<int> LoadAsset::s_Destroyed{0};

// A second recording class, derived from a manager base, so that a test can fill the manager group
// of an awake queue next to the asset group.
VX_TEST_AWAKE_RECORDING_CLASS(LoadManager, GlobalGameManager, 232)

// The stored form of a LoadAsset: an empty name, the value, and the
// reference as (local file index, file id).
Bytes LoadAssetData(int value, int localFileIndex = 0, int fileID = 0)
{
    // Four 32-bit values without padding. LoadAssetData(30, 1, 7) gives 0, 30, 1, 7: no name,
    // value 30, and file id 7 in the first external file. Local file index 0 means the file
    // itself, and file id 0 gives a null reference.
    Bytes bytes;
    AppendValue<int32_t>(bytes, 0);
    AppendValue<int32_t>(bytes, value);
    AppendValue<int32_t>(bytes, localFileIndex);
    AppendValue<int32_t>(bytes, fileID);
    return bytes;
}

// The messages of the captured log entries, without the file and line
// that the log adds below them.
std::vector<std::string> Messages(const ScopedLogCapture& log)
{
    // An entry without a line break is kept whole, because find then returns npos and substr takes
    // everything up to the end.
    std::vector<std::string> messages;
    for (const std::string& line : log.Lines())
        messages.push_back(line.substr(0, line.find('\n')));
    return messages;
}

constexpr double kThreadTimeoutSeconds = 20.0;

// Runs a function on an engine thread (which sets up its own temporary
// memory). Join waits a bounded time: a thread that does not finish ends
// the test run rather than hanging it.
class TestThread
{
public:
    // The thread starts in the constructor's body, not in the initializer list, so m_Done and
    // m_Joined are already initialised when Entry first touches this object.
    explicit TestThread(std::function<void()> body) : m_Body(std::move(body)) { m_Thread.Run(&Entry, this); }
    // Joining here covers a test that leaves early through a failed ASSERT. The body captures
    // locals of the test by reference, so a TestThread must be declared after them and is then
    // destroyed, and joined, before they are.
    ~TestThread() { Join(); }
    // The running thread holds a raw pointer to this object, so it can be neither copied nor
    // moved.
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    // True once the body has returned. The atomic load pairs with the store in Entry, so a thread
    // that sees true also sees the plain variables that the body wrote.
    bool Done() const { return m_Done.load(); }

    // Can be called more than once; the destructor relies on this after an explicit Join. It polls
    // the done flag instead of waiting on the thread directly, because only the polling loop has a
    // deadline.
    void Join()
    {
        if (m_Joined)
            return;
        const double deadline = GetTimeSinceStartup() + kThreadTimeoutSeconds;
        while (!Done() && GetTimeSinceStartup() < deadline)
            Thread::Sleep(0.001);
        if (!Done())
        {
            // Returning is no option here: the thread would go on using this object and the locals
            // of the test after they are gone.
            fprintf(stderr, "a loading-thread test did not finish in %.0f seconds\n", kThreadTimeoutSeconds);
            std::abort();
        }
        // The body is over at this point, so this waits just for the last steps of Entry.
        m_Thread.WaitForExit(false);
        m_Joined = true;
    }

private:
    // Static, so that it can be passed as a plain function pointer; the object comes back through
    // the argument. Setting the done flag is its last use of the object, and Join still waits for
    // the thread itself before the object may go.
    static void* Entry(void* self)
    {
        TestThread& thread = *static_cast<TestThread*>(self);
        thread.m_Body();
        thread.m_Done.store(true);
        return nullptr;
    }

    std::function<void()> m_Body;
    Thread m_Thread;
    std::atomic<bool> m_Done{false};
    bool m_Joined = false;
};

class PersistentManagerLoadingTest : public PersistentManagerFolderTest
{
protected:
    // Stored objects can be created only for registered classes; AvailabilityOfStoredObjects shows
    // an unregistered class id counting as unavailable.
    void RegisterTestClasses() override
    {
        LoadAsset::RegisterClass();
        LoadManager::RegisterClass();
    }

    // The base class builds the manager first. The awake log and the counters are global state
    // that an earlier test may have filled, so they start afresh here.
    void SetUp() override
    {
        PersistentManagerFolderTest::SetUp();
        AwakeLog::Clear();
        LoadAsset::s_ThreadAwakeCalls = 0;
        LoadAsset::s_FollowReferenceOnThreadAwake = false;
        LoadAsset::s_Destroyed = 0;
    }

    void TearDown() override
    {
        // The manager is null when a test has destroyed it itself, as the test of freed objects
        // does. The check has to come before the base TearDown, which resets the manager and its
        // queue. A test that creates a queue entry by hand must therefore also finish and release
        // it.
        if (m_Manager != nullptr)
        {
            EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate()) << "a test left objects in the activation queue";
        }
        PersistentManagerFolderTest::TearDown();
    }

    struct StoredAsset
    {
        int fileID;
        Bytes data;
        // The default allows the short form {fileID, data}; a third value, as in {1,
        // LoadAssetData(1), 130}, stores the object under another class.
        int classID = LoadAsset::kClassID;
    };

    // Builds the layout and writes it under a bare name in the current folder. The order of the
    // externals matters: a reference with local file index 1 means the first path in the list,
    // index 2 the second.
    void WriteFile(const std::string& name, const std::vector<StoredAsset>& assets,
                   const std::vector<std::string>& externals = {})
    {
        SerializedFileLayout layout;
        for (const StoredAsset& asset : assets)
            layout.objects.push_back({asset.fileID, asset.classID, asset.data});
        for (const std::string& path : externals)
        {
            FileIdentifier external;
            external.path = path;
            layout.externals.push_back(external);
        }
        WriteLayout(name, layout);
    }

    // "assets.assets": file ids 1, 2 and 3 with values 10, 20 and 30; asset
    // 2 refers to asset 1 in the same file, asset 3 to asset 7 of
    // "other.assets" (value 70).
    void WriteAssets()
    {
        WriteFile("other.assets", {{7, LoadAssetData(70)}});
        WriteFile("assets.assets", {{1, LoadAssetData(10)}, {2, LoadAssetData(20, 0, 1)}, {3, LoadAssetData(30, 1, 7)}},
                  {"other.assets"});
    }

    // Gives the same id for the same path and file id on each call. Neither the file nor the
    // object has to exist, which the tests of missing objects use.
    int IDOf(const std::string& path, int fileID) { return Manager().GetInstanceIDFromPathAndFileID(path, fileID); }

    // Looks in the object table alone and does not load, unlike a conversion from PPtr. Null
    // therefore also means an object that is read but still waits in the activation queue. The
    // cast is unchecked, so the id has to be that of a LoadAsset.
    LoadAsset* InTable(int instanceID)
    {
        return static_cast<LoadAsset*>(Object::IDToPointerNoThreadCheck(instanceID));
    }

    // Returns only when the body has finished, so the body may capture by reference and its
    // results can be read afterwards without a lock. The main thread is blocked meanwhile, so a
    // body that waits for integration needs a TestThread and a main thread that integrates.
    static void OnLoadingThread(std::function<void()> body)
    {
        TestThread thread(std::move(body));
        thread.Join();
    }

    // Integrates on the main thread, a budget at a time, until the loading
    // thread is done.
    void IntegrateUntilDone(TestThread& loader, float budget)
    {
        // If the loader hangs, this loop runs out first and Join then waits its own time, so the
        // run ends after about 40 seconds at worst.
        const double deadline = GetTimeSinceStartup() + kThreadTimeoutSeconds;
        while (!loader.Done() && GetTimeSinceStartup() < deadline)
        {
            Manager().IntegrateThreadedObjects(budget);
            Thread::Sleep(0.001);
        }
        loader.Join();
    }

    // Lists the modes in the order of the calls. Comparing the result with a list of one mode
    // therefore also proves that the object was awoken exactly once, and an empty list that it was
    // not awoken at all.
    std::vector<AwakeFromLoadMode> ModesOf(int instanceID)
    {
        std::vector<AwakeFromLoadMode> modes;
        for (const AwakeCall& call : AwakeLog::Get())
            if (call.instanceID == instanceID)
                modes.push_back(call.mode);
        return modes;
    }

};

// The expected output is scale * itemsDone / itemCount. One of four items at scale 1.0 gives 0.25,
// and three of three at scale 0.9 give 0.9. Five items against a count of two stop at 2, so the
// output stays at 1.0.
TEST(LoadProgressTest, AdvancesOncePerItemAndNeverPastItsCount)
{
    struct Case
    {
        float itemCount;
        float scale;
        int items;
        float expectedDone;
        float expectedOut;
    };
    const Case cases[] = {
        {3, 0.9f, 3, 3, 0.9f},
        {4, 1.0f, 1, 1, 0.25f},
        {2, 1.0f, 5, 2, 1.0f},  // more items than expected
        {0, 0.9f, 1, 0, 1.0f},  // nothing expected: shown as done
    };
    for (const Case& c : cases)
    {
        // A value outside the valid range, so an output that was not written shows up as a
        // failure.
        float out = -1.0f;
        LoadProgress progress{&out, c.scale, c.itemCount, 0.0f};
        for (int i = 0; i < c.items; ++i)
            progress.ItemProcessed();
        EXPECT_FLOAT_EQ(progress.itemsDone, c.expectedDone) << "item count " << c.itemCount;
        EXPECT_FLOAT_EQ(out, c.expectedOut) << "item count " << c.itemCount;
    }
    // The output pointer may be null; the items are still counted.
    LoadProgress silent{nullptr, 1.0f, 1.0f, 0.0f};
    silent.ItemProcessed();
    EXPECT_FLOAT_EQ(silent.itemsDone, 1.0f);
}

// The list mixes a null id, an id to be read and an id already in the object table. Just the
// second one leads to a read, yet all three count as progress, so the bar reaches its end.
TEST_F(PersistentManagerLoadingTest, ListLoadSkipsNullAndLoadedIdsAndCountsEveryItem)
{
    WriteAssets();
    const int a = IDOf("assets.assets", 1);
    const int b = IDOf("assets.assets", 3);
    LoadAsset* loaded = PPtr<LoadAsset>(b);
    ASSERT_NE(loaded, nullptr);
    // Drops the awake that the main-thread read of the third asset has just recorded, so that the
    // log shows nothing but what the list load causes.
    AwakeLog::Clear();

    const int ids[] = {0, a, b};
    float out = 0.0f;
    LoadProgress progress{&out, 0.9f, 3.0f, 0.0f};
    OnLoadingThread([&] { Manager().LoadObjectsThreaded(ids, 3, &progress); });

    EXPECT_FLOAT_EQ(progress.itemsDone, 3.0f);
    EXPECT_FLOAT_EQ(out, 0.9f);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], a);
    EXPECT_EQ(ids[2], b);
    // Only a was read: it waits, neither in the table nor awoken.
    EXPECT_EQ(LoadAsset::s_ThreadAwakeCalls, 1);
    Object* queued = Manager().GetFromActivationQueue(a);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(Manager().GetFromActivationQueue(b), nullptr);
    EXPECT_EQ(InTable(a), nullptr);
    EXPECT_TRUE(AwakeLog::Get().empty());

    Manager().IntegrateAllThreadedObjects();
    // Integration puts the very object that was queued into the table; it does not make a new one.
    EXPECT_EQ(InTable(a), queued);
    EXPECT_EQ(InTable(a)->m_Value, 10);
    EXPECT_TRUE(InTable(a)->IsPersistent());
    EXPECT_EQ(ModesOf(a), std::vector<AwakeFromLoadMode>{kDidLoadThreaded});
    EXPECT_TRUE(ModesOf(b).empty());
}

// Null id arrays with a count of -1 ask for every object in the file. The loader then permits
// integration and waits, so the main thread has to keep integrating until the loader is done.
TEST_F(PersistentManagerLoadingTest, WholeFileLoadIntegratesWithinTheBudgetWhileTheLoaderWaits)
{
    WriteAssets();
    const int otherID = IDOf("other.assets", 7);
    LoadProgress progress{nullptr, 1.0f, 1.0f, 0.0f};
    int result = -1;
    TestThread loader([&] {
        result = Manager().LoadFileCompletelyThreaded("assets.assets", nullptr, nullptr, -1, false, &progress);
        Manager().AllowIntegrationWithTimeoutAndWait();
    });
    // A main-thread read while the batch may be running waits for it.
    LoadAsset* other = PPtr<LoadAsset>(otherID);
    IntegrateUntilDone(loader, 0.004f);

    EXPECT_EQ(result, 0);
    // The load replaces the count of 1 given above with 4, one more than the three objects, so the
    // objects alone bring the progress to 3 of 4.
    EXPECT_FLOAT_EQ(progress.itemCount, 4.0f);
    EXPECT_FLOAT_EQ(progress.itemsDone, 3.0f);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->m_Value, 70);
    const int values[] = {10, 20, 30};
    for (int fileID = 1; fileID <= 3; ++fileID)
    {
        LoadAsset* asset = InTable(IDOf("assets.assets", fileID));
        ASSERT_NE(asset, nullptr) << "file id " << fileID;
        EXPECT_EQ(asset->m_Value, values[fileID - 1]);
        EXPECT_TRUE(asset->IsPersistent());
        EXPECT_EQ(ModesOf(asset->GetInstanceID()), std::vector<AwakeFromLoadMode>{kDidLoadThreaded});
    }
    // Three, not four: the asset of the other file was read by the main thread, whose reads do not
    // make the threaded awake call.
    EXPECT_EQ(LoadAsset::s_ThreadAwakeCalls, 3);
    // References resolve in the file and across its external reference.
    EXPECT_EQ(static_cast<LoadAsset*>(InTable(IDOf("assets.assets", 2))->m_Other), InTable(IDOf("assets.assets", 1)));
    EXPECT_EQ(static_cast<LoadAsset*>(InTable(IDOf("assets.assets", 3))->m_Other), other);
}

// With a budget of zero a call still integrates one object, so progress is certain, but no more
// than one. The awake log has to match the order of the queue, which here is the order of the file
// ids.
TEST_F(PersistentManagerLoadingTest, ZeroBudgetIntegratesOneObjectPerCallInQueueOrder)
{
    WriteAssets();
    OnLoadingThread(
        [&] { Manager().LoadFileCompletelyThreaded("assets.assets", nullptr, nullptr, -1, false, nullptr); });
    const std::vector<int> ids = {IDOf("assets.assets", 1), IDOf("assets.assets", 2), IDOf("assets.assets", 3)};

    // Until the loading thread asks for it, nothing is integrated.
    Manager().IntegrateThreadedObjects(1000.0f);
    EXPECT_EQ(InTable(ids[0]), nullptr);
    EXPECT_TRUE(Manager().HasThreadedObjectsToIntegrate());

    TestThread waiter([&] { Manager().AllowIntegrationWithTimeoutAndWait(); });
    size_t integrated = 0;
    const double deadline = GetTimeSinceStartup() + kThreadTimeoutSeconds;
    // The number of calls is not fixed, since the waiter may not have permitted integration yet
    // and early calls then do nothing.
    while (integrated < ids.size() && GetTimeSinceStartup() < deadline)
    {
        Manager().IntegrateThreadedObjects(0.0f);
        // Counts the integrated objects from the front without a gap. With two done, now is 2 and
        // the third id must still be absent; an object integrated ahead of its turn fails the
        // check below.
        size_t now = 0;
        while (now < ids.size() && InTable(ids[now]) != nullptr)
            ++now;
        for (size_t i = now; i < ids.size(); ++i)
            EXPECT_EQ(InTable(ids[i]), nullptr) << "integrated out of queue order";
        EXPECT_LE(now, integrated + 1) << "more than one object in one call";
        integrated = now;
    }
    waiter.Join();
    EXPECT_EQ(integrated, ids.size());
    EXPECT_EQ(AwakeLog::InstanceIDs(), ids);
}

// The hand-made entry is created before the load and so stands ahead of the three real ones.
// Integration must stop at it rather than pass over it, even with a large budget.
TEST_F(PersistentManagerLoadingTest, IncompleteFrontEntryStallsIntegrationWithItsMessage)
{
    WriteAssets();
    // The front entry is one whose read has not finished.
    ThreadedAwakeData& front = Manager().CreateThreadActivationQueueEntry(IDOf("missing.assets", 1));
    OnLoadingThread(
        [&] { Manager().LoadFileCompletelyThreaded("assets.assets", nullptr, nullptr, -1, false, nullptr); });

    TestThread waiter([&] { Manager().AllowIntegrationWithTimeoutAndWait(); });
    {
        ScopedLogCapture log;
        const double deadline = GetTimeSinceStartup() + kThreadTimeoutSeconds;
        // Repeats the call because integration, and with it the message, starts only when the
        // waiter has permitted it. The loop ends at the first message, so exactly one is expected.
        while (log.Count("Stalling Integration") == 0 && GetTimeSinceStartup() < deadline)
        {
            Manager().IntegrateThreadedObjects(1000.0f);
            Thread::Sleep(0.001);
        }
        EXPECT_EQ(Messages(log),
                  std::vector<std::string>{"Stalling Integration because ThreadAwake for object is not completed"});
        for (int fileID = 1; fileID <= 3; ++fileID)
            EXPECT_EQ(InTable(IDOf("assets.assets", fileID)), nullptr);
    }
    // Once the read is done (it found nothing) the queue moves on.
    front.threadAwakeCompleted = true;
    // The reference to the front entry was taken before three more entries were queued, so this
    // test also relies on entries keeping their address while the queue grows.
    IntegrateUntilDone(waiter, 1000.0f);
    for (int fileID = 1; fileID <= 3; ++fileID)
        EXPECT_NE(InTable(IDOf("assets.assets", fileID)), nullptr);
}

// A main-thread read has to look in the activation queue before it turns to the file, and take the
// entry out of the queue. The mode stays that of a threaded load, since the data was read on the
// loading thread.
TEST_F(PersistentManagerLoadingTest, MainThreadReadTakesAQueuedObjectWithoutTheFile)
{
    WriteAssets();
    const int a = IDOf("assets.assets", 2);
    OnLoadingThread([&] { Manager().LoadObjectsThreaded(&a, 1, nullptr); });
    Object* queued = Manager().GetFromActivationQueue(a);
    ASSERT_NE(queued, nullptr);
    // The file is gone: the object can only come from the queue.
    Manager().UnloadStream("assets.assets");
    // The stream is unloaded before this, so that neither an open stream nor the file can serve
    // the read.
    ASSERT_TRUE(DeleteFileOrDirectory(m_Folder / "assets.assets"));
    EXPECT_TRUE(Manager().IsObjectAvailable(a));
    // The availability check was answered from the queue and did not open the stream again.
    EXPECT_FALSE(Manager().IsStreamLoaded("assets.assets"));

    LoadAsset* read = PPtr<LoadAsset>(a);
    EXPECT_EQ(read, queued);
    EXPECT_EQ(InTable(a), queued);
    EXPECT_EQ(ModesOf(a), std::vector<AwakeFromLoadMode>{kDidLoadThreaded});
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
}

// An entry without a finished read cannot be handed over. The manager reports the error and reads
// the object from the file itself, which the mode kDidLoadFromDisk and the value 10 show.
TEST_F(PersistentManagerLoadingTest, ActivatingAnUnfinishedEntryIsAnErrorAndReadsTheFile)
{
    WriteAssets();
    const int a = IDOf("assets.assets", 1);
    ThreadedAwakeData& entry = Manager().CreateThreadActivationQueueEntry(a);
    {
        ScopedLogCapture log;
        LoadAsset* read = PPtr<LoadAsset>(a);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_Value, 10);
        EXPECT_EQ(ModesOf(a), std::vector<AwakeFromLoadMode>{kDidLoadFromDisk});
        EXPECT_EQ(Messages(log), std::vector<std::string>{"Internal thread activation error. Activating object that "
                                                        "has not been fully thread loaded."});
    }
    // The hand-made entry is still queued. It has to be marked as finished and integrated away, or
    // the check in TearDown fails.
    entry.threadAwakeCompleted = true;
    Manager().IntegrateAllThreadedObjects();
}

TEST_F(PersistentManagerLoadingTest, MainThreadReadAwakesWithModeOneAndResolvesReferences)
{
    WriteAssets();
    LoadAsset* third = PPtr<LoadAsset>(IDOf("assets.assets", 3));
    ASSERT_NE(third, nullptr);
    // The reference is followed only here, by the conversion from PPtr. That is why the log below
    // has the third asset first and the asset it refers to second.
    LoadAsset* other = third->m_Other;
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->m_Value, 70);
    EXPECT_EQ(InTable(IDOf("other.assets", 7)), other);
    EXPECT_EQ(AwakeLog::InstanceIDs(), (std::vector<int>{third->GetInstanceID(), other->GetInstanceID()}));
    for (const AwakeCall& call : AwakeLog::Get())
        EXPECT_EQ(call.mode, kDidLoadFromDisk);
    EXPECT_EQ(LoadAsset::s_ThreadAwakeCalls, 0);
}

// An object is available if its file exists, holds the file id and names a class that can be
// created. File id 9 fails on the second condition, classes 130 and 200 on the third.
TEST_F(PersistentManagerLoadingTest, AvailabilityOfStoredObjects)
{
    WriteAssets();
    // NamedObject (130) is abstract; 200 is no registered class.
    WriteFile("kinds.assets", {{1, LoadAssetData(1), 130}, {2, LoadAssetData(2), 200}, {3, LoadAssetData(3)}});
    struct Case
    {
        const char* path;
        int fileID;
        bool available;
    };
    const Case cases[] = {
        {"assets.assets", 1, true}, {"kinds.assets", 1, false}, {"kinds.assets", 2, false},
        {"kinds.assets", 3, true},  {"kinds.assets", 9, false}, {"missing.assets", 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Manager().IsObjectAvailable(IDOf(c.path, c.fileID)), c.available) << c.path << " " << c.fileID;
    EXPECT_FALSE(Manager().IsObjectAvailable(12345678));
}

// A reload writes the stored data into the existing object: the value goes from 99 back to 10, the
// pointer stays the same and a second awake is recorded.
TEST_F(PersistentManagerLoadingTest, ReloadReadsTheStoredDataAgainOrSaysWhyNot)
{
    WriteAssets();
    const int a = IDOf("assets.assets", 1);
    LoadAsset* asset = PPtr<LoadAsset>(a);
    ASSERT_NE(asset, nullptr);
    asset->m_Value = 99;
    EXPECT_TRUE(Manager().ReloadFromDisk(asset));
    EXPECT_EQ(asset->m_Value, 10);
    EXPECT_EQ(InTable(a), asset);
    EXPECT_EQ(ModesOf(a), (std::vector<AwakeFromLoadMode>{kDidLoadFromDisk, kDidLoadFromDisk}));

    LoadAsset* runtime = NewObject<LoadAsset>();
    Manager().UnloadStream("assets.assets");
    ASSERT_TRUE(DeleteFileOrDirectory(m_Folder / "assets.assets"));
    ScopedLogCapture log;
    // An object made at run time has no stored form, which is a different error from a stored
    // object whose file has gone. The calls follow the order of the two messages expected below.
    EXPECT_FALSE(Manager().ReloadFromDisk(runtime));
    EXPECT_FALSE(Manager().ReloadFromDisk(asset));
    EXPECT_EQ(Messages(log), (std::vector<std::string>{"Trying to reload asset from disk that is not stored on disk",
                                                      "Trying to reload asset but can't find object on disk"}));
}

// A read from another thread returns the object at once but leaves it in the queue, outside the
// table, until the main thread takes it. A missing object or file gives null and logs nothing.
TEST_F(PersistentManagerLoadingTest, ReadFromAnotherThreadWaitsInTheQueueForTheMainThread)
{
    WriteAssets();
    const int a = IDOf("assets.assets", 1);
    const int missingObject = IDOf("assets.assets", 8);
    const int missingFile = IDOf("missing.assets", 1);
    Object* fromThread = nullptr;
    // Start values that are not null, so the checks for null prove that the lookups returned it.
    Object* none[2] = {reinterpret_cast<Object*>(1), reinterpret_cast<Object*>(1)};
    {
        ScopedLogCapture log;
        OnLoadingThread([&] {
            fromThread = InstanceIDToObjectThreadSafe(a);
            none[0] = InstanceIDToObjectThreadSafe(missingObject);
            none[1] = InstanceIDToObjectThreadSafe(missingFile);
        });
        EXPECT_TRUE(log.Lines().empty());
    }
    ASSERT_NE(fromThread, nullptr);
    EXPECT_EQ(none[0], nullptr);
    EXPECT_EQ(none[1], nullptr);
    EXPECT_EQ(InTable(a), nullptr);
    EXPECT_TRUE(fromThread->IsPersistent());
    EXPECT_TRUE(Manager().FindInActivationQueue(a));

    EXPECT_EQ(static_cast<LoadAsset*>(PPtr<LoadAsset>(a)), fromThread);
    EXPECT_EQ(ModesOf(a), std::vector<AwakeFromLoadMode>{kDidLoadThreaded});
    // The entry of the object that the file does not hold is released.
    EXPECT_EQ(static_cast<LoadAsset*>(PPtr<LoadAsset>(missingObject)), nullptr);
    // No step here releases an entry for the missing file, so an empty queue also shows that the
    // failed read of that file left none behind.
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
}

// A failed read leaves an entry without an object, and the second read has to find that entry. A
// second entry would outlast the single main-thread read below and fail the last check.
TEST_F(PersistentManagerLoadingTest, IdWhoseReadFoundNothingIsQueuedOnce)
{
    WriteAssets();
    const int missingObject = IDOf("assets.assets", 8);
    OnLoadingThread([&] {
        Manager().ReadObjectThreaded(missingObject);
        Manager().ReadObjectThreaded(missingObject);
    });
    EXPECT_TRUE(Manager().HasThreadedObjectsToIntegrate());
    // One main-thread read releases the one entry.
    EXPECT_EQ(static_cast<LoadAsset*>(PPtr<LoadAsset>(missingObject)), nullptr);
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
}

// The threaded awake of asset 2 reads asset 1 on demand. When the list reaches asset 1 it is
// already queued and is skipped, so there are two threaded awakes and not three.
TEST_F(PersistentManagerLoadingTest, ListIdPulledInEarlierInTheBatchIsNotReadAgain)
{
    WriteAssets();
    LoadAsset::s_FollowReferenceOnThreadAwake = true;
    // Asset 2 refers to asset 1, which comes later in the list.
    const int ids[] = {IDOf("assets.assets", 2), IDOf("assets.assets", 1)};
    OnLoadingThread([&] { Manager().LoadObjectsThreaded(ids, 2, nullptr); });
    EXPECT_EQ(LoadAsset::s_ThreadAwakeCalls, 2);
    EXPECT_TRUE(Manager().FindInActivationQueue(ids[1]));
    EXPECT_FALSE(Manager().FindInActivationQueue(IDOf("assets.assets", 3)));

    Manager().IntegrateAllThreadedObjects();
    // The batch is over: once integrated, nothing counts as queued or as
    // read on demand any more.
    EXPECT_FALSE(Manager().FindInActivationQueue(ids[1]));
    LoadAsset* second = InTable(ids[0]);
    LoadAsset* first = InTable(ids[1]);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, nullptr);
    // The pointer that the loading thread got is the one that ended up in the table, so no second
    // copy of asset 1 was read.
    EXPECT_EQ(second->m_Followed, first);
    EXPECT_EQ(ModesOf(ids[1]), std::vector<AwakeFromLoadMode>{kDidLoadThreaded});
}

// A reserved load fills instanceIDs from a fresh block of ids and does not record where the
// objects are stored. They are therefore not persistent, and the remapper knows no file for them.
TEST_F(PersistentManagerLoadingTest, ReservedLoadUsesBlockIdsAndLeavesObjectsUnstored)
{
    WriteAssets();
    const int lastID = Manager().GetRemapper().GetLastGeneratedID();
    const int fileIDs[] = {1, 2};
    int instanceIDs[] = {0, 0};
    float out = 0.0f;
    LoadProgress progress{&out, 1.0f, 2.0f, 0.0f};
    AwakeFromLoadQueue queue(kMemSerialization);
    int result = -1;
    OnLoadingThread([&] {
        // The lock is held from the load until the entries are moved into the local queue, so that
        // no other thread which takes the lock comes in between.
        Manager().Lock();
        result = Manager().LoadFileCompletelyThreaded("assets.assets", fileIDs, instanceIDs, 2, true, &progress);
        Manager().PrepareAllThreadedObjectsStep1(queue);
        Manager().Unlock();
    });
    ASSERT_EQ(result, 0);
    // Ids advance in steps of two. If the last generated id were 100, the block would begin at 102
    // and the two objects would get 104 and 106.
    const int begin = lastID + 2;
    EXPECT_EQ(instanceIDs[0], begin + 2);
    EXPECT_EQ(instanceIDs[1], begin + 4);
    EXPECT_FLOAT_EQ(out, 1.0f);
    // Step 1 has moved the entries out of the activation queue and into the local one, which now
    // holds both objects.
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
    EXPECT_EQ(queue.GetItemArray(AwakeFromLoadQueue::kAssetQueue).size(), 2u);
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().GetRemapper().InstanceIDToSerializedObjectIdentifier(instanceIDs[0], identifier));

    // Registering the ids awakes nothing yet. The second step makes the awake calls, in the order
    // of the queue, with all objects of the batch already registered.
    queue.RegisterObjectInstanceIDs();
    EXPECT_TRUE(AwakeLog::Get().empty());
    Manager().IntegrateAllThreadedObjectsStep2(queue);
    EXPECT_EQ(AwakeLog::InstanceIDs(), (std::vector<int>{instanceIDs[0], instanceIDs[1]}));
    for (int instanceID : instanceIDs)
    {
        ASSERT_NE(InTable(instanceID), nullptr);
        EXPECT_FALSE(InTable(instanceID)->IsPersistent());
        EXPECT_EQ(ModesOf(instanceID), std::vector<AwakeFromLoadMode>{kDidLoadThreaded});
    }
    // The reference inside the file was resolved to the block's id.
    EXPECT_EQ(InTable(instanceIDs[1])->m_Other.GetInstanceID(), instanceIDs[0]);
}

TEST_F(PersistentManagerLoadingTest, ReservedLoadReadsEachObjectOnceWhereverItsReferencePoints)
{
    // Each asset's threaded awake follows its reference: to an asset read
    // later (which is then read on demand), to one read earlier, to
    // itself, to nothing, and to a file id outside the block.
    struct Case
    {
        int fileID;
        int referredFileID;
    };
    // Asset 1 pulls in asset 3 before its turn, and asset 3 finds itself while its own read is
    // still under way. Asset 2 finds the earlier asset 1; assets 4 and 6 find nothing. That makes
    // five reads for five assets.
    const Case cases[] = {{1, 3}, {2, 1}, {3, 3}, {4, 0}, {6, 9}};
    std::vector<StoredAsset> assets;
    for (const Case& c : cases)
        assets.push_back({c.fileID, LoadAssetData(c.fileID * 10, 0, c.referredFileID)});
    WriteFile("level.assets", assets);
    LoadAsset::s_FollowReferenceOnThreadAwake = true;

    const int count = static_cast<int>(std::size(cases));
    std::vector<int> fileIDs;
    for (const Case& c : cases)
        fileIDs.push_back(c.fileID);
    std::vector<int> instanceIDs(fileIDs.size(), 0);
    std::vector<bool> queuedDuringRead;
    // Starts as true, so the check fails unless the loading thread has really done the lookup.
    bool outsideQueued = true;
    AwakeFromLoadQueue queue(kMemSerialization);
    OnLoadingThread([&] {
        Manager().Lock();
        Manager().LoadFileCompletelyThreaded("level.assets", fileIDs.data(), instanceIDs.data(), count, true, nullptr);
        for (int instanceID : instanceIDs)
            queuedDuringRead.push_back(Manager().FindInActivationQueue(instanceID));
        // Between two of the block's ids, and just past its end.
        outsideQueued = Manager().FindInActivationQueue(instanceIDs[0] + 1) ||
                        Manager().FindInActivationQueue(instanceIDs.back() + 2);
        Manager().PrepareAllThreadedObjectsStep1(queue);
        Manager().Unlock();
    });
    EXPECT_EQ(queuedDuringRead, std::vector<bool>(fileIDs.size(), true));
    EXPECT_FALSE(outsideQueued);
    EXPECT_EQ(LoadAsset::s_ThreadAwakeCalls, count);
    ASSERT_EQ(queue.GetItemArray(AwakeFromLoadQueue::kAssetQueue).size(), fileIDs.size());
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
    for (int instanceID : instanceIDs)
        EXPECT_FALSE(Manager().FindInActivationQueue(instanceID));

    queue.RegisterObjectInstanceIDs();
    Manager().IntegrateAllThreadedObjectsStep2(queue);
    // No object was destroyed, so none was read twice with the surplus copy thrown away.
    EXPECT_EQ(LoadAsset::s_Destroyed, 0);
    for (size_t i = 0; i < fileIDs.size(); ++i)
    {
        LoadAsset* asset = InTable(instanceIDs[i]);
        ASSERT_NE(asset, nullptr) << fileIDs[i];
        EXPECT_EQ(asset->m_Value, fileIDs[i] * 10);
        EXPECT_EQ(ModesOf(instanceIDs[i]), std::vector<AwakeFromLoadMode>{kDidLoadThreaded}) << fileIDs[i];
        // The object followed is the one integrated for that id.
        Object* expected = nullptr;
        // The file ids 0 and 9 match no case, so the expected pointer stays null for assets 4 and
        // 6.
        for (size_t j = 0; j < fileIDs.size(); ++j)
            if (fileIDs[j] == cases[i].referredFileID)
                expected = InTable(instanceIDs[j]);
        EXPECT_EQ(asset->m_Followed, expected) << fileIDs[i];
    }
}

// Each load adds to the same activation queue, and a later reserved block must not hide the
// entries of an earlier block or of the list load. Taking the queue then has to make the entries
// of all three loads unfindable.
TEST_F(PersistentManagerLoadingTest, EntriesOfEveryLoadBeforeTheQueueIsTakenStayFindable)
{
    // A list load, then two reserved loads, all queued together.
    WriteAssets();
    WriteFile("third.assets", {{1, LoadAssetData(100)}, {2, LoadAssetData(200)}});
    const int listed = IDOf("other.assets", 7);
    const int firstFileIDs[] = {1, 2, 3};
    int firstIDs[] = {0, 0, 0};
    const int secondFileIDs[] = {1, 2};
    int secondIDs[] = {0, 0};
    std::vector<int> findable;
    AwakeFromLoadQueue queue(kMemSerialization);
    OnLoadingThread([&] {
        Manager().Lock();
        Manager().LoadObjectsThreaded(&listed, 1, nullptr);
        Manager().LoadFileCompletelyThreaded("assets.assets", firstFileIDs, firstIDs, 3, true, nullptr);
        Manager().LoadFileCompletelyThreaded("third.assets", secondFileIDs, secondIDs, 2, true, nullptr);
        for (int instanceID : {listed, firstIDs[0], firstIDs[1], firstIDs[2], secondIDs[0], secondIDs[1]})
            if (Manager().GetFromActivationQueue(instanceID) != nullptr)
                findable.push_back(instanceID);
        Manager().PrepareAllThreadedObjectsStep1(queue);
        Manager().Unlock();
    });
    EXPECT_EQ(findable, (std::vector<int>{listed, firstIDs[0], firstIDs[1], firstIDs[2], secondIDs[0], secondIDs[1]}));
    // The second block lies wholly above the first, so the ids of the two loads cannot clash.
    EXPECT_LT(firstIDs[2], secondIDs[0]);
    // One object from the list load, three from the first block and two from the second.
    EXPECT_EQ(queue.GetItemArray(AwakeFromLoadQueue::kAssetQueue).size(), 6u);
    for (int instanceID : {listed, firstIDs[0], secondIDs[1]})
        EXPECT_EQ(Manager().GetFromActivationQueue(instanceID), nullptr);

    queue.RegisterObjectInstanceIDs();
    Manager().IntegrateAllThreadedObjectsStep2(queue);
    EXPECT_EQ(InTable(secondIDs[1])->m_Value, 200);
    EXPECT_EQ(InTable(firstIDs[2])->m_Value, 30);
    EXPECT_EQ(InTable(listed)->m_Value, 70);
}

// The result is 1 where a successful load gives 0. The progress keeps the count it was given, as
// no object count could be read, and no entry is queued.
TEST_F(PersistentManagerLoadingTest, WholeFileLoadOfAMissingFileLoadsNothing)
{
    LoadProgress progress{nullptr, 1.0f, 1.0f, 0.0f};
    int result = -1;
    OnLoadingThread([&] {
        result = Manager().LoadFileCompletelyThreaded("missing.assets", nullptr, nullptr, -1, false, &progress);
    });
    EXPECT_EQ(result, 1);
    EXPECT_FLOAT_EQ(progress.itemCount, 1.0f);
    EXPECT_FLOAT_EQ(progress.itemsDone, 0.0f);
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
}

TEST_F(PersistentManagerLoadingTest, ObjectsStillWaitingForIntegrationAreFreedWithTheManager)
{
    WriteAssets();
    // An entry whose read never produced an object sits at the front.
    Manager().CreateThreadActivationQueueEntry(IDOf("missing.assets", 1));
    OnLoadingThread(
        [&] { Manager().LoadFileCompletelyThreaded("assets.assets", nullptr, nullptr, -1, false, nullptr); });
    // The ids are gathered now, because IDOf needs the manager, which is destroyed further down.
    // InTable works without it.
    std::vector<int> queuedIDs;
    for (int fileID = 1; fileID <= 3; ++fileID)
    {
        const int instanceID = IDOf("assets.assets", fileID);
        ASSERT_NE(Manager().GetFromActivationQueue(instanceID), nullptr);
        queuedIDs.push_back(instanceID);
    }
    // One object is integrated, so it belongs to the object table.
    LoadAsset* integrated = PPtr<LoadAsset>(queuedIDs[0]);
    ASSERT_EQ(InTable(queuedIDs[0]), integrated);
    ASSERT_EQ(LoadAsset::s_Destroyed, 0);

    // Destroys the queue with three entries left: the one without an object, which adds nothing to
    // the count, and assets 2 and 3.
    m_Manager.reset();

    // The two that waited are freed once each (a double free or a leak shows
    // under the address sanitizer); the integrated one lives on in the table.
    EXPECT_EQ(LoadAsset::s_Destroyed, 2);
    EXPECT_EQ(InTable(queuedIDs[0]), integrated);
    EXPECT_EQ(InTable(queuedIDs[1]), nullptr);
    EXPECT_EQ(InTable(queuedIDs[2]), nullptr);
}

// The call handles just the manager group: the manager is awoken and its group emptied, while the
// asset stays in its own group and is not awoken.
TEST_F(PersistentManagerLoadingTest, ManagerGroupIsAwokenWithModeThreeAndEmptied)
{
    LoadManager* manager = NewObject<LoadManager>();
    LoadAsset* asset = NewObject<LoadAsset>();
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*manager);
    queue.Add(*asset);
    Manager().AwakeGameManagerGroup(&queue);
    ASSERT_EQ(AwakeLog::Get().size(), 1u);
    EXPECT_EQ(AwakeLog::Get()[0].instanceID, manager->GetInstanceID());
    EXPECT_EQ(AwakeLog::Get()[0].mode, kDidLoadThreaded);
    EXPECT_TRUE(queue.GetItemArray(AwakeFromLoadQueue::kManagersQueue).empty());
    EXPECT_EQ(queue.GetItemArray(AwakeFromLoadQueue::kAssetQueue).size(), 1u);
}
}  // namespace
