// A kit system on the no-sound output with a hand-driven clock, and clips
// made from known samples, for the kit's tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitDecode.h"

namespace AudioKitTest
{
// A ramp that never repeats a value within its length, so every sample
// tells its own position.
inline std::vector<float> Ramp(int frames, int channels, float scale = 1.f / 8192)
{
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[f * channels + c] = scale * static_cast<float>(f + 1) * (c == 0 ? 1.f : -1.f);
    return samples;
}

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(AudioKit::System_Create(&system), AudioKit::kOK);
        ASSERT_EQ(system->setOutput(AudioKit::kOutputNoSound), AudioKit::kOK);
        ASSERT_EQ(system->setDSPBufferSize(256, 4), AudioKit::kOK);
        ASSERT_EQ(system->init(100, 0, nullptr), AudioKit::kOK);
        system->SetPumpClock([this] { return now; });
    }
    void TearDown() override { system->release(); }

    AudioKit::Sound* MakeSound(const std::vector<float>& samples, int channels, int rate = 44100,
                               uint32_t mode = AudioKit::kLoopOff | AudioKit::kMode2D)
    {
        const std::vector<unsigned char> wav =
            AudioKit::EncodeWAV(samples.data(), samples.size() / channels, channels, rate, true);
        AudioKit::CreateSoundExInfo info;
        info.length = static_cast<unsigned int>(wav.size());
        AudioKit::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), mode | AudioKit::kOpenMemory, &info,
                                      &sound),
                  AudioKit::kOK);
        return sound;
    }

    std::vector<float> Render(unsigned int frames)
    {
        std::vector<float> out(frames * 2);
        system->Render(out.data(), frames);
        return out;
    }

    AudioKit::System* system = nullptr;
    double now = 0;
};
}  // namespace AudioKitTest
