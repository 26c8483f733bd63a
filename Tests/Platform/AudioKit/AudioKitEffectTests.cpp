// The kit's built-in effects on rendered blocks: an impulse or a steady
// signal through each effect, against values worked out by hand from the
// effect's definition; parameters that are not numbers, zero, negative or
// huge; and the 3D reverbs' weight by the listener's distance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKitEffects.h"
#include "Tests/Platform/AudioKit/KitFixture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Platform_AudioKit_AudioKitEffectTests
{
namespace
{
using namespace AudioKit;
using AudioKitTest::KitTest;

constexpr double kPi = 3.14159265358979323846;

class AudioKitEffectTest : public KitTest
{
protected:
    // The effect on the master group, the parameters set.
    DSP* AddEffect(int type, const std::vector<std::pair<int, float>>& parameters)
    {
        DSP* dsp = nullptr;
        EXPECT_EQ(system->createDSPByType(type, &dsp), kOK);
        for (const auto& [index, value] : parameters)
            EXPECT_EQ(dsp->setParameter(index, value), kOK);
        ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        EXPECT_EQ(master->addDSP(dsp), kOK);
        return dsp;
    }

    // The samples on a centred mono voice (both output channels carry them
    // whole); returns the left channel of the rendered frames.
    std::vector<float> Through(const std::vector<float>& samples, unsigned int frames)
    {
        Sound* sound = MakeSound(samples, 1);
        Channel channel;
        EXPECT_EQ(system->playSound(-1, sound, false, &channel), kOK);
        const std::vector<float> out = Render(frames);
        std::vector<float> left(frames);
        for (unsigned int f = 0; f < frames; ++f)
            left[f] = out[f * 2];
        return left;
    }

    static std::vector<float> Impulse(int frames, float amplitude = 1.f)
    {
        std::vector<float> samples(frames, 0.f);
        samples[0] = amplitude;
        return samples;
    }

    static std::vector<float> Sine(int frames, double frequency, float amplitude = 0.5f)
    {
        std::vector<float> samples(frames);
        for (int f = 0; f < frames; ++f)
            samples[f] = amplitude * static_cast<float>(std::sin(2 * kPi * frequency * f / 44100.0));
        return samples;
    }

    static float Peak(const std::vector<float>& samples, size_t begin, size_t end)
    {
        float peak = 0;
        for (size_t i = begin; i < end && i < samples.size(); ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    }
};

// At a quarter of the rate (cos w0 = 0, sin w0 = 1) with resonance 1 the
// two-pole sections have alpha 1/2 and simple coefficients:
//   low-pass  b = (1/3, 2/3, 1/3), a = (1, 0, 1/3)
//   high-pass b = (1/3, −2/3, 1/3), a = (1, 0, 1/3)
// so an impulse gives y0 = 1/3, y1 = ±2/3, y2 = 1/3 − y0/3, y3 = −y1/3.
TEST_F(AudioKitEffectTest, LowAndHighPassImpulseResponsesAtAQuarterOfTheRate)
{
    struct Case
    {
        const char* name;
        int type;
        float expected[4];
    };
    const Case cases[] = {
        {"low-pass", kDSPTypeLowPass, {1.f / 3, 2.f / 3, 2.f / 9, -2.f / 9}},
        {"high-pass", kDSPTypeHighPass, {1.f / 3, -2.f / 3, 2.f / 9, 2.f / 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddEffect(c.type, {{0, 11025}, {1, 1}});
        const std::vector<float> out = Through(Impulse(64), 64);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-5f) << "sample " << i;
    }
}

// A steady level passes the low-pass whole and the high-pass not at all;
// a sine at the cutoff comes out at the resonance times its amplitude (a
// quarter of full scale, so that a resonance of 3 stays below the output's
// limit).
TEST_F(AudioKitEffectTest, PassBandsStopBandsAndResonanceAtTheCutoff)
{
    struct Case
    {
        const char* name;
        int type;
        float cutoff, resonance;
        double frequency;  // 0: a steady level of 0.25
        float gain;
    };
    const Case cases[] = {
        {"low-pass keeps a steady level", kDSPTypeLowPass, 1000, 1, 0, 1},
        {"high-pass removes a steady level", kDSPTypeHighPass, 1000, 1, 0, 0},
        {"low-pass resonance 2 at the cutoff", kDSPTypeLowPass, 2000, 2, 2000, 2},
        {"high-pass resonance 3 at the cutoff", kDSPTypeHighPass, 2000, 3, 2000, 3},
        {"low-pass a decade below the cutoff", kDSPTypeLowPass, 4000, 1, 400, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddEffect(c.type, {{0, c.cutoff}, {1, c.resonance}});
        const int frames = 8192;
        const std::vector<float> in =
            c.frequency == 0 ? std::vector<float>(frames, 0.25f) : Sine(frames, c.frequency, 0.25f);
        const std::vector<float> out = Through(in, frames);
        // The last quarter: the filter has settled.
        const float level = c.frequency == 0 ? std::fabs(out[frames - 1]) : Peak(out, frames * 3 / 4, frames);
        EXPECT_NEAR(level, 0.25f * c.gain, 0.25f * 0.02f * std::max(c.gain, 1.f));
    }
}

// out = dry·x + wet·line[n − D], line[n] = x + decay·line[n − D]: an
// impulse gives dry at 0, wet at D, wet·decay at 2D, wet·decay² at 3D.
TEST_F(AudioKitEffectTest, EchoRepeatsAnImpulseEveryDelayScaledByTheDecay)
{
    struct Case
    {
        float delayMs, decay, dry, wet;
        int delayFrames;
    };
    const Case cases[] = {{10, 0.5f, 1, 1, 441}, {20, 0.25f, 0.25f, 0.5f, 882}, {100, 0, 1, 0.75f, 4410}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delayMs);
        TearDown();
        SetUp();
        AddEffect(kDSPTypeEcho, {{kEchoDelay, c.delayMs},
                                 {kEchoDecayRatio, c.decay},
                                 {kEchoDryMix, c.dry},
                                 {kEchoWetMix, c.wet}});
        const int d = c.delayFrames;
        const std::vector<float> out = Through(Impulse(4 * d), 4 * d);
        EXPECT_FLOAT_EQ(out[0], c.dry);
        EXPECT_FLOAT_EQ(out[d], c.wet);
        EXPECT_FLOAT_EQ(out[2 * d], c.wet * c.decay);
        EXPECT_FLOAT_EQ(out[3 * d], c.wet * c.decay * c.decay);
        EXPECT_EQ(out[d - 1], 0.f);
        EXPECT_EQ(out[d + 1], 0.f);
    }
}

// y = (1 + k)·x / (1 + k·|x|), k = 2·level / (1 − level).
TEST_F(AudioKitEffectTest, DistortionShapesLevelsByItsCurve)
{
    struct Case
    {
        float level, in, out;
    };
    const Case cases[] = {
        {0, 0.5f, 0.5f},          // k = 0: unchanged
        {0.5f, 0.5f, 0.75f},      // k = 2: 1.5 / 2
        {0.5f, -0.25f, -0.5f},    // k = 2: −0.75 / 1.5
        {0.75f, 0.25f, 0.7f},     // k = 6: 1.75 / 2.5
        {1, 0.5f, 0.995f},        // held at 0.99: k = 198, 99.5 / 100
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        AddEffect(kDSPTypeDistortion, {{kDistortionLevel, c.level}});
        const std::vector<float> out = Through(std::vector<float>(16, c.in), 16);
        EXPECT_NEAR(out[8], c.out, 1e-5f);
    }
}

// Without rate the three taps stand at delay·(1 + depth·sin(0°, 90°,
// 180°)): 10 ms (441 frames) and depth 0.5 put taps 1 and 3 at 441 and tap
// 2 half-way between 661 and 662.
TEST_F(AudioKitEffectTest, ChorusTapsStandWhereTheirPhasesPutThem)
{
    AddEffect(kDSPTypeChorus, {{kChorusDryMix, 0.5f},
                               {kChorusWetMix1, 0.25f},
                               {kChorusWetMix2, 0.5f},
                               {kChorusWetMix3, 0.125f},
                               {kChorusDelay, 10},
                               {kChorusRate, 0},
                               {kChorusDepth, 0.5f}});
    const std::vector<float> out = Through(Impulse(1024), 1024);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_NEAR(out[441], 0.25f + 0.125f, 1e-5f);
    EXPECT_NEAR(out[661], 0.25f, 1e-5f);
    EXPECT_NEAR(out[662], 0.25f, 1e-5f);
    EXPECT_NEAR(Peak(out, 1, 441) + Peak(out, 442, 661) + Peak(out, 663, 1024), 0.f, 1e-5f);
}

TEST_F(AudioKitEffectTest, ReverbWithTheRoomOffPassesTheDryLevelOnly)
{
    AddEffect(kDSPTypeSFXReverb, {{kReverbDryLevel, -600}, {kReverbRoom, -10000}});
    const std::vector<float> out = Through(std::vector<float>(2048, 0.5f), 2048);
    // −600 mB is 10^(−0.3).
    for (size_t i = 0; i < out.size(); i += 97)
        EXPECT_NEAR(out[i], 0.5f * 0.5011872f, 1e-5f);
}

// Room, room HF and room LF at 0 mB let the whole signal in; the early
// reflections are one tap after their delay at their level.
TEST_F(AudioKitEffectTest, ReverbReflectionsArriveAfterTheirDelayAtTheirLevel)
{
    AddEffect(kDSPTypeSFXReverb, {{kReverbDryLevel, -10000},
                                  {kReverbRoom, 0},
                                  {kReverbRoomHF, 0},
                                  {kReverbRoomLF, 0},
                                  {kReverbReflectionsLevel, 1000},
                                  {kReverbReflectionsDelay, 0.01f},
                                  {kReverbReverbLevel, -10000}});
    // An impulse of a quarter of full scale: the reflection at +1000 mB
    // (10^0.5) stays below the output's limit.
    const std::vector<float> out = Through(Impulse(1024, 0.25f), 1024);
    EXPECT_NEAR(out[441], 0.25f * 3.1622777f, 1e-4f);
    EXPECT_NEAR(Peak(out, 0, 441) + Peak(out, 442, 1024), 0.f, 1e-5f);
}

// The tail falls 60 dB in the decay time: between two windows a second
// apart a 2-second decay loses 30 dB.
TEST_F(AudioKitEffectTest, ReverbTailFallsSixtyDecibelsInTheDecayTime)
{
    AddEffect(kDSPTypeSFXReverb, {{kReverbDryLevel, -10000},
                                  {kReverbRoom, 0},
                                  {kReverbRoomHF, 0},
                                  {kReverbReflectionsLevel, -10000},
                                  {kReverbReverbLevel, 0},
                                  {kReverbReverbDelay, 0},
                                  {kReverbDecayTime, 2},
                                  {kReverbDecayHFRatio, 1},
                                  {kReverbDiffusion, 0}});
    const int frames = 44100 * 3;
    const std::vector<float> out = Through(Impulse(frames), frames);
    const float early = Peak(out, 44100 / 2, 44100 / 2 + 4410);
    const float late = Peak(out, 44100 * 3 / 2, 44100 * 3 / 2 + 4410);
    ASSERT_GT(early, 0.f);
    EXPECT_NEAR(20 * std::log10(late / early), -30.f, 3.f);
}

// Every parameter of every effect at zero, negative and huge values, and
// refused when not a number: the mix stays finite and bounded.
TEST_F(AudioKitEffectTest, ExtremeParametersNeverPoisonTheMix)
{
    const int types[] = {kDSPTypeLowPass, kDSPTypeHighPass,   kDSPTypeEcho,
                         kDSPTypeDistortion, kDSPTypeChorus, kDSPTypeSFXReverb};
    const float values[] = {0.f, -1.f, -1e30f, 1e30f, std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min()};
    for (int type : types)
        for (float value : values)
        {
            SCOPED_TRACE("type " + std::to_string(type) + " value " + std::to_string(value));
            TearDown();
            SetUp();
            DSP* dsp = AddEffect(type, {});
            for (int index = 0; index < kReverbParameterCount; ++index)
            {
                EXPECT_EQ(dsp->setParameter(index, value), kOK);
                EXPECT_EQ(dsp->setParameter(index, std::nanf("")), kErrInvalidParam);
                EXPECT_EQ(dsp->setParameter(index, std::numeric_limits<float>::infinity()), kErrInvalidParam);
            }
            const std::vector<float> out = Through(Sine(8192, 1000, 1.f), 8192);
            for (float sample : out)
            {
                ASSERT_TRUE(std::isfinite(sample));
                // The loudest any effect may go: reflections and reverb at
                // their highest levels over a full-scale input.
                ASSERT_LT(std::fabs(sample), 100.f);
            }
        }
}

TEST_F(AudioKitEffectTest, ANewUnitReportsItsTypesDefaults)
{
    DSP* echo = AddEffect(kDSPTypeEcho, {});
    float value = 0;
    ASSERT_EQ(echo->getParameter(kEchoDelay, &value), kOK);
    EXPECT_EQ(value, 500.f);
    DSP* reverb = AddEffect(kDSPTypeSFXReverb, {});
    ASSERT_EQ(reverb->getParameter(kReverbRoom, &value), kOK);
    EXPECT_EQ(value, -10000.f);
}

// A 3D reverb at (d, 0, 0) with minimum 10 and maximum 20: whole inside 10,
// half at 15, nothing from 20 on. The wet part (output minus the dry
// voice) at 15 is exactly half the wet part at 5.
TEST_F(AudioKitEffectTest, ReverbZoneMixFollowsTheListenersDistance)
{
    ReverbProperties properties;
    properties.Room = 0;
    properties.RoomHF = 0;
    properties.Reflections = 0;
    properties.ReflectionsDelay = 0.005f;
    properties.Reverb = 0;
    properties.DecayTime = 1;
    properties.Diffusion = 100;
    properties.Density = 100;
    const std::vector<float> clip = Sine(4410, 440);

    struct Case
    {
        float distance, weight;
    };
    const Case cases[] = {{5, 1}, {10, 1}, {15, 0.5f}, {17.5f, 0.25f}, {20, 0}, {40, 0}};
    std::vector<float> wetAtFull;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        TearDown();
        SetUp();
        Reverb* reverb = nullptr;
        ASSERT_EQ(system->createReverb(&reverb), kOK);
        const Vector position{c.distance, 0, 0};
        ASSERT_EQ(reverb->set3DAttributes(&position, 10, 20), kOK);
        ASSERT_EQ(reverb->setProperties(&properties), kOK);
        const std::vector<float> out = Through(clip, 4410);
        EXPECT_FLOAT_EQ(reverb->GetMixWeight(), c.weight);
        std::vector<float> wet(out.size());
        for (size_t i = 0; i < out.size(); ++i)
            wet[i] = out[i] - clip[i];
        if (wetAtFull.empty())
        {
            wetAtFull = wet;
            ASSERT_GT(Peak(wet, 0, wet.size()), 0.05f);
            continue;
        }
        for (size_t i = 0; i < wet.size(); i += 7)
            ASSERT_NEAR(wet[i], c.weight * wetAtFull[i], 1e-5f) << "sample " << i;
    }
}

TEST_F(AudioKitEffectTest, InactiveOrReleasedReverbAndVoicesThatBypassItAddNothing)
{
    ReverbProperties properties;
    properties.Room = 0;
    properties.Reflections = 0;
    properties.Reverb = 0;
    const std::vector<float> clip = Sine(2048, 440);
    Reverb* reverb = nullptr;
    ASSERT_EQ(system->createReverb(&reverb), kOK);
    const Vector here{0, 0, 0};
    reverb->set3DAttributes(&here, 10, 20);
    reverb->setProperties(&properties);

    reverb->setActive(false);
    std::vector<float> out = Through(clip, 2048);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], clip[i]);

    reverb->setActive(true);
    Sound* sound = MakeSound(clip, 1);
    Channel channel;
    ASSERT_EQ(system->playSound(-1, sound, false, &channel), kOK);
    ASSERT_EQ(channel.setReverbRoom(-10000), kOK);
    out = Render(2048);
    for (size_t i = 0; i < clip.size(); ++i)
        ASSERT_FLOAT_EQ(out[i * 2], clip[i]);

    ASSERT_EQ(reverb->release(), kOK);
    out = Through(clip, 2048);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], clip[i]);
}
}  // namespace
}  // namespace file_Platform_AudioKit_AudioKitEffectTests
