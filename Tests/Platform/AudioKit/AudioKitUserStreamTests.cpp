// User streams of the audio kit: a voice filled block by block through a
// PCM read, at the stream's own rate blended up to the output's; reads
// that have nothing yet (silence, then the same frames later, none lost),
// a read that ends the voice, a read that releases its own sound, one
// voice per stream, a stream that plays on past the longest whole sound,
// and the settings a stream refuses; a seek told to the stream's source,
// and a user sound read whole when it is made.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Tests/Platform/AudioKit/KitFixture.h"

namespace file_Platform_AudioKit_AudioKitUserStreamTests
{
using namespace AudioKit;
using AudioKitTest::KitTest;

namespace
{
// What the reads hand out: a counter of 16-bit values (frame f of channel
// c is (f + 1) * 8 for channel 0, its negation for channel 1), in reads of
// whatever size the kit asks; a read may be refused or may do harm.
struct Source
{
    int channels = 1;
    int64_t next = 0;     // frame the next read starts with
    int64_t limit = -1;   // frames there are so far; -1: no limit
    Result after = kOK;   // the answer once the limit is reached
    int reads = 0;
    unsigned int lastBytes = 0;
    bool releaseInRead = false;

    static Result Read(Sound* sound, void* data, unsigned int bytes)
    {
        void* user = nullptr;
        sound->getUserData(&user);
        Source& source = *static_cast<Source*>(user);
        ++source.reads;
        source.lastBytes = bytes;
        if (source.releaseInRead)
        {
            sound->release();
            return kOK;
        }
        const int64_t frames = int64_t(bytes / 2) / source.channels;
        if (source.limit >= 0 && source.next + frames > source.limit)
            return source.after;
        int16_t* out = static_cast<int16_t*>(data);
        for (int64_t f = 0; f < frames; ++f)
            for (int c = 0; c < source.channels; ++c)
                out[f * source.channels + c] = int16_t((source.next + f + 1) * 8 * (c == 0 ? 1 : -1));
        source.next += frames;
        return kOK;
    }
};

class UserStreamTest : public KitTest
{
protected:
    Sound* MakeStream(Source& source, int rate, unsigned int blockFrames, Result* result = nullptr)
    {
        CreateSoundExInfo info;
        info.numchannels = source.channels;
        info.defaultfrequency = rate;
        info.format = kFormatPCM16;
        // The read's size is in bytes.
        info.decodebuffersize = blockFrames * unsigned(source.channels) * unsigned(sizeof(int16_t));
        info.pcmreadcallback = &Source::Read;
        info.userdata = &source;
        Sound* sound = nullptr;
        const Result made = system->createSound(nullptr, kOpenUser | kCreateStream | kMode2D, &info, &sound);
        if (result != nullptr)
            *result = made;
        else
            EXPECT_EQ(kOK, made);
        return sound;
    }

    static float Value(int64_t frame) { return float((frame + 1) * 8) / 32768.f; }
};

TEST_F(UserStreamTest, AStreamAtHalfTheOutputRateIsBlendedUpFromItsReads)
{
    Source source;
    Sound* sound = MakeStream(source, 22050, 100);
    unsigned int length = 99;
    EXPECT_EQ(kOK, sound->getLength(&length, kTimeUnitMS));
    EXPECT_EQ(0u, length);
    EXPECT_TRUE(sound->IsStream());
    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
    const std::vector<float> out = Render(1000);
    EXPECT_EQ(200u, source.lastBytes);  // 100 frames of one 16-bit channel
    // Output frame k stands at stream frame k / 2: every other one lies
    // halfway between two of the stream's frames.
    for (int k = 0; k < 1000; ++k)
    {
        const float expected = k % 2 == 0 ? Value(k / 2) : (Value(k / 2) + Value(k / 2 + 1)) / 2;
        ASSERT_FLOAT_EQ(expected, out[k * 2]) << k;
        ASSERT_FLOAT_EQ(expected, out[k * 2 + 1]) << k;
    }
    // 1000 output frames took 500 stream frames and the one after.
    EXPECT_EQ(600, source.next);
    bool playing = false;
    EXPECT_EQ(kOK, channel.isPlaying(&playing));
    EXPECT_TRUE(playing);
}

TEST_F(UserStreamTest, AReadWithNothingYetGivesSilenceAndLosesNoFrame)
{
    Source source;
    source.channels = 2;
    source.limit = 300;
    source.after = kErrNotReady;
    Sound* sound = MakeStream(source, 44100, 100);
    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
    std::vector<float> out = Render(512);
    // Three reads, then none: the 300 frames they gave at the stream's own
    // rate, silence after them.
    for (int k = 0; k < 300; ++k)
    {
        ASSERT_FLOAT_EQ(Value(k), out[k * 2]) << k;
        ASSERT_FLOAT_EQ(-Value(k), out[k * 2 + 1]) << k;
    }
    for (int k = 300; k < 512; ++k)
        ASSERT_EQ(0.f, out[k * 2]) << k;
    bool playing = false;
    EXPECT_EQ(kOK, channel.isPlaying(&playing));
    EXPECT_TRUE(playing);

    // The frames come: the voice goes on from the frame it waited at.
    source.limit = -1;
    out = Render(10);
    for (int k = 0; k < 10; ++k)
        ASSERT_FLOAT_EQ(Value(300 + k), out[k * 2]) << k;
}

TEST_F(UserStreamTest, AReadThatFailsEndsTheVoice)
{
    Source source;
    source.limit = 100;
    source.after = kErrFileEOF;
    Sound* sound = MakeStream(source, 44100, 100);
    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
    const std::vector<float> out = Render(300);
    EXPECT_FLOAT_EQ(Value(98), out[98 * 2]);
    EXPECT_EQ(0.f, out[150 * 2]);
    bool playing = true;
    EXPECT_EQ(kErrInvalidHandle, channel.isPlaying(&playing));
    int count = -1;
    system->getChannelsPlaying(&count);
    EXPECT_EQ(0, count);
}

TEST_F(UserStreamTest, AReadThatReleasesItsSoundEndsTheVoiceWithoutHarm)
{
    Source source;
    source.releaseInRead = true;
    Sound* sound = MakeStream(source, 44100, 64);
    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
    const std::vector<float> out = Render(256);
    EXPECT_EQ(1, source.reads);
    EXPECT_EQ(0.f, out[10]);
    bool playing = true;
    EXPECT_EQ(kErrInvalidHandle, channel.isPlaying(&playing));
}

TEST_F(UserStreamTest, AStreamPlaysInOneVoiceAtATime)
{
    Source source;
    Sound* sound = MakeStream(source, 44100, 50);
    Channel first, second;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &first));
    Render(20);
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &second));
    bool playing = true;
    EXPECT_EQ(kErrInvalidHandle, first.isPlaying(&playing));
    // The new voice starts on what the next read gives, nothing kept.
    const int64_t next = source.next;
    const std::vector<float> out = Render(5);
    EXPECT_FLOAT_EQ(Value(next), out[0]);
}

TEST_F(UserStreamTest, AStreamPlaysOnPastTheLongestWholeSound)
{
    // One frame a second: an hour is 3600 frames, which a voice a hundred
    // times faster than the output passes in 36 of its frames.
    Source source;
    Sound* sound = MakeStream(source, 1, 1000);
    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
    ASSERT_EQ(kOK, channel.setFrequency(44100.f * 100));
    Render(100);
    bool playing = false;
    EXPECT_EQ(kOK, channel.isPlaying(&playing));
    EXPECT_TRUE(playing);
    EXPECT_GE(source.next, 10000);
}

TEST_F(UserStreamTest, StreamsThatCannotBeMadeAreRefused)
{
    struct Case
    {
        const char* what;
        int channels, rate, format;
        unsigned int bytes;
        bool callback, stream;
        Result result;
    };
    const Case cases[] = {
        {"no read", 1, 22050, kFormatPCM16, 200, false, true, kErrInvalidParam},
        {"read whole without a length", 1, 22050, kFormatPCM16, 200, true, false, kErrInvalidParam},
        {"a format of no PCM", 1, 22050, 99, 200, true, true, kErrFormat},
        {"no channels", 0, 22050, kFormatPCM16, 200, true, true, kErrInvalidParam},
        {"nine channels", 9, 22050, kFormatPCM16, 200, true, true, kErrInvalidParam},
        {"no rate", 1, 0, kFormatPCM16, 200, true, true, kErrInvalidParam},
        {"a huge rate", 1, 1 << 30, kFormatPCM16, 200, true, true, kErrInvalidParam},
        {"a read past 65536 frames", 2, 22050, kFormatPCM16, 65537u * 4, true, true, kErrInvalidParam},
        {"a huge read", 1, 22050, kFormatPCMFloat, 0xffffffffu, true, true, kErrInvalidParam},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CreateSoundExInfo info;
        info.numchannels = c.channels;
        info.defaultfrequency = c.rate;
        info.format = c.format;
        info.decodebuffersize = c.bytes;
        info.pcmreadcallback = c.callback ? &Source::Read : nullptr;
        Sound* sound = reinterpret_cast<Sound*>(1);
        EXPECT_EQ(c.result, system->createSound(nullptr, kOpenUser | (c.stream ? kCreateStream : 0u), &info, &sound));
        EXPECT_EQ(nullptr, sound);
    }
    // The largest read is made.
    Source source;
    source.channels = 2;
    Sound* sound = MakeStream(source, 22050, 65536);
    EXPECT_NE(nullptr, sound);
}

// The seeks a stream's source was told of.
std::vector<unsigned int> gSeeks;
Result Seek(Sound* sound, int, unsigned int position, uint32_t unit)
{
    EXPECT_EQ(unit, uint32_t(kTimeUnitPCM));
    gSeeks.push_back(position);
    void* user = nullptr;
    sound->getUserData(&user);
    static_cast<Source*>(user)->next = position;
    return kOK;
}

// A stream with a set-position callback goes to any place a seek asks
// (frames, or milliseconds at its rate); the voice plays on from there,
// nothing read before heard. Without the callback a seek stays within
// what the voice holds.
TEST_F(UserStreamTest, ASeekIsToldToTheStreamsSource)
{
    gSeeks.clear();
    Source source;
    CreateSoundExInfo info;
    info.numchannels = 1;
    info.defaultfrequency = 22050;
    info.format = kFormatPCM16;
    info.decodebuffersize = 64 * 2;
    info.pcmreadcallback = &Source::Read;
    info.pcmsetposcallback = &Seek;
    info.userdata = &source;
    Sound* sound = nullptr;
    ASSERT_EQ(kOK, system->createSound(nullptr, kOpenUser | kCreateStream | kMode2D, &info, &sound));
    Channel channel;
    ASSERT_EQ(kOK, system->playSound(-1, sound, false, &channel));
    Render(100);
    EXPECT_EQ(kOK, channel.setPosition(3000, kTimeUnitPCM));
    std::vector<float> out = Render(4);
    EXPECT_FLOAT_EQ(Value(3000), out[0]);
    EXPECT_EQ(kOK, channel.setPosition(10, kTimeUnitMS));
    EXPECT_EQ(gSeeks, (std::vector<unsigned int>{3000, 220}));
    out = Render(4);
    EXPECT_FLOAT_EQ(Value(220), out[0]);

    Source plain;
    Sound* other = MakeStream(plain, 44100, 64);
    Channel second;
    ASSERT_EQ(kOK, system->playSound(-1, other, false, &second));
    Render(10);
    EXPECT_EQ(kErrInvalidParam, second.setPosition(100000, kTimeUnitPCM));
    EXPECT_EQ(2u, gSeeks.size());
}

// Without kCreateStream the PCM is read whole when the sound is made:
// exactly its length, the last read no longer than what is left; a source
// that runs out or has nothing yet leaves no sound.
TEST_F(UserStreamTest, AUserSoundThatDoesNotStreamIsReadWholeWhenMade)
{
    struct Case
    {
        const char* what;
        int64_t limit;
        Result after;
        Result result;
    };
    const Case cases[] = {
        {"all there", -1, kOK, kOK},
        {"ends early", 50, kErrFileEOF, kErrFileBad},
        {"nothing yet", 0, kErrNotReady, kErrFileBad},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Source source;
        source.channels = 2;
        source.limit = c.limit;
        source.after = c.after;
        CreateSoundExInfo info;
        info.numchannels = 2;
        info.defaultfrequency = 22050;
        info.format = kFormatPCM16;
        info.length = 100 * 2 * 2;
        info.decodebuffersize = 64 * 2 * 2;
        info.pcmreadcallback = &Source::Read;
        info.userdata = &source;
        Sound* sound = reinterpret_cast<Sound*>(1);
        EXPECT_EQ(c.result, system->createSound(nullptr, kOpenUser | kMode2D, &info, &sound));
        if (c.result != kOK)
        {
            EXPECT_EQ(nullptr, sound);
            continue;
        }
        ASSERT_NE(nullptr, sound);
        EXPECT_EQ(2, source.reads);
        EXPECT_EQ(36u * 2 * 2, source.lastBytes);
        EXPECT_FALSE(sound->IsStream());
        EXPECT_EQ(100u, sound->GetFrameCount());
        EXPECT_FLOAT_EQ(Value(99), sound->GetSamples()[99 * 2]);
        EXPECT_FLOAT_EQ(-Value(99), sound->GetSamples()[99 * 2 + 1]);
        void* user = nullptr;
        sound->getUserData(&user);
        EXPECT_EQ(&source, user);
        sound->release();
    }
}
}  // namespace
}  // namespace file_Platform_AudioKit_AudioKitUserStreamTests
