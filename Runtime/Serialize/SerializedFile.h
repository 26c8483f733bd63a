// SerializedFile reads one serialized file (a scene, an asset file, a
// built-in resource file or an asset bundle) from disk or from memory
// blocks: it checks the big-endian header, parses the metadata into the
// object table and the external references, and reads one object at a time
// with the binary read visitor over the object's byte range.
//
// Layout (format 9): 20-byte header (metadata size, file size, format
// version, data offset, endianness byte, 3 reserved), the metadata at 20,
// and each object at data offset + its data start. Formats 0 and 2 to 8
// keep the metadata, led by the endianness byte, at the end of the file.
// Only files in the player's own byte order are read.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileIdentifier.h"

class TypeTree;

// The asset-bundle form of the engine version string carries this after
// its line feed.
constexpr const char kAssetBundleVersionNumber[] = "1";

enum
{
    kSerializedFileHeaderSize = 20,
    kCurrentSerializeVersion = 9,
    // The target platform every file for this player carries.
    kSerializedFileTargetPlatform = 9,
    // Objects of this file get all four hide flags; no version check.
    kOptionBuiltinResourceFile = 0x1000000,
    // The block size of files held in memory.
    kMemoryBlockFileBlockSize = 102400,
};

struct ObjectInfo
{
    int32_t byteStart = 0;  // absolute: the data offset is added
    int32_t byteSize = 0;
    int32_t typeID = 0;
    int16_t classID = 0;
    uint16_t isDestroyed = 0;
};

class SerializedFile
{
public:
    typedef std::vector<std::pair<int32_t, ObjectInfo>> ObjectMap;

    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens a file on disk; true when its header and metadata are accepted.
    bool InitializeRead(const std::string& path, ResourceImageGroup& images, unsigned cacheSize, unsigned cacheCount,
                        int options, int containerOffset = 0);
    // Opens a file held in memory blocks of kMemoryBlockFileBlockSize bytes,
    // which the caller keeps alive; the path is not used.
    bool InitializeMemoryBlocks(const std::string& path, uint8_t* const* blocks, size_t blockCount,
                                unsigned fileLength, unsigned containerOffset, int options);

    bool IsAvailable(int id) const;
    // The class id of a listed entry, destroyed or not; 0 for an id that
    // is not listed.
    int GetClassID(int id) const;
    // Appends the ids of the entries that are not destroyed and whose class
    // is registered with a factory, in table order.
    void GetAllFileIDs(std::vector<int>* ids) const;
    int GetHighestID() const;
    // Marks the entry destroyed; for an unlisted id inserts a destroyed
    // entry and returns false. Either way the file is dirty from then on.
    bool DestroyObject(int id);
    // Whether the table differs from the stored one: reopening the file
    // would bring destroyed objects back.
    bool IsFileDirty() const { return m_IsDirty; }

    void AddExternalRef(const FileIdentifier& file) { m_Externals.push_back(file); }
    size_t GetExternalRefCount() const { return m_Externals.size(); }
    const FileIdentifier& GetExternalRef(size_t index) const { return m_Externals[index]; }

    // Reads the object with the file id into objectPtr (created when null).
    // A missing or destroyed id leaves objectPtr untouched.
    void ReadObject(int id, int instanceID, ObjectCreationMode mode, bool isPersistent, TypeTree** oldTypeTree,
                    bool* didChangeTypeTree, Object*& objectPtr);

    const ObjectMap& GetObjectTable() const { return m_ObjectTable; }
    bool IsMemoryBlockFile() const { return m_IsMemoryBlockFile != 0; }
    int GetOptions() const { return static_cast<int>(m_Options); }
    std::string GetPathName() const;

    // Hooks of the persistent manager's start-up and shut-down; nothing to do.
    static void InitializeStdConverters() {}
    static void CleanupStdConverters() {}

private:
    bool Initialize(std::unique_ptr<CacheReaderBase> reader, int options, uint32_t containerOffset);
    bool ReadHeader();
    bool ReadMetadata(int version, uint32_t dataOffset, const uint8_t* data, uint32_t size, uint32_t objectBound);
    ObjectMap::const_iterator Find(int id) const;

    uint32_t m_ContainerOffset = 0;
    ObjectMap m_ObjectTable;
    uint8_t m_SwapEndian = 0;
    uint8_t m_IsMemoryBlockFile = 0;
    bool m_IsDirty = false;
    uint32_t m_Options = 0;
    // A deque never moves an entry once added.
    std::deque<FileIdentifier> m_Externals;
    std::unique_ptr<CacheReaderBase> m_Reader;
    ResourceImageGroup m_ResourceImages;
    std::vector<uint8_t*> m_MemoryBlocks;
};
