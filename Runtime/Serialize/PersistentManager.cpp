// The global persistent manager: its stream table, opening and closing of
// files, path remaps, memory-block files, instance-id conversions,
// detaching objects from their files, and the main-thread object read.
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
PersistentManager* gPersistentManager = nullptr;

constexpr unsigned kStreamCacheSize = 7168;
constexpr int kMemoryBlockFileOption = 256;
constexpr int kLastIDBeforeManagersLoaded = 10000;

// Slot i of a file's resource images is the file's name plus extension i.
const char* const kResourceImageExtensions[kResourceImageSlotCount] = {"resG", "res", "resS"};

bool IsPathBuiltinResourceFile(const std::string& path)
{
    static const char* const kBuiltinPaths[] = {"library/vexel default resources", "library/vexel_web_old",
                                                "library/vexel editor resources"};
    for (const char* builtin : kBuiltinPaths)
        if (StrICmp(path.c_str(), builtin) == 0)
            return true;
    return false;
}

bool RemapLess(const std::pair<std::string, std::string>& remap, const std::string& path)
{
    return StrICmp(remap.first.c_str(), path.c_str()) < 0;
}
}

// --- index maps ---

bool FileIndexMap::Find(int key, int& value) const
{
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
    if (found != m_Pairs.end() && found->first == key)
        found->second = value;
    else
        m_Pairs.insert(found, std::make_pair(key, value));
}

// --- construction ---

PersistentManager::PersistentManager(int, int cacheCount)
    : m_IDRemapper(std::make_unique<Remapper>()), m_ReadCacheCount(cacheCount)
{
    gPersistentManager = this;
}

PersistentManager::~PersistentManager()
{
    {
        Mutex::AutoLock lock(m_ManagerMutex);
        for (StreamNameSpace& entry : m_StreamTable)
            CleanupStream(entry);
        m_IDRemapper.reset();
    }
    if (gPersistentManager == this)
        gPersistentManager = nullptr;
}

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
        const std::string imagePath = AppendPathNameExtension(absolute, kResourceImageExtensions[slot]);
        if (!IsFileCreated(imagePath))
            continue;
        entry.images[slot] = std::make_unique<ResourceImage>(imagePath, slot == kStreamingResourceImage);
        images.resourceImages[slot] = entry.images[slot].get();
    }
    if (entry.file->InitializeRead(absolute, images, kStreamCacheSize, m_ReadCacheCount, options, 0))
        PostLoadStreamNameSpace(*entry.file, pathID);
    else
        CleanupStream(entry);
    // Registering the file's references may have added path ids and so
    // moved the table.
    return m_StreamTable[pathID];
}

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
            continue;
        }
        const int localIndex = static_cast<int>(i) + 1;
        const int globalIndex = InsertFileIdentifierInternal(reference, true);
        m_GlobalToLocalFileIndex[pathID].Set(globalIndex, localIndex);
        m_LocalToGlobalFileIndex[pathID].Set(localIndex, globalIndex);
    }
    m_GlobalToLocalFileIndex[pathID].Set(pathID, 0);
    m_LocalToGlobalFileIndex[pathID].Set(0, pathID);
}

void PersistentManager::CleanupStream(StreamNameSpace& entry)
{
    delete entry.file;
    entry.file = nullptr;
    for (std::unique_ptr<ResourceImage>& image : entry.images)
        image.reset();
}

void PersistentManager::ClearIndexMaps(int pathID)
{
    m_GlobalToLocalFileIndex[pathID].Clear();
    m_LocalToGlobalFileIndex[pathID].Clear();
}

SerializedFile* PersistentManager::GetSerializedFileInternal(const std::string& path)
{
    const int pathID = InsertPathNameInternal(path, true);
    if (pathID == -1)
        return nullptr;
    return GetStreamNameSpaceInternal(pathID).file;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    Mutex::AutoLock lock(m_ManagerMutex);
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
    const size_t blockCount = (static_cast<size_t>(size) + kMemoryBlockFileBlockSize - 1) / kMemoryBlockFileBlockSize;
    entry.file = new SerializedFile();
    if (!entry.file->InitializeMemoryBlocks(RemapToAbsolutePath(path), blocks, blockCount, static_cast<unsigned>(size),
                                            static_cast<unsigned>(offset), options))
    {
        CleanupStream(entry);
        return false;
    }
    PostLoadStreamNameSpace(*entry.file, pathID);
    Mutex::AutoLock pathsLock(m_MemoryStreamPathsMutex);
    m_MemoryStreamPaths.insert(path);
    return true;
}

bool PersistentManager::HasMemoryOrCachedSerializedFile(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryStreamPathsMutex);
    return m_MemoryStreamPaths.count(path) != 0;
}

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
    for (size_t pathID = 0; pathID < m_StreamTable.size(); ++pathID)
    {
        StreamNameSpace& entry = m_StreamTable[pathID];
        if (entry.file == nullptr)
            continue;
        if (entry.file->IsMemoryBlockFile())
        {
            ++loaded;
            continue;
        }
        CleanupStream(entry);
        ClearIndexMaps(static_cast<int>(pathID));
        ++unloaded;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
                   unloaded, loaded, 0);
}

// --- path remaps ---

void PersistentManager::SetPathRemap(const std::string& path, const std::string& replacement)
{
    auto found = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, RemapLess);
    const bool exists = found != m_PathRemaps.end() && StrICmp(found->first.c_str(), path.c_str()) == 0;
    if (replacement.empty())
    {
        if (exists)
            m_PathRemaps.erase(found);
        return;
    }
    if (!exists)
        m_PathRemaps.insert(found, std::make_pair(path, replacement));
}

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
    Mutex::AutoLock lock(m_ManagerMutex);
    const int pathID = InsertPathNameInternal(path, true);
    return m_IDRemapper->GetOrGenerateMemoryID(SerializedObjectIdentifier(pathID, fileID));
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(
    const LocalSerializedObjectIdentifier& reference, int& instanceID)
{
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
    if (reference.localSerializedFileIndex != 0 &&
        !m_LocalToGlobalFileIndex[pathID].Find(reference.localSerializedFileIndex, globalIndex))
        return;
    instanceID =
        m_IDRemapper->GetOrGenerateMemoryID(SerializedObjectIdentifier(globalIndex, reference.localIdentifierInFile));
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID,
                                                                             LocalSerializedObjectIdentifier& reference)
{
    reference = LocalSerializedObjectIdentifier();
    SerializedObjectIdentifier identifier;
    if (instanceID == 0 || m_ActiveFileStack.empty() ||
        !m_IDRemapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    reference = GlobalToLocalSerializedFileIndexInternal(identifier);
}

LocalSerializedObjectIdentifier PersistentManager::GlobalToLocalSerializedFileIndexInternal(
    const SerializedObjectIdentifier& identifier)
{
    const int pathID = m_ActiveFileStack.back();
    LocalSerializedObjectIdentifier reference;
    reference.localIdentifierInFile = identifier.fileID;
    if (m_GlobalToLocalFileIndex[pathID].Find(identifier.fileIndex, reference.localSerializedFileIndex))
        return reference;
    SerializedFile* file = m_StreamTable[pathID].file;
    if (file == nullptr)
    {
        reference = LocalSerializedObjectIdentifier();
        return reference;
    }
    file->AddExternalRef(PathIDToFileIdentifierInternal(identifier.fileIndex));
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
    if (object != nullptr && !object->IsPersistent())
        return;
    Mutex::AutoLock lock(m_ManagerMutex);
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
    if (!m_IDRemapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier) || identifier.fileIndex == -1)
        return nullptr;
    return GetStreamNameSpaceInternal(identifier.fileIndex).file;
}

Object* PersistentManager::ReadObject(int instanceID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    SerializedObjectIdentifier identifier;
    SerializedFile* file = OpenFileOfInstanceID(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    TypeTree* oldTypeTree = nullptr;
    bool didChangeTypeTree = false;
    Object* object = nullptr;
    PushActiveFileInternal(identifier.fileIndex);
    file->ReadObject(identifier.fileID, instanceID, kCreateObjectDefault, true, &oldTypeTree, &didChangeTypeTree,
                     object);
    PopActiveFileInternal();
    if (object != nullptr)
        object->AwakeFromLoad(kDidLoadFromDisk);
    return object;
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    SerializedObjectIdentifier identifier;
    SerializedFile* file = OpenFileOfInstanceID(instanceID, identifier);
    if (file == nullptr || !file->IsAvailable(identifier.fileID))
        return false;
    const Object::RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.fileID));
    return rtti != nullptr && !rtti->isAbstract;
}

Object* PersistentManager::ReadObjectThreaded(int)
{
    return nullptr;
}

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

void PersistentManager::AwakeGameManagerGroup(AwakeFromLoadQueue*)
{
}

// --- the global manager ---

PersistentManager* GetPersistentManagerPtr()
{
    return gPersistentManager;
}

PersistentManager& GetPersistentManager()
{
    return *gPersistentManager;
}

void CleanupPersistentManager()
{
    delete gPersistentManager;
    gPersistentManager = nullptr;
}
