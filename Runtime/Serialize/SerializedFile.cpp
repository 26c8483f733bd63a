// The serialized file's header and metadata parser, its object table
// queries and the reading of one object.
#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Version.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kSerializedFileMonoBehaviourClassID = 114;
constexpr int kAllHideFlags = 15;

// Builds the value from single bytes, so the result does not depend on the machine's byte order:
// 00 00 01 02 gives 258. Each byte is widened to uint32_t first, because a byte of 128 or more
// shifted by 24 as an int would reach the sign bit.
uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

// Reads values of the metadata in the file's (here: the player's) byte
// order. Every read stays inside the block: one that would pass its end
// fails, and so does every read after it.
class MetadataCursor
{
public:
    // data has one byte more than size, so that a string that runs to the
    // end may leave the cursor one past the block.
    MetadataCursor(const uint8_t* data, uint32_t size) : m_Cursor(data), m_End(data + size) {}

    // The value is zeroed before the check, so a failed read leaves 0 and not stale data. That
    // lets ReadMetadata read a run of fields and test Failed() once after it.
    template <class T>
    bool Read(T& value)
    {
        value = T();
        // The cursor may stand one past the end after a string. That case is tested before the
        // subtraction, whose negative result would become a huge size_t and let the read through.
        if (m_Failed || m_Cursor > m_End || static_cast<size_t>(m_End - m_Cursor) < sizeof(T))
        {
            m_Failed = true;
            return false;
        }
        // Copied bytewise because strings of varying length come before the numbers, so a number
        // may start at an odd address.
        memcpy(&value, m_Cursor, sizeof(T));
        m_Cursor += sizeof(T);
        return true;
    }

    bool ReadText(std::string& text)
    {
        text.clear();
        // A cursor exactly at the end passes here, while Read would refuse even one byte: the
        // extra byte behind the block can still be read as text.
        if (m_Failed || m_Cursor > m_End)
        {
            m_Failed = true;
            return false;
        }
        return ReadString(text, m_Cursor, m_End);
    }

    // Whether count records of at least recordSize bytes can follow.
    bool CanHold(int32_t count, uint32_t recordSize)
    {
        // Called before a count from the file drives a reserve or a loop. With 100 bytes left and
        // records of 20, a count of 5 passes and 6 fails. The product is taken in 64 bits, since a
        // large count times 24 would wrap in 32 and look small.
        if (count < 0 || m_Failed || m_Cursor > m_End ||
            static_cast<uint64_t>(count) * recordSize > static_cast<uint64_t>(m_End - m_Cursor))
            m_Failed = true;
        return !m_Failed;
    }

    bool Failed() const { return m_Failed; }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    // Set by the first failure and not cleared again. Without it, a failed four-byte read with two
    // bytes left could be followed by a two-byte read that succeeds on the wrong field.
    bool m_Failed = false;
};

// A version text without a line feed must equal the engine version exactly. With one, only the
// part behind the first line feed counts and is compared with the asset bundle version; the part
// before it is not looked at.
bool PassesVersionCheck(const std::string& version)
{
    const size_t lineFeed = version.find('\n');
    if (lineFeed != std::string::npos)
        return version.compare(lineFeed + 1, std::string::npos, kAssetBundleVersionNumber) == 0;
    return version == kVexelVersion;
}

// Applied to both ids of an object entry as the table is filled, so the queries and ReadObject
// meet 1011 only.
int RemapClassID(int classID)
{
    return classID == 1012 ? 1011 : classID;
}
}

SerializedFile::SerializedFile() = default;

SerializedFile::~SerializedFile() = default;

std::string SerializedFile::GetPathName() const
{
    return m_Reader != nullptr ? m_Reader->GetPathName() : std::string();
}

bool SerializedFile::InitializeRead(const std::string& path, ResourceImageGroup& images, unsigned cacheSize,
                                    unsigned cacheCount, int options, int containerOffset)
{
    // Kept for ReadObject, which hands the images to the reader of each object.
    m_ResourceImages = images;
    return Initialize(std::make_unique<FileCacherRead>(path, cacheSize, cacheCount), options,
                      static_cast<uint32_t>(containerOffset));
}

bool SerializedFile::InitializeMemoryBlocks(const std::string&, uint8_t* const* blocks, size_t blockCount,
                                            unsigned fileLength, unsigned containerOffset, int options)
{
    // Copies the block pointers, not the bytes behind them. The reader is created on this vector's
    // storage, so the vector is filled first and must not be resized while the reader is in use.
    m_MemoryBlocks.assign(blocks, blocks + blockCount);
    // The memory source reads a block only when its bytes lie below the
    // length: the length may not claim more blocks than there are.
    const uint64_t held = static_cast<uint64_t>(blockCount) * kMemoryBlockFileBlockSize;
    // The result fits 32 bits because fileLength does. It is capped once more below, at the
    // largest int, since the reader takes its length as an int.
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(fileLength, held));
    m_IsMemoryBlockFile = 1;
    return Initialize(std::make_unique<MemoryCacherReadBlocks>(m_MemoryBlocks.data(),
                                                               static_cast<int>(std::min<uint32_t>(
                                                                   length, std::numeric_limits<int>::max())),
                                                               kMemoryBlockFileBlockSize),
                      options, containerOffset);
}

bool SerializedFile::Initialize(std::unique_ptr<CacheReaderBase> reader, int options, uint32_t containerOffset)
{
    // Reader, options and offset are all in place before ReadHeader, which reads through the
    // first, tests the second while checking the version, and adds the third to its file
    // positions.
    m_Reader = std::move(reader);
    m_Options = static_cast<uint32_t>(options) | kSerializedFileVisitor;
    m_ContainerOffset = containerOffset;
    return ReadHeader();
}

// Handles two layouts. In the current version the metadata follows the header, and the byte order
// flag is header byte 16. In older ones the metadata ends the file and its first byte is that
// flag. Both branches yield the same values, so the code after them needs no further distinction.
bool SerializedFile::ReadHeader()
{
    const uint64_t fileLength = m_Reader->GetFileLength();
    if (fileLength < kSerializedFileHeaderSize || m_ContainerOffset + uint64_t(kSerializedFileHeaderSize) > fileLength)
        return false;
    uint8_t header[kSerializedFileHeaderSize];
    ReadFileCache(*m_Reader, header, m_ContainerOffset, kSerializedFileHeaderSize);
    const uint32_t metadataSize = ReadBigEndian32(header + 0);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    uint32_t dataOffset = ReadBigEndian32(header + 12);

    if (metadataSize == 0xFFFFFFFFu || version == 1 || version > kCurrentSerializeVersion)
        return false;
    // The size in the header counts from the container offset, not from the start of the outer
    // file. At offset 4096 a size of 1000 needs an outer length of at least 5096; more data may
    // follow. The sum is 64-bit so that it can't wrap.
    if (m_ContainerOffset + static_cast<uint64_t>(fileSize) > fileLength)
        return false;

    uint64_t metadataStart;
    uint32_t metadataLength;
    uint32_t objectBound;
    if (version == kCurrentSerializeVersion)
    {
        if (dataOffset > fileSize || kSerializedFileHeaderSize + static_cast<uint64_t>(metadataSize) > fileSize)
            return false;
        m_SwapEndian = header[16];
        metadataStart = kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        objectBound = fileSize;
    }
    else
    {
        // At least one byte is needed for the byte order flag; with zero, the length computed
        // below would wrap to the largest uint32_t.
        if (metadataSize == 0 || metadataSize > fileSize)
            return false;
        ReadFileCache(*m_Reader, &m_SwapEndian, m_ContainerOffset + fileSize - metadataSize, 1);
        // With a file size of 1000 and a metadata size of 200, the flag is byte 800, the metadata
        // proper is the 199 bytes from 801 on, and objects must end by 800.
        metadataStart = fileSize - metadataSize + 1;
        metadataLength = metadataSize - 1;
        // In the older layouts object starts count from the start of the file, so the header's
        // fourth word is not used.
        dataOffset = 0;
        objectBound = fileSize - metadataSize;
    }
    if (m_SwapEndian > 1)
        return false;
    if (m_SwapEndian == 1)
    {
        // The objects of such a file could be listed but never filled.
        ErrorString(Format("The file '%s' is stored in the other byte order, which this player can't read.",
                           GetPathName().c_str()));
        return false;
    }

    // The read writes every byte (zeros past the file's end): the buffer
    // is not cleared first, which for the metadata of a large level costs
    // about as much as the read. The byte past the metadata ends a string
    // that runs to its end.
    const std::unique_ptr<uint8_t[]> metadata =
        std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(metadataLength) + 1);
    ReadFileCache(*m_Reader, metadata.get(), static_cast<uint32_t>(m_ContainerOffset + metadataStart), metadataLength);
    metadata[metadataLength] = 0;
    // A message logged inside ReadMetadata, such as the one about the build target, is followed by
    // this general one.
    if (!ReadMetadata(static_cast<int>(version), dataOffset, metadata.get(), metadataLength, objectBound))
    {
        ErrorString(Format("Failed to read file '%s' because it is corrupted.", GetPathName().c_str()));
        return false;
    }
    return true;
}

// Reads strictly in stream order; the version decides which fields exist, and a field skipped or
// read wrongly would shift everything behind it. The object table is filled along the way, so a
// false return can leave some entries in it.
bool SerializedFile::ReadMetadata(int version, uint32_t dataOffset, const uint8_t* data, uint32_t size,
                                  uint32_t objectBound)
{
    MetadataCursor cursor(data, size);
    std::string engineVersion;
    if (version >= 7)
        cursor.ReadText(engineVersion);
    if (version >= 8)
    {
        int32_t targetPlatform = 0;
        if (!cursor.Read(targetPlatform))
            return false;
        if (targetPlatform != kSerializedFileTargetPlatform)
        {
            ErrorString(Format("The file can not be loaded because it was created for another build target that is "
                               "not compatible with this platform.\nPlease make sure to build asset bundles using "
                               "the build target platform that it is used by.\nFile's Build target is: %d\n",
                               targetPlatform));
            return false;
        }
    }
    int32_t typeTreeField = 0;
    if (!cursor.Read(typeTreeField))
        return false;
    if (typeTreeField != 0)
        ErrorString("Serialized file contains typetrees but the target can't use them. Will ignore typetrees.");
    int32_t wideIDs = 0;
    if (version >= 7)
        cursor.Read(wideIDs);

    int32_t objectCount = 0;
    cursor.Read(objectCount);
    // An entry is the id (4 bytes, or 8 when wide), three 4-byte numbers and two 2-byte ones: 4 +
    // 12 + 4 = 20, or 24.
    const uint32_t entrySize = wideIDs != 0 ? 24 : 20;
    // Also catches a failed read of the two numbers above, whose results are not tested there.
    if (!cursor.CanHold(objectCount, entrySize))
        return false;
    m_ObjectTable.clear();
    m_ObjectTable.reserve(static_cast<size_t>(objectCount));
    for (int32_t i = 0; i < objectCount; ++i)
    {
        int32_t id = 0;
        if (wideIDs != 0)
        {
            int64_t wideID = 0;
            cursor.Read(wideID);
            // Keeps the low 32 bits: 0x100000005 becomes 5. Ids that differ only above them become
            // equal, and the order check below then rejects the file.
            id = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wideID)));
        }
        else
            cursor.Read(id);
        int32_t dataStart = 0;
        int32_t dataSize = 0;
        int32_t typeID = 0;
        uint16_t classID = 0;
        uint16_t destroyed = 0;
        cursor.Read(dataStart);
        cursor.Read(dataSize);
        cursor.Read(typeID);
        cursor.Read(classID);
        cursor.Read(destroyed);
        if (cursor.Failed())
            return false;
        // With a data offset of 4096, a start of 100 and a size of 50, the object spans 4196 to
        // 4246, and 4246 may not exceed the bound. In 64 bits neither sum can overflow.
        const int64_t start = static_cast<int64_t>(dataOffset) + dataStart;
        if (start < 0 || dataSize < 0 || start + dataSize > objectBound)
            return false;
        // Lookups are binary searches: ids out of order or repeated would
        // find the wrong entry.
        if (!m_ObjectTable.empty() && id <= m_ObjectTable.back().first)
            return false;
        ObjectInfo info;
        // A start of 2 GB or more turns negative here; ReadObject's cast back to uint32_t restores
        // it.
        info.byteStart = static_cast<int32_t>(start);
        info.byteSize = dataSize;
        info.typeID = RemapClassID(typeID);
        info.classID = static_cast<int16_t>(RemapClassID(classID));
        info.isDestroyed = destroyed;
        m_ObjectTable.push_back({id, info});
    }

    // Files without objects and builtin resource files are exempt. The check comes after the table
    // because it needs to know whether there are any objects.
    if (!m_ObjectTable.empty() && (m_Options & kOptionBuiltinResourceFile) == 0 && !PassesVersionCheck(engineVersion))
    {
        ErrorString(Format("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                           GetPathName().c_str(), kVexelVersion, engineVersion.c_str()));
        return false;
    }

    int32_t externalCount = 0;
    cursor.Read(externalCount);
    // Every record takes at least its path's terminator.
    if (!cursor.CanHold(externalCount, 1))
        return false;
    m_Externals.clear();
    for (int32_t i = 0; i < externalCount; ++i)
    {
        FileIdentifier file;
        std::string skipped;
        // The string is not kept, but it has to be read to bring the cursor to the fields behind
        // it.
        if (version >= 6)
            cursor.ReadText(skipped);
        if (version >= 5)
        {
            // Files before version 5 store a path alone; guid and type then keep the values
            // FileIdentifier starts with.
            for (uint32_t& word : file.guid.data)
                cursor.Read(word);
            cursor.Read(file.type);
        }
        cursor.ReadText(file.path);
        if (cursor.Failed())
            return false;
        m_Externals.push_back(std::move(file));
    }
    if (version >= 5)
    {
        std::string trailing;
        cursor.ReadText(trailing);
    }
    return !cursor.Failed();
}

SerializedFile::ObjectMap::const_iterator SerializedFile::Find(int id) const
{
    // Writers number a file's objects densely, so the id usually tells its
    // place in the sorted table; the search is for the other files.
    if (!m_ObjectTable.empty() && id >= m_ObjectTable.front().first)
    {
        // With ids 1, 2, 4, id 2 gives index 1 and is found at once; id 4 gives index 3, past the
        // table, and is left to the search. The 64-bit difference keeps ids at opposite ends of
        // the int range from overflowing.
        const uint64_t index = uint64_t(int64_t(id) - m_ObjectTable.front().first);
        if (index < m_ObjectTable.size() && m_ObjectTable[index].first == id)
            return m_ObjectTable.begin() + ObjectMap::difference_type(index);
    }
    ObjectMap::const_iterator it = std::lower_bound(
        m_ObjectTable.begin(), m_ObjectTable.end(), id,
        [](const std::pair<int32_t, ObjectInfo>& entry, int value) { return entry.first < value; });
    return it != m_ObjectTable.end() && it->first == id ? it : m_ObjectTable.end();
}

bool SerializedFile::IsAvailable(int id) const
{
    ObjectMap::const_iterator it = Find(id);
    return it != m_ObjectTable.end() && it->second.isDestroyed == 0;
}

// Unlike IsAvailable, this does not look at the destroyed mark: a destroyed entry still reports
// its class. Zero is the answer for an id not in the table.
int SerializedFile::GetClassID(int id) const
{
    ObjectMap::const_iterator it = Find(id);
    return it != m_ObjectTable.end() ? it->second.classID : 0;
}

void SerializedFile::GetAllFileIDs(std::vector<int>* ids) const
{
    // Appends to what the caller's vector already holds, in ascending id order. Classes without a
    // factory are left out.
    ids->reserve(ids->size() + m_ObjectTable.size());
    for (const auto& entry : m_ObjectTable)
    {
        if (entry.second.isDestroyed != 0)
            continue;
        const Object::RTTI* rtti = Object::ClassIDToRTTI(entry.second.classID);
        if (rtti != nullptr && rtti->factory != nullptr)
            ids->push_back(entry.first);
    }
}

// The table is sorted, so its last entry has the highest id. Destroyed entries count as well.
int SerializedFile::GetHighestID() const
{
    return m_ObjectTable.empty() ? 0 : m_ObjectTable.back().first;
}

// Only marks the entry; the stored bytes stay. The result tells whether the id was in the table,
// even if it was already destroyed.
bool SerializedFile::DestroyObject(int id)
{
    ObjectMap::iterator it = std::lower_bound(
        m_ObjectTable.begin(), m_ObjectTable.end(), id,
        [](const std::pair<int32_t, ObjectInfo>& entry, int value) { return entry.first < value; });
    m_IsDirty = true;
    if (it != m_ObjectTable.end() && it->first == id)
    {
        it->second.isDestroyed = 1;
        return true;
    }
    ObjectInfo info;
    info.isDestroyed = 1;
    // Inserting at the lower bound keeps the table sorted, as Find requires: destroying 3 among 1
    // and 4 puts it between them. The insert can invalidate iterators and references into the
    // table.
    m_ObjectTable.insert(it, {id, info});
    return false;
}

// A null objectPtr gets a newly produced object, while an existing one is filled in place. For an
// id that is absent or destroyed nothing is written, neither objectPtr nor didChangeTypeTree.
void SerializedFile::ReadObject(int id, int instanceID, ObjectCreationMode mode, bool isPersistent, TypeTree**,
                                bool* didChangeTypeTree, Object*& objectPtr)
{
    ObjectMap::const_iterator it = Find(id);
    if (it == m_ObjectTable.end() || it->second.isDestroyed != 0)
        return;
    // Refers into the table and is still used after the transfer, so the table must not gain
    // entries in the meantime.
    const ObjectInfo& info = it->second;

    if (objectPtr == nullptr)
    {
        objectPtr = Object::Produce(info.classID, instanceID, kMemBaseObject, mode);
        if (objectPtr == nullptr)
        {
            ErrorString("Could not produce class with ID " + std::to_string(info.classID));
            return;
        }
    }
    Object& object = *objectPtr;
    object.SetIsPersistent(isPersistent);

    StreamedBinaryRead<false> transfer;
    TransferInstructionFlags flags = m_Options | kReadFromSerializedFile;
    if (mode == kCreateObjectFromNonMainThread)
        flags |= kReadOnLoadingThread;
    transfer.SetFlags(flags);
    CachedReader& reader = transfer.GetCachedReader();
    // byteStart already includes the file's data offset, so only the container's is added: 4096 +
    // 800 reads from 4896.
    const uint32_t start = m_ContainerOffset + static_cast<uint32_t>(info.byteStart);
    reader.InitRead(*m_Reader, start, static_cast<uint32_t>(info.byteSize));
    reader.InitResourceImages(m_ResourceImages);

    object.VirtualRedirectTransfer(transfer);

    const int consumed = static_cast<int>(reader.End() - start);
    // A mismatch is only logged, and the object keeps what was read. It does not carry over to
    // other objects, since each is read from its own start.
    if (consumed != info.byteSize)
    {
        if (info.classID == kSerializedFileMonoBehaviourClassID)
            ErrorString(Format("A script behaviour has a different serialization layout when loading. (Read %d bytes "
                               "but expected %d bytes)\nDid you #ifdef VEXEL_EDITOR a section of your serialized "
                               "properties in any of your scripts?",
                               consumed, info.byteSize));
        else
            ErrorString(Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d "
                               "bytes)",
                               Object::ClassIDToString(info.classID).c_str(), consumed, info.byteSize));
    }
    if (didChangeTypeTree != nullptr)
        *didChangeTypeTree = false;

    // Done after the transfer, so that these flags replace whatever it left.
    if ((m_Options & kOptionBuiltinResourceFile) != 0)
        object.SetHideFlags(kAllHideFlags);
}
