// The global persistent manager: its stream table, opening and closing of
// files, path remaps, memory-block files, instance-id conversions,
// detaching objects from their files, reading on the main thread and on
// the loading thread, and the integration of the activation queue.
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>

#include "Runtime/Input/TimeSinceStartup.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Turns instance ids into loaded objects by finding the file that stores each one, opening it when
// needed and reading from it. The main thread reads and awakes an object in one go; the loading
// thread instead puts its objects into the activation queue, from which they are later registered
// and awoken. m_ManagerMutex guards files, remapper and active-file stack, m_IntegrationMutex the
// queue and its index; where both are needed, the manager mutex is taken first. A path id indexes
// the stream table and both file index maps, which therefore grow together.
PersistentManager* gPersistentManager = nullptr;

constexpr unsigned kStreamCacheSize = 7168;
constexpr int kMemoryBlockFileOption = 256;
constexpr int kLastIDBeforeManagersLoaded = 10000;
// The loading thread looks this often whether the main thread has
// integrated everything.
constexpr double kIntegrationPollSeconds = 0.1;

// Slot i of a file's resource images is the file's name plus extension i.
const char* const kResourceImageExtensions[kResourceImageSlotCount] = {"resG", "res", "resS"};

// The whole path is compared, ignoring case. Callers pass the path as it was registered, before
// any remap, so a built-in file keeps its option even when it is read from another place.
bool IsPathBuiltinResourceFile(const std::string& path)
{
    static const char* const kBuiltinPaths[] = {"library/vexel default resources", "library/vexel_web_old",
                                                "library/vexel editor resources"};
    for (const char* builtin : kBuiltinPaths)
        if (StrICmp(path.c_str(), builtin) == 0)
            return true;
    return false;
}

// This is the sort order of m_PathRemaps. It must agree with the StrICmp equality tests made after
// each search, or an existing remap would be missed or entered twice.
bool RemapLess(const std::pair<std::string, std::string>& remap, const std::string& path)
{
    return StrICmp(remap.first.c_str(), path.c_str()) < 0;
}
}

// --- index maps ---

bool FileIndexMap::Find(int key, int& value) const
{
    // The search yields the first pair whose key is not smaller, which may be a larger key or the
    // end, hence the test that follows. On a miss the caller's value is left untouched.
    auto found = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                  [](const std::pair<int, int>& pair, int k) { return pair.first < k; });
    if (found == m_Pairs.end() || found->first != key)
        return false;
    value = found->second;
    return true;
}

void FileIndexMap::Set(int key, int value)
{
    auto found = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                  [](const std::pair<int, int>& pair, int k) { return pair.first < k; });
    // Inserting at the found place keeps the keys sorted and unique, as Find's binary search
    // needs: with keys 2 and 5 present, key 3 goes in before 5, while key 5 just gets its value
    // replaced.
    if (found != m_Pairs.end() && found->first == key)
        found->second = value;
    else
        m_Pairs.insert(found, std::make_pair(key, value));
}

// --- construction ---

PersistentManager::PersistentManager(int, int cacheCount)
    : m_IDRemapper(std::make_unique<Remapper>()),
      m_ReadCacheCount(cacheCount),
      m_ActivationQueuePool(false, "Remapper pool", PoolNodeAllocator<ThreadedAwakeData>::kNodeBlockSize,
                            PoolNodeAllocator<ThreadedAwakeData>::kBubbleSize, kMemPoolAlloc),
      m_ActivationQueue(ActivationQueue::allocator_type(m_ActivationQueuePool))
{
    // The manager constructed last becomes the global one; InitPathNamePersistentManager relies on
    // this and keeps no pointer of its own.
    gPersistentManager = this;
}

PersistentManager::~PersistentManager()
{
    {
        Mutex::AutoLock lock(m_ManagerMutex);
        FreeActivationQueue();
        for (StreamNameSpace& entry : m_StreamTable)
            CleanupStream(entry);
        m_IDRemapper.reset();
    }
    // Another manager may have been constructed since and taken over the pointer, so it is cleared
    // only if it still names this one.
    if (gPersistentManager == this)
        gPersistentManager = nullptr;
    // The object model must not resolve references through a freed loader.
    if (GetPersistentManagerHook() == this)
        SetPersistentManagerHook(nullptr);
}

void PersistentManager::FreeActivationQueue()
{
    // Objects read on the loading thread and never integrated are in no
    // object table: nothing else will ever free them.
    Mutex::AutoLock lock(m_IntegrationMutex);
    for (ThreadedAwakeData& entry : m_ActivationQueue)
    {
        if (entry.object == nullptr)
            continue;
        LockObjectCreation();
        delete_object_internal(entry.object);
        UnlockObjectCreation();
        entry.object = nullptr;
    }
    // The index holds iterators into the queue, so it is emptied before the entries they point to
    // are freed.
    m_ActivationQueueIndex.Clear();
    m_ActivationQueue.clear();
    m_LoadedOnDemand.clear();
}

// Must be called exactly once for each new path id, because that id indexes all three tables.
// Growing them may move their entries, so a reference into a table must not be used after a call
// that can register a path.
void PersistentManager::AddStream()
{
    m_StreamTable.emplace_back();
    m_GlobalToLocalFileIndex.emplace_back();
    m_LocalToGlobalFileIndex.emplace_back();
}

// --- opening and closing files ---

StreamNameSpace& PersistentManager::GetStreamNameSpaceInternal(int pathID)
{
    StreamNameSpace& entry = m_StreamTable[pathID];
    // A file is opened on first use and then stays open until it is unloaded. If the path is
    // unknown, the file does not exist or it fails to initialize, the entry comes back with a null
    // file, which callers have to test; a later call tries again.
    if (entry.file != nullptr)
        return entry;
    const std::string path = PathIDToPathNameInternal(pathID);
    if (path.empty())
        return entry;
    const std::string absolute = RemapToAbsolutePath(path);
    if (!IsFileCreated(absolute))
        return entry;
    const int options = IsPathBuiltinResourceFile(path) ? kOptionBuiltinResourceFile : 0;

    entry.file = new SerializedFile();
    ResourceImageGroup images;
    for (int slot = 0; slot < kResourceImageSlotCount; ++slot)
    {
        // An image file that does not exist is no error; its slot just stays null in both the
        // entry and the group handed to the file.
        const std::string imagePath = AppendPathNameExtension(absolute, kResourceImageExtensions[slot]);
        if (!IsFileCreated(imagePath))
            continue;
        entry.images[slot] = std::make_unique<ResourceImage>(imagePath, slot == kStreamingResourceImage);
        // The group carries plain pointers, while the entry owns the images and has to keep them
        // for as long as the file is open.
        images.resourceImages[slot] = entry.images[slot].get();
    }
    // The index maps are filled only for a file that opened. On failure the file and its images
    // are dropped together, which leaves the entry as if it had not been tried.
    if (entry.file->InitializeRead(absolute, images, kStreamCacheSize, m_ReadCacheCount, options, 0))
        PostLoadStreamNameSpace(*entry.file, pathID);
    else
        CleanupStream(entry);
    // Registering the file's references may have added path ids and so
    // moved the table.
    return m_StreamTable[pathID];
}

// Builds both index maps of a newly opened file. Local index 0 means the file itself and reference
// i gets local index i + 1, so if the third reference has path id 7, local 3 maps to global 7 and
// back. The maps are looked up by pathID on each pass, because registering a reference can move
// the tables.
void PersistentManager::PostLoadStreamNameSpace(SerializedFile& file, int pathID)
{
    for (size_t i = 0; i < file.GetExternalRefCount(); ++i)
    {
        const FileIdentifier& reference = file.GetExternalRef(i);
        // The path comes from the file's bytes: it may only name a file
        // inside the data and cache folders, never an arbitrary one. An
        // empty path names no file.
        if (!reference.path.empty() && !IsSafeRelativePathName(reference.path))
        {
            ErrorString(Format("The serialized file '%s' refers to the file '%s', which lies outside the data "
                               "folders; references to its objects are left empty.",
                               PathIDToPathNameInternal(pathID).c_str(), reference.path.c_str()));
            // The skipped reference still uses up its number, so the ones after it keep the local
            // indices that the stored objects use. A lookup of the skipped index finds nothing and
            // gives instance id 0.
            continue;
        }
        const int localIndex = static_cast<int>(i) + 1;
        const int globalIndex = InsertFileIdentifierInternal(reference, true);
        m_GlobalToLocalFileIndex[pathID].Set(globalIndex, localIndex);
        m_LocalToGlobalFileIndex[pathID].Set(localIndex, globalIndex);
    }
    // Set after the loop so that it wins if the file lists itself among its references: its own
    // path id then still maps to local index 0.
    m_GlobalToLocalFileIndex[pathID].Set(pathID, 0);
    m_LocalToGlobalFileIndex[pathID].Set(0, pathID);
}

// The file goes before the images, since it was given plain pointers to them. The table entry
// itself remains, so path ids stay valid and the file can be opened again under the same one.
void PersistentManager::CleanupStream(StreamNameSpace& entry)
{
    delete entry.file;
    entry.file = nullptr;
    for (std::unique_ptr<ResourceImage>& image : entry.images)
        image.reset();
}

// Needed whenever a file is closed: PostLoadStreamNameSpace fills the maps anew on reopening, and
// pairs left over from before, such as references added at run time, would no longer match the
// file's own list.
void PersistentManager::ClearIndexMaps(int pathID)
{
    m_GlobalToLocalFileIndex[pathID].Clear();
    m_LocalToGlobalFileIndex[pathID].Clear();
}

SerializedFile* PersistentManager::GetSerializedFileInternal(const std::string& path)
{
    // The path is registered even if no such file exists; the null result then comes from the
    // stream entry.
    const int pathID = InsertPathNameInternal(path, true);
    if (pathID == -1)
        return nullptr;
    return GetStreamNameSpaceInternal(pathID).file;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    // Asking must not register the path, so an unknown one simply counts as not loaded.
    const int pathID = InsertPathNameInternal(path, false);
    return pathID != -1 && m_StreamTable[pathID].file != nullptr;
}

bool PersistentManager::LoadMemoryBlockStream(const std::string& path, uint8_t** blocks, int offset, int size,
                                              const char*)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    const int pathID = InsertPathNameInternal(path, true);
    if (pathID == -1 || size < 0 || offset < 0)
        return false;
    StreamNameSpace& entry = m_StreamTable[pathID];
    // Replacing an open file would leave its objects' reads pointing at a
    // file that no longer exists.
    if (entry.file != nullptr)
    {
        ErrorString(Format("The serialized file '%s' is already loaded.", path.c_str()));
        return false;
    }
    const int options = kMemoryBlockFileOption | (IsPathBuiltinResourceFile(path) ? kOptionBuiltinResourceFile : 0);
    // Rounds up to whole blocks: if a block held 1024 bytes, 2500 bytes would need 3523 / 1024 = 3
    // of them. Widening to size_t first keeps the sum from overflowing an int when the size is
    // near its maximum.
    const size_t blockCount = (static_cast<size_t>(size) + kMemoryBlockFileBlockSize - 1) / kMemoryBlockFileBlockSize;
    entry.file = new SerializedFile();
    if (!entry.file->InitializeMemoryBlocks(RemapToAbsolutePath(path), blocks, blockCount, static_cast<unsigned>(size),
                                            static_cast<unsigned>(offset), options))
    {
        // Dropping the failed file keeps the entry free, so that a later attempt is not turned
        // away as already loaded.
        CleanupStream(entry);
        return false;
    }
    // This may move the stream table and leave entry dangling, so entry is not used below. The
    // file itself is a separate allocation and does not move.
    PostLoadStreamNameSpace(*entry.file, pathID);
    // Taken inside the manager mutex here and in UnloadStream, so the order is the same in both.
    Mutex::AutoLock pathsLock(m_MemoryStreamPathsMutex);
    m_MemoryStreamPaths.insert(path);
    return true;
}

// The set has its own mutex so that this question need not wait for the manager mutex, which is
// held throughout a threaded load.
bool PersistentManager::HasMemoryOrCachedSerializedFile(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryStreamPathsMutex);
    return m_MemoryStreamPaths.count(path) != 0;
}

// Closes the file but keeps its path id and the remapper's entries, so instance ids already handed
// out still name the same stored objects. Nothing happens for a path that is unknown or not open.
void PersistentManager::UnloadStream(const std::string& path)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    const int pathID = InsertPathNameInternal(path, false);
    if (pathID == -1 || m_StreamTable[pathID].file == nullptr)
        return;
    CleanupStream(m_StreamTable[pathID]);
    ClearIndexMaps(pathID);
    Mutex::AutoLock pathsLock(m_MemoryStreamPathsMutex);
    m_MemoryStreamPaths.erase(path);
}

void PersistentManager::UnloadNonDirtyStreams()
{
    Mutex::AutoLock lock(m_ManagerMutex);
    int unloaded = 0;
    int loaded = 0;
    int dirty = 0;
    for (size_t pathID = 0; pathID < m_StreamTable.size(); ++pathID)
    {
        StreamNameSpace& entry = m_StreamTable[pathID];
        if (entry.file == nullptr)
            continue;
        // A file in which objects were destroyed holds that only in its
        // open table: read again from disk it would hand them out anew.
        if (entry.file->IsMemoryBlockFile() || entry.file->IsFileDirty())
        {
            ++loaded;
            if (entry.file->IsFileDirty())
                ++dirty;
            continue;
        }
        CleanupStream(entry);
        ClearIndexMaps(static_cast<int>(pathID));
        ++unloaded;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
                   unloaded, loaded, dirty);
}

// --- path remaps ---

void PersistentManager::SetPathRemap(const std::string& path, const std::string& replacement)
{
    auto found = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, RemapLess);
    const bool exists = found != m_PathRemaps.end() && StrICmp(found->first.c_str(), path.c_str()) == 0;
    // An empty replacement removes the remap, and removing one that does not exist does nothing.
    if (replacement.empty())
    {
        if (exists)
            m_PathRemaps.erase(found);
        return;
    }
    // A remap that is already set keeps its replacement; to change it, remove it first with an
    // empty one.
    if (!exists)
        m_PathRemaps.insert(found, std::make_pair(path, replacement));
}

// A replacement is returned exactly as it was set, without passing through PathToAbsolutePath, so
// it must already be a path that can be opened.
std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    auto found = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, RemapLess);
    if (found != m_PathRemaps.end() && StrICmp(found->first.c_str(), path.c_str()) == 0)
        return found->second;
    return PathToAbsolutePath(path);
}

// --- instance ids of stored objects ---

int PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int fileID)
{
    // Only names the object: the file is not opened, and an id is handed out whether or not the
    // object exists in it.
    Mutex::AutoLock lock(m_ManagerMutex);
    const int pathID = InsertPathNameInternal(path, true);
    return m_IDRemapper->GetOrGenerateMemoryID(SerializedObjectIdentifier(pathID, fileID));
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(
    const LocalSerializedObjectIdentifier& reference, int& instanceID)
{
    // A local reference has meaning only relative to the file being read, which is the top of the
    // stack. Outside a read it cannot be resolved and becomes 0.
    if (m_ActiveFileStack.empty())
    {
        instanceID = 0;
        return;
    }
    LocalSerializedObjectIdentifierToInstanceIDInternal(m_ActiveFileStack.back(), reference, instanceID);
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(
    int pathID, const LocalSerializedObjectIdentifier& reference, int& instanceID)
{
    instanceID = 0;
    if (reference.localIdentifierInFile == 0)
        return;
    int globalIndex = pathID;
    // Local index 0 needs no lookup. While reading path id 4, a reference with local index 0 and
    // identifier 15 is object 15 of path id 4; with local index 2, mapped to 7, it is object 15 of
    // path id 7. An index without a mapping leaves the result 0.
    if (reference.localSerializedFileIndex != 0 &&
        !m_LocalToGlobalFileIndex[pathID].Find(reference.localSerializedFileIndex, globalIndex))
        return;
    instanceID =
        m_IDRemapper->GetOrGenerateMemoryID(SerializedObjectIdentifier(globalIndex, reference.localIdentifierInFile));
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID,
                                                                             LocalSerializedObjectIdentifier& reference)
{
    // Reset first, so that each early return hands back an empty reference.
    reference = LocalSerializedObjectIdentifier();
    SerializedObjectIdentifier identifier;
    if (instanceID == 0 || m_ActiveFileStack.empty() ||
        !m_IDRemapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    reference = GlobalToLocalSerializedFileIndexInternal(identifier);
}

// Expresses an object's place relative to the file on top of the stack, which must not be empty.
// If that file does not refer to the object's file yet, the reference is added to it, so the call
// can change the open file.
LocalSerializedObjectIdentifier PersistentManager::GlobalToLocalSerializedFileIndexInternal(
    const SerializedObjectIdentifier& identifier)
{
    const int pathID = m_ActiveFileStack.back();
    LocalSerializedObjectIdentifier reference;
    reference.localIdentifierInFile = identifier.fileID;
    // On a hit Find has already written the local index into the result.
    if (m_GlobalToLocalFileIndex[pathID].Find(identifier.fileIndex, reference.localSerializedFileIndex))
        return reference;
    SerializedFile* file = m_StreamTable[pathID].file;
    if (file == nullptr)
    {
        reference = LocalSerializedObjectIdentifier();
        return reference;
    }
    file->AddExternalRef(PathIDToFileIdentifierInternal(identifier.fileIndex));
    // The count after appending is the new one-based index: a file with two references gets its
    // third at local index 3, the same numbering as PostLoadStreamNameSpace uses. Both maps must
    // learn of it, or the next call would append it again.
    const int localIndex = static_cast<int>(file->GetExternalRefCount());
    m_GlobalToLocalFileIndex[pathID].Set(identifier.fileIndex, localIndex);
    m_LocalToGlobalFileIndex[pathID].Set(localIndex, identifier.fileIndex);
    reference.localSerializedFileIndex = localIndex;
    return reference;
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    return m_IDRemapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int instanceID,
                                                                    LocalSerializedObjectIdentifier& out)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    InstanceIDToLocalSerializedObjectIdentifierInternal(instanceID, out);
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in,
                                                                    int& out)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    LocalSerializedObjectIdentifierToInstanceIDInternal(in, out);
}

// --- detaching objects from their files ---

void PersistentManager::MakeObjectUnpersistent(int instanceID, int mode)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    // An object that is not persistent has nothing to detach. One that is not loaded still goes
    // on, since its stored mapping has to be removed all the same.
    if (object != nullptr && !object->IsPersistent())
        return;
    Mutex::AutoLock lock(m_ManagerMutex);
    // The file's object is destroyed before the mapping goes, because DestroyFromFileInternal
    // finds the file and file id through that mapping.
    if (mode == kDestroyFromFile)
        DestroyFromFileInternal(instanceID);
    m_IDRemapper->Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::DestroyFromFileInternal(int instanceID)
{
    SerializedObjectIdentifier identifier;
    m_IDRemapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
    if (identifier.fileIndex == -1)
        return;
    // This opens the file if it is closed, since the destruction is recorded in its open table.
    if (SerializedFile* file = GetStreamNameSpaceInternal(identifier.fileIndex).file)
        file->DestroyObject(identifier.fileID);
}

void PersistentManager::DoneLoadingManagers()
{
    m_IDRemapper->RaiseLastGeneratedID(kLastIDBeforeManagersLoaded);
    Object::DoneLoadingManagers();
}

// --- reading on the main thread ---

SerializedFile* PersistentManager::OpenFileOfInstanceID(int instanceID, SerializedObjectIdentifier& identifier)
{
    // The identifier is filled in for the caller as well, which needs its file index for the
    // active-file stack and its file id for the read.
    if (!m_IDRemapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier) || identifier.fileIndex == -1)
        return nullptr;
    return GetStreamNameSpaceInternal(identifier.fileIndex).file;
}

// Returns the object for an id, integrating it ahead of its turn if the loading thread has already
// queued it, and reading it from its file otherwise. A queued entry without an object is dropped,
// and the read is then tried here.
Object* PersistentManager::ReadObject(int instanceID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    // Every read that creates an entry holds the manager mutex until the
    // entry is complete, so only complete entries are met here.
    if (Object* queued = LoadFromActivationQueue(instanceID))
        return queued;
    SerializedObjectIdentifier identifier;
    SerializedFile* file = OpenFileOfInstanceID(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    TypeTree* oldTypeTree = nullptr;
    bool didChangeTypeTree = false;
    Object* object = nullptr;
    // References inside the object are local to its file, so that file has to be on top of the
    // stack during the read. It is popped before the object is awoken, which may lead to reads
    // from other files.
    PushActiveFileInternal(identifier.fileIndex);
    file->ReadObject(identifier.fileID, instanceID, kCreateObjectDefault, true, &oldTypeTree, &didChangeTypeTree,
                     object);
    PopActiveFileInternal();
    if (object != nullptr)
        AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, oldTypeTree, kDidLoadFromDisk,
                                                               didChangeTypeTree, nullptr);
    return object;
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    SerializedObjectIdentifier identifier;
    if (object == nullptr ||
        !m_IDRemapper->InstanceIDToSerializedObjectIdentifier(object->GetInstanceID(), identifier))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = identifier.fileIndex == -1 ? nullptr : GetStreamNameSpaceInternal(identifier.fileIndex).file;
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    TypeTree* oldTypeTree = nullptr;
    bool didChangeTypeTree = false;
    PushActiveFileInternal(identifier.fileIndex);
    // Unlike in ReadObject, the object passed in is the existing one rather than null, so its
    // instance id and address stay the same.
    file->ReadObject(identifier.fileID, object->GetInstanceID(), kCreateObjectDefault, true, &oldTypeTree,
                     &didChangeTypeTree, object);
    PopActiveFileInternal();
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, oldTypeTree, kDidLoadFromDisk, didChangeTypeTree,
                                                           nullptr);
    return true;
}

// Tells whether a read could yield an object without reading one, though it may open the file. A
// queued id counts as available at once; otherwise the file must hold the object and its class
// must be known and not abstract.
bool PersistentManager::IsObjectAvailable(int instanceID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    if (FindInActivationQueue(instanceID))
        return true;
    SerializedObjectIdentifier identifier;
    SerializedFile* file = OpenFileOfInstanceID(instanceID, identifier);
    if (file == nullptr || !file->IsAvailable(identifier.fileID))
        return false;
    const Object::RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.fileID));
    return rtti != nullptr && !rtti->isAbstract;
}

// --- reading on the loading thread ---

void LoadProgress::ItemProcessed()
{
    // Clamped so that extra items cannot push the progress past its scale. With 4 items and a
    // scale of 0.5, the second item gives 2 * 0.5 / 4 = 0.25.
    itemsDone = std::min(itemsDone + 1.0f, itemCount);
    if (itemsDoneCounter != nullptr)
        itemsDoneCounter->fetch_add(1, std::memory_order_relaxed);
    // An empty load reports 1 rather than dividing by zero.
    if (progressOut != nullptr)
        *progressOut = itemCount == 0.0f ? 1.0f : itemsDone * progressScale / itemCount;
}

namespace
{
void AdvanceProgress(LoadProgress* progress)
{
    if (progress != nullptr)
        progress->ItemProcessed();
}
}

Object* PersistentManager::ReadThreadedObjectInternal(SerializedFile& file, int fileID, int instanceID, bool persistent,
                                                      bool loadedOnDemand, LoadProgress* progress,
                                                      ThreadedAwakeData** unmarked)
{
    // With unmarked given, the previous entry is marked complete under the same lock that creates
    // this one, so a long load locks once per object for both jobs. The caller then has to mark
    // the last entry itself.
    ThreadedAwakeData& entry = CreateThreadActivationQueueEntry(instanceID, unmarked != nullptr ? *unmarked : nullptr);
    if (unmarked != nullptr)
        *unmarked = nullptr;
    // Recorded so that a bulk load in progress, which checked its ids before it began, does not
    // read this object a second time when it reaches it.
    if (loadedOnDemand)
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        m_LoadedOnDemand.insert(instanceID);
    }
    // The file stores the object in the entry before it reads the fields,
    // so that a reference back to it during the read finds it there.
    TypeTree* oldTypeTree = nullptr;
    bool didChangeTypeTree = false;
    file.ReadObject(fileID, instanceID, kCreateObjectFromNonMainThread, persistent, &oldTypeTree, &didChangeTypeTree,
                    entry.object);
    AdvanceProgress(progress);
    Object* object = entry.object;
    if (object != nullptr)
    {
        // These fields are what integration needs later on the main thread. A noted class id also
        // lets PrepareAllThreadedObjectsStep1 queue the object without touching its memory.
        entry.oldTypeTree = oldTypeTree;
        entry.typeTreeChanged = didChangeTypeTree;
        entry.classID = object->GetClassID();
        object->AwakeFromLoadThreaded();
    }
    // The main thread reads the entry only after it has seen this mark
    // under the mutex.
    if (unmarked != nullptr)
        *unmarked = &entry;
    else
        MarkThreadAwakeCompleted(&entry);
    return object;
}

// Null is allowed, since a load in which no object was read has no last entry to mark.
void PersistentManager::MarkThreadAwakeCompleted(ThreadedAwakeData* entry)
{
    if (entry == nullptr)
        return;
    Mutex::AutoLock lock(m_IntegrationMutex);
    entry->threadAwakeCompleted = true;
}

Object* PersistentManager::ReadObjectThreaded(int instanceID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    {
        // A queued id is never queued twice: its entry is either still
        // being read (its object is handed out) or its read found nothing,
        // and a second read would find nothing again.
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        if (const ActivationQueue::iterator* queued = m_ActivationQueueIndex.Find(instanceID))
            return (*queued)->object;
    }
    SerializedObjectIdentifier identifier;
    SerializedFile* file = OpenFileOfInstanceID(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    // Both ends of the reserved block are included. Its objects are read as not persistent, just
    // as LoadFileCompletelyThreaded reads the others of that load.
    const bool inReservedBlock = m_IDRemapper->HasReservedBlock() && instanceID >= m_IDRemapper->GetReservedBegin() &&
                                 instanceID <= m_IDRemapper->GetReservedEnd();
    PushActiveFileInternal(identifier.fileIndex);
    Object* object = ReadThreadedObjectInternal(*file, identifier.fileID, instanceID, !inReservedBlock, true, nullptr);
    PopActiveFileInternal();
    return object;
}

void PersistentManager::LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress)
{
    if (count <= 0)
        return;
    Mutex::AutoLock lock(m_ManagerMutex);
    // Works on a copy, because CheckInstanceIDsLoaded overwrites the ids of objects already
    // present with 0.
    std::vector<int> ids(instanceIDs, instanceIDs + count);
    CheckInstanceIDsLoaded(ids.data(), count);
    for (int instanceID : ids)
    {
        SerializedObjectIdentifier identifier;
        SerializedFile* file = instanceID == 0 || IsLoadedOnDemand(instanceID)
                                   ? nullptr
                                   : OpenFileOfInstanceID(instanceID, identifier);
        if (file == nullptr)
        {
            // Skipped ids count as processed too; otherwise the progress would stop short of its
            // end.
            AdvanceProgress(progress);
            continue;
        }
        PushActiveFileInternal(identifier.fileIndex);
        ReadThreadedObjectInternal(*file, identifier.fileID, instanceID, true, false, progress);
        PopActiveFileInternal();
    }
    ClearLoadedOnDemand();
}

int PersistentManager::LoadFileCompletelyThreaded(const std::string& path, const int* fileIDs, int* instanceIDs,
                                                  int count, bool reserve, LoadProgress* progress)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    // The result is 0 on success and 1 if the path, the file or the reserved block cannot be had.
    const int pathID = InsertPathNameInternal(path, true);
    if (pathID == -1)
        return 1;
    SerializedFile* file = GetStreamNameSpaceInternal(pathID).file;
    if (file == nullptr)
        return 1;

    // Declared outside the branch because fileIDs and instanceIDs may point into these vectors
    // until the function ends.
    std::vector<int> allFileIDs;
    std::vector<int> allInstanceIDs;
    // A count of -1 asks for all objects in the file, and the arrays passed in are then ignored.
    // Their number is not known to the caller beforehand, so it is added to the progress total
    // here.
    if (count == -1)
    {
        file->GetAllFileIDs(&allFileIDs);
        count = static_cast<int>(allFileIDs.size());
        if (progress != nullptr)
            progress->itemCount += static_cast<float>(count);
        allInstanceIDs.assign(allFileIDs.size(), 0);
        fileIDs = allFileIDs.data();
        instanceIDs = allInstanceIDs.data();
    }
    count = std::max(count, 0);

    // With a reserved block the remapper computes every id of this file
    // from its file id (0 for a file id outside the block) without
    // entering it in its maps.
    if (reserve && !m_IDRemapper->ReserveBlock(pathID, std::vector<int>(fileIDs, fileIDs + count)))
        return 1;
    // The ids go into the caller's array at the same positions as the file ids.
    for (int i = 0; i < count; ++i)
        instanceIDs[i] = m_IDRemapper->GetOrGenerateMemoryID(SerializedObjectIdentifier(pathID, fileIDs[i]));
    // Ids already loaded or queued turn into 0 here and are skipped below. The ids of a reserved
    // block are new and need no such check.
    if (!reserve)
        CheckInstanceIDsLoaded(instanceIDs, count);

    {
        // A reserved block's ids are new: they are kept by position.
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        // If no run is wanted or it cannot be reserved, the index makes ordinary room for what is
        // queued now plus this load.
        if (!reserve || !m_ActivationQueueIndex.ReserveRun(m_IDRemapper->GetReservedBegin(),
                                                           m_IDRemapper->GetReservedEnd(), static_cast<size_t>(count)))
            m_ActivationQueueIndex.Reserve(m_ActivationQueue.size() + static_cast<size_t>(count));
    }
    PushActiveFileInternal(pathID);
    // Carries the entry that is read but not yet marked. With three objects, creating the second
    // entry marks the first, creating the third marks the second, and the call after the loop
    // marks the third.
    ThreadedAwakeData* unmarked = nullptr;
    for (int i = 0; i < count; ++i)
    {
        const int instanceID = instanceIDs[i];
        if (instanceID == 0 || IsLoadedOnDemand(instanceID))
            AdvanceProgress(progress);
        else
            ReadThreadedObjectInternal(*file, fileIDs[i], instanceID, !reserve, false, progress, &unmarked);
    }
    // Without this the last entry would stay incomplete and stall IntegrateThreadedObjects for
    // good once it reached the front.
    MarkThreadAwakeCompleted(unmarked);
    PopActiveFileInternal();
    ClearLoadedOnDemand();

    // From here on the objects of this load are no stored objects for the
    // manager.
    if (reserve)
        m_IDRemapper->ReleaseBlock();
    return 0;
}

// Replaces with 0 each id whose object is queued or already loaded. The queue is checked before
// the object table because integration moves objects in that direction: one that
// IntegrateEntryAndUnlock moves between the two checks is still found by the second.
void PersistentManager::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (m_ActivationQueueIndex.Contains(instanceIDs[i]))
                instanceIDs[i] = 0;
    }
    // Never both locks together: the integration mutex comes before the
    // object-creation lock only inside RegisterInstanceID.
    LockObjectCreation();
    Object::CheckInstanceIDsLoaded(instanceIDs, count);
    UnlockObjectCreation();
}

bool PersistentManager::IsLoadedOnDemand(int instanceID)
{
    // The set changes only under the manager mutex, which the caller
    // holds: it is read without the integration mutex, once per object of
    // a load.
    return !m_LoadedOnDemand.empty() && m_LoadedOnDemand.count(instanceID) != 0;
}

// Ends the record of one load. Ids left in the set would make a later load skip them, even if
// their objects had been destroyed since.
void PersistentManager::ClearLoadedOnDemand()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    m_LoadedOnDemand.clear();
}

// --- the activation queue ---

ThreadedAwakeData& PersistentManager::CreateThreadActivationQueueEntry(int instanceID, ThreadedAwakeData* completed)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    if (completed != nullptr)
        completed->threadAwakeCompleted = true;
    ThreadedAwakeData data;
    data.instanceID = instanceID;
    ActivationQueue::iterator entry = m_ActivationQueue.insert(m_ActivationQueue.end(), data);
    // The index keeps an iterator to the entry, so a queued id can be found and removed from the
    // middle without walking the queue.
    m_ActivationQueueIndex.Insert(instanceID, entry);
    return *entry;
}

// Hands out the object without integrating it, even while its read is still running, so it may not
// be fully read yet.
Object* PersistentManager::GetFromActivationQueue(int instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    const ActivationQueue::iterator* found = m_ActivationQueueIndex.Find(instanceID);
    return found == nullptr ? nullptr : (*found)->object;
}

bool PersistentManager::FindInActivationQueue(int instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    // Ids loaded on demand count until the set is cleared, even if their entries have left the
    // queue.
    return m_ActivationQueueIndex.Contains(instanceID) || m_LoadedOnDemand.count(instanceID) != 0;
}

Object* PersistentManager::LoadFromActivationQueue(int instanceID)
{
    // Locked by hand because IntegrateEntryAndUnlock releases the mutex partway through; the other
    // ways out must unlock it themselves.
    m_IntegrationMutex.Lock();
    const ActivationQueue::iterator* found = m_ActivationQueueIndex.Find(instanceID);
    if (found == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    // Copied out of the index, since found points into it and erasing the id would invalidate that
    // pointer.
    const ActivationQueue::iterator entry = *found;
    if (!entry->threadAwakeCompleted)
    {
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = entry->object;
    IntegrateEntryAndUnlock(entry);
    return object;
}

// Must be entered with m_IntegrationMutex held and returns with it released. The entry is copied
// first because erasing it frees it, and the index goes before the queue so that it does not name
// a freed entry.
void PersistentManager::IntegrateEntryAndUnlock(ActivationQueue::iterator entry)
{
    const ThreadedAwakeData data = *entry;
    m_ActivationQueueIndex.Erase(data.instanceID);
    m_ActivationQueue.erase(entry);
    RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutex(data);
}

void PersistentManager::RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutex(const ThreadedAwakeData& data)
{
    // The read found no object, so removing the entry was all there was to do.
    if (data.object == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    // Registered while the mutex is still held, so that no other thread can find the id in neither
    // the queue nor the object table.
    Object::RegisterInstanceID(data.object);
    // Awaking may read other objects through ReadObject, which takes the
    // manager mutex: that one comes first in the lock order.
    m_IntegrationMutex.Unlock();
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*data.object, data.oldTypeTree, kDidLoadThreaded,
                                                           data.typeTreeChanged, nullptr);
}

bool PersistentManager::HasThreadedObjectsToIntegrate()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return !m_ActivationQueue.empty();
}

// Integrates queued objects on the main thread until the queue is empty, the lock is taken or the
// budget, in seconds, is used up. It does nothing unless AllowIntegrationWithTimeoutAndWait has
// opened the gate.
void PersistentManager::IntegrateThreadedObjects(float budget)
{
    if (!m_AllowTimedIntegration.load())
        return;
    // The main thread never waits for the loading thread here.
    if (!m_IntegrationMutex.TryLock())
        return;
    if (m_ActivationQueue.empty())
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    const double start = GetTimeSinceStartup();
    for (;;)
    {
        // Strictly in queue order: an incomplete front entry holds back the
        // ones behind it.
        if (!m_ActivationQueue.front().threadAwakeCompleted)
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            m_IntegrationMutex.Unlock();
            return;
        }
        // This releases the mutex before the object is awoken, so the loading thread can go on
        // queueing meanwhile. The lock must then be won again for the next object; if that fails,
        // the rest waits for a later call.
        IntegrateEntryAndUnlock(m_ActivationQueue.begin());
        if (!m_AllowTimedIntegration.load() || !m_IntegrationMutex.TryLock())
            return;
        // The budget is checked only after an object, so every call
        // integrates at least one.
        const double now = GetTimeSinceStartup();
        // With a budget of 0.01 and objects that take 0.004 each, the third ends at 0.012 and
        // stops the loop. The emptiness test also protects front() on the next pass.
        if (m_ActivationQueue.empty() || now - start > budget)
        {
            m_IntegrationMutex.Unlock();
            return;
        }
    }
}

// Opens the gate for IntegrateThreadedObjects, waits until the queue has been drained and closes
// it again. It must not run on the thread that does the draining, nor with the manager mutex held,
// which awaking an object may need; either way the wait would not end.
void PersistentManager::AllowIntegrationWithTimeoutAndWait()
{
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        m_AllowTimedIntegration.store(true);
    }
    while (HasThreadedObjectsToIntegrate())
        Thread::Sleep(kIntegrationPollSeconds);
    Mutex::AutoLock lock(m_IntegrationMutex);
    m_AllowTimedIntegration.store(false);
}

// Moves all queued objects into the awake queue without looking at threadAwakeCompleted, so the
// load that filled the queue must have finished by now.
void PersistentManager::PrepareAllThreadedObjectsStep1(AwakeFromLoadQueue& queue)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    queue.Reserve(static_cast<unsigned>(m_ActivationQueue.size()));
    // A level's objects were read long enough ago to have left the cache:
    // an entry whose object's class was noted as it was read is queued
    // without reading the object; any other is read ahead a few entries
    // before it is queued, so that the misses overlap.
    // Each entry is freed as soon as it is queued: a level's list no longer
    // fits the cache, and walking it once more to free it costs a miss per
    // entry again. The index goes first, so that it never names a freed
    // entry; nothing looks it up while the lock is held here.
    constexpr int kReadAhead = 16;
    m_ActivationQueueIndex.Clear();
    ActivationQueue::const_iterator ahead = m_ActivationQueue.begin();
    // Puts ahead 16 entries in front of the one being queued: while entry 0 is handled, entry 16
    // is read ahead. A queue of 16 or fewer starts with ahead at the end and is not prefetched.
    for (int i = 0; i < kReadAhead && ahead != m_ActivationQueue.end(); ++i)
        ++ahead;
    while (!m_ActivationQueue.empty())
    {
        if (ahead != m_ActivationQueue.end())
        {
            // The object may be null here, which is harmless, since a prefetch does not fault on a
            // bad address.
            if (ahead->classID == 0)
                __builtin_prefetch(ahead->object);
            ++ahead;
        }
        const ThreadedAwakeData& entry = m_ActivationQueue.front();
        if (entry.object != nullptr)
        {
            if (entry.classID != 0)
                queue.AddRead(*entry.object, entry.instanceID, entry.classID);
            else
                queue.Add(*entry.object, entry.oldTypeTree, entry.typeTreeChanged);
        }
        // The entry reference dies here, so the object has to be queued before this.
        m_ActivationQueue.pop_front();
    }
}

// Awakes what step 1 queued but does not register instance ids. In IntegrateAllThreadedObjects the
// registration comes between the two.
void PersistentManager::IntegrateAllThreadedObjectsStep2(AwakeFromLoadQueue& queue)
{
    queue.PersistentManagerAwakeFromLoad(kDidLoadThreaded, nullptr);
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    PrepareAllThreadedObjectsStep1(queue);
    // All objects are registered before the first one is awoken, so that they can find each other
    // by instance id while awaking.
    queue.RegisterObjectInstanceIDs();
    queue.PersistentManagerAwakeFromLoad(kDidLoadThreaded, nullptr);
}

// Appends to out without clearing it, and leaves it unchanged when the file cannot be opened.
// Objects are listed from the file's table and not read.
bool PersistentManager::GetFileObjects(const std::string& path, std::vector<SerializedFileObject>& out)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    SerializedFile* file = GetSerializedFileInternal(path);
    if (file == nullptr)
        return false;
    std::vector<int> fileIDs;
    file->GetAllFileIDs(&fileIDs);
    for (int fileID : fileIDs)
        out.push_back({fileID, file->GetClassID(fileID)});
    return true;
}

void PersistentManager::AwakeGameManagerGroup(AwakeFromLoadQueue* queue)
{
    if (queue == nullptr)
        return;
    queue->PersistentManagerAwakeFromLoad(AwakeFromLoadQueue::kManagersQueue, kDidLoadThreaded, nullptr);
    // Emptied so that a later awake of the same queue does not run over the managers a second
    // time.
    queue->ClearQueue(AwakeFromLoadQueue::kManagersQueue);
}

// --- the global manager ---

PersistentManager* GetPersistentManagerPtr()
{
    return gPersistentManager;
}

// Requires a manager to exist. Where there may be none yet, or none any more,
// GetPersistentManagerPtr returns null instead.
PersistentManager& GetPersistentManager()
{
    return *gPersistentManager;
}

void CleanupPersistentManager()
{
    delete gPersistentManager;
    gPersistentManager = nullptr;
}
