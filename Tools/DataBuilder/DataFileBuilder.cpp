// Writing one serialized file: the objects through the engine's binary
// writer into one memory stream, each started at a 16-aligned position,
// then the header and metadata in front.
#include "Tools/DataBuilder/DataFileBuilder.h"

#include <algorithm>

#include "Runtime/BaseClasses/NeighbourHooks.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Version.h"
#include "Tools/DataBuilder/SerializedFileFormat.h"

namespace
{
// The target platform the player accepts.
constexpr int32_t kPlayerTargetPlatform = 9;

// Stands in for the loader while the objects are written: the binary
// writer asks it for the stored name of every pointer. Everything else
// goes on to the loader that was installed before.
class ReferenceNamer : public PersistentManagerHook
{
public:
    // The installed loader is read in the initialiser list, before the body puts this object in
    // its place, so m_Previous is the earlier hook and not the namer itself. The map is held by
    // reference and must outlive the namer.
    explicit ReferenceNamer(const std::map<int, LocalSerializedObjectIdentifier>& references)
        : m_References(references), m_Previous(GetPersistentManagerHook())
    {
        SetPersistentManagerHook(this);
    }
    // Ends the replacement with the scope, on Build's early return as well as on its normal way
    // out. Nested namers have to be destroyed in reverse order of their construction for the chain
    // to come back right.
    ~ReferenceNamer() override { SetPersistentManagerHook(m_Previous); }
    ReferenceNamer(const ReferenceNamer&) = delete;
    ReferenceNamer& operator=(const ReferenceNamer&) = delete;

    // A null pointer, instance id 0, is a legal value and gets the default identifier. An id
    // missing from the map gets the same identifier but is also remembered, because this call has
    // no way to report a failure; Build asks for it after each object.
    void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out) override
    {
        out = LocalSerializedObjectIdentifier();
        if (instanceID == 0)
            return;
        const auto found = m_References.find(instanceID);
        if (found != m_References.end())
            out = found->second;
        else if (m_UnknownInstanceID == 0)
            m_UnknownInstanceID = instanceID;
    }

    // The first pointer that named an object in no file, 0 when none did.
    int GetUnknownInstanceID() const { return m_UnknownInstanceID; }

    // This and the calls below pass straight through. With no earlier loader they answer as if
    // nothing were stored: null, false, 0 or no action.
    Object* ReadObject(int instanceID) override { return m_Previous ? m_Previous->ReadObject(instanceID) : nullptr; }
    Object* ReadObjectThreaded(int instanceID) override
    {
        return m_Previous ? m_Previous->ReadObjectThreaded(instanceID) : nullptr;
    }
    bool IsObjectAvailable(int instanceID) override
    {
        return m_Previous != nullptr && m_Previous->IsObjectAvailable(instanceID);
    }
    void MakeObjectUnpersistent(int instanceID, int mode) override
    {
        if (m_Previous)
            m_Previous->MakeObjectUnpersistent(instanceID, mode);
    }
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in, int& out) override
    {
        out = 0;
        if (m_Previous)
            m_Previous->LocalSerializedObjectIdentifierToInstanceID(in, out);
    }
    void DoneLoadingManagers() override
    {
        if (m_Previous)
            m_Previous->DoneLoadingManagers();
    }
    bool GetFileObjects(const std::string& path, std::vector<SerializedFileObject>& out) override
    {
        return m_Previous != nullptr && m_Previous->GetFileObjects(path, out);
    }
    int GetInstanceIDFromPathAndFileID(const std::string& path, int fileID) override
    {
        return m_Previous ? m_Previous->GetInstanceIDFromPathAndFileID(path, fileID) : 0;
    }
    void AwakeGameManagerGroup(AwakeFromLoadQueue* queue) override
    {
        if (m_Previous)
            m_Previous->AwakeGameManagerGroup(queue);
    }

private:
    const std::map<int, LocalSerializedObjectIdentifier>& m_References;
    PersistentManagerHook* m_Previous;
    int m_UnknownInstanceID = 0;
};

// Joins the sink's separate blocks into one run of bytes. The file length bounds the copy, so the
// unused tail of the last block is left out, and an empty sink gives an empty vector.
std::vector<uint8_t> CopyOut(BlockMemoryCacheWriter& sink)
{
    std::vector<uint8_t> bytes(sink.GetFileLength());
    uint8_t** blocks = sink.GetCacheBlocks();
    for (size_t start = 0, block = 0; start < bytes.size(); start += BlockMemoryCacheWriter::kBlockSize, ++block)
    {
        const size_t length = std::min<size_t>(BlockMemoryCacheWriter::kBlockSize, bytes.size() - start);
        std::copy(blocks[block], blocks[block] + length, bytes.begin() + start);
    }
    return bytes;
}

// Writes zeros up to the next multiple of alignment. At position 35 with alignment 16 it adds 16 -
// 3 = 13 bytes and reaches 48; at 32 the outer remainder turns 16 into 0 and nothing is written.
// The alignment must not exceed kSerializedObjectAlignment, the length of kZeros.
void PadTo(CachedWriter& writer, uint32_t alignment)
{
    static const uint8_t kZeros[kSerializedObjectAlignment] = {};
    const uint32_t position = writer.GetPosition();
    const uint32_t padding = (alignment - position % alignment) % alignment;
    if (padding != 0)
        writer.Write(kZeros, padding);
}
}

// A fixed id raises the high mark but does not lower it: after ids 1, 2 and a fixed 10 the next
// free one is 11, and a later fixed 5 leaves it there. Negative and repeated ids are accepted here
// and refused in Build.
int DataFileBuilder::TakeFileID(int requested)
{
    const int fileID = requested == kNextFileID ? m_HighestFileID + 1 : requested;
    m_HighestFileID = std::max(m_HighestFileID, fileID);
    return fileID;
}

// The object is entered under local file index 0, meaning this file. The map is not consulted
// until Build, so objects may be added before or after the ones that point at them.
int DataFileBuilder::AddObject(Object& object, int fileID)
{
    fileID = TakeFileID(fileID);
    m_Entries.push_back({fileID, object.GetClassID(), &object, nullptr});
    m_References[object.GetInstanceID()] = {0, fileID};
    return fileID;
}

// Nothing goes into m_References, since there is no instance id; no pointer can name such an entry
// and GetFileID cannot find it.
int DataFileBuilder::AddEntry(int classID, WriteFunction write, int fileID)
{
    fileID = TakeFileID(fileID);
    m_Entries.push_back({fileID, classID, nullptr, std::move(write)});
    return fileID;
}

// The index returned is the position plus one, because 0 stands for the file itself. Adding the
// same file twice gives two references, so callers keep the index to share one.
int DataFileBuilder::AddExternal(const FileIdentifier& file)
{
    m_Externals.push_back(file);
    return static_cast<int>(m_Externals.size());
}

int DataFileBuilder::AddExternal(const std::string& path)
{
    FileIdentifier file;
    file.path = path;
    return AddExternal(file);
}

// The index is not checked here but in Build. A second call for the same object replaces the
// first.
void DataFileBuilder::AddExternalObject(const Object& object, int externalIndex, int fileID)
{
    m_References[object.GetInstanceID()] = {externalIndex, fileID};
}

int DataFileBuilder::GetFileID(const Object& object) const
{
    const auto found = m_References.find(object.GetInstanceID());
    return found != m_References.end() && found->second.localSerializedFileIndex == 0
               ? found->second.localIdentifierInFile
               : 0;
}

// Ids and references are checked before a single object is written, and bytes is assigned only on
// success.
bool DataFileBuilder::Build(std::vector<uint8_t>& bytes, std::string& error) const
{
    std::vector<const Entry*> order;
    for (const Entry& entry : m_Entries)
        order.push_back(&entry);
    // Sorting gives the ascending order the format promises and puts equal ids side by side, so
    // the loop below finds duplicates by comparing neighbours.
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry* a, const Entry* b) { return a->fileID < b->fileID; });
    for (size_t i = 0; i < order.size(); ++i)
    {
        if (order[i]->fileID <= 0)
        {
            error = "file id " + std::to_string(order[i]->fileID) + " is not positive";
            return false;
        }
        if (i > 0 && order[i]->fileID == order[i - 1]->fileID)
        {
            error = "file id " + std::to_string(order[i]->fileID) + " is used twice";
            return false;
        }
    }
    // Valid indexes run from 0, this file, to the number of externals: with two externals they are
    // 0, 1 and 2.
    for (const auto& [instanceID, reference] : m_References)
    {
        if (reference.localSerializedFileIndex < 0 ||
            reference.localSerializedFileIndex > static_cast<int>(m_Externals.size()))
        {
            error = "object " + std::to_string(instanceID) + " is placed in external reference " +
                    std::to_string(reference.localSerializedFileIndex) + ", which the file does not have";
            return false;
        }
    }

    SerializedFileMetadata metadata;
    metadata.engineVersion = kVexelVersion;
    metadata.targetPlatform = kPlayerTargetPlatform;
    metadata.externals = m_Externals;

    // Declared outside the block below, because the bytes are copied out after the writer has
    // completed and the earlier loader is back.
    BlockMemoryCacheWriter sink(kMemDefault);
    {
        ReferenceNamer namer(m_References);
        StreamedBinaryWrite<false> transfer;
        transfer.Init(kReadFromSerializedFile, BuildTargetSelection());
        CachedWriter& writer = transfer.GetCachedWriter();
        writer.InitWrite(sink);
        for (const Entry* entry : order)
        {
            // Padding comes before the start is taken, so it belongs to no object. If the first
            // object has 20 bytes, it is stored with size 20 and the second starts at 32.
            PadTo(writer, kSerializedObjectAlignment);
            const uint32_t start = writer.GetPosition();
            if (entry->object != nullptr)
                entry->object->VirtualRedirectTransfer(transfer);
            else
                entry->write(transfer);
            SerializedObjectEntry stored;
            stored.fileID = entry->fileID;
            stored.dataStart = static_cast<int32_t>(start);
            stored.dataSize = static_cast<int32_t>(writer.GetPosition() - start);
            stored.typeID = entry->classID;
            stored.classID = static_cast<int16_t>(entry->classID);
            metadata.objects.push_back(stored);
            // Tested after each entry, so that the message names the very object holding the stray
            // pointer.
            if (namer.GetUnknownInstanceID() != 0)
            {
                writer.CompleteWriting();
                error = "object " + std::to_string(entry->fileID) + " (" + Object::ClassIDToString(entry->classID) +
                        ") points at instance " + std::to_string(namer.GetUnknownInstanceID()) +
                        ", which is in no file";
                return false;
            }
        }
        writer.CompleteWriting();
    }
    bytes = EncodeSerializedFile(metadata, CopyOut(sink));
    return true;
}

// When Build fails, nothing is written at path.
std::string DataFileBuilder::WriteFile(const std::string& path) const
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!Build(bytes, error))
        return path + ": " + error;
    if (!WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), path))
        return path + ": cannot write the file";
    return std::string();
}
