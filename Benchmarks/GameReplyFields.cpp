// Splitting a large server reply into fields, and scrambling it: the
// game's getData2 (one scan by index) against the literal loop that keeps
// the rest of the text after each field (a copy per field), and the
// scrambler's encode and decode on the same reply.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include "Game/PubF.h"
#include "Runtime/Engine/InternalCallRegistry.h"

namespace
{
// A ranking-sized reply: about 100 KB of short fields.
vx::String LargeReply()
{
    std::u16string text;
    for (int i = 0; text.size() < 100000; ++i)
    {
        const std::string field = "Horse" + std::to_string(i);
        text.append(field.begin(), field.end());
        text += char16_t(31);
    }
    return vx::String(text);
}

// The reference: split by cutting off the rest after every field.
vx::Ref<GameArray> SplitKeepingTheRest(vx::String data, const vx::String& delimiter)
{
    auto fields = vx::New<GameArray>();
    for (int32_t p; (p = PubF::inStr(data, delimiter)) > 0;)
    {
        fields->Add(PubF::Left(data, p - 1).Object());
        data = PubF::Right(data, PubF::Len(data) - p - PubF::Len(delimiter) + 1);
    }
    return fields;
}

void BM_GetData2(benchmark::State& state)
{
    const vx::String reply = LargeReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(PubF::getData2(reply, PubF::gSep));
}
BENCHMARK(BM_GetData2)->Unit(benchmark::kMillisecond);

void BM_SplitKeepingTheRest_Reference(benchmark::State& state)
{
    const vx::String reply = LargeReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitKeepingTheRest(reply, PubF::gSep));
}
BENCHMARK(BM_SplitKeepingTheRest_Reference)->Unit(benchmark::kMillisecond);

void BM_EncodeDecode(benchmark::State& state)
{
    const vx::String reply = LargeReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(PubF::DecodeStr(PubF::EncodeStr(reply)));
}
BENCHMARK(BM_EncodeDecode)->Unit(benchmark::kMillisecond);
}

// The scrambler draws its random keys through the engine's script API,
// whose members find their native functions in the registry: register
// them before anything runs, as the player's start-up does.
int main(int argc, char** argv)
{
    RegisterAllInternalCalls();
    return vexel::bench::RunBenchmarks(
        argc, argv, {{"Splitting a 100 KB reply, getData2 / copy per field", {"BM_GetData2"}, {"BM_SplitKeepingTheRest_Reference"}}});
}
