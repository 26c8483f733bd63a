// Test support for the transfer visitors and the serialized file: a stored
// test class derived from NamedObject, byte streams written and read back
// through the binary visitors, memory blocks that the memory block source
// reads (each block its own allocation, so a read past one is caught by the
// address sanitizer), and a small container writer that lays out serialized
// files of any format version with every header and metadata field under
// the test's control.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/Version.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

// A named asset with a field of every kind the file round trip needs.
class SerializeTestAsset : public NamedObject
{
    VX_DECLARE_OBJECT(SerializeTestAsset, NamedObject, 218, false)
    VX_DECLARE_TRANSFER_REDIRECTS(SerializeTestAsset)
public:
    SerializeTestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(m_Numbers, "m_Numbers");
        transfer.Transfer(m_Label, "m_Label");
        transfer.Align();
        transfer.Transfer(m_Other, "m_Other", kStrongReference);
        transfer.Transfer(m_Links, "m_Links");
        transfer.Transfer(m_Weak, "m_Weak");
    }

    int m_Value = 0;
    bool m_Flag = false;
    std::vector<int> m_Numbers;
    std::string m_Label;
    PPtr<SerializeTestAsset> m_Other;
    std::vector<PPtr<SerializeTestAsset>> m_Links;
    ImmediatePtr<SerializeTestAsset> m_Weak;
};

// Bytes split into blocks that each lie in an allocation of their own.
class MemoryBlocks
{
public:
    MemoryBlocks(const std::vector<uint8_t>& bytes, uint32_t blockSize) : m_Length(bytes.size())
    {
        for (size_t start = 0; start < bytes.size(); start += blockSize)
        {
            const size_t length = std::min<size_t>(blockSize, bytes.size() - start);
            m_Storage.emplace_back(new uint8_t[length]);
            memcpy(m_Storage.back().get(), bytes.data() + start, length);
            m_Pointers.push_back(m_Storage.back().get());
        }
        if (m_Pointers.empty())
            m_Pointers.push_back(nullptr);
        m_Source = std::make_unique<MemoryCacherReadBlocks>(m_Pointers.data(), static_cast<int>(m_Length), blockSize);
    }

    uint8_t* const* Pointers() const { return m_Pointers.data(); }
    size_t BlockCount() const { return m_Storage.size(); }
    uint32_t Length() const { return static_cast<uint32_t>(m_Length); }
    MemoryCacherReadBlocks& Source() { return *m_Source; }

private:
    size_t m_Length;
    std::vector<std::unique_ptr<uint8_t[]>> m_Storage;
    std::vector<uint8_t*> m_Pointers;
    std::unique_ptr<MemoryCacherReadBlocks> m_Source;
};

// --- writing and reading through the binary visitors ---

template <class Write>
std::vector<uint8_t> WriteStream(Write write, TransferInstructionFlags flags = 0, uint32_t blockSize = 256)
{
    RecordingBlockSink sink(blockSize);
    StreamedBinaryWrite<false> transfer;
    transfer.Init(flags, BuildTargetSelection());
    transfer.GetCachedWriter().InitWrite(sink);
    write(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return sink.Bytes();
}

template <class T>
std::vector<uint8_t> WriteValue(T& value, TransferInstructionFlags flags = 0)
{
    return WriteStream([&](StreamedBinaryWrite<false>& transfer) { transfer.Transfer(value, "value"); }, flags);
}

inline std::vector<uint8_t> WriteObject(Object& object, TransferInstructionFlags flags = 0)
{
    return WriteStream([&](StreamedBinaryWrite<false>& transfer) { object.VirtualRedirectTransfer(transfer); },
                       flags);
}

// Reads with the visitor over the whole byte range and returns the number
// of bytes consumed.
template <class Read>
uint32_t ReadStream(const std::vector<uint8_t>& bytes, Read read, TransferInstructionFlags flags = 0,
                    uint32_t blockSize = 256)
{
    // The source runs on past the range, as a file does past an object, so
    // a read past the range reports the range's end alone.
    std::vector<uint8_t> source = bytes;
    source.resize(bytes.size() + 16, 0xEE);
    MemoryBlocks blocks(source, blockSize);
    StreamedBinaryRead<false> transfer;
    transfer.SetFlags(flags);
    transfer.GetCachedReader().InitRead(blocks.Source(), 0, static_cast<uint32_t>(bytes.size()));
    read(transfer);
    return transfer.GetCachedReader().End();
}

template <class T>
uint32_t ReadValue(const std::vector<uint8_t>& bytes, T& value, TransferInstructionFlags flags = 0)
{
    return ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) { transfer.Transfer(value, "value"); }, flags);
}

// --- byte helpers ---

inline void AppendBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const size_t start = out.size();
    out.resize(start + size);
    if (size != 0)
        memcpy(out.data() + start, data, size);
}

template <class T>
void AppendValue(std::vector<uint8_t>& out, T value)
{
    AppendBytes(out, &value, sizeof(T));
}

inline void AppendText(std::vector<uint8_t>& out, const std::string& text)
{
    AppendBytes(out, text.c_str(), text.size() + 1);
}

inline void PutBigEndian32(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    out[offset] = static_cast<uint8_t>(value >> 24);
    out[offset + 1] = static_cast<uint8_t>(value >> 16);
    out[offset + 2] = static_cast<uint8_t>(value >> 8);
    out[offset + 3] = static_cast<uint8_t>(value);
}

inline uint32_t GetBigEndian32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) | (uint32_t(bytes[offset + 2]) << 8) |
           uint32_t(bytes[offset + 3]);
}

// --- the container writer ---

struct TestFileObject
{
    int64_t fileID = 0;
    int classID = 0;
    std::vector<uint8_t> data;
    uint16_t destroyed = 0;
    // The type id; the class id when negative.
    int typeID = -1;
};

// Header field offsets.
enum
{
    kHeaderMetadataSize = 0,
    kHeaderFileSize = 4,
    kHeaderVersion = 8,
    kHeaderDataOffset = 12,
    kHeaderEndianness = 16,
};

// Lays out a serialized file: header, metadata and the objects' data, each
// object 16-byte aligned so that alignment inside it matches its writer's.
struct SerializedFileLayout
{
    uint32_t version = 9;
    std::string engineVersion = kVexelVersion;
    int32_t targetPlatform = 9;
    int32_t typeTreeField = 0;
    int32_t wideIDs = 0;
    uint8_t endianness = 0;
    std::vector<TestFileObject> objects;
    std::vector<FileIdentifier> externals;

    std::vector<uint8_t> Build() const
    {
        const bool metadataFirst = version >= 9;
        // Object data, relative to the data offset (format 9) or to the
        // start of the file (older formats, where it follows the header).
        const size_t dataBase = metadataFirst ? 0 : 32;
        std::vector<uint8_t> data;
        std::vector<uint32_t> starts;
        for (const TestFileObject& object : objects)
        {
            data.resize(AlignTo16(dataBase + data.size()) - dataBase, 0);
            starts.push_back(static_cast<uint32_t>(dataBase + data.size()));
            AppendBytes(data, object.data.data(), object.data.size());
        }
        std::vector<uint8_t> metadata = Metadata(starts);

        std::vector<uint8_t> file(20, 0);
        if (metadataFirst)
        {
            AppendBytes(file, metadata.data(), metadata.size());
            const size_t dataOffset = AlignTo16(file.size());
            file.resize(dataOffset, 0);
            AppendBytes(file, data.data(), data.size());
            PutBigEndian32(file, kHeaderMetadataSize, static_cast<uint32_t>(metadata.size()));
            PutBigEndian32(file, kHeaderDataOffset, static_cast<uint32_t>(dataOffset));
            file[kHeaderEndianness] = endianness;
        }
        else
        {
            file.resize(dataBase, 0);
            AppendBytes(file, data.data(), data.size());
            file.push_back(endianness);
            AppendBytes(file, metadata.data(), metadata.size());
            PutBigEndian32(file, kHeaderMetadataSize, static_cast<uint32_t>(metadata.size() + 1));
        }
        PutBigEndian32(file, kHeaderFileSize, static_cast<uint32_t>(file.size()));
        PutBigEndian32(file, kHeaderVersion, version);
        return file;
    }

    std::vector<uint8_t> Metadata(const std::vector<uint32_t>& starts) const
    {
        std::vector<uint8_t> out;
        if (version >= 7)
            AppendText(out, engineVersion);
        if (version >= 8)
            AppendValue(out, targetPlatform);
        AppendValue(out, typeTreeField);
        if (version >= 7)
            AppendValue(out, wideIDs);
        AppendValue(out, static_cast<int32_t>(objects.size()));
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const TestFileObject& object = objects[i];
            if (wideIDs != 0)
                AppendValue(out, object.fileID);
            else
                AppendValue(out, static_cast<int32_t>(object.fileID));
            AppendValue(out, static_cast<int32_t>(starts[i]));
            AppendValue(out, static_cast<int32_t>(object.data.size()));
            AppendValue(out, static_cast<int32_t>(object.typeID < 0 ? object.classID : object.typeID));
            AppendValue(out, static_cast<uint16_t>(object.classID));
            AppendValue(out, object.destroyed);
        }
        AppendValue(out, static_cast<int32_t>(externals.size()));
        for (const FileIdentifier& external : externals)
        {
            if (version >= 6)
                AppendText(out, "");
            if (version >= 5)
            {
                for (uint32_t word : external.guid.data)
                    AppendValue(out, word);
                AppendValue(out, external.type);
            }
            AppendText(out, external.path);
        }
        if (version >= 5)
            AppendText(out, "");
        return out;
    }

    static size_t AlignTo16(size_t value) { return (value + 15) & ~size_t(15); }
};
