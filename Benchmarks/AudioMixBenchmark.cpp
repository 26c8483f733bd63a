// Mixing 32 voices for one second of stereo output at 44.1 kHz through the
// audio kit (voices with handles, a group, volume and pan, blocks of 1024
// frames), against a plain summing loop over the same decoded buffers with
// the same gains. Both outputs are compared once before timing; the ratio
// of the medians is printed at the end.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitDecode.h"

namespace
{
constexpr int kVoices = 32;
constexpr int kRate = 44100;
constexpr unsigned int kFrames = kRate;  // one second

struct Scene
{
    AudioKit::System* system = nullptr;
    std::vector<std::vector<float>> buffers;  // what the kit decoded
    std::vector<float> left, right;           // per-voice gains

    Scene()
    {
        AudioKit::System_Create(&system);
        system->setOutput(AudioKit::kOutputNoSound);
        system->init(100, 0, nullptr);
        for (int v = 0; v < kVoices; ++v)
        {
            std::vector<float> tone(kRate);
            for (int i = 0; i < kRate; ++i)
                tone[i] = 0.05f * std::sin(0.001f * static_cast<float>((v + 1) * i));
            const std::vector<unsigned char> wav = AudioKit::EncodeWAV(tone.data(), kRate, 1, kRate, true);
            AudioKit::CreateSoundExInfo info;
            info.length = static_cast<unsigned int>(wav.size());
            AudioKit::Sound* sound = nullptr;
            if (system->createSound(reinterpret_cast<const char*>(wav.data()),
                                    AudioKit::kOpenMemory | AudioKit::kLoopNormal | AudioKit::kMode2D, &info,
                                    &sound) != AudioKit::kOK)
                std::abort();
            buffers.emplace_back(sound->GetSamples(), sound->GetSamples() + sound->GetFrameCount());
            AudioKit::Channel channel;
            system->playSound(-1, sound, false, &channel);
            const float volume = 0.5f + 0.015f * static_cast<float>(v);
            const float pan = -1.f + 2.f * static_cast<float>(v) / (kVoices - 1);
            channel.setVolume(volume);
            channel.setPan(pan);
            left.push_back(volume * std::fmin(1.f, 1 - pan));
            right.push_back(volume * std::fmin(1.f, 1 + pan));
        }
    }
    ~Scene() { system->release(); }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// The reference: every buffer summed into the output with its two gains.
void ReferenceMix(const Scene& scene, float* out)
{
    std::fill(out, out + kFrames * 2, 0.f);
    for (int v = 0; v < kVoices; ++v)
    {
        const float* s = scene.buffers[v].data();
        const float l = scene.left[v], r = scene.right[v];
        for (unsigned int f = 0; f < kFrames; ++f)
        {
            out[f * 2] += s[f] * l;
            out[f * 2 + 1] += s[f] * r;
        }
    }
}

// One comparison before timing: the kit's second of output against the
// reference's (the voices loop, so every second starts at sample 0).
void CheckOutputsAgree()
{
    Scene& scene = GetScene();
    std::vector<float> kit(kFrames * 2), reference(kFrames * 2);
    scene.system->Render(kit.data(), kFrames);
    ReferenceMix(scene, reference.data());
    double worst = 0;
    for (size_t i = 0; i < kit.size(); ++i)
        worst = std::fmax(worst, std::fabs(kit[i] - reference[i]));
    if (worst > 1e-5)
    {
        std::fprintf(stderr, "the kit's mix differs from the reference by %g\n", worst);
        std::abort();
    }
}

void BM_AudioKitMix32Voices(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<float> out(kFrames * 2);
    for (auto _ : state)
    {
        scene.system->Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    int playing = 0;
    scene.system->getChannelsPlaying(&playing);
    if (playing != kVoices)
        state.SkipWithError("voices were lost");
    state.SetItemsProcessed(state.iterations() * kFrames * kVoices);
}

void BM_ReferenceSum32Voices(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<float> out(kFrames * 2);
    for (auto _ : state)
    {
        ReferenceMix(scene, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kVoices);
}

BENCHMARK(BM_AudioKitMix32Voices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceSum32Voices)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Mixing 32 voices for one second, kit / plain summing loop", {"BM_AudioKitMix32Voices"},
          {"BM_ReferenceSum32Voices"}}},
        [] {
            CheckOutputsAgree();
            return true;
        });
}
