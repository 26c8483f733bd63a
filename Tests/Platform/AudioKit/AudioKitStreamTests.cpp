// Streamed sounds: a WAV file read through file callbacks while its bytes
// arrive (the voice plays what has come and waits at its end), a file
// that is whole from the start, files that are no sound, and a stream of
// PCM asked of a read callback.
#include <cmath>
#include <cstring>
#include <limits>

#include "Tests/Platform/AudioKit/EncodedSounds.h"
#include "Tests/Platform/AudioKit/KitFixture.h"

namespace
{
using namespace AudioKit;
using AudioKitTest::KitTest;
using AudioKitTest::Ramp;

// A file whose bytes arrive a part at a time; its announced size is the
// whole file's (or what the test announces). Reads answer as the engine's
// web-request reader does: a read that finds fewer bytes than it asks for
// is not ready while the file is still arriving, and the end once it is
// all there.
struct ArrivingBytes
{
    std::vector<unsigned char> file;
    size_t arrived = 0;
    int opens = 0, closes = 0;
    // The size open announces; the file's when 0.
    unsigned int announced = 0;
};

struct Cursor
{
    ArrivingBytes* source;
    size_t position;
};

Result OpenArriving(const char* name, int, unsigned int* size, void** handle, void** userData)
{
    ArrivingBytes* source = reinterpret_cast<ArrivingBytes*>(const_cast<char*>(name));
    if (source->arrived == 0)
        return kErrNotReady;
    ++source->opens;
    *size = source->announced != 0 ? source->announced : static_cast<unsigned int>(source->file.size());
    *handle = source;
    *userData = new Cursor{source, 0};
    return kOK;
}

Result CloseArriving(void*, void* userData)
{
    Cursor* cursor = static_cast<Cursor*>(userData);
    ++cursor->source->closes;
    delete cursor;
    return kOK;
}

Result ReadArriving(void*, void* buffer, unsigned int size, unsigned int* read, void* userData)
{
    Cursor& cursor = *static_cast<Cursor*>(userData);
    *read = 0;
    if (cursor.source->arrived < cursor.position)
        return kErrNotReady;
    const size_t n = std::min<size_t>(size, cursor.source->arrived - cursor.position);
    std::memcpy(buffer, cursor.source->file.data() + cursor.position, n);
    cursor.position += n;
    *read = static_cast<unsigned int>(n);
    if (n == size)
        return kOK;
    return cursor.source->arrived < cursor.source->file.size() ? kErrNotReady : kErrFileEOF;
}

Result SeekArriving(void*, unsigned int position, void* userData)
{
    Cursor& cursor = *static_cast<Cursor*>(userData);
    if (position > cursor.source->arrived)
        return kErrFileCouldNotSeek;
    cursor.position = position;
    return kOK;
}

CreateSoundExInfo ArrivingInfo()
{
    CreateSoundExInfo info;
    info.useropen = &OpenArriving;
    info.userclose = &CloseArriving;
    info.userread = &ReadArriving;
    info.userseek = &SeekArriving;
    info.decodebuffersize = 4096;
    return info;
}

const char* NameOf(ArrivingBytes& source) { return reinterpret_cast<const char*>(&source); }

bool Playing(const Channel& channel)
{
    bool playing = false;
    return channel.isPlaying(&playing) == kOK && playing;
}

class KitStreamTest : public KitTest
{
protected:
    // A mono ramp as a 16-bit WAV: exact values the mix passes through
    // (a 2D voice at the centre gives each sample to both sides whole).
    void MakeFile(int frames)
    {
        // Steps of four 16-bit units: every value exact in the file.
        ramp = Ramp(frames, 1, 4.f / 32768);
        source.file = EncodeWAV(ramp.data(), uint64_t(frames), 1, 44100, false);
    }

    std::vector<float> ramp;
    ArrivingBytes source;
};
}  // namespace

TEST_F(KitStreamTest, AStreamPlaysWhatHasArrivedWaitsAtItsEndAndGoesOnWhenMoreComes)
{
    MakeFile(4000);
    const CreateSoundExInfo info = ArrivingInfo();
    Sound* sound = nullptr;
    // Nothing, then less than the header: not ready, nothing left open.
    EXPECT_EQ(kErrNotReady, system->createSound(NameOf(source), kCreateStream | kMode2D, &info, &sound));
    source.arrived = 20;
    EXPECT_EQ(kErrNotReady, system->createSound(NameOf(source), kCreateStream | kMode2D, &info, &sound));
    EXPECT_EQ(nullptr, sound);
    EXPECT_EQ(source.opens, source.closes);

    // The header and 1000 frames.
    const size_t header = source.file.size() - 4000 * 2;
    source.arrived = header + 1000 * 2;
    ASSERT_EQ(kOK, system->createSound(NameOf(source), kCreateStream | kLoopOff | kMode2D, &info, &sound));
    ASSERT_NE(nullptr, sound);
    EXPECT_TRUE(sound->IsStream());
    unsigned int length = 0;
    sound->getLength(&length, kTimeUnitPCM);
    EXPECT_EQ(4000u, length);  // as the header announces
    int type = 0, format = 0, channels = 0, bits = 0;
    sound->getFormat(&type, &format, &channels, &bits);
    EXPECT_EQ(kTypeWAV, type);
    EXPECT_EQ(kFormatPCM16, format);
    EXPECT_EQ(1, channels);

    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
    std::vector<float> out = Render(1500);
    for (int f = 0; f < 1000; ++f)
        ASSERT_EQ(ramp[f], out[f * 2]) << f;
    for (int f = 1000; f < 1500; ++f)
        ASSERT_EQ(0.f, out[f * 2]) << f;
    // Waiting, not ended.
    EXPECT_TRUE(Playing(channel));
    unsigned int position = 0;
    channel.getPosition(&position, kTimeUnitPCM);
    EXPECT_EQ(1000u, position);

    // Another 2000 frames have come: it goes on from where it waited.
    source.arrived = header + 3000 * 2;
    out = Render(2500);
    for (int f = 0; f < 2000; ++f)
        ASSERT_EQ(ramp[1000 + f], out[f * 2]) << f;
    EXPECT_TRUE(Playing(channel));
    // The rest: it plays to the end and stops there.
    source.arrived = source.file.size();
    out = Render(2000);
    for (int f = 0; f < 1000; ++f)
        ASSERT_EQ(ramp[3000 + f], out[f * 2]) << f;
    EXPECT_FALSE(Playing(channel));
    EXPECT_EQ(1, source.opens - source.closes);
    sound->release();
    EXPECT_EQ(source.opens, source.closes);
}

TEST_F(KitStreamTest, AStreamThatWasWholeFromTheStartPlaysLikeASample)
{
    MakeFile(3000);
    source.arrived = source.file.size();
    const CreateSoundExInfo info = ArrivingInfo();
    Sound* stream = nullptr;
    ASSERT_EQ(kOK, system->createSound(NameOf(source), kCreateStream | kLoopOff | kMode2D, &info, &stream));
    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, stream, false, &channel));
    const std::vector<float> out = Render(3500);
    for (int f = 0; f < 3000; ++f)
        ASSERT_EQ(ramp[f], out[f * 2]) << f;
    EXPECT_FALSE(Playing(channel));
    // Read whole through the same callbacks (no stream flag): a sample.
    Sound* sample = nullptr;
    ASSERT_EQ(kOK, system->createSound(NameOf(source), kLoopOff | kMode2D, &info, &sample));
    EXPECT_FALSE(sample->IsStream());
    EXPECT_EQ(3000u, sample->GetFrameCount());
    EXPECT_EQ(ramp[2999], sample->GetSamples()[2999]);
    stream->release();
    sample->release();
    EXPECT_EQ(source.opens, source.closes);
}

TEST_F(KitStreamTest, ASizeThatIsNotKnownEndsWhereTheHeaderSaysTheSoundDoes)
{
    // A download of no announced length gives the largest size there is;
    // the header tells where the sound ends.
    MakeFile(2000);
    source.announced = 0xFFFFFFFFu;
    source.arrived = source.file.size();
    const CreateSoundExInfo info = ArrivingInfo();
    Sound* sound = nullptr;
    ASSERT_EQ(kOK, system->createSound(NameOf(source), kCreateStream | kLoopOff | kMode2D, &info, &sound));
    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
    const std::vector<float> out = Render(2100);
    EXPECT_EQ(ramp[1999], out[1999 * 2]);
    EXPECT_FALSE(Playing(channel));
    sound->release();
}

TEST_F(KitStreamTest, AHeaderThatPromisesMoreThanTheFileEndsWhereTheFileDoes)
{
    MakeFile(1000);
    // The data chunk's size (the 4 bytes before the samples) says 2 GB.
    const size_t header = source.file.size() - 1000 * 2;
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(source.file.data() + header - 4, &huge, 4);
    source.arrived = source.file.size();
    const CreateSoundExInfo info = ArrivingInfo();
    Sound* sound = nullptr;
    ASSERT_EQ(kOK, system->createSound(NameOf(source), kCreateStream | kLoopOff | kMode2D, &info, &sound));
    unsigned int ms = 0;
    EXPECT_EQ(kOK, sound->getLength(&ms, kTimeUnitMS));
    EXPECT_LE(ms, kMaxDecodedSeconds * 1000u);
    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
    const std::vector<float> out = Render(1200);
    for (int f = 0; f < 1000; ++f)
        ASSERT_EQ(ramp[f], out[f * 2]) << f;
    EXPECT_FALSE(Playing(channel));
    sound->release();
}

// A compressed file arriving a little at a time from a source that gives
// no length: a read that finds its bytes not there yet waits for them, so
// the whole sound plays, in order, to its end, and the voice ends there.
TEST_F(KitStreamTest, ACompressedFileOfNoKnownLengthPlaysToItsEndAsItArrives)
{
    struct Kind
    {
        const char* name;
        int format;
    };
    for (const Kind kind : {Kind{"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                            Kind{"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}})
    {
        SCOPED_TRACE(kind.name);
        ArrivingBytes arriving;
        // Long enough that it plays while most of it is still to come.
        const std::vector<unsigned char> file =
            encodedsounds::Encode(kind.format, 1, 44100, 30 * 44100, &encodedsounds::NoisyChord);
        ASSERT_GT(file.size(), 150000u);
        DecodedSound whole;
        ASSERT_EQ(kOK, DecodeMemory(file.data(), file.size(), false, 0, 0, 0, whole));
        ASSERT_GT(whole.frames, uint64_t(29 * 44100));
        const std::vector<float> expected = encodedsounds::WithoutSilence(
            std::vector<float>(whole.samples.begin(), whole.samples.begin() + long(whole.frames)));

        arriving.file = file;
        arriving.announced = 0xFFFFFFFFu;
        arriving.arrived = 0;
        const CreateSoundExInfo info = ArrivingInfo();
        Sound* sound = nullptr;
        Result made = kErrNotReady;
        while (made == kErrNotReady && arriving.arrived < file.size())
        {
            arriving.arrived = std::min(file.size(), arriving.arrived + 1000);
            made = system->createSound(NameOf(arriving), kCreateStream | kLoopOff | kMode2D, &info, &sound);
        }
        ASSERT_EQ(kOK, made);
        Channel channel;
        ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
        std::vector<float> heard;
        size_t sounding = 0;
        auto listen = [&](unsigned int frames) {
            const std::vector<float> out = Render(frames);
            for (unsigned int f = 0; f < frames; ++f)
            {
                heard.push_back(out[f * 2]);
                sounding += out[f * 2] != 0.f ? 1 : 0;
            }
        };
        // A part of the file each 512 frames: slower than it plays.
        const size_t part = file.size() / 3000 + 1;
        size_t heardWhileArriving = 0;
        while (arriving.arrived < file.size())
        {
            arriving.arrived = std::min(file.size(), arriving.arrived + part);
            listen(512);
            heardWhileArriving = sounding;
        }
        EXPECT_GT(heardWhileArriving, expected.size() / 2);
        for (int turn = 0; turn < 2000 && Playing(channel); ++turn)
            listen(1024);
        EXPECT_FALSE(Playing(channel));
        const std::vector<float> played = encodedsounds::WithoutSilence(heard);
        ASSERT_EQ(expected.size(), played.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(expected[i], played[i]) << i;
        sound->release();
        EXPECT_EQ(arriving.opens, arriving.closes);
    }
}

// A script's pitch may be any number: a streamed voice set far beyond
// any rate plays at the fastest rate there is (through what has arrived,
// then to its end), a rate below zero holds it, and a sound's own rate is
// never set beyond it.
TEST_F(KitStreamTest, AStreamSetToAnyRatePlaysAtARateItsReadsCanCount)
{
    MakeFile(4000);
    const size_t header = source.file.size() - 4000 * 2;
    source.arrived = header + 1000 * 2;
    const CreateSoundExInfo info = ArrivingInfo();
    Sound* sound = nullptr;
    ASSERT_EQ(kOK, system->createSound(NameOf(source), kCreateStream | kLoopOff | kMode2D, &info, &sound));
    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
    float frequency = 0;
    ASSERT_EQ(kOK, channel.setFrequency(-1e35f));
    EXPECT_EQ(kOK, channel.getFrequency(&frequency));
    EXPECT_EQ(0.f, frequency);
    Render(256);
    EXPECT_TRUE(Playing(channel));
    for (float far : {1e35f, std::numeric_limits<float>::max(), 2 * kMostVoiceFrequency})
    {
        SCOPED_TRACE(far);
        ASSERT_EQ(kOK, channel.setFrequency(far));
        EXPECT_EQ(kOK, channel.getFrequency(&frequency));
        EXPECT_EQ(kMostVoiceFrequency, frequency);
        // It reaches the end of what has arrived and waits there.
        Render(256);
        EXPECT_TRUE(Playing(channel));
    }
    EXPECT_EQ(kErrInvalidParam, channel.setFrequency(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(kErrInvalidParam, channel.setFrequency(std::nanf("")));
    source.arrived = source.file.size();
    Render(256);
    EXPECT_FALSE(Playing(channel));
    EXPECT_EQ(kErrInvalidParam, sound->setDefaults(1e35f, 128));
    EXPECT_EQ(kErrInvalidParam, sound->setDefaults(2 * kMostVoiceFrequency, 128));
    EXPECT_EQ(kOK, sound->setDefaults(kMostVoiceFrequency, 128));
    sound->release();
}

TEST_F(KitStreamTest, FilesThatAreNoSoundAreRefusedOnceWholeAndOnlyThen)
{
    ArrivingBytes& text = source;
    text.file.assign(300, 'x');
    text.arrived = 100;
    const CreateSoundExInfo info = ArrivingInfo();
    Sound* sound = nullptr;
    // Part of a file of no known kind could still become one.
    EXPECT_EQ(kErrNotReady, system->createSound(NameOf(text), kCreateStream, &info, &sound));
    text.arrived = text.file.size();
    EXPECT_EQ(kErrFormat, system->createSound(NameOf(text), kCreateStream, &info, &sound));
    EXPECT_NE(kOK, system->createSound(NameOf(text), 0, &info, &sound));
    EXPECT_EQ(nullptr, sound);
    EXPECT_EQ(text.opens, text.closes);
    // Callbacks only in part are no file at all.
    CreateSoundExInfo partial = info;
    partial.userseek = nullptr;
    EXPECT_EQ(kErrInvalidParam, system->createSound(NameOf(text), kCreateStream, &partial, &sound));
}

namespace
{
// Makes a rising 16-bit mono ramp, one block a call, while it is allowed.
struct PCMSource
{
    int16_t next = 0;
    int readsAllowed = 0;
    int reads = 0;
};
PCMSource* gPCMSource = nullptr;

Result ReadPCM(Sound*, void* data, unsigned int length)
{
    PCMSource& source = *gPCMSource;
    ++source.reads;
    if (source.readsAllowed <= 0)
        return kErrNotReady;
    --source.readsAllowed;
    int16_t* samples = static_cast<int16_t*>(data);
    for (unsigned int i = 0; i < length / 2; ++i)
        samples[i] = source.next += 32;
    return kOK;
}
}  // namespace

TEST_F(KitTest, AStreamOfPCMFromACallbackPlaysWhatItWasGiven)
{
    PCMSource pcm;
    gPCMSource = &pcm;
    CreateSoundExInfo info;
    info.numchannels = 1;
    info.defaultfrequency = 44100;
    info.format = kFormatPCM16;
    info.decodebuffersize = 512;  // 256 frames a read
    info.pcmreadcallback = &ReadPCM;
    Sound* sound = nullptr;
    // A user sound is only a stream.
    EXPECT_EQ(kErrInvalidParam, system->createSound(nullptr, kOpenUser, &info, &sound));
    ASSERT_EQ(kOK, system->createSound(nullptr, kOpenUser | kCreateStream | kLoopOff | kMode2D, &info, &sound));
    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
    // No PCM yet: silence, still playing.
    std::vector<float> out = Render(256);
    EXPECT_EQ(0.f, out[0]);
    bool playing = false;
    channel.isPlaying(&playing);
    EXPECT_TRUE(playing);
    pcm.readsAllowed = 2;
    out = Render(512);
    for (int f = 0; f < 512; ++f)
        ASSERT_EQ(static_cast<float>(32 * (f + 1)) / 32768.f, out[f * 2]) << f;
    sound->release();
    gPCMSource = nullptr;
}
