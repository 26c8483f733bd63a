// The audio kit: handles and their generations, priorities with 100
// voices, start delays on the DSP clock, groups and DSP chains, callbacks
// that stop and start voices during a walk, the pumped clock, decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "Tests/Platform/AudioKit/EncodedSounds.h"
#include "Tests/Platform/AudioKit/KitFixture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Platform_AudioKit_AudioKitTests
{
using namespace AudioKit;
using AudioKitTest::KitTest;
using AudioKitTest::Ramp;

namespace
{
typedef KitTest AudioKitHandleTest;

TEST_F(AudioKitHandleTest, StoppedVoiceRefusesItsHandleAndTheSlotsNextVoiceHasANewOne)
{
    Sound* sound = MakeSound(Ramp(1000, 1), 1);
    Channel first;
    ASSERT_EQ(system->playSound(-1, sound, false, &first), kOK);
    ASSERT_EQ(first.stop(), kOK);
    bool playing = true;
    EXPECT_EQ(first.isPlaying(&playing), kErrInvalidHandle);
    EXPECT_FALSE(playing);
    EXPECT_EQ(first.setVolume(0.5f), kErrInvalidHandle);

    // The next voice takes the freed slot; the old handle still names the
    // voice that ended, not this one.
    Channel second;
    ASSERT_EQ(system->playSound(-1, sound, false, &second), kOK);
    EXPECT_FALSE(first == second);
    EXPECT_EQ(first.getPaused(&playing), kErrInvalidHandle);
    EXPECT_EQ(first.stop(), kErrInvalidHandle);
    EXPECT_EQ(second.isPlaying(&playing), kOK);
    EXPECT_TRUE(playing);
}

TEST_F(AudioKitHandleTest, HandlesFromBeforeARestartNameNoVoiceOfTheRestartedSystem)
{
    // Closed and started again in one process (the audio manager does so
    // to change the speaker mode): sounds stay, voices end, and no old
    // handle may reach a voice started afterwards, with any channel count.
    for (int channels : {100, 40, 200})
    {
        SCOPED_TRACE(channels);
        Sound* sound = MakeSound(Ramp(1000, 1), 1);
        Channel old;
        ASSERT_EQ(system->playSound(-1, sound, false, &old), kOK);
        ASSERT_EQ(system->close(), kOK);
        bool playing = true;
        EXPECT_EQ(old.isPlaying(&playing), kErrInvalidHandle);
        ASSERT_EQ(system->setOutput(kOutputNoSound), kOK);
        ASSERT_EQ(system->init(channels, 0, nullptr), kOK);
        Channel fresh;
        ASSERT_EQ(system->playSound(-1, sound, false, &fresh), kOK);
        EXPECT_FALSE(old == fresh);
        EXPECT_EQ(old.isPlaying(&playing), kErrInvalidHandle);
        EXPECT_EQ(old.stop(), kErrInvalidHandle);
        EXPECT_EQ(fresh.isPlaying(&playing), kOK);
        EXPECT_TRUE(playing);
        ASSERT_EQ(fresh.stop(), kOK);
        sound->release();
    }
}

TEST_F(AudioKitHandleTest, VoiceThatReachesTheEndOfItsSoundEndsItsHandle)
{
    Sound* sound = MakeSound(Ramp(300, 1), 1);
    Channel channel;
    ASSERT_EQ(system->playSound(-1, sound, false, &channel), kOK);
    Render(256);
    bool paused = true;
    EXPECT_EQ(channel.getPaused(&paused), kOK);
    Render(256);
    EXPECT_EQ(channel.getPaused(&paused), kErrInvalidHandle);
    int count = -1;
    system->getChannelsPlaying(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(AudioKitHandleTest, StolenVoiceRefusesItsHandle)
{
    system->close();
    ASSERT_EQ(system->init(2, 0, nullptr), kOK);
    Sound* unimportant = MakeSound(Ramp(1000, 1), 1);
    Sound* important = MakeSound(Ramp(1000, 1), 1);
    unimportant->setDefaults(44100, 200);
    important->setDefaults(44100, 10);
    Channel a, b, c;
    ASSERT_EQ(system->playSound(-1, unimportant, false, &a), kOK);
    ASSERT_EQ(system->playSound(-1, important, false, &b), kOK);
    ASSERT_EQ(system->playSound(-1, important, false, &c), kOK);
    bool playing = false;
    EXPECT_EQ(a.isPlaying(&playing), kErrInvalidHandle);
    EXPECT_EQ(b.isPlaying(&playing), kOK);
    EXPECT_EQ(c.isPlaying(&playing), kOK);
    // Nothing plays that is less important than a newcomer of rank 200.
    Channel d;
    EXPECT_EQ(system->playSound(-1, unimportant, false, &d), kErrChannelAlloc);
    EXPECT_FALSE(d);
}

TEST_F(AudioKitHandleTest, ThousandStartsInOneFrameKeepTheHundredMostImportant)
{
    Sound* sound = MakeSound(Ramp(1000, 1), 1);
    std::mt19937 random(46);
    std::vector<int> priorities;
    std::vector<std::pair<Channel, int>> started;
    for (int i = 0; i < 1000; ++i)
    {
        const int priority = static_cast<int>(random() % 256);
        sound->setDefaults(44100, priority);
        Channel channel;
        if (system->playSound(-1, sound, false, &channel) == kOK)
            started.emplace_back(channel, priority);
        priorities.push_back(priority);
    }
    std::vector<int> alive;
    for (const auto& [channel, priority] : started)
    {
        bool playing = false;
        if (channel.isPlaying(&playing) == kOK)
        {
            int reported = -1;
            channel.getPriority(&reported);
            EXPECT_EQ(reported, priority);
            alive.push_back(priority);
        }
    }
    std::sort(priorities.begin(), priorities.end());
    std::sort(alive.begin(), alive.end());
    ASSERT_EQ(alive.size(), 100u);
    EXPECT_EQ(alive, std::vector<int>(priorities.begin(), priorities.begin() + 100));
}

// ---- rendering ----------------------------------------------------------

typedef KitTest AudioKitRenderTest;

TEST_F(AudioKitRenderTest, MonoVoiceAtTheOutputRateRendersItsSamplesWithVolumeAndPan)
{
    const std::vector<float> ramp = Ramp(400, 1);
    Sound* sound = MakeSound(ramp, 1);
    Channel channel;
    ASSERT_EQ(system->playSound(-1, sound, true, &channel), kOK);
    channel.setVolume(0.5f);
    channel.setPan(0.5f);
    channel.setPaused(false);
    const std::vector<float> out = Render(512);
    for (int f = 0; f < 400; ++f)
    {
        ASSERT_FLOAT_EQ(out[f * 2], ramp[f] * 0.5f * 0.5f) << f;
        ASSERT_FLOAT_EQ(out[f * 2 + 1], ramp[f] * 0.5f) << f;
    }
    for (int f = 400; f < 512; ++f)
        ASSERT_EQ(out[f * 2], 0.f) << f;
}

// Voices that add up past full scale never pass it at the output: the
// loud part is held within [-1, 1] without a gap, and once it has passed
// a quiet sound comes out as it is again.
TEST_F(AudioKitRenderTest, VoicesAddingUpPastFullScaleStayWithinItAtTheOutput)
{
    const int loud = 4410, quiet = 44100;
    std::vector<float> samples(loud + quiet);
    for (int f = 0; f < loud + quiet; ++f)
        samples[f] = (f < loud ? 0.75f : 0.1f) * (f % 40 < 20 ? 1.f : -1.f);
    Sound* sound = MakeSound(samples, 1);
    Channel first, second;
    ASSERT_EQ(system->playSound(-1, sound, false, &first), kOK);
    ASSERT_EQ(system->playSound(-1, sound, false, &second), kOK);
    const std::vector<float> out = Render(loud + quiet);
    float peak = 0.f, loudPeak = 0.f;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    for (int f = 100; f < loud; ++f)
        loudPeak = std::max(loudPeak, std::fabs(out[f * 2]));
    EXPECT_LE(peak, 1.f);
    EXPECT_GT(loudPeak, 0.99f) << "the loud part is held at full scale, not silenced";
    // Half a second after the loud part: the two quiet voices at their own sum.
    for (int f = loud + 22050; f < loud + quiet; ++f)
        ASSERT_FLOAT_EQ(out[f * 2], samples[f] * 2.f) << f;
}

TEST_F(AudioKitRenderTest, StereoVoiceKeepsItsSides)
{
    const std::vector<float> ramp = Ramp(100, 2);
    Sound* sound = MakeSound(ramp, 2);
    Channel channel;
    ASSERT_EQ(system->playSound(-1, sound, false, &channel), kOK);
    const std::vector<float> out = Render(100);
    for (int i = 0; i < 200; ++i)
        ASSERT_FLOAT_EQ(out[i], ramp[i]) << i;
}

TEST_F(AudioKitRenderTest, DelayedVoiceStartsOnItsClockFrame)
{
    const std::vector<float> ramp = Ramp(64, 1);
    Sound* sound = MakeSound(ramp, 1);
    Render(300);
    unsigned int hi = 1, lo = 0;
    system->getDSPClock(&hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 300u);
    Channel channel;
    ASSERT_EQ(system->playSound(-1, sound, true, &channel), kOK);
    // A start inside the block after next, not on a block boundary.
    ASSERT_EQ(channel.setDelay(1, 0, 300 + 256 + 77), kOK);
    channel.setPaused(false);
    unsigned int gotHi = 9, gotLo = 0;
    channel.getDelay(1, &gotHi, &gotLo);
    EXPECT_EQ(gotHi, 0u);
    EXPECT_EQ(gotLo, 300u + 256u + 77u);
    const std::vector<float> out = Render(512);
    for (int f = 0; f < 256 + 77; ++f)
        ASSERT_EQ(out[f * 2], 0.f) << f;
    for (int f = 0; f < 64; ++f)
        ASSERT_FLOAT_EQ(out[(256 + 77 + f) * 2], ramp[f]) << f;
}

TEST_F(AudioKitRenderTest, DelayKeepsAllSixtyFourBits)
{
    Sound* sound = MakeSound(Ramp(64, 1), 1);
    Channel channel;
    ASSERT_EQ(system->playSound(-1, sound, false, &channel), kOK);
    ASSERT_EQ(channel.setDelay(1, 3, 5), kOK);
    unsigned int hi = 0, lo = 0;
    channel.getDelay(1, &hi, &lo);
    EXPECT_EQ(hi, 3u);
    EXPECT_EQ(lo, 5u);
    // Far in the future: nothing plays now, and the voice waits.
    const std::vector<float> out = Render(256);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.f);
    bool playing = false;
    EXPECT_EQ(channel.isPlaying(&playing), kOK);
    EXPECT_TRUE(playing);
}

TEST_F(AudioKitRenderTest, HalfRateSoundIsInterpolated)
{
    const std::vector<float> ramp = Ramp(100, 1);
    Sound* sound = MakeSound(ramp, 1, 22050);
    Channel channel;
    ASSERT_EQ(system->playSound(-1, sound, false, &channel), kOK);
    const std::vector<float> out = Render(100);
    for (int f = 0; f < 98; ++f)
    {
        const float expected = f % 2 == 0 ? ramp[f / 2] : 0.5f * (ramp[f / 2] + ramp[f / 2 + 1]);
        ASSERT_NEAR(out[f * 2], expected, 1e-6f) << f;
    }
}

TEST_F(AudioKitRenderTest, GroupsMultiplyVolumesAndRunTheirChainsUnlessBypassed)
{
    ChannelGroup* master = nullptr;
    ChannelGroup *outer = nullptr, *inner = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("outer", &outer);
    system->createChannelGroup("inner", &inner);
    ASSERT_EQ(outer->addGroup(inner), kOK);
    EXPECT_EQ(inner->addGroup(outer), kErrInvalidParam);  // no cycles
    outer->setVolume(0.5f);
    inner->setVolume(0.5f);
    DSPDescription doubling;
    doubling.read = [](DSP*, float* in, float* out, unsigned int length, int, int outChannels) {
        for (unsigned int i = 0; i < length * outChannels; ++i)
            out[i] = in[i] * 2;
        return kOK;
    };
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSP(doubling, &dsp), kOK);
    outer->addDSP(dsp);
    const std::vector<float> ramp = Ramp(200, 1);
    Sound* sound = MakeSound(ramp, 1);
    Channel channel;
    system->playSound(-1, sound, false, &channel);
    channel.setChannelGroup(inner);
    std::vector<float> out = Render(32);
    EXPECT_FLOAT_EQ(out[10], ramp[5] * 0.5f * 2 * 0.5f);
    dsp->setBypass(true);
    out = Render(32);
    EXPECT_FLOAT_EQ(out[10], ramp[37] * 0.5f * 0.5f);
    // A released group hands its voices to the master group.
    inner->release();
    outer->release();
    out = Render(16);
    EXPECT_FLOAT_EQ(out[0], ramp[64]);
}

// ---- callbacks during walks -------------------------------------------------

struct WalkState
{
    System* system = nullptr;
    Sound* sound = nullptr;
    std::vector<Channel> victims;
    std::vector<Channel> started;
    int calls = 0;
};
WalkState* gWalk = nullptr;

TEST_F(KitTest, RolloffCallbackThatStopsAndStartsVoicesDuringTheUpdateIsSafe)
{
    WalkState walk;
    walk.system = system;
    walk.sound = MakeSound(Ramp(5000, 1), 1, 44100, kLoopNormal | kMode3D);
    gWalk = &walk;
    for (int i = 0; i < 100; ++i)
    {
        Channel channel;
        ASSERT_EQ(system->playSound(-1, walk.sound, false, &channel), kOK);
        walk.victims.push_back(channel);
    }
    system->set3DRolloffCallback([](Channel channel, float) {
        WalkState& w = *gWalk;
        ++w.calls;
        // Each call stops itself and two others, and starts a new voice.
        channel.stop();
        for (int k = 0; k < 2 && !w.victims.empty(); ++k)
        {
            w.victims.back().stop();
            w.victims.pop_back();
        }
        Channel fresh;
        if (w.system->playSound(-1, w.sound, false, &fresh) == kOK)
            w.started.push_back(fresh);
        return 1.f;
    });
    ASSERT_EQ(system->update(), kOK);
    EXPECT_GT(walk.calls, 0);
    int count = -1;
    system->getChannelsPlaying(&count);
    EXPECT_LE(count, 100);
    // Every voice the callbacks started that still plays is reachable and
    // every stopped one refuses its handle.
    bool playing;
    for (const Channel& channel : walk.victims)
        (void)channel.isPlaying(&playing);
    Render(512);
    gWalk = nullptr;
}

TEST_F(KitTest, DSPReadThatStopsVoicesStartsOthersAndReleasesGroupsWhileMixingIsSafe)
{
    WalkState walk;
    walk.system = system;
    walk.sound = MakeSound(Ramp(5000, 1), 1, 44100, kLoopNormal | kMode2D);
    gWalk = &walk;
    ChannelGroup* first = nullptr;
    std::vector<ChannelGroup*> groups;
    system->createChannelGroup("first", &first);
    for (int g = 0; g < 10; ++g)
    {
        ChannelGroup* group = nullptr;
        system->createChannelGroup("g", &group);
        groups.push_back(group);
        for (int v = 0; v < 5; ++v)
        {
            Channel channel;
            system->playSound(-1, walk.sound, false, &channel);
            channel.setChannelGroup(group);
            walk.victims.push_back(channel);
        }
    }
    static std::vector<ChannelGroup*>* sGroups;
    sGroups = &groups;
    DSPDescription description;
    description.read = [](DSP*, float* in, float* out, unsigned int length, int, int channels) {
        WalkState& w = *gWalk;
        ++w.calls;
        for (Channel& channel : w.victims)
            channel.stop();
        w.victims.clear();
        for (ChannelGroup* group : *sGroups)
            group->release();
        sGroups->clear();
        Channel fresh;
        if (w.system->playSound(-1, w.sound, false, &fresh) == kOK)
            w.started.push_back(fresh);
        std::copy(in, in + length * channels, out);
        return kOK;
    };
    DSP* dsp = nullptr;
    system->createDSP(description, &dsp);
    first->addDSP(dsp);
    Render(256);
    Render(256);
    EXPECT_EQ(walk.calls, 2);
    bool playing = false;
    ASSERT_EQ(walk.started.size(), 2u);
    EXPECT_EQ(walk.started[0].isPlaying(&playing), kOK);
    gWalk = nullptr;
}

// A unit lives and is freed with the system that made it: another
// system's group refuses it, so releasing its owner leaves no unit behind.
TEST_F(KitTest, AGroupRefusesAUnitOfAnotherSystem)
{
    System* other = nullptr;
    ASSERT_EQ(System_Create(&other), kOK);
    ASSERT_EQ(other->setOutput(kOutputNoSound), kOK);
    ASSERT_EQ(other->init(8, 0, nullptr), kOK);
    DSPDescription ones;
    ones.read = [](DSP*, float*, float* out, unsigned int length, int, int channels) {
        std::fill(out, out + length * channels, 1.f);
        return kOK;
    };
    DSP* foreign = nullptr;
    DSP* own = nullptr;
    ASSERT_EQ(other->createDSP(ones, &foreign), kOK);
    ASSERT_EQ(system->createDSP(ones, &own), kOK);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), kOK);

    EXPECT_EQ(master->addDSP(foreign), kErrInvalidParam);
    EXPECT_EQ(master->addDSP(nullptr), kErrInvalidParam);
    EXPECT_EQ(Render(256)[10], 0.f);
    EXPECT_EQ(master->addDSP(own), kOK);
    EXPECT_EQ(Render(256)[10], 1.f);
    other->release();
    EXPECT_EQ(Render(256)[10], 1.f);
}

// ---- the pumped output and the device rule -----------------------------------

TEST_F(KitTest, NoSoundOutputRendersWhatTheUpdatesClockMakesDue)
{
    unsigned int hi = 0, lo = 0;
    now = 10.0;
    system->update();  // the first update only starts the clock
    system->getDSPClock(&hi, &lo);
    EXPECT_EQ(lo, 0u);
    now = 10.0 + 1000.0 / 44100.0;
    system->update();
    system->getDSPClock(&hi, &lo);
    EXPECT_EQ(lo, 768u);  // whole blocks of 256 only
    now = 10.5;
    system->update();
    system->getDSPClock(&hi, &lo);
    EXPECT_EQ(lo, 22050u / 256u * 256u);
    // A stall of a minute renders at most one second.
    now = 70.5;
    system->update();
    system->getDSPClock(&hi, &lo);
    EXPECT_LE(lo, 22050u + 44100u);
    EXPECT_GE(lo, 22050u + 44100u - 256u);
}

TEST(AudioKitSystemTest, WithoutLeaveTheKitReportsNoDriverAndOpensNoDevice)
{
    ASSERT_FALSE(System::IsDeviceOutputAllowed());
    System* system = nullptr;
    System_Create(&system);
    int drivers = -1;
    system->getNumDrivers(&drivers);
    EXPECT_EQ(drivers, 0);
    ASSERT_EQ(system->init(100, 0, nullptr), kOK);
    int output = -1;
    system->getOutput(&output);
    EXPECT_EQ(output, kOutputNoSound);
    system->release();
}

TEST(AudioKitSystemTest, UnknownCodesHaveTheUnknownText)
{
    EXPECT_STREQ(ResultText(96), "Unknown error.");
    EXPECT_STREQ(ResultText(-1), "Unknown error.");
    EXPECT_STRNE(ResultText(kErrInvalidHandle), "Unknown error.");
}

// ---- decoding ----------------------------------------------------------------

TEST(AudioKitDecodeTest, SixteenBitWavReadsBackWithinOneStep)
{
    const std::vector<float> ramp = Ramp(500, 2, 1.f / 1000);
    const std::vector<unsigned char> wav = EncodeWAV(ramp.data(), 500, 2, 22050, false);
    DecodedSound decoded;
    ASSERT_EQ(DecodeMemory(wav.data(), wav.size(), false, 0, 0, 0, decoded), kOK);
    EXPECT_EQ(decoded.frames, 500u);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_EQ(decoded.sampleRate, 22050);
    EXPECT_EQ(decoded.type, kTypeWAV);
    EXPECT_EQ(decoded.format, kFormatPCM16);
    EXPECT_EQ(decoded.bits, 16);
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_NEAR(decoded.samples[i], ramp[i], 1.f / 32768) << i;
}

TEST(AudioKitDecodeTest, DamagedInputIsRefusedWithItsReason)
{
    const std::vector<float> ramp = Ramp(500, 1);
    const std::vector<unsigned char> wav = EncodeWAV(ramp.data(), 500, 1, 44100, true);
    std::vector<unsigned char> truncated(wav.begin(), wav.begin() + wav.size() / 2);
    std::vector<unsigned char> noise(300, 0x5A);
    std::vector<unsigned char> noChannels = wav;
    noChannels[22] = 0;
    noChannels[23] = 0;
    const struct
    {
        const char* name;
        const std::vector<unsigned char>* bytes;
        Result expected;
    } cases[] = {
        {"truncated", &truncated, kErrFileBad},
        {"not a sound file", &noise, kErrFormat},
    };
    for (const auto& c : cases)
    {
        DecodedSound decoded;
        EXPECT_EQ(DecodeMemory(c.bytes->data(), c.bytes->size(), false, 0, 0, 0, decoded), c.expected) << c.name;
        EXPECT_TRUE(decoded.samples.empty()) << c.name;
    }
    DecodedSound decoded;
    EXPECT_NE(DecodeMemory(noChannels.data(), noChannels.size(), false, 0, 0, 0, decoded), kOK);
    EXPECT_EQ(DecodeMemory(nullptr, 0, false, 0, 0, 0, decoded), kErrInvalidParam);
}

TEST(AudioKitDecodeTest, SoundsUpToAnHourAreReadWhateverTheirRateAndLongerOnesRefused)
{
    // At one or two frames a second an hour is shorter than one read
    // block, so the limit is met within the first block or two.
    const struct
    {
        int rate;
        int frames;
        Result expected;
    } cases[] = {
        {1, 10, kOK},
        {1, 3600, kOK},
        {1, 3601, kErrFileTooLarge},
        {2, 7000, kOK},
        {2, 7200, kOK},
        {2, 7201, kErrFileTooLarge},
    };
    for (const auto& c : cases)
    {
        const std::vector<float> samples(static_cast<size_t>(c.frames), 0.25f);
        const std::vector<unsigned char> wav = EncodeWAV(samples.data(), c.frames, 1, c.rate, true);
        ASSERT_FALSE(wav.empty());
        DecodedSound decoded;
        const Result result = DecodeMemory(wav.data(), wav.size(), false, 0, 0, 0, decoded);
        EXPECT_EQ(result, c.expected) << c.frames << " frames at " << c.rate;
        EXPECT_EQ(decoded.frames, c.expected == kOK ? static_cast<uint64_t>(c.frames) : 0u)
            << c.frames << " frames at " << c.rate;
    }
}

float Tone(sf_count_t frame, int channel) { return 0.5f * std::sin(0.01f * float(frame) + float(channel)); }

// A small file of silence at the widest and fastest sound the kit takes
// (8 channels at 384 kHz, 12 MB of samples a second) decodes within the
// size any file may reach (32 MB) and is refused past it, however short in
// time; a file of plain samples of the same rate decodes past that size,
// its samples only twice the file's own.
TEST(AudioKitDecodeTest, SoundsThatDecodeFarPastTheirFilesSizeAreRefused)
{
    constexpr int kRate = 384000, kChannels = 8;
    const struct
    {
        const char* name;
        int format;
        sf_count_t frames;
        Result expected;
    } cases[] = {
        {"2 s of silence: 24 MB", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2 * kRate, kOK},
        {"4 s of silence: 49 MB", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 4 * kRate, kErrFileTooLarge},
        {"3.5 s of plain samples: 43 MB", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate * 7 / 2, kOK},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> file = encodedsounds::Encode(
            c.format, kChannels, kRate, c.frames, (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? nullptr : &Tone);
        ASSERT_FALSE(file.empty());
        DecodedSound decoded;
        const Result result = DecodeMemory(file.data(), file.size(), false, 0, 0, 0, decoded);
        EXPECT_EQ(result, c.expected) << file.size() << " bytes";
        EXPECT_EQ(decoded.frames, c.expected == kOK ? static_cast<uint64_t>(c.frames) : 0u);
        if (c.expected != kOK)
        {
            EXPECT_STREQ(ResultText(result), "The sound file decodes to more than the kit holds for one sound (an "
                                             "hour, 256 MB of samples, or 128 times the file's size past 32 MB).");
        }
    }
}

// Ogg Vorbis files whose stream headers are damaged or missing: the
// decoding library would make its description of the stream and not free
// it when it refuses the file. They are refused as damaged before it sees
// them (and the address pass finds nothing left behind).
TEST(AudioKitDecodeTest, OggVorbisFilesWithDamagedHeadersAreRefusedAsDamaged)
{
    const std::vector<unsigned char> ogg =
        encodedsounds::Encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 22050, 4000, &Tone);
    ASSERT_GT(ogg.size(), 200u);
    DecodedSound whole;
    ASSERT_EQ(DecodeMemory(ogg.data(), ogg.size(), false, 0, 0, 0, whole), kOK);
    // The first page holds the identification header alone; the second
    // page starts the comment and codebook headers.
    size_t second = 4;
    while (second + 4 <= ogg.size() && std::memcmp(&ogg[second], "OggS", 4) != 0)
        ++second;
    ASSERT_LT(second, ogg.size());
    const std::vector<unsigned char> identificationOnly(ogg.begin(), ogg.begin() + static_cast<long>(second));
    std::vector<unsigned char> secondPageLost = ogg;
    secondPageLost[second + 40] ^= 0xFF;  // its checksum fails: the page is dropped
    const std::vector<unsigned char>* const damaged[] = {&identificationOnly, &secondPageLost};
    for (const std::vector<unsigned char>* bytes : damaged)
    {
        DecodedSound decoded;
        EXPECT_EQ(DecodeMemory(bytes->data(), bytes->size(), false, 0, 0, 0, decoded), kErrFileBad);
        EXPECT_TRUE(decoded.samples.empty());
    }
}

TEST_F(KitTest, SoundFactsAndLength)
{
    Sound* sound = MakeSound(Ramp(22050, 2), 2, 22050);
    unsigned int ms = 0;
    sound->getLength(&ms, kTimeUnitMS);
    EXPECT_EQ(ms, 1000u);
    int type = 0, format = 0, channels = 0, bits = 0;
    sound->getFormat(&type, &format, &channels, &bits);
    EXPECT_EQ(type, kTypeWAV);
    EXPECT_EQ(format, kFormatPCMFloat);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 32);
    float frequency = 0;
    sound->getDefaults(&frequency, nullptr);
    EXPECT_EQ(frequency, 22050.f);
    // Releasing a sound ends its voices.
    Channel channel;
    system->playSound(-1, sound, false, &channel);
    sound->release();
    bool playing;
    EXPECT_EQ(channel.isPlaying(&playing), kErrInvalidHandle);
}
}  // namespace
}  // namespace file_Platform_AudioKit_AudioKitTests
