// Decoding through libsndfile: a virtual file over the caller's bytes (or
// a window of a file on disk), read in blocks so that a header promising
// more than the file holds never makes one large allocation.
#include "Platform/AudioKit/AudioKitDecode.h"

#include <ogg/ogg.h>
#include <sndfile.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace AudioKit
{
namespace
{
struct MemoryFile
{
    const unsigned char* data;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t MemoryLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : file.size;
    const sf_count_t target = base + offset;
    if (target < 0 || target > file.size)
        return -1;
    file.position = target;
    return file.position;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, file.size - file.position));
    if (n > 0)
        std::memcpy(out, file.data + file.position, static_cast<size_t>(n));
    file.position += n;
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }

struct GrowingFile
{
    std::vector<unsigned char>* bytes;
    sf_count_t position;
};

sf_count_t GrowingLength(void* user) { return static_cast<sf_count_t>(static_cast<GrowingFile*>(user)->bytes->size()); }

sf_count_t GrowingSeek(sf_count_t offset, int whence, void* user)
{
    GrowingFile& file = *static_cast<GrowingFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(file.bytes->size());
    const sf_count_t target = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : size) + offset;
    if (target < 0)
        return -1;
    file.position = target;
    return target;
}

sf_count_t GrowingRead(void* out, sf_count_t count, void* user)
{
    GrowingFile& file = *static_cast<GrowingFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(file.bytes->size());
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - file.position));
    if (n > 0)
        std::memcpy(out, file.bytes->data() + file.position, static_cast<size_t>(n));
    file.position += n;
    return n;
}

sf_count_t GrowingWrite(const void* in, sf_count_t count, void* user)
{
    GrowingFile& file = *static_cast<GrowingFile*>(user);
    const size_t end = static_cast<size_t>(file.position + count);
    if (end > file.bytes->size())
        file.bytes->resize(end);
    std::memcpy(file.bytes->data() + file.position, in, static_cast<size_t>(count));
    file.position += count;
    return count;
}

sf_count_t GrowingTell(void* user) { return static_cast<GrowingFile*>(user)->position; }
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// The decoding library makes its description of an Ogg Vorbis stream and,
// when the stream's headers then turn out damaged, returns without clearing
// it: every such file would leak. An Ogg file whose first stream is Vorbis
// reaches the library only once its three headers (identification,
// comments, codebooks) read whole with the codec library itself, which
// clears what it made either way. Files of other kinds (and Ogg streams of
// other codecs) are the library's to judge.
bool VorbisHeadersReadWhole(const unsigned char* data, size_t size)
{
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0)
        return true;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(size));
    if (buffer == nullptr)
    {
        ogg_sync_clear(&sync);
        return false;
    }
    std::memcpy(buffer, data, size);
    ogg_sync_wrote(&sync, static_cast<long>(size));
    ogg_stream_state stream;
    bool streamStarted = false;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    int headers = 0;
    bool vorbis = true;
    bool damaged = false;
    ogg_page page;
    // Pages that fail their checksum are skipped, as the library skips them.
    for (int got; headers < 3 && vorbis && !damaged && (got = ogg_sync_pageout(&sync, &page)) != 0;)
    {
        if (got < 0)
            continue;
        if (!streamStarted)
        {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamStarted = true;
        }
        if (ogg_page_serialno(&page) != stream.serialno)
            continue;
        if (ogg_stream_pagein(&stream, &page) != 0)
        {
            damaged = true;
            break;
        }
        ogg_packet packet;
        for (int out; headers < 3 && (out = ogg_stream_packetout(&stream, &packet)) != 0;)
        {
            if (out < 0)
            {
                damaged = true;
                break;
            }
            if (headers == 0 && !(packet.bytes >= 7 && packet.packet[0] == 1 &&
                                  std::memcmp(packet.packet + 1, "vorbis", 6) == 0))
            {
                vorbis = false;
                break;
            }
            if (vorbis_synthesis_headerin(&info, &comment, &packet) != 0)
            {
                damaged = true;
                break;
            }
            ++headers;
        }
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (streamStarted)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return !vorbis || (!damaged && headers == 3);
}

Result Decode(SF_VIRTUAL_IO& io, MemoryFile& file, bool raw, int rawChannels, int rawRate, int rawFormat,
              DecodedSound& out)
{
    if (!raw && !VorbisHeadersReadWhole(file.data, static_cast<size_t>(file.size)))
        return kErrFileBad;
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    if (raw)
    {
        if (rawChannels < 1 || rawChannels > 8 || rawRate < 1 || rawRate > 384000)
            return kErrInvalidParam;
        info.channels = rawChannels;
        info.samplerate = rawRate;
        info.format = SF_FORMAT_RAW | FileSubtypeOfFormat(rawFormat);
    }
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (sf == nullptr)
        return kErrFormat;
    struct Closer
    {
        SNDFILE* sf;
        ~Closer() { sf_close(sf); }
    } closer{sf};

    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.samplerate > 384000)
        return kErrFileBad;
    // A header whose sizes disagree with the bytes present is a damaged
    // (usually truncated) file; the library reads what is there and says so
    // in its log.
    char log[2048] = {};
    sf_command(sf, SFC_GET_LOG_INFO, log, sizeof(log));
    if (std::strstr(log, "should be") != nullptr || std::strstr(log, "truncated") != nullptr)
        return kErrFileBad;

    const uint64_t frameBytes = sizeof(float) * static_cast<uint64_t>(info.channels);
    const uint64_t byteLimit = std::min(
        kMaxDecodedBytes, std::max(kDecodedBytesAnyRatio, kMaxDecodedRatio * static_cast<uint64_t>(file.size)));
    const uint64_t limit =
        std::min(kMaxDecodedSeconds * static_cast<uint64_t>(info.samplerate), byteLimit / frameBytes);
    const sf_count_t block = 4096;
    std::vector<float> samples;
    uint64_t frames = 0;
    // The length is judged by what was read, not by a whole block ahead:
    // a sound within one block of the limit (at a low rate, any sound
    // shorter than a block) is within it. One block past the limit is the
    // most that is ever held.
    for (;;)
    {
        samples.resize((frames + block) * info.channels);
        const sf_count_t got = sf_readf_float(sf, samples.data() + frames * info.channels, block);
        if (got < 0)
            return kErrFileBad;
        frames += static_cast<uint64_t>(got);
        if (frames > limit)
            return kErrFileTooLarge;
        if (got < block)
            break;
    }
    if (sf_error(sf) != SF_ERR_NO_ERROR)
        return kErrFileBad;
    if (info.frames > 0 && info.frames != SF_COUNT_MAX && frames < static_cast<uint64_t>(info.frames))
        return kErrFileBad;
    if (frames == 0)
        return kErrFileBad;
    samples.resize(frames * info.channels);
    // Damaged compressed data can decode to values that are not numbers;
    // they would poison every mix they take part in.
    for (float& s : samples)
        if (!(s >= -8.f && s <= 8.f))
            return kErrFileBad;

    out.samples = std::move(samples);
    out.frames = frames;
    out.channels = info.channels;
    out.sampleRate = info.samplerate;
    out.type = TypeOfFileMajor(info.format & SF_FORMAT_TYPEMASK);
    FormatOfFileSubtype(info.format & SF_FORMAT_SUBMASK, out.format, out.bits);
    return kOK;
}
}  // namespace

int TypeOfFileMajor(int major)
{
    switch (major)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        return kTypeWAV;
    case SF_FORMAT_AIFF:
        return kTypeAIFF;
    case SF_FORMAT_OGG:
        return kTypeOggVorbis;
    case SF_FORMAT_FLAC:
        return kTypeFLAC;
    case SF_FORMAT_MPEG:
        return kTypeMPEG;
    case SF_FORMAT_RAW:
        return kTypeRaw;
    default:
        return kTypeUnknown;
    }
}

void FormatOfFileSubtype(int subtype, int& format, int& bits)
{
    switch (subtype)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        format = kFormatPCM8, bits = 8;
        return;
    case SF_FORMAT_PCM_24:
        format = kFormatPCM24, bits = 24;
        return;
    case SF_FORMAT_PCM_32:
        format = kFormatPCM32, bits = 32;
        return;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        format = kFormatPCMFloat, bits = 32;
        return;
    default:
        // 16-bit PCM, and what compressed formats decode to.
        format = kFormatPCM16, bits = 16;
        return;
    }
}

int FileSubtypeOfFormat(int format)
{
    switch (format)
    {
    case kFormatPCM8:
        return SF_FORMAT_PCM_S8;
    case kFormatPCM24:
        return SF_FORMAT_PCM_24;
    case kFormatPCM32:
        return SF_FORMAT_PCM_32;
    case kFormatPCMFloat:
        return SF_FORMAT_FLOAT;
    default:
        return SF_FORMAT_PCM_16;
    }
}

Result DecodeMemory(const void* data, size_t size, bool raw, int rawChannels, int rawRate, int rawFormat,
                    DecodedSound& out)
{
    if (data == nullptr || size == 0)
        return kErrInvalidParam;
    MemoryFile file{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    return Decode(io, file, raw, rawChannels, rawRate, rawFormat, out);
}

std::vector<unsigned char> EncodeWAV(const float* samples, uint64_t frames, int channels, int sampleRate,
                                     bool floatSamples)
{
    std::vector<unsigned char> bytes;
    GrowingFile file{&bytes, 0};
    SF_VIRTUAL_IO io{GrowingLength, GrowingSeek, GrowingRead, GrowingWrite, GrowingTell};
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | (floatSamples ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (sf == nullptr)
        return {};
    // Out-of-range samples are clipped, not wrapped, in 16-bit files.
    sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t written = sf_writef_float(sf, samples, static_cast<sf_count_t>(frames));
    sf_close(sf);
    if (written != static_cast<sf_count_t>(frames))
        return {};
    return bytes;
}

Result DecodeFile(const std::string& path, size_t offset, size_t size, DecodedSound& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return kErrFileNotFound;
    std::vector<unsigned char> bytes;
    if (std::fseek(f, 0, SEEK_END) == 0)
    {
        const long length = std::ftell(f);
        if (length >= 0 && static_cast<size_t>(length) >= offset)
        {
            const size_t available = static_cast<size_t>(length) - offset;
            const size_t take = size == 0 ? available : std::min(size, available);
            bytes.resize(take);
            if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0 ||
                std::fread(bytes.data(), 1, take, f) != take)
                bytes.clear();
        }
    }
    std::fclose(f);
    if (bytes.empty())
        return kErrFileBad;
    return DecodeMemory(bytes.data(), bytes.size(), false, 0, 0, 0, out);
}
}  // namespace AudioKit
