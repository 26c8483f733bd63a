// Streams: a file read through the caller's callbacks and decoded by
// libsndfile as its bytes arrive, and PCM asked of the caller's callback.
//
// The decoder reads a virtual file over the bytes received so far, whose
// length is the size the caller announced. While the file is still
// arriving, a read the received bytes cannot satisfy gives nothing and
// leaves the position where it was, so the decoder never sees half a
// frame and simply reads again once more bytes have come. A compressed
// file's decoder takes a read that gives nothing as the file's end and
// never reads again: it is started, and asked for more, only while the
// bytes ahead of it are more than it reads at once, or once the file is
// whole. The caller's reads say which: a read of fewer bytes than asked
// is not ready while the file is still arriving, and the end once it is
// whole.
#include "Platform/AudioKit/AudioKitStream.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/AudioKit/AudioKitDecode.h"

namespace AudioKit
{
namespace
{
// What a fill reads of its file at most before it decodes, and the frames
// one decoder call asks for (small, so that a read waits for few bytes).
constexpr unsigned int kDefaultReadBytes = 16384;
constexpr sf_count_t kDecodeFrames = 256;
// The bytes a compressed file's decoder is kept ahead of while the file is
// arriving: more than one call of it reads (an Ogg page is at most 64 KB),
// and what is there before its header is read (the header, and the first
// frames it reads to know the sound).
constexpr size_t kCompressedAhead = 65536;
constexpr size_t kCompressedHeaderAhead = 16384;

// The caller's file, opened through its callbacks; closed on destruction.
struct UserFile
{
    FileOpenCallback open = nullptr;
    FileCloseCallback close = nullptr;
    FileReadCallback read = nullptr;
    void* handle = nullptr;
    void* userData = nullptr;
    unsigned int size = 0;
    bool isOpen = false;

    ~UserFile()
    {
        if (isOpen)
            close(handle, userData);
    }

    Result Open(const char* name, const CreateSoundExInfo& info)
    {
        open = info.useropen;
        close = info.userclose;
        read = info.userread;
        const Result result = open(name, 0, &size, &handle, &userData);
        isOpen = result == kOK;
        return result;
    }

    // Appends what the file holds after bytes, at most most bytes; the last
    // read's answer. exhausted tells whether that read gave fewer bytes
    // than asked (not ready yet, or the end). The announced size bounds
    // nothing here: it may be an estimate, short of the file or far
    // beyond it (a source that gives no length).
    Result Pull(std::vector<unsigned char>& bytes, unsigned int chunk, size_t most, bool& exhausted)
    {
        size_t pulled = 0;
        Result last = kOK;
        exhausted = false;
        while (pulled < most)
        {
            const unsigned int ask = static_cast<unsigned int>(std::min<size_t>(chunk, most - pulled));
            const size_t at = bytes.size();
            bytes.resize(at + ask);
            unsigned int got = 0;
            last = read(handle, bytes.data() + at, ask, &got, userData);
            if (got > ask)
                got = 0;
            bytes.resize(at + got);
            pulled += got;
            if (last != kOK || got < ask)
            {
                exhausted = true;
                break;
            }
        }
        return last;
    }
};

// The received bytes as a file of the announced size. Reads past what has
// arrived give nothing until complete is set; once the decoder reads
// plain frames (frameBytes set, from dataStart on) they give the whole
// frames that have arrived.
struct ArrivingFile
{
    const std::vector<unsigned char>* bytes = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;
    bool complete = false;
    // Not plain frames: its decoder is told the length that has arrived.
    bool compressed = false;
    sf_count_t dataStart = 0;
    sf_count_t frameBytes = 0;
};

// The announced size may be an estimate a little short of the file (a
// download's, from its progress): while the file is arriving the decoder
// is told a length with room beyond it, so that it takes the sizes of the
// file's own header as they stand; once it is whole, its true length. A
// compressed file's decoder looks for a tag at the end of the file, which
// must be there to be read: it is told the length that has arrived, and
// the length it then finds is not believed.
sf_count_t ArrivingLength(void* user)
{
    const ArrivingFile& file = *static_cast<ArrivingFile*>(user);
    const sf_count_t have = static_cast<sf_count_t>(file.bytes->size());
    if (file.complete || file.compressed)
        return have;
    return std::max(have, file.size + file.size / 256 + 4096);
}

sf_count_t ArrivingSeek(sf_count_t offset, int whence, void* user)
{
    ArrivingFile& file = *static_cast<ArrivingFile*>(user);
    const sf_count_t length = ArrivingLength(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : length;
    const sf_count_t target = base + offset;
    if (target < 0 || target > length)
        return -1;
    file.position = target;
    return target;
}

sf_count_t ArrivingRead(void* out, sf_count_t count, void* user)
{
    ArrivingFile& file = *static_cast<ArrivingFile*>(user);
    const sf_count_t have = static_cast<sf_count_t>(file.bytes->size());
    if (count <= 0 || file.position >= have)
        return 0;
    sf_count_t n = std::min(count, have - file.position);
    if (file.position + count > have && !file.complete)
    {
        if (file.frameBytes <= 0 || file.position < file.dataStart)
            return 0;
        n = file.dataStart + (have - file.dataStart) / file.frameBytes * file.frameBytes - file.position;
        if (n <= 0)
            return 0;
    }
    std::memcpy(out, file.bytes->data() + file.position, static_cast<size_t>(n));
    file.position += n;
    return n;
}

sf_count_t ArrivingWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t ArrivingTell(void* user) { return static_cast<ArrivingFile*>(user)->position; }

class FileStream final : public SoundStream
{
public:
    ~FileStream() override
    {
        if (m_Decoder != nullptr)
            sf_close(m_Decoder);
    }

    // Reads what has arrived and tries the header; kOK once it is known.
    // A file that is not plain frames (by its first bytes) is tried only
    // once enough of it is here for its decoder's first reads.
    Result Start(const char* name, const CreateSoundExInfo& info, bool raw)
    {
        m_Raw = raw;
        m_RawChannels = info.numchannels;
        m_RawRate = info.defaultfrequency;
        m_RawFormat = info.format;
        m_Chunk = info.decodebuffersize > 0 ? info.decodebuffersize : kDefaultReadBytes;
        if (m_Raw && (m_RawChannels < 1 || m_RawChannels > 8 || m_RawRate < 1 || m_RawRate > 384000))
            return kErrInvalidParam;
        const Result opened = m_File.Open(name, info);
        if (opened != kOK)
            return opened;
        // A header may take more than one read; a megabyte of no header is
        // no sound worth waiting for.
        for (int pulls = 0; pulls < 64; ++pulls)
        {
            const size_t had = m_Bytes.size();
            Pull(static_cast<size_t>(m_Chunk) * 4);
            if ((m_View.complete || !MayBeCompressed() || m_Bytes.size() >= kCompressedHeaderAhead) && TryOpenDecoder())
                return kOK;
            if (m_View.complete)
                return kErrFormat;
            if (m_Bytes.size() == had)
                break;
        }
        return kErrNotReady;
    }

    void Fill(uint64_t frames) override
    {
        std::vector<float> block(static_cast<size_t>(kDecodeFrames) * static_cast<size_t>(m_Channels));
        while (!m_Finished && m_Frames < frames)
        {
            // A compressed decoder waits until its next reads are here.
            if (m_View.frameBytes <= 0 && !m_View.complete &&
                m_Bytes.size() < static_cast<size_t>(m_View.position) + kCompressedAhead)
            {
                const size_t had = m_Bytes.size();
                Pull(static_cast<size_t>(m_Chunk) * 4);
                if (m_Bytes.size() == had && !m_View.complete)
                    return;
                continue;
            }
            const sf_count_t got = sf_readf_float(m_Decoder, block.data(), kDecodeFrames);
            if (got > 0)
            {
                // Damaged data may decode to values that are not numbers: the
                // stream ends before them rather than poison the mix.
                const size_t count = static_cast<size_t>(got) * static_cast<size_t>(m_Channels);
                for (size_t i = 0; i < count; ++i)
                    if (!(block[i] >= -8.f && block[i] <= 8.f))
                    {
                        m_Finished = true;
                        return;
                    }
                Append(block.data(), static_cast<uint64_t>(got));
                if (m_Frames > m_Limit || (m_AnnouncedFrames > 0 && m_Frames >= m_AnnouncedFrames))
                    m_Finished = true;
                continue;
            }
            if (m_View.complete)
            {
                m_Finished = true;
                return;
            }
            // Nothing more decodes from what has arrived: read more, and stop
            // for now when nothing came.
            const size_t had = m_Bytes.size();
            Pull(static_cast<size_t>(m_Chunk) * 4);
            if (m_Bytes.size() == had && !m_View.complete)
                return;
        }
    }

private:
    void Pull(size_t most)
    {
        bool exhausted = false;
        const Result result = m_File.Pull(m_Bytes, m_Chunk, most, exhausted);
        // The file ends where a read says so, or fails; a read that is not
        // ready waits for more.
        if ((exhausted && result == kErrFileEOF) || (result != kOK && result != kErrFileEOF && result != kErrNotReady))
            m_View.complete = true;
    }

    // The first bytes are not those of a file of plain frames (RIFF, RF64,
    // FORM), so its decoder may be one that takes a short read as the end.
    bool MayBeCompressed() const
    {
        if (m_Raw)
            return false;
        if (m_Bytes.size() < 4)
            return true;
        const char* head = reinterpret_cast<const char*>(m_Bytes.data());
        return std::memcmp(head, "RIFF", 4) != 0 && std::memcmp(head, "RF64", 4) != 0 &&
               std::memcmp(head, "FORM", 4) != 0;
    }

    bool TryOpenDecoder()
    {
        m_View.bytes = &m_Bytes;
        m_View.size = static_cast<sf_count_t>(m_File.size);
        m_View.position = 0;
        m_View.compressed = MayBeCompressed();
        m_IO = SF_VIRTUAL_IO{ArrivingLength, ArrivingSeek, ArrivingRead, ArrivingWrite, ArrivingTell};
        SF_INFO info;
        std::memset(&info, 0, sizeof(info));
        if (m_Raw)
        {
            info.channels = m_RawChannels;
            info.samplerate = m_RawRate;
            info.format = SF_FORMAT_RAW | FileSubtypeOfFormat(m_RawFormat);
        }
        m_Decoder = sf_open_virtual(&m_IO, SFM_READ, &info, &m_View);
        if (m_Decoder == nullptr)
            return false;
        if (info.channels < 1 || info.channels > 8 || info.samplerate < 1 || info.samplerate > 384000)
        {
            sf_close(m_Decoder);
            m_Decoder = nullptr;
            // A header that reads as no sound is no sound, however much
            // more of the file comes.
            m_View.complete = true;
            return false;
        }
        m_Channels = info.channels;
        m_SampleRate = info.samplerate;
        m_Type = TypeOfFileMajor(info.format & SF_FORMAT_TYPEMASK);
        FormatOfFileSubtype(info.format & SF_FORMAT_SUBMASK, m_Format, m_Bits);
        // Plain frames of a PCM file are read as far as they have arrived;
        // what a compressed file's decoder asks for at a time has to be
        // there whole.
        const int subtype = info.format & SF_FORMAT_SUBMASK;
        const bool plain = subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8 ||
                           subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24 ||
                           subtype == SF_FORMAT_PCM_32 || subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
        if (plain && (m_Type == kTypeWAV || m_Type == kTypeAIFF || m_Type == kTypeRaw))
        {
            const int sampleBytes = subtype == SF_FORMAT_DOUBLE ? 8 : m_Bits / 8;
            m_View.dataStart = m_View.position;
            m_View.frameBytes = static_cast<sf_count_t>(sampleBytes) * m_Channels;
        }
        m_Limit = kMaxDecodedSeconds * static_cast<uint64_t>(m_SampleRate);
        // A raw file's length is only the size told, which may be an
        // estimate: it announces none. A header may promise any length; no
        // more than the kit's limit is believed.
        if (!m_Raw && info.frames > 0 && info.frames != SF_COUNT_MAX && (m_View.complete || !m_View.compressed))
            m_AnnouncedFrames = std::min(static_cast<uint64_t>(info.frames), m_Limit);
        return true;
    }

    UserFile m_File;
    std::vector<unsigned char> m_Bytes;
    ArrivingFile m_View;
    SF_VIRTUAL_IO m_IO{};
    SNDFILE* m_Decoder = nullptr;
    unsigned int m_Chunk = kDefaultReadBytes;
    uint64_t m_Limit = 0;
    bool m_Raw = false;
    int m_RawChannels = 0, m_RawRate = 0, m_RawFormat = 0;
};

class PCMStream final : public SoundStream
{
public:
    PCMStream(Sound* sound, const CreateSoundExInfo& info)
        : m_Sound(sound), m_Read(info.pcmreadcallback), m_SetPosition(info.pcmsetposcallback)
    {
        m_Live = true;
        m_Channels = info.numchannels;
        m_SampleRate = info.defaultfrequency;
        m_Type = kTypeUser;
        FormatOfFileSubtype(FileSubtypeOfFormat(info.format), m_Format, m_Bits);
        const unsigned int frameBytes = static_cast<unsigned int>(m_Channels) * static_cast<unsigned int>(m_Bits / 8);
        // Whole frames a read.
        const unsigned int asked = info.decodebuffersize > 0 ? info.decodebuffersize : 1024 * frameBytes;
        m_BlockBytes = std::max(frameBytes, asked - asked % frameBytes);
        // The buffers of a read, and room for what a voice holds across a
        // few of them, are made here: the mixing thread seldom allocates.
        m_Bytes.resize(m_BlockBytes);
        m_Block.resize(m_BlockBytes / static_cast<unsigned int>(m_Bits / 8));
        m_Samples.reserve(m_Block.size() * 4);
    }

    // A sound read whole asks for no more than its length.
    void LimitTo(uint64_t frames) { m_Limit = frames; }

    void Fill(uint64_t frames) override
    {
        const unsigned int sampleBytes = static_cast<unsigned int>(m_Bits / 8);
        const unsigned int frameBytes = sampleBytes * static_cast<unsigned int>(m_Channels);
        while (!m_Finished && m_Frames < frames)
        {
            unsigned int asked = m_BlockBytes;
            if (m_Limit > 0)
                asked = static_cast<unsigned int>(
                    std::min<uint64_t>(asked, (m_Limit - std::min(m_Limit, m_Frames)) * frameBytes));
            if (asked == 0)
                return;
            const Result result = m_Read(m_Sound, m_Bytes.data(), asked);
            // The read may have released the sound, which ended the stream:
            // nothing of it is touched but this object, kept to the block's
            // end.
            if (m_Finished)
                return;
            if (result == kErrNotReady)
                return;
            if (result != kOK)
            {
                // The source has ended or failed: the voice plays what it
                // holds and ends.
                m_Finished = true;
                return;
            }
            const size_t count = asked / sampleBytes;
            for (size_t i = 0; i < count; ++i)
                m_Block[i] = Sample(m_Bytes.data() + i * sampleBytes);
            Append(m_Block.data(), count / static_cast<size_t>(m_Channels));
        }
    }

    bool CanReposition() const override { return m_SetPosition != nullptr; }
    Result Reposition(unsigned int position) override
    {
        if (m_SetPosition == nullptr || m_Finished)
            return kErrInvalidParam;
        // What was read for the old place is not heard.
        Discard(m_Frames);
        return m_SetPosition(m_Sound, 0, position, kTimeUnitPCM);
    }

private:
    float Sample(const unsigned char* p) const
    {
        switch (m_Format)
        {
            case kFormatPCM8:
                return static_cast<float>(static_cast<int8_t>(p[0])) / 128.f;
            case kFormatPCM24:
            {
                const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                                       static_cast<uint32_t>(p[2]) << 24);
                return static_cast<float>(v >> 8) / 8388608.f;
            }
            case kFormatPCM32:
            {
                int32_t v;
                std::memcpy(&v, p, 4);
                return static_cast<float>(static_cast<double>(v) / 2147483648.0);
            }
            case kFormatPCMFloat:
            {
                float v;
                std::memcpy(&v, p, 4);
                return v >= -8.f && v <= 8.f ? v : 0.f;
            }
            default:
            {
                int16_t v;
                std::memcpy(&v, p, 2);
                return static_cast<float>(v) / 32768.f;
            }
        }
    }

    Sound* m_Sound;
    PCMReadCallback m_Read;
    PCMSetPositionCallback m_SetPosition;
    uint64_t m_Limit = 0;
    unsigned int m_BlockBytes = 0;
    std::vector<unsigned char> m_Bytes;
    std::vector<float> m_Block;
};
}  // namespace

void SoundStream::Append(const float* samples, uint64_t frames)
{
    m_Samples.insert(m_Samples.end(), samples, samples + frames * static_cast<uint64_t>(m_Channels));
    m_Frames += frames;
}

Result SoundStream::Reposition(unsigned int)
{
    return kErrInvalidParam;
}

void SoundStream::Discard(uint64_t before)
{
    if (!m_Live || before <= m_First)
        return;
    const uint64_t drop = std::min(before, m_Frames) - m_First;
    m_Samples.erase(m_Samples.begin(), m_Samples.begin() + static_cast<std::ptrdiff_t>(drop * m_Channels));
    m_First += drop;
}

Result OpenFileStream(const char* name, const CreateSoundExInfo& info, bool raw, std::unique_ptr<SoundStream>& out)
{
    if (info.useropen == nullptr || info.userclose == nullptr || info.userread == nullptr || info.userseek == nullptr)
        return kErrInvalidParam;
    auto stream = std::make_unique<FileStream>();
    const Result result = stream->Start(name, info, raw);
    if (result != kOK)
        return result;
    out = std::move(stream);
    return kOK;
}

Result ReadWholeUserFile(const char* name, const CreateSoundExInfo& info, std::vector<unsigned char>& bytes)
{
    if (info.useropen == nullptr || info.userclose == nullptr || info.userread == nullptr || info.userseek == nullptr)
        return kErrInvalidParam;
    UserFile file;
    const Result opened = file.Open(name, info);
    if (opened != kOK)
        return opened;
    bytes.clear();
    const unsigned int chunk = info.decodebuffersize > 0 ? info.decodebuffersize : kDefaultReadBytes;
    // Read until the reads run out: at the end of the file, or where it is
    // not there yet.
    for (bool exhausted = false; !exhausted;)
    {
        const Result result = file.Pull(bytes, chunk, chunk, exhausted);
        if (result == kErrNotReady)
            return kErrNotReady;
        if (result != kOK && result != kErrFileEOF)
            return result;
        // No file past the kit's limits is a sound.
        if (bytes.size() > (size_t(1) << 31))
            return kErrFileBad;
    }
    return bytes.empty() ? kErrFileBad : kOK;
}

Result OpenPCMStream(Sound* sound, const CreateSoundExInfo& info, std::unique_ptr<SoundStream>& out)
{
    if (sound == nullptr || info.pcmreadcallback == nullptr || info.numchannels < 1 || info.numchannels > 8 ||
        info.defaultfrequency < 1 || info.defaultfrequency > 384000)
        return kErrInvalidParam;
    // Not given is 16-bit; a code beyond the kit's PCM formats is none.
    if (info.format < kFormatNone || info.format > kFormatPCMFloat)
        return kErrFormat;
    int format = 0, bits = 0;
    FormatOfFileSubtype(FileSubtypeOfFormat(info.format), format, bits);
    // A read is made once, here: no more than its frames' limit.
    if (info.decodebuffersize / (static_cast<unsigned int>(info.numchannels) * static_cast<unsigned int>(bits / 8)) >
        kMaxPCMReadFrames)
        return kErrInvalidParam;
    out = std::make_unique<PCMStream>(sound, info);
    return kOK;
}

Result ReadWholePCM(Sound* sound, const CreateSoundExInfo& info, std::vector<float>& samples, uint64_t& frames,
                    int& format, int& bits)
{
    std::unique_ptr<SoundStream> stream;
    const Result opened = OpenPCMStream(sound, info, stream);
    if (opened != kOK)
        return opened;
    format = stream->Format();
    bits = stream->Bits();
    const unsigned int frameBytes = static_cast<unsigned int>(info.numchannels) * static_cast<unsigned int>(bits / 8);
    frames = info.length / frameBytes;
    if (frames == 0)
        return kErrInvalidParam;
    // No more decoded samples than a file's limit.
    if (frames * static_cast<uint64_t>(info.numchannels) * sizeof(float) > (uint64_t(1) << 31))
        return kErrFileTooLarge;
    // The reads run until the length is there; a read that gives nothing,
    // or ends the PCM, before then leaves the sound short.
    static_cast<PCMStream&>(*stream).LimitTo(frames);
    stream->Fill(frames);
    if (stream->Frames() < frames)
        return kErrFileBad;
    samples.assign(stream->Samples(), stream->Samples() + frames * static_cast<uint64_t>(info.numchannels));
    return kOK;
}
}  // namespace AudioKit
