// Test helpers: streamed bundle containers made in the test (the file
// directory and contents, the LZMA "alone" payload from the host's
// encoder, the big-endian header with its part table) and a holder that
// feeds a web stream and releases it.
#pragma once

#include <gtest/gtest.h>
#include <lzma.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/VexelWebStream.h"

namespace webstream_test
{
struct ContainerFile
{
    std::string name;
    std::string contents;
};

inline void AppendBigEndian(std::string& out, uint32_t value)
{
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

inline void AppendText(std::string& out, const std::string& text)
{
    out += text;
    out += '\0';
}

// Contents of a given size that differ from position to position.
inline std::string PatternBytes(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>((state >> 24) & 0x3F);  // compressible, yet not trivially
    }
    return bytes;
}

// The payload data: the directory (offsets from the payload's start), then
// every file's contents in order.
inline std::string MakePayloadData(const std::vector<ContainerFile>& files)
{
    size_t directorySize = 4;
    for (const ContainerFile& file : files)
        directorySize += file.name.size() + 1 + 8;
    std::string directory;
    AppendBigEndian(directory, static_cast<uint32_t>(files.size()));
    std::string contents;
    for (const ContainerFile& file : files)
    {
        AppendText(directory, file.name);
        AppendBigEndian(directory, static_cast<uint32_t>(directorySize + contents.size()));
        AppendBigEndian(directory, static_cast<uint32_t>(file.contents.size()));
        contents += file.contents;
    }
    return directory + contents;
}

// The end of every file in the payload data.
inline std::vector<uint32_t> FileEnds(const std::vector<ContainerFile>& files)
{
    uint32_t position = 4;
    for (const ContainerFile& file : files)
        position += static_cast<uint32_t>(file.name.size() + 1 + 8);
    std::vector<uint32_t> ends;
    for (const ContainerFile& file : files)
    {
        position += static_cast<uint32_t>(file.contents.size());
        ends.push_back(position);
    }
    return ends;
}

// The "alone" layout: 5 property bytes, the 64-bit size (written here as
// the real size), the range-coded data.
inline std::string LzmaCompress(const std::string& data)
{
    lzma_options_lzma options;
    EXPECT_FALSE(lzma_lzma_preset(&options, 1));
    options.dict_size = 1u << 20;
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(LZMA_OK, lzma_alone_encoder(&stream, &options));
    std::string out(data.size() + data.size() / 2 + 4096, '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
    stream.avail_in = data.size();
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = out.size();
    EXPECT_EQ(LZMA_STREAM_END, lzma_code(&stream, LZMA_FINISH));
    out.resize(out.size() - stream.avail_out);
    lzma_end(&stream);
    const uint64_t size = data.size();
    for (int i = 0; i < 8; ++i)
        out[5 + i] = static_cast<char>(size >> (8 * i));
    return out;
}

// The "alone" layout of size zero bytes, fed to the encoder a piece at a
// time: a few tens of kilobytes that decode to all they declare.
inline std::string LzmaOfZeros(uint64_t size)
{
    lzma_options_lzma options;
    EXPECT_FALSE(lzma_lzma_preset(&options, 1));
    options.dict_size = 1u << 20;
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(LZMA_OK, lzma_alone_encoder(&stream, &options));
    const std::string zeros(1u << 20, '\0');
    std::string out;
    uint8_t buffer[65536];
    uint64_t left = size;
    for (lzma_ret result = LZMA_OK; result != LZMA_STREAM_END;)
    {
        if (stream.avail_in == 0 && left > 0)
        {
            stream.next_in = reinterpret_cast<const uint8_t*>(zeros.data());
            stream.avail_in = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
            left -= stream.avail_in;
        }
        stream.next_out = buffer;
        stream.avail_out = sizeof(buffer);
        result = lzma_code(&stream, left == 0 && stream.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
        out.append(reinterpret_cast<const char*>(buffer), sizeof(buffer) - stream.avail_out);
        if (result != LZMA_OK && result != LZMA_STREAM_END)
        {
            ADD_FAILURE() << "the encoder failed: " << result;
            break;
        }
    }
    lzma_end(&stream);
    for (int i = 0; i < 8; ++i)
        out[5 + i] = static_cast<char>(size >> (8 * i));
    return out;
}

struct HeaderOptions
{
    bool compressed = false;
    uint32_t formatVersion = 3;
    std::vector<uint32_t> partEnds;  // uncompressed ends
    uint32_t requiredPartCount = 1;
    uint32_t padding = 0;            // extra header bytes after the fields
    int64_t fileSizeDelta = 0;       // added to the real container size
};

// The whole container: header, then the payload (already compressed for a
// "VexelWeb" container).
inline std::string MakeContainer(const std::string& payload, const HeaderOptions& options)
{
    std::string fields;
    AppendBigEndian(fields, options.formatVersion);
    AppendText(fields, "5.x.x");
    AppendText(fields, "4.1.2f1");
    AppendBigEndian(fields, 0);
    std::string rest;
    AppendBigEndian(rest, options.requiredPartCount);
    AppendBigEndian(rest, static_cast<uint32_t>(options.partEnds.size()));
    for (uint32_t end : options.partEnds)
    {
        AppendBigEndian(rest, 0);
        AppendBigEndian(rest, end);
    }
    const std::string signature = options.compressed ? std::string("VexelWeb", 9) : std::string("VexelRaw", 9);
    size_t headerSize = signature.size() + fields.size() + 4 + rest.size() + options.padding;
    if (options.formatVersion >= 2)
        headerSize += 4;
    if (options.formatVersion >= 3)
        headerSize += 4;
    std::string header = signature + fields;
    AppendBigEndian(header, static_cast<uint32_t>(headerSize));
    header += rest;
    if (options.formatVersion >= 2)
        AppendBigEndian(header, static_cast<uint32_t>(int64_t(headerSize + payload.size()) + options.fileSizeDelta));
    if (options.formatVersion >= 3)
        AppendBigEndian(header, 0xDEADBEEFu);
    header += std::string(options.padding, '\x55');
    return header + payload;
}

inline std::string MakeFilesContainer(const std::vector<ContainerFile>& files, bool compressed,
                                      uint32_t requiredPartCount = 0)
{
    const std::string data = MakePayloadData(files);
    HeaderOptions options;
    options.compressed = compressed;
    options.partEnds = FileEnds(files);
    options.requiredPartCount = requiredPartCount == 0 ? static_cast<uint32_t>(files.size()) : requiredPartCount;
    return MakeContainer(compressed ? LzmaCompress(data) : data, options);
}

inline uint32_t CrcOfContents(const std::vector<ContainerFile>& files)
{
    uint32_t crc = CRCBegin();
    for (const ContainerFile& file : files)
        crc = CRCFeed(crc, reinterpret_cast<const uint8_t*>(file.contents.data()), file.contents.size());
    return CRCDone(crc);
}

// The bytes of a listed entry, read back from its blocks.
inline std::string ReadEntry(const FileStream::Data& file)
{
    std::string bytes;
    for (uint32_t p = file.offset; p < file.end; ++p)
        bytes += static_cast<char>(file.blocks[p / FileStream::kBlockSize][p % FileStream::kBlockSize]);
    return bytes;
}

// One reference on a web stream, released at the end of the test.
class StreamHolder
{
public:
    explicit StreamHolder(const char* cacheUrl = nullptr, int version = 0, uint32_t crc = 0)
        : stream(VX_NEW(VexelWebStream, kMemFile)(cacheUrl, version, crc))
    {
        stream->Retain();
    }
    ~StreamHolder() { Reset(); }
    StreamHolder(const StreamHolder&) = delete;
    StreamHolder& operator=(const StreamHolder&) = delete;

    void Reset()
    {
        if (stream != nullptr)
            stream->Release();
        stream = nullptr;
    }

    void Feed(const std::string& bytes, size_t from, size_t to, size_t piece, bool finished)
    {
        for (size_t p = from; p < to; p += piece)
        {
            const size_t step = std::min(piece, to - p);
            stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(bytes.data()) + p, static_cast<uint32_t>(step),
                                     finished && p + step == to);
        }
        if (finished && from == to)
            stream->FeedDownloadData(nullptr, 0, true);
    }
    // The whole download at once, then the thread's end.
    void FeedAllAndWait(const std::string& bytes, size_t piece = 65536)
    {
        Feed(bytes, 0, bytes.size(), piece, true);
        stream->WaitForThreadDecompression();
    }

    VexelWebStream* operator->() const { return stream; }
    VexelWebStream* get() const { return stream; }

private:
    VexelWebStream* stream;
};

// Polls (bounded: about 5 s) until the condition holds.
template <typename Condition>
bool WaitFor(Condition condition)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (condition())
            return true;
        usleep(1000);
    }
    return condition();
}

inline std::vector<ContainerFile> ThreeFiles(size_t firstSize = 3000, size_t secondSize = 5000, size_t thirdSize = 700)
{
    return {{"CAB-first", PatternBytes(firstSize, 1)},
            {"CAB-second", PatternBytes(secondSize, 2)},
            {"CAB-third.resS", PatternBytes(thirdSize, 3)}};
}
}
