// The owner of every serialized file the running system has opened, known
// by path id: the stream table (one entry per path id, its file opened on
// first use together with the resource images beside it), the per-file
// maps between global path ids and a file's local reference indices, path
// remaps, files held in memory blocks, the conversion between instance ids
// and the object references stored in files, and detaching objects from
// their files. A subclass maps path ids to file names through four
// operations.
//
// It is also the object model's loader: persistent pointers resolve through
// ReadObject and IsObjectAvailable here. Reads on other threads and the
// activation queue are not here yet.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NeighbourHooks.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Threads/Mutex.h"

class SerializedFile;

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

// How MakeObjectUnpersistent treats the object's entry in its file.
enum UnpersistMode
{
    kDontDestroyFromFile = 0,
    kDestroyFromFile = 1,
};

class PersistentManager : public PersistentManagerHook
{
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
    // Closes every file opened from disk; files from memory blocks stay.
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
    // read from its file and awoken; null when no file holds it.
    Object* ReadObject(int instanceID) override;
    bool IsObjectAvailable(int instanceID) override;
    // Reads on other threads go through the activation queue, which is not
    // here yet: this answers null.
    Object* ReadObjectThreaded(int instanceID) override;

    void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out) override;
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in, int& out) override;
    bool GetFileObjects(const std::string& path, std::vector<SerializedFileObject>& out) override;
    // Needs the awake-from-load queue, which is not here yet: does nothing.
    void AwakeGameManagerGroup(AwakeFromLoadQueue* queue) override;

    Remapper& GetRemapper() { return *m_IDRemapper; }

private:
    void CleanupStream(StreamNameSpace& entry);
    void PostLoadStreamNameSpace(SerializedFile& file, int pathID);
    void ClearIndexMaps(int pathID);
    SerializedFile* OpenFileOfInstanceID(int instanceID, SerializedObjectIdentifier& identifier);

    std::vector<StreamNameSpace> m_StreamTable;
    std::vector<FileIndexMap> m_GlobalToLocalFileIndex;
    std::vector<FileIndexMap> m_LocalToGlobalFileIndex;
    std::unique_ptr<Remapper> m_IDRemapper;
    std::vector<std::pair<std::string, std::string>> m_PathRemaps;
    int m_ReadCacheCount;
    std::vector<int> m_ActiveFileStack;
    std::set<std::string> m_MemoryStreamPaths;
    Mutex m_ManagerMutex;
    Mutex m_MemoryStreamPathsMutex;
};

// The one manager; null before start-up and after clean-up.
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();
// Destroys the global manager.
void CleanupPersistentManager();
