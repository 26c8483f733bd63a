// The owner of every serialized file the running system has opened, known
// by path id: the stream table (one entry per path id, its file opened on
// first use together with the resource images beside it), the per-file
// maps between global path ids and a file's local reference indices, path
// remaps, files held in memory blocks, the conversion between instance ids
// and the object references stored in files, and detaching objects from
// their files. A subclass maps path ids to file names through four
// operations.
//
// It is also the loader: the main thread reads an object when a persistent
// pointer first reaches it; the loading thread reads batches of objects
// (a list of ids, or some or all objects of one file) into the activation
// queue, where each waits until the main thread integrates it, that is
// enters it in the object table and awakes it: a few per frame within a
// time budget, or all at once through an awake-from-load queue.
//
// Locks, always taken in this order: the manager mutex (files, maps, the
// remapper; a loading batch holds it throughout), the integration mutex
// (the activation queue), the object-creation lock (the object table).
#pragma once

#include <sparsehash/dense_hash_map>

#include <atomic>
#include <climits>
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/InstanceIDHash.h"
#include "Runtime/BaseClasses/NeighbourHooks.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/PoolNodeAllocator.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Threads/Mutex.h"

class SerializedFile;
class TypeTree;

// One entry of the stream table: the file of a path id, null while closed,
// and the resource images that serve it while it is open.
struct StreamNameSpace
{
    SerializedFile* file = nullptr;
    std::unique_ptr<ResourceImage> images[kResourceImageSlotCount];
};

// A small sorted int-to-int map: every stored reference of every object
// read goes through one, so it stays one contiguous array.
class FileIndexMap
{
public:
    // False when the key is absent.
    bool Find(int key, int& value) const;
    void Set(int key, int value);
    void Clear() { m_Pairs.clear(); }
    bool Empty() const { return m_Pairs.empty(); }

private:
    std::vector<std::pair<int, int>> m_Pairs;
};

// One object read on a thread other than the main thread, waiting to be
// integrated. The reading thread fills object and the type-tree results
// without the integration mutex and then sets threadAwakeCompleted under
// it; the main thread reads the rest only after it has seen the mark.
struct ThreadedAwakeData
{
    int instanceID = 0;
    // The object's class id, noted when it was read (0 until then), so that
    // queueing it later need not read the object again.
    int classID = 0;
    TypeTree* oldTypeTree = nullptr;
    // Set as soon as the file has produced the object, before its fields
    // are read; null for good when the file holds no such object.
    Object* object = nullptr;
    bool typeTreeChanged = false;
    bool threadAwakeCompleted = false;
};

// The progress of one loading batch, owned by the operation that runs it.
struct LoadProgress
{
    // Receives the fraction done; may be null.
    float* progressOut = nullptr;
    // The fraction progressOut shows once every item is done.
    float progressScale = 1.0f;
    float itemCount = 0.0f;
    float itemsDone = 0.0f;
    // When set, counts the items processed for a reader on another thread.
    std::atomic<int>* itemsDoneCounter = nullptr;

    // Once for every item of a batch, whatever became of the item.
    void ItemProcessed();
};

// How MakeObjectUnpersistent treats the object's entry in its file.
enum UnpersistMode
{
    kDontDestroyFromFile = 0,
    kDestroyFromFile = 1,
};

class PersistentManager : public PersistentManagerHook
{
    typedef std::list<ThreadedAwakeData, PoolNodeAllocator<ThreadedAwakeData>> ActivationQueue;
    // The queue's entries by instance id. A level enters tens of thousands
    // of them in one batch: an open-addressing table costs no node
    // allocation per entry and no rebalancing walk, which a tree does. A
    // level read with a reserved block knows its ids beforehand (begin,
    // begin + 2, ... end): those go to a flat array by position, which
    // costs neither a hash nor a probe.
    class ActivationQueueIndex
    {
    public:
        ActivationQueueIndex()
        {
            m_Table.set_empty_key(kEmptyKey);
            m_Table.set_deleted_key(kDeletedKey);
        }
        // Null when the id has no entry.
        const ActivationQueue::iterator* Find(int instanceID) const
        {
            if (const RunSlot* slot = RunSlotOf(instanceID))
                return slot->used ? &slot->entry : nullptr;
            if (IsReservedKey(instanceID) || m_Table.empty())
                return nullptr;
            auto found = m_Table.find(instanceID);
            return found == m_Table.end() ? nullptr : &found->second;
        }
        bool Contains(int instanceID) const { return Find(instanceID) != nullptr; }
        // An id that has an entry keeps it.
        void Insert(int instanceID, ActivationQueue::iterator entry)
        {
            if (RunSlot* slot = RunSlotOf(instanceID))
            {
                if (!slot->used)
                {
                    *slot = RunSlot{entry, true};
                    ++m_RunUsed;
                }
                return;
            }
            if (!IsReservedKey(instanceID))
                m_Table.insert(std::make_pair(instanceID, entry));
        }
        void Erase(int instanceID)
        {
            if (RunSlot* slot = RunSlotOf(instanceID))
            {
                if (slot->used)
                {
                    slot->used = false;
                    --m_RunUsed;
                }
                return;
            }
            if (!IsReservedKey(instanceID))
                m_Table.erase(instanceID);
        }
        void Clear()
        {
            m_Table.clear();
            m_Run.clear();
            m_RunUsed = 0;
        }
        // Room for count entries in all, so that a batch is entered without
        // the table growing step by step.
        void Reserve(size_t count) { m_Table.resize(count); }
        // The ids begin, begin + 2, ... end, none of which has an entry yet,
        // are kept by position from now on; false (nothing changed) when
        // they are too many for the count of entries expected among them.
        // Entries of an earlier run move to the table.
        bool ReserveRun(int begin, int end, size_t expected)
        {
            if (end < begin || (begin & 1) != 0)
                return false;
            const size_t slots = (static_cast<size_t>(static_cast<long long>(end) - begin) >> 1) + 1;
            if (slots > 2 * expected + kRunSlack)
                return false;
            if (m_RunUsed != 0)
            {
                m_Table.resize(m_Table.size() + m_RunUsed);
                for (size_t i = 0; i < m_Run.size(); ++i)
                    if (m_Run[i].used)
                        m_Table.insert(std::make_pair(m_RunBegin + 2 * static_cast<int>(i), m_Run[i].entry));
            }
            m_Run.assign(slots, RunSlot{});
            m_RunBegin = begin;
            m_RunUsed = 0;
            return true;
        }

    private:
        // Two ids the table keeps for its own marks. Instance ids are even
        // and count away from zero two at a time, so no object reaches
        // either; an id that does is simply never queued.
        static constexpr int kEmptyKey = INT_MIN + 1;
        static constexpr int kDeletedKey = INT_MIN;
        static bool IsReservedKey(int instanceID) { return instanceID == kEmptyKey || instanceID == kDeletedKey; }
        // A run may hold this many slots beyond twice its entries (a file
        // whose ids have gaps).
        static constexpr size_t kRunSlack = 1024;

        struct RunSlot
        {
            ActivationQueue::iterator entry{};
            bool used = false;
        };
        RunSlot* RunSlotOf(int instanceID)
        {
            return const_cast<RunSlot*>(static_cast<const ActivationQueueIndex*>(this)->RunSlotOf(instanceID));
        }
        const RunSlot* RunSlotOf(int instanceID) const
        {
            const long long offset = static_cast<long long>(instanceID) - m_RunBegin;
            if (offset < 0 || (offset & 1) != 0 || static_cast<unsigned long long>(offset >> 1) >= m_Run.size())
                return nullptr;
            return &m_Run[static_cast<size_t>(offset >> 1)];
        }

        google::dense_hash_map<int, ActivationQueue::iterator, InstanceIDHashFunctor> m_Table;
        std::vector<RunSlot> m_Run;
        int m_RunBegin = 0;
        size_t m_RunUsed = 0;
    };

public:
    // Becomes the global manager; cacheCount is the number of read-cache
    // blocks of every file opened from disk.
    PersistentManager(int options, int cacheCount);
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // The caller holds the manager's lock for every *Internal operation.
    virtual int InsertFileIdentifierInternal(FileIdentifier file, bool create) = 0;
    virtual int InsertPathNameInternal(const std::string& path, bool create) = 0;
    virtual std::string PathIDToPathNameInternal(int pathID) = 0;
    virtual FileIdentifier PathIDToFileIdentifierInternal(int pathID) = 0;

    void Lock() { m_ManagerMutex.Lock(); }
    void Unlock() { m_ManagerMutex.Unlock(); }

    // A closed entry for the next path id.
    void AddStream();
    int GetStreamCount() const { return static_cast<int>(m_StreamTable.size()); }
    int GetReadCacheCount() const { return m_ReadCacheCount; }

    // The entry of a path id, its file opened on first use. The reference
    // is valid until the next path id is added.
    StreamNameSpace& GetStreamNameSpaceInternal(int pathID);
    // The open file of the path, or null.
    SerializedFile* GetSerializedFileInternal(const std::string& path);
    // Whether the path's file is open; opens nothing.
    bool IsStreamLoaded(const std::string& path);

    // An empty replacement removes the path's remap; a path that has one
    // keeps it.
    void SetPathRemap(const std::string& path, const std::string& replacement);
    std::string RemapToAbsolutePath(const std::string& path);

    // Opens the serialized file that begins at offset in memory blocks of
    // kMemoryBlockFileBlockSize bytes holding size bytes in all, under the
    // path. The caller keeps the blocks alive while the file is loaded.
    bool LoadMemoryBlockStream(const std::string& path, uint8_t** blocks, int offset, int size,
                               const char* text = nullptr);
    bool HasMemoryOrCachedSerializedFile(const std::string& path);

    void UnloadStream(const std::string& path);
    // Closes every file opened from disk; files from memory blocks stay,
    // and so do dirty files (objects were destroyed in them).
    void UnloadNonDirtyStreams();

    // The id of (path, fileID), handed out now if new; opens nothing.
    int GetInstanceIDFromPathAndFileID(const std::string& path, int fileID) override;

    // Conversions against the active file, the top of the active-file
    // stack: the file whose object is being read or written.
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& reference,
                                                             int& instanceID);
    void LocalSerializedObjectIdentifierToInstanceIDInternal(int pathID,
                                                             const LocalSerializedObjectIdentifier& reference,
                                                             int& instanceID);
    void InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& reference);
    LocalSerializedObjectIdentifier GlobalToLocalSerializedFileIndexInternal(const SerializedObjectIdentifier& identifier);

    // The object's stored name in its file, if the manager knows one.
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier);

    // Makes a file the active one for the conversions while one of its
    // objects is read or written.
    void PushActiveFileInternal(int pathID) { m_ActiveFileStack.push_back(pathID); }
    void PopActiveFileInternal() { m_ActiveFileStack.pop_back(); }

    void MakeObjectUnpersistent(int instanceID, int mode) override;
    void DestroyFromFileInternal(int instanceID);

    void DoneLoadingManagers() override;

    // Reading on the main thread: the stored object of a positive id,
    // taken from the activation queue when it waits there, else read from
    // its file; entered in the object table and awoken. Null when no file
    // holds it.
    Object* ReadObject(int instanceID) override;
    // Reads the stored data into an object that is loaded already and
    // awakes it; false when no file holds the object.
    bool ReloadFromDisk(Object* object);
    bool IsObjectAvailable(int instanceID) override;

    // --- reading on the loading thread (or any thread but the main one) ---

    // One object, left in the activation queue; a queued object (even one
    // whose read is still running) is handed out as it is.
    Object* ReadObjectThreaded(int instanceID) override;
    // The objects of a list of ids, each given once; the array is not
    // changed. Ids already loaded or queued are skipped.
    void LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress);
    // Objects of one file: count -1 reads every object (the arrays are then
    // not used and the file's object count is added to the progress's
    // itemCount); otherwise the given file ids, whose instance ids are
    // written to instanceIDs. With reserve, the ids come from one block
    // reserved for this load and the objects are read as not stored in a
    // file. 0 when the file was loaded, 1 when the path has no file.
    int LoadFileCompletelyThreaded(const std::string& path, const int* fileIDs, int* instanceIDs, int count,
                                   bool reserve, LoadProgress* progress);
    // Zeroes every id that is queued for activation or in the object table.
    void CheckInstanceIDsLoaded(int* instanceIDs, int count);

    // --- the activation queue ---

    // A new, incomplete entry at the end of the queue; valid until the
    // entry is integrated or moved out of the queue. Under the same lock
    // the entry read before, when given, is marked complete.
    ThreadedAwakeData& CreateThreadActivationQueueEntry(int instanceID, ThreadedAwakeData* completed = nullptr);
    // The queued object of the id, complete or not; null when not queued.
    Object* GetFromActivationQueue(int instanceID);
    // Whether the id is queued or was read on demand during this batch.
    bool FindInActivationQueue(int instanceID);
    // Integrates the id's entry ahead of its turn; the caller holds the
    // manager mutex.
    Object* LoadFromActivationQueue(int instanceID);
    // Entered with the integration mutex held; releases it before the
    // awake, which may read other objects.
    void RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutex(const ThreadedAwakeData& data);
    bool HasThreadedObjectsToIntegrate();

    // Main thread, every frame: integrates complete entries in queue order
    // for about budget seconds (at least one when the front is complete),
    // only while the loading thread waits for it, and never waits for a
    // lock.
    void IntegrateThreadedObjects(float budget);
    // Loading thread: lets the main thread integrate and waits until the
    // queue is empty.
    void AllowIntegrationWithTimeoutAndWait();
    // Main thread: integrates the whole queue at once.
    void IntegrateAllThreadedObjects();
    // Moves every queued object into an awake-from-load queue and empties
    // the activation queue; only while no batch is running.
    void PrepareAllThreadedObjectsStep1(AwakeFromLoadQueue& queue);
    // Awakes such a queue once its objects are in the object table.
    void IntegrateAllThreadedObjectsStep2(AwakeFromLoadQueue& queue);

    void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out) override;
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in, int& out) override;
    bool GetFileObjects(const std::string& path, std::vector<SerializedFileObject>& out) override;
    void AwakeGameManagerGroup(AwakeFromLoadQueue* queue) override;

    Remapper& GetRemapper() { return *m_IDRemapper; }

private:
    void CleanupStream(StreamNameSpace& entry);
    void PostLoadStreamNameSpace(SerializedFile& file, int pathID);
    void ClearIndexMaps(int pathID);
    SerializedFile* OpenFileOfInstanceID(int instanceID, SerializedObjectIdentifier& identifier);
    // Reads one object on a thread other than the main one into a new
    // activation entry and completes the entry; the caller holds the
    // manager mutex and has pushed the file. With unmarked, a batch of
    // reads takes the integration mutex once per object instead of twice:
    // the entry *unmarked names (read before) is marked complete when this
    // one is created, and this entry is left for the caller to mark (by the
    // next read or MarkThreadAwakeCompleted) in *unmarked.
    Object* ReadThreadedObjectInternal(SerializedFile& file, int fileID, int instanceID, bool persistent,
                                       bool loadedOnDemand, LoadProgress* progress,
                                       ThreadedAwakeData** unmarked = nullptr);
    // Marks the entry complete under the integration mutex (none: nothing).
    void MarkThreadAwakeCompleted(ThreadedAwakeData* entry);
    bool IsLoadedOnDemand(int instanceID);
    void ClearLoadedOnDemand();
    // Frees the objects still waiting in the activation queue and empties
    // it; the caller holds the manager mutex.
    void FreeActivationQueue();
    // Takes a complete entry out of the queue and integrates it; entered
    // with the integration mutex held, returns with it released.
    void IntegrateEntryAndUnlock(ActivationQueue::iterator entry);

    std::vector<StreamNameSpace> m_StreamTable;
    std::vector<FileIndexMap> m_GlobalToLocalFileIndex;
    std::vector<FileIndexMap> m_LocalToGlobalFileIndex;
    std::unique_ptr<Remapper> m_IDRemapper;
    std::vector<std::pair<std::string, std::string>> m_PathRemaps;
    int m_ReadCacheCount;
    std::vector<int> m_ActiveFileStack;
    std::set<std::string> m_MemoryStreamPaths;
    Mutex m_ManagerMutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryStreamPathsMutex;
    // Written under the integration mutex; the main thread also reads it
    // between two integrations, without it.
    std::atomic<bool> m_AllowTimedIntegration{false};
    MemoryPool m_ActivationQueuePool;
    ActivationQueue m_ActivationQueue;
    ActivationQueueIndex m_ActivationQueueIndex;
    std::set<int> m_LoadedOnDemand;
};

// The one manager; null before start-up and after clean-up.
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();
// Destroys the global manager.
void CleanupPersistentManager();
