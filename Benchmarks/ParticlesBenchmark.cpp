// 50 particle systems of 1,000 particles each, one frame of the frame
// driver per iteration: on the job scheduler (one job per system) against
// the same frames with no scheduler, every system simulated inline on the
// main thread. The check before timing runs both for the same frames and
// requires identical particles. Below 1: the scheduler finishes first; the
// goal (0.6) is for a run on four processors, whose scheduler has three
// workers beside the main thread. The two sides' repetitions run
// interleaved, so that on a shared machine both see the same load: run one
// after the other, seconds apart, the load changes between them and the
// ratio with it.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
const int kSystemCount = 50;
const uint32_t kParticlesPerSystem = 1000;
const float kFrame = 1.0f / 60.0f;

// Systems at their steady count: 2,000 a second for 0.5 s lives, with a
// velocity curve, gravity-like force and spin so each step does real work.
std::vector<std::unique_ptr<ParticleSystem>> MakeSystems()
{
    std::vector<std::unique_ptr<ParticleSystem>> systems;
    for (int i = 0; i < kSystemCount; ++i)
    {
        auto system = std::make_unique<ParticleSystem>();
        system->SetEmitterTransform(Vector3f(float(i), 0, 0), Quaternionf(0, 0, 0, 1), Vector3f::one);
        system->GetInitialModule().maxNumParticles = kParticlesPerSystem;
        system->GetInitialModule().lifetime.scalar = 0.5f;
        system->GetInitialModule().random.SetSeed(uint32_t(i));
        system->GetEmissionModule().emissionData.rate.scalar = 2000.0f;
        system->GetVelocityModule().enabled = true;
        system->GetVelocityModule().x.scalar = 1.0f;
        system->GetForceModule().enabled = true;
        system->GetForceModule().y.scalar = -9.81f;
        system->GetForceModule().inWorldSpace = true;
        system->GetRotationModule().enabled = true;
        system->GetRotationModule().curve.scalar = 3.0f;
        system->Play();
        systems.push_back(std::move(system));
    }
    for (int frame = 0; frame < 40; ++frame)
    {
        ParticleSystem::BeginUpdateAll(kFrame);
        ParticleSystem::EndUpdateAll(kFrame);
    }
    return systems;
}

void Frame()
{
    ParticleSystem::BeginUpdateAll(kFrame);
    ParticleSystem::EndUpdateAll(kFrame);
}

void RunFrames(bool scheduled, benchmark::State& state)
{
    if (scheduled)
        CreateJobScheduler();
    {
        std::vector<std::unique_ptr<ParticleSystem>> systems = MakeSystems();
        for (auto _ : state)
        {
            Frame();
            benchmark::DoNotOptimize(systems.front()->GetParticles().position.data());
        }
        size_t particles = 0;
        for (const auto& s : systems)
            particles += s->GetParticleCount();
        state.counters["particles"] = double(particles);
    }
    if (scheduled)
        DestroyJobScheduler();
}

void ParticlesScheduled(benchmark::State& state)
{
    RunFrames(true, state);
}

void ParticlesInline(benchmark::State& state)
{
    RunFrames(false, state);
}

// Runs `frames` frames after the warm-up and returns every position.
std::vector<Vector3f> Positions(bool scheduled, int frames)
{
    if (scheduled)
        CreateJobScheduler();
    std::vector<Vector3f> positions;
    {
        std::vector<std::unique_ptr<ParticleSystem>> systems = MakeSystems();
        for (int i = 0; i < frames; ++i)
            Frame();
        for (const auto& s : systems)
        {
            const ParticleSystemParticles& p = s->GetParticles();
            positions.insert(positions.end(), p.position.begin(), p.position.end());
        }
    }
    if (scheduled)
        DestroyJobScheduler();
    return positions;
}

bool BothSidesAgree()
{
    const std::vector<Vector3f> a = Positions(true, 10);
    const std::vector<Vector3f> b = Positions(false, 10);
    if (a.size() < size_t(kSystemCount) * kParticlesPerSystem * 9 / 10)
    {
        std::printf("the systems hold %zu particles, fewer than the benchmark is about\n", a.size());
        return false;
    }
    if (a.size() != b.size())
    {
        std::printf("scheduled frames left %zu particles, inline frames %zu\n", a.size(), b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
        {
            std::printf("particle %zu differs between scheduled and inline frames\n", i);
            return false;
        }
    return true;
}
}  // namespace

BENCHMARK(ParticlesScheduled)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParticlesInline)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return vexel::bench::RunInterleavedBenchmarks(
        argc, argv, {{"50 systems of 1,000 particles, one frame: job scheduler / inline", {"ParticlesScheduled"}, {"ParticlesInline"}, 0.6}},
        BothSidesAgree);
}
