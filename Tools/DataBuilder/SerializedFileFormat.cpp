// Encoding and decoding of the format-9 header and metadata.
#include "Tools/DataBuilder/SerializedFileFormat.h"

#include <cstring>

namespace
{
// Converts between the in-memory metadata structures and the bytes of a format-9 file. Encoding
// appends the metadata after a blank header, pads, adds the object data and fills in the header
// last, when the sizes are known. Decoding checks the header first, because its sizes bound the
// block that MetadataReader then walks field by field. Both directions must list the same fields
// in the same order, since the bytes carry no field tags. The header is big-endian in both, while
// the metadata's byte order follows the endianness byte.
constexpr uint32_t kHeaderSize = 20;
constexpr uint32_t kFormatVersion = 9;

void PutBigEndian32(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// Each byte is widened to unsigned before the shift; a plain byte would become a signed int, and
// 0x80 or more shifted by 24 would not fit in it.
uint32_t GetBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// Copies the value's bytes in the machine's own order, with no padding before it, so the width of
// T is the width in the file. Callers pass fields of exact width or cast to one.
template <class T>
void Append(std::vector<uint8_t>& out, T value)
{
    const size_t start = out.size();
    out.resize(start + sizeof(T));
    memcpy(out.data() + start, &value, sizeof(T));
}

// The terminator is the only mark of the text's end, so a text with a zero byte inside would be
// read back cut short and shift every field after it.
void AppendText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Rounds up to the next multiple; a value already on one stays. With alignment 16, 67 gives 82 /
// 16 * 16 = 80, and 80 gives 95 / 16 * 16 = 80.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Reads the metadata block front to back; any read past its end, in either
// byte order, fails and names the field.
class MetadataReader
{
public:
    // The message goes straight into the caller's string, which must outlive the reader, as must
    // the data.
    MetadataReader(const uint8_t* data, size_t size, bool swap, std::string& error)
        : m_Cursor(data), m_End(data + size), m_Swap(swap), m_Error(error)
    {
    }

    template <class T>
    bool Read(T& value, const char* field)
    {
        // Checked before the cursor moves, so a failed read leaves both the cursor and value as
        // they were.
        if (Remaining() < sizeof(T))
            return Fail(std::string("the metadata ends inside the ") + field);
        uint8_t bytes[sizeof(T)];
        // Fields follow texts of any length and may start at any address, so the bytes are copied
        // out instead of read through a cast pointer.
        memcpy(bytes, m_Cursor, sizeof(T));
        if (m_Swap)
        {
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        }
        memcpy(&value, bytes, sizeof(T));
        m_Cursor += sizeof(T);
        return true;
    }

    // A zero-terminated string; one that runs to the end of the block is
    // taken whole, as the player's reader does, and leaves nothing after it.
    bool ReadText(std::string& text, const char* field)
    {
        if (m_Cursor > m_End)
            return Fail(std::string("the metadata ends inside the ") + field);
        const uint8_t* end = static_cast<const uint8_t*>(memchr(m_Cursor, 0, Remaining()));
        text.assign(reinterpret_cast<const char*>(m_Cursor), (end != nullptr ? end : m_End) - m_Cursor);
        m_Cursor = end != nullptr ? end + 1 : m_End;
        return true;
    }

    // A count of records of at least recordSize bytes each that must fit in
    // what is left of the block.
    bool ReadCount(int32_t& count, size_t recordSize, const char* field)
    {
        if (!Read(count, field))
            return false;
        if (count < 0)
            return Fail(std::string("negative ") + field + " " + std::to_string(count));
        // Tested before the caller sizes a vector by the count, so a damaged count cannot ask for
        // a huge allocation. With 20-byte records and 100 bytes left, 5 passes and 6 is refused.
        if (static_cast<size_t>(count) * recordSize > Remaining())
            return Fail(std::string(field) + " " + std::to_string(count) + " needs more bytes than the metadata has");
        return true;
    }

    size_t Remaining() const { return m_Cursor < m_End ? static_cast<size_t>(m_End - m_Cursor) : 0; }

    // Returns false so that a caller can record the message and leave in one statement.
    bool Fail(const std::string& message)
    {
        m_Error = message;
        return false;
    }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
    std::string& m_Error;
};

bool DecodeMetadata(MetadataReader& in, const SerializedFileHeader& header, SerializedFileMetadata& metadata)
{
    if (!in.ReadText(metadata.engineVersion, "engine version") ||
        !in.Read(metadata.targetPlatform, "target platform") || !in.Read(metadata.typeTreeField, "type-tree field") ||
        !in.Read(metadata.wideFileIDs, "64-bit id flag"))
        return false;
    const size_t idSize = metadata.wideFileIDs != 0 ? 8 : 4;
    int32_t count = 0;
    // An entry takes its id plus 16 bytes: start, size and type id of 4 each, class id and
    // destroyed mark of 2 each. Having checked room for all the entries here, the loop below can
    // ignore the results of its reads; a field added there must be added to this sum too.
    if (!in.ReadCount(count, idSize + 16, "object count"))
        return false;
    metadata.objects.resize(count);
    for (SerializedObjectEntry& entry : metadata.objects)
    {
        if (metadata.wideFileIDs != 0)
        {
            int64_t wide = 0;
            in.Read(wide, "file id");
            entry.fileID = static_cast<int32_t>(wide);
        }
        else
            in.Read(entry.fileID, "file id");
        in.Read(entry.dataStart, "data start");
        in.Read(entry.dataSize, "data size");
        in.Read(entry.typeID, "type id");
        in.Read(entry.classID, "class id");
        in.Read(entry.destroyed, "destroyed mark");
        // The sums are made in 64 bits so that large offsets cannot wrap past the check. With data
        // offset 80, start 16 and size 100, the object spans 96 to 196: a file of 196 bytes
        // passes, one of 195 is refused.
        const int64_t start = int64_t(header.dataOffset) + entry.dataStart;
        if (entry.dataStart < 0 || entry.dataSize < 0 || start + entry.dataSize > int64_t(header.fileSize))
            return in.Fail("object " + std::to_string(entry.fileID) + " (bytes " + std::to_string(start) + " to " +
                           std::to_string(start + entry.dataSize) + ") lies outside the file of " +
                           std::to_string(header.fileSize) + " bytes");
    }
    // The smallest external is 22 bytes: two empty texts of one terminator each, a 16-byte GUID
    // and a 4-byte type. Texts may be longer, so the reads below still check their results.
    if (!in.ReadCount(count, 1 + 16 + 4 + 1, "external count"))
        return false;
    metadata.externals.resize(count);
    for (FileIdentifier& external : metadata.externals)
    {
        std::string skipped;
        if (!in.ReadText(skipped, "external reference"))
            return false;
        // The GUID is read as separate 32-bit words, so in a swapped file each word is turned
        // round on its own and the words keep their order.
        for (uint32_t& word : external.guid.data)
            if (!in.Read(word, "external GUID"))
                return false;
        if (!in.Read(external.type, "external type") || !in.ReadText(external.path, "external path"))
            return false;
    }
    // A block that ends right after the externals also passes, because reading a text at the end
    // yields an empty one.
    std::string trailing;
    return in.ReadText(trailing, "trailing string");
}
}

std::vector<uint8_t> EncodeSerializedFile(const SerializedFileMetadata& metadata, const std::vector<uint8_t>& data)
{
    // Reserves the header's place; its fields are filled in at the end.
    std::vector<uint8_t> file(kHeaderSize, 0);
    AppendText(file, metadata.engineVersion);
    Append(file, metadata.targetPlatform);
    Append(file, metadata.typeTreeField);
    // The flag for 8-byte ids is written as zero whatever the metadata says, because the entries
    // below store 4-byte ids.
    Append(file, int32_t(0));
    Append(file, static_cast<int32_t>(metadata.objects.size()));
    for (const SerializedObjectEntry& entry : metadata.objects)
    {
        Append(file, entry.fileID);
        Append(file, entry.dataStart);
        Append(file, entry.dataSize);
        Append(file, entry.typeID);
        Append(file, entry.classID);
        Append(file, entry.destroyed);
    }
    Append(file, static_cast<int32_t>(metadata.externals.size()));
    for (const FileIdentifier& external : metadata.externals)
    {
        AppendText(file, "");
        for (uint32_t word : external.guid.data)
            Append(file, word);
        Append(file, external.type);
        AppendText(file, external.path);
    }
    AppendText(file, "");
    // Taken before the padding, which is not part of the metadata. A 5-letter version, one object
    // and no externals give 6 + 16 + 20 + 4 + 1 = 47 bytes; with the header that is 67, so the
    // data starts at 80.
    const uint32_t metadataSize = static_cast<uint32_t>(file.size() - kHeaderSize);
    const uint32_t dataOffset = static_cast<uint32_t>(AlignUp(file.size(), kSerializedObjectAlignment));
    file.resize(dataOffset, 0);
    file.insert(file.end(), data.begin(), data.end());

    PutBigEndian32(&file[0], metadataSize);
    PutBigEndian32(&file[4], static_cast<uint32_t>(file.size()));
    PutBigEndian32(&file[8], kFormatVersion);
    PutBigEndian32(&file[12], dataOffset);
    // Zero declares the little-endian order in which Append left the metadata; the three bytes
    // after it stay zero.
    file[16] = 0;
    return file;
}

// Both outputs are reset first, but a refusal in the metadata can leave them partly filled, so
// they count only when this returns true.
bool DecodeSerializedFile(const uint8_t* bytes, size_t size, SerializedFileHeader& header,
                          SerializedFileMetadata& metadata, std::string& error)
{
    header = SerializedFileHeader();
    metadata = SerializedFileMetadata();
    // The checks below go by whether error is set; a text left in it by the
    // caller must not refuse a good file.
    error.clear();
    if (size < kHeaderSize)
    {
        error = "too short for a header: " + std::to_string(size) + " bytes, the header takes 20";
        return false;
    }
    header.metadataSize = GetBigEndian32(bytes);
    header.fileSize = GetBigEndian32(bytes + 4);
    header.version = GetBigEndian32(bytes + 8);
    header.dataOffset = GetBigEndian32(bytes + 12);
    header.endianness = bytes[16];
    // The order matters: the file size is first held against the bytes in memory, then the
    // metadata against the file size, so the reader cannot leave the buffer. Bytes beyond the
    // stated file size are accepted.
    if (header.version != kFormatVersion)
        error = "format version " + std::to_string(header.version) + " is not 9";
    else if (header.fileSize > size)
        error = "truncated: the header says " + std::to_string(header.fileSize) + " bytes, the file has " +
                std::to_string(size);
    else if (header.fileSize < kHeaderSize || uint64_t(kHeaderSize) + header.metadataSize > header.fileSize)
        error = "the metadata (" + std::to_string(header.metadataSize) + " bytes) does not fit in the file of " +
                std::to_string(header.fileSize) + " bytes";
    else if (header.dataOffset > header.fileSize)
        error = "the data offset " + std::to_string(header.dataOffset) + " lies past the end of the file";
    else if (header.endianness > 1)
        error = "bad endianness byte " + std::to_string(header.endianness);
    if (!error.empty())
        return false;
    MetadataReader reader(bytes + kHeaderSize, header.metadataSize, header.endianness == 1, error);
    if (!DecodeMetadata(reader, header, metadata))
    {
        // The reader has already put its reason into this same string, so the prefix is added to
        // it.
        error = "corrupted metadata: " + error;
        return false;
    }
    return true;
}
