// The engine's audio: a scene with a source and a listener rendered to PCM
// (clip, volume, pan, roll-off at set distances, the start delay), the
// scheduled starts and the pause bookkeeping, the roll-off modes, the
// setters' corrections, one-shots and ended channels, damaged clips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Tests/Platform/AudioKit/EncodedSounds.h"
#include "Tests/Runtime/Audio/AudioSceneFixture.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Rendered samples against expected ones: the mixer works in floats and
// the expected values are computed in the same order, so the tolerance is
// a few units in the last place of the largest sample.
constexpr float kTolerance = 1e-6f;

TEST_F(AudioSceneTest, TwoDimensionalSourceRendersItsClipWithVolumeAndPan)
{
    const std::vector<float> ramp = AudioRamp(1000);
    AudioClip& clip = MakeClip(ramp, 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    source.SetVolume(0.5f);
    source.SetPan(-0.5f);
    source.Play();
    manager->Update();
    const std::vector<float> out = Render(1024);
    for (int f = 0; f < 1000; ++f)
    {
        ASSERT_NEAR(out[f * 2], ramp[f] * 0.5f, kTolerance) << f;
        ASSERT_NEAR(out[f * 2 + 1], ramp[f] * 0.5f * 0.5f, kTolerance) << f;
    }
    EXPECT_EQ(out[1000 * 2], 0.f);
}

struct RolloffCase
{
    const char* name;
    int mode;
    float minDistance, maxDistance;
    float distance;
    float expectedGain;
};

TEST_F(AudioSceneTest, ThreeDimensionalSourceFollowsTheRolloffCurveAtSetDistances)
{
    const RolloffCase cases[] = {
        {"logarithmic at the minimum", AudioSource::kRolloffLogarithmic, 1, 500, 1, 1},
        {"logarithmic at twice", AudioSource::kRolloffLogarithmic, 1, 500, 2, 0.5f},
        {"logarithmic at ten", AudioSource::kRolloffLogarithmic, 1, 500, 10, 0.1f},
        {"logarithmic inside the minimum", AudioSource::kRolloffLogarithmic, 2, 500, 1, 1},
        {"linear halfway", AudioSource::kRolloffLinear, 1, 11, 6, 0.5f},
        {"linear beyond the maximum", AudioSource::kRolloffLinear, 1, 11, 20, 0},
        {"custom halfway", AudioSource::kRolloffCustom, 1, 40, 20, 0.5f},
    };
    const std::vector<float> ramp = AudioRamp(300);
    AudioClip& clip = MakeClip(ramp, 1, true);
    MakeListener(Vector3f(0, 0, 0));
    for (const RolloffCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Straight ahead of the listener: no pan, only the roll-off.
        AudioSource& source = MakeSource(Vector3f(0, 0, c.distance));
        source.SetRolloffMode(c.mode);
        source.SetMinDistance(c.minDistance);
        source.SetMaxDistance(c.maxDistance);
        source.SetVolume(0.8f);
        source.SetAudioClip(&clip);
        source.Play();
        manager->Update();
        const std::vector<float> out = Render(256);
        for (int f = 0; f < 256; ++f)
        {
            ASSERT_NEAR(out[f * 2], ramp[f] * 0.8f * c.expectedGain, kTolerance) << f;
            ASSERT_NEAR(out[f * 2 + 1], ramp[f] * 0.8f * c.expectedGain, kTolerance) << f;
        }
        source.Stop(true);
    }
}

TEST_F(AudioSceneTest, SourceToTheListenersRightIsHeardOnTheRightOnly)
{
    const std::vector<float> ramp = AudioRamp(300);
    AudioClip& clip = MakeClip(ramp, 1, true);
    MakeListener(Vector3f(0, 0, 0));
    AudioSource& source = MakeSource(Vector3f(2, 0, 0));
    source.SetAudioClip(&clip);
    source.Play();
    manager->Update();
    const std::vector<float> out = Render(256);
    for (int f = 0; f < 256; ++f)
    {
        ASSERT_NEAR(out[f * 2], 0.f, kTolerance) << f;
        ASSERT_NEAR(out[f * 2 + 1], ramp[f] * 0.5f, kTolerance) << f;  // logarithmic, minimum 1, distance 2
    }
}

TEST_F(AudioSceneTest, DelayedPlayStartsOnTheStatedSampleAfterTheClockOfTheUpdate)
{
    const std::vector<float> ramp = AudioRamp(600);
    AudioClip& clip = MakeClip(ramp, 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    Render(1000);  // the clock stands at 1000 when Play is asked for
    source.Play(-0.01);
    EXPECT_TRUE(source.IsPlaying());  // waiting counts as playing
    Render(300);   // the delay counts from the update, not from Play
    manager->Update();
    EXPECT_TRUE(source.HasScheduledStart());
    unsigned int hi = 0, lo = 0;
    source.GetChannel().getDelay(1, &hi, &lo);
    EXPECT_EQ(lo, 1300u + 441u);
    const std::vector<float> out = Render(1024);
    for (int f = 0; f < 441; ++f)
        ASSERT_EQ(out[f * 2], 0.f) << f;
    for (int f = 0; f < 500; ++f)
        ASSERT_NEAR(out[(441 + f) * 2], ramp[f], kTolerance) << f;
}

TEST_F(AudioSceneTest, AbsoluteStartTimeSkipsTheTimeTheAudioWasPaused)
{
    AudioClip& clip = MakeClip(AudioRamp(100), 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    manager->SetPause(true);
    manager->SetPause(true);  // twice changes nothing
    Render(44100);
    manager->SetPause(false);
    manager->SetPause(false);
    EXPECT_EQ(manager->GetPausedDSPTicks(), 44100u);
    source.Play(0.5);
    manager->Update();
    unsigned int hi = 0, lo = 0;
    source.GetChannel().getDelay(1, &hi, &lo);
    EXPECT_EQ(lo, 22050u + 44100u);
}

TEST_F(AudioSceneTest, APauseAcrossARestartOfTheKitCountsOnTheRestartedClock)
{
    // Restarting the kit (a change of speaker mode does) starts the DSP
    // clock again at 0 while the audio stays paused.
    Render(5000);
    manager->SetPause(true);
    Render(44100);
    manager->ReloadKitSounds();
    ASSERT_NE(manager->GetSystem(), nullptr);
    manager->GetSystem()->SetPumpClock([] { return 0.0; });
    ASSERT_EQ(manager->GetDSPClock(), 0u);
    Render(1000);
    manager->SetPause(false);
    EXPECT_EQ(manager->GetPausedDSPTicks(), 1000u);
    // An absolute start lands where the restarted clock will reach.
    AudioClip& clip = MakeClip(AudioRamp(100), 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    source.Play(0.5);
    manager->Update();
    unsigned int hi = 0, lo = 0;
    source.GetChannel().getDelay(1, &hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 22050u + 1000u);
}

TEST_F(AudioSceneTest, PlayWhileTheAudioIsPausedWaitsForTheResume)
{
    const std::vector<float> ramp = AudioRamp(300);
    AudioClip& clip = MakeClip(ramp, 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    manager->SetPause(true);
    source.Play();
    manager->Update();
    EXPECT_FALSE(manager->GetPausedSources().empty());
    std::vector<float> out = Render(256);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.f);
    manager->SetPause(false);
    EXPECT_TRUE(manager->GetPausedSources().empty());
    out = Render(256);
    EXPECT_NEAR(out[0], ramp[0], kTolerance);
}

// A source the audio pause held keeps its pause request through a Play made
// while the audio is still paused: it waits in the paused list, reads as
// not playing, and plays on from where it was once the audio resumes.
TEST_F(AudioSceneTest, PlayOnASourceTheAudioPauseHeldWaitsPausedUntilTheResume)
{
    AudioClip& clip = MakeClip(std::vector<float>(44100, 0.25f), 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    source.Play();
    manager->Update();
    ASSERT_TRUE(source.IsPlaying());
    const AudioKit::Channel channel = source.GetChannel();
    manager->SetPause(true);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_EQ(source.GetChannel(), channel);
    EXPECT_FALSE(manager->GetPausedSources().empty());
    EXPECT_FALSE(source.IsPlaying());
    manager->SetPause(false);
    EXPECT_TRUE(manager->GetPausedSources().empty());
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.GetChannel(), channel);
}

TEST_F(AudioSceneTest, StoppedSourceLosesItsChannelAndTheOldHandleIsRefused)
{
    AudioClip& clip = MakeClip(AudioRamp(3000), 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    source.Play();
    const AudioKit::Channel channel = source.GetChannel();
    ASSERT_TRUE(channel);
    source.Stop(true);
    EXPECT_FALSE(source.IsPlaying());
    bool playing = true;
    EXPECT_EQ(channel.isPlaying(&playing), AudioKit::kErrInvalidHandle);
    EXPECT_TRUE(manager->GetPlayingSources().empty());
    // Stop before the update drops the play request too.
    source.Play(-0.5);
    source.Stop(true);
    EXPECT_TRUE(manager->GetScheduledSources().empty());
}

TEST_F(AudioSceneTest, EndedOneShotsAreRetiredAndAnEndedMainChannelIsForgotten)
{
    AudioClip& clip = MakeClip(AudioRamp(100), 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    source.Play();
    source.PlayOneShot(clip, 0.5f);
    source.PlayOneShot(clip, 0.25f);
    ASSERT_EQ(source.GetOneShots().size(), 2u);
    float volume = 0;
    source.GetOneShots()[0]->channel.getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    manager->Update();
    Render(256);
    // The kit ended the voice: the source answers at once, and forgets the
    // handle in its next update.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.GetChannel());
    manager->Update();
    EXPECT_TRUE(source.GetOneShots().empty());
    EXPECT_FALSE(source.GetChannel());
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSceneTest, PlayOnAPlayingSourceRestartsTheClipAndKeepsTheOneShots)
{
    const std::vector<float> ramp = AudioRamp(1000);
    AudioClip& clip = MakeClip(ramp, 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    source.Play();
    source.PlayOneShot(clip, 1);
    manager->Update();
    Render(100);
    source.Play();
    manager->Update();
    EXPECT_EQ(source.GetOneShots().size(), 1u);
    const std::vector<float> out = Render(1);
    EXPECT_NEAR(out[0], ramp[0] + ramp[100], kTolerance);
}

TEST_F(AudioSceneTest, SettersCorrectTheirValues)
{
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetVolume(2);
    EXPECT_EQ(source.GetVolume(), 1.f);
    source.SetVolume(-2);
    EXPECT_EQ(source.GetVolume(), 0.f);
    source.SetVolume(std::nanf(""));
    EXPECT_EQ(source.GetVolume(), 0.f);
    source.SetMaxDistance(0.5f);
    EXPECT_EQ(source.GetMaxDistance(), 1.f);
    source.CheckConsistency();
    EXPECT_FLOAT_EQ(source.GetMaxDistance(), 1.000001f);
    source.SetPitch(5);
    EXPECT_EQ(source.GetPitch(), 5.f);
    {
        ScopedLogCapture log;
        source.SetPitch(INFINITY);
        source.SetPitch(std::nanf(""));
        EXPECT_EQ(log.Count("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"), 1);
        EXPECT_EQ(log.Count("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"), 1);
    }
    EXPECT_EQ(source.GetPitch(), 5.f);
    source.SetPriority(300);
    EXPECT_EQ(source.GetPriority(), 255);
    source.SetDopplerLevel(9);
    EXPECT_EQ(source.GetDopplerLevel(), 5.f);
}

TEST_F(AudioSceneTest, RolloffModesAtTheirEdges)
{
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.CheckConsistency();
    struct Case
    {
        int mode;
        float minDistance, maxDistance, rolloffScale, distance, expected;
    } cases[] = {
        {0, 1, 500, 1, 10, 0.1f},      {0, 1, 500, 1, 0.5f, 1},   {0, 1, 500, 1, 0, 1},
        {0, 1, 500, 2, 10, 1.f / 19},  {1, 1, 501, 1, 251, 0.5f}, {1, 1, 501, 1, 600, 0},
        {1, 5, 5, 1, 100, 1},          {2, 1, 500, 1, 250, 0.5f}, {2, 0, 0, 1, 250, 1},
        {7, 1, 500, 1, 250, 1},
    };
    for (const Case& c : cases)
    {
        source.SetRolloffMode(c.mode);
        source.SetMinDistance(c.minDistance);
        source.SetMaxDistance(c.maxDistance);
        manager->SetRolloffScale(c.rolloffScale);
        EXPECT_NEAR(source.CalculateVolumeModifierForDistance(c.distance), c.expected, 1e-6f)
            << "mode " << c.mode << " at " << c.distance;
    }
    // A channel that belongs to no source is silent.
    EXPECT_EQ(AudioSource::rolloffCallback(AudioKit::Channel(), 3), 0.f);
}

TEST_F(AudioSceneTest, SettingTheSameClipKeepsPlayingAnotherStops)
{
    AudioClip& clip = MakeClip(AudioRamp(5000), 1, false);
    AudioClip& other = MakeClip(AudioRamp(5000), 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    source.Play();
    source.SetAudioClip(&clip);
    EXPECT_TRUE(source.IsPlaying());
    source.SetAudioClip(&other);
    EXPECT_FALSE(source.IsPlaying());
    source.SetAudioClip(nullptr);
    EXPECT_EQ(source.GetAudioClip(), nullptr);
}

TEST_F(AudioSceneTest, DisabledSourceRefusesToPlayWithAWarning)
{
    AudioClip& clip = MakeClip(AudioRamp(100), 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    source.SetEnabled(false);
    ScopedLogCapture log;
    source.Play();
    source.PlayOneShot(clip, 1);
    EXPECT_EQ(log.Count("Can not play a disabled audio source"), 2);
    EXPECT_FALSE(source.GetChannel());
}

TEST_F(AudioSceneTest, DisabledAudioPlaysNothing)
{
    manager->SetDisableAudio(true);
    AudioClip& clip = MakeClip(AudioRamp(100), 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSceneTest, ClipReportsTheFactsOfItsSoundAndDropsItsBytes)
{
    AudioClip& clip = MakeClip(std::vector<float>(22050 * 2, 0.25f), 2, false, 22050);
    EXPECT_TRUE(clip.IsLoaded());
    EXPECT_FLOAT_EQ(clip.GetLengthSec(), 1.f);
    EXPECT_EQ(clip.GetFrequency(), 22050);
    EXPECT_EQ(clip.GetChannelCount(), 2);
    EXPECT_EQ(clip.GetBitsPerSample(), 32);
    EXPECT_EQ(clip.GetType(), 20);        // given, kept
    EXPECT_EQ(clip.GetFormat(), AudioKit::kFormatPCMFloat);  // not given, read back
    EXPECT_TRUE(clip.GetAudioData().empty());
    EXPECT_FALSE(clip.Is3D());
    // Loading again keeps the sound the bytes made.
    EXPECT_TRUE(clip.LoadSound());
    EXPECT_FLOAT_EQ(clip.GetLengthSec(), 1.f);
}

TEST_F(AudioSceneTest, DamagedClipsAreSilentWithAClearMessage)
{
    const std::vector<float> ramp = AudioRamp(2000);
    const std::vector<unsigned char> wav = AudioKit::EncodeWAV(ramp.data(), ramp.size(), 1, 44100, false);
    const std::vector<unsigned char> truncated(wav.begin(), wav.begin() + wav.size() / 3);
    const std::vector<unsigned char> garbage(500, 0xA5);
    for (const std::vector<unsigned char>* bytes : {&truncated, &garbage})
    {
        AudioClip& clip = *NewObject<AudioClip>();
        clip.SetName("Broken");
        ScopedLogCapture log;
        EXPECT_FALSE(clip.SetAudioData(bytes->data(), bytes->size(), false, false, 0, 0, 0));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].text.find("The audio clip \"Broken\" could not be loaded: "), std::string::npos)
            << log.lines[0].text;
        EXPECT_EQ(clip.GetLengthSec(), 0.f);
        AudioSource& source = MakeSource(Vector3f(0, 0, 0));
        source.SetAudioClip(&clip);
        source.Play();
        EXPECT_FALSE(source.IsPlaying());
        // A clip of its own bytes is ready at once: a play makes no second
        // try, and no second message.
        EXPECT_TRUE(clip.ReadyToPlay());
        EXPECT_EQ(log.lines.size(), 1u) << testing::PrintToString(log.Lines());
    }
}

// A small FLAC file of silence that claims 8 channels at 384 kHz for ten
// seconds (123 MB of samples): the clip is refused with the kit's reason
// instead of taking the memory.
TEST_F(AudioSceneTest, AClipThatWouldDecodeToHundredsOfMegabytesIsRefusedWithItsReason)
{
    const std::vector<unsigned char> flac = encodedsounds::Encode(
        SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8, 384000, 10 * 384000, nullptr);
    ASSERT_FALSE(flac.empty());
    ASSERT_LT(flac.size(), 200000u);
    AudioClip& clip = *NewObject<AudioClip>();
    clip.SetName("Silence");
    ScopedLogCapture log;
    EXPECT_FALSE(clip.SetAudioData(flac.data(), flac.size(), false, false, 0, 0, 0));
    EXPECT_EQ(1, log.Count("The audio clip \"Silence\" could not be loaded: The sound file decodes to more than the "
                           "kit holds for one sound"))
        << testing::PrintToString(log.Lines());
    EXPECT_EQ(clip.GetLengthSec(), 0.f);
}

TEST_F(AudioSceneTest, ClosingTheKitLeavesNoHandleBehind)
{
    AudioClip& clip = MakeClip(AudioRamp(5000), 1, false);
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetAudioClip(&clip);
    source.Play();
    source.PlayOneShot(clip, 1);
    manager->CloseAudioKit();
    EXPECT_FALSE(source.GetChannel());
    EXPECT_TRUE(source.GetOneShots().empty());
    EXPECT_EQ(source.GetDryGroup(), nullptr);
    EXPECT_EQ(clip.GetSound(), nullptr);
}

TEST_F(AudioSceneTest, ListenerHandsItsOrientationAndSpeedToTheKit)
{
    AudioListener& listener = MakeListener(Vector3f(0, 0, 0));
    listener.Update();
    EXPECT_EQ(listener.GetLastPosition().z, 0.f);
    listener.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 3));
    listener.Update();
    EXPECT_EQ(listener.GetLastPosition().z, 3.f);
    EXPECT_EQ(manager->GetAudioListener(), &listener);
    listener.SetEnabled(false);
    EXPECT_EQ(manager->GetAudioListener(), nullptr);
}
}  // namespace

namespace
{
TEST_F(AudioSceneTest, StoredSourceClipAndManagerReadBackWhatWasWritten)
{
    AudioSource& source = MakeSource(Vector3f(0, 0, 0));
    source.SetVolume(0.25f);
    source.SetPitch(1.5f);
    source.SetRolloffMode(AudioSource::kRolloffCustom);
    source.SetMaxDistance(40);
    source.CheckConsistency();
    AudioSource& copy = *NewObject<AudioSource>();
    WriteThenRead(source, copy);
    EXPECT_EQ(copy.GetVolume(), 0.25f);
    EXPECT_EQ(copy.GetPitch(), 1.5f);
    EXPECT_EQ(copy.GetRolloffMode(), AudioSource::kRolloffCustom);
    EXPECT_EQ(copy.GetMaxDistance(), 40.f);
    EXPECT_EQ(copy.GetCustomRolloffCurve().GetKeyCount(), 2);
    EXPECT_NEAR(copy.CalculateVolumeModifierForDistance(20), 0.5f, 1e-6f);
    GenerateRootedTypeTree(source, "AudioSource");

    // A clip made while no audio manager runs (as the data builder makes
    // them) keeps its bytes for writing; the copy makes its sound on awake.
    const std::vector<float> samples(22050, 0.1f);
    const std::vector<unsigned char> wav = AudioKit::EncodeWAV(samples.data(), samples.size(), 1, 22050, false);
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    AudioClip& stored = *NewObject<AudioClip>();
    stored.SetName("Gallop");
    EXPECT_FALSE(stored.SetAudioData(wav.data(), wav.size(), false, false, AudioClip::kDecompressOnLoad, 20, 0));
    EXPECT_EQ(stored.GetAudioData().size(), wav.size());
    SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
    AudioClip& loaded = *NewObject<AudioClip>();
    WriteThenRead(stored, loaded);
    loaded.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_STREQ(loaded.GetName(), "Gallop");
    EXPECT_FLOAT_EQ(loaded.GetLengthSec(), 1.f);
    EXPECT_FALSE(loaded.Is3D());

    manager->SetVolume(0.5f);
    AudioManager& managerCopy = *NewObject<AudioManager>();
    WriteThenRead(*manager, managerCopy);
    EXPECT_EQ(managerCopy.GetVolume(), 0.5f);
}

// The kit runs in the speaker mode asked for when the driver can give it
// (or it is the matrix mode); a larger one falls back to the driver's
// (stereo here). The manager then counts the asked mode as active, so the
// next awake does not start the kit again. A DSP buffer length of 0 keeps
// the kit's own.
TEST_F(AudioSceneTest, TheKitStartsInTheSpeakerModeAndBufferSizeTheProjectAsks)
{
    struct Case
    {
        int asked;
        int kitMode;
    };
    for (const Case c : {Case{5, 2}, Case{7, 7}, Case{1, 1}, Case{2, 2}})
    {
        SCOPED_TRACE(c.asked);
        manager->SetDefaultSpeakerMode(c.asked);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(manager->GetSystem(), nullptr);
        int mode = -1;
        ASSERT_EQ(manager->GetSystem()->getSpeakerMode(&mode), AudioKit::kOK);
        EXPECT_EQ(mode, c.kitMode);
        EXPECT_EQ(manager->GetActiveSpeakerMode(), c.asked);
    }

    unsigned int kitLength = 0;
    int kitCount = 0;
    ASSERT_EQ(manager->GetSystem()->getDSPBufferSize(&kitLength, &kitCount), AudioKit::kOK);
    manager->SetDSPBufferSize(1024);
    manager->CloseAudioKit();
    ASSERT_TRUE(manager->InitAudioKit());
    unsigned int length = 0;
    int count = 0;
    ASSERT_EQ(manager->GetSystem()->getDSPBufferSize(&length, &count), AudioKit::kOK);
    EXPECT_EQ(length, 1024u);
    EXPECT_EQ(count, 4);
    manager->SetDSPBufferSize(0);
    manager->CloseAudioKit();
    ASSERT_TRUE(manager->InitAudioKit());
    ASSERT_EQ(manager->GetSystem()->getDSPBufferSize(&length, &count), AudioKit::kOK);
    EXPECT_EQ(length, kitLength);
    EXPECT_EQ(count, kitCount);
}

// A clip streamed from disc in a file with a resource stream stores where
// its bytes lie there (size, then offset) in place of the bytes; its sound
// is read from that file. Without a resource stream the bytes are inline.
TEST_F(AudioSceneTest, AClipStreamedFromDiscReadsItsBytesFromTheResourceStream)
{
    const std::vector<float> samples(22050, 0.1f);
    const std::vector<unsigned char> wav = AudioKit::EncodeWAV(samples.data(), samples.size(), 1, 22050, false);
    const std::string path = ::testing::TempDir() + "clip_resource_stream_" + std::to_string(getpid()) + ".resS";
    std::vector<unsigned char> image(64, 0xAB);
    image.insert(image.end(), wav.begin(), wav.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());

    // A stored clip streamed from disc with no bytes of its own ends with
    // its empty byte array's count; the file puts size and offset there.
    AudioClip& stored = *NewObject<AudioClip>();
    stored.SetName("Gallop");
    ResourceImage resource(path, true);
    ResourceImageGroup group;
    group.resourceImages[kStreamingResourceImage] = &resource;
    // The stored clip read back from a file whose resource stream holds it.
    const auto readFromResource = [&](bool useHardware, AudioClip& loaded) {
        stored.SetAudioData(nullptr, 0, false, useHardware, AudioClip::kStreamFromDisc, 20, 0);
        std::vector<uint8_t> bytes = WriteObject(stored);
        ASSERT_GE(bytes.size(), 4u);
        bytes.resize(bytes.size() - 4);
        for (uint32_t value : {uint32_t(wav.size()), 64u})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        const uint32_t consumed = ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) {
            transfer.GetCachedReader().InitResourceImages(group);
            loaded.VirtualRedirectTransfer(transfer);
            EXPECT_EQ(transfer.GetCachedReader().GetActiveResourceImage(), nullptr);
        });
        EXPECT_EQ(consumed, bytes.size());
    };
    AudioClip& loaded = *NewObject<AudioClip>();
    readFromResource(false, loaded);
    EXPECT_EQ(loaded.GetStreamingInfo().path, path);
    EXPECT_EQ(loaded.GetStreamingInfo().offset, 64u);
    EXPECT_EQ(loaded.GetStreamingInfo().size, wav.size());
    loaded.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_NEAR(loaded.GetLengthSec(), 1.0f, 0.01f);
    EXPECT_EQ(loaded.GetFrequency(), 22050);
    // Two plays at once: the second copy is made from the same file.
    EXPECT_TRUE(loaded.CreateChannel(nullptr));
    EXPECT_TRUE(loaded.CreateChannel(nullptr));
    EXPECT_EQ(loaded.GetStreamInstanceCount(), 2u);

    // Decoded by the device, each play makes the one instance from the file.
    AudioClip& hardware = *NewObject<AudioClip>();
    readFromResource(true, hardware);
    hardware.AwakeFromLoad(kDidLoadFromDisk);
    const AudioKit::Channel firstPlay = hardware.CreateChannel(nullptr);
    EXPECT_TRUE(firstPlay);
    EXPECT_TRUE(hardware.CreateChannel(nullptr));
    bool paused = false;
    EXPECT_NE(firstPlay.getPaused(&paused), AudioKit::kOK);
    stored.SetAudioData(nullptr, 0, false, false, AudioClip::kStreamFromDisc, 20, 0);

    // The same stored clip in a file without a resource stream reads its
    // (empty) byte array inline.
    AudioClip& inline_ = *NewObject<AudioClip>();
    const std::vector<uint8_t> plain = WriteObject(stored);
    EXPECT_EQ(ReadObject(plain, inline_), plain.size());
    EXPECT_TRUE(inline_.GetStreamingInfo().path.empty());
    std::remove(path.c_str());
}
}  // namespace
